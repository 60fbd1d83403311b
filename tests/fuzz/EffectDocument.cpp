// An effect document of the bundle, as a technique names it: its passes, their shaders and states,
// and its commands, compiled on the test view's device.

#include "Documents.h"
#include "Fuzz.h"
#include "app/config/builder/RenderingInfoMaker.h"
#include "app/config/builder/TechniqueBuilder.h"
#include "support/map/MapView.h"

namespace {

/// Draws the effect under test to the screen, after an off-screen target that it may read.
constexpr const char* kTechnique = R"({
    "render_targets": [{"type": "texture"}],
    "render_pass": [
        {"render_target": 1, "operations": [{"type": "effect", "name": "first", "effect": "fuzz"}]},
        {"render_target": 0, "operations": [{"type": "effect", "name": "second", "effect": "fuzz"}]}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    using app::config::builder::TechniqueBuilder;
    static const auto bundle = std::make_shared<fuzz::BundleWithOverrides>();
    static auto* const map = new test::MapView(
        {.width = 32, .height = 32, .assets = fuzz::BundleWithOverrides::makeAssets(bundle)});
    bundle->set(std::string(TechniqueBuilder::kTechniquesFolder) + "fuzz", kTechnique);
    bundle->set(std::string(TechniqueBuilder::kEffectsFolder) + "fuzz/effect",
                fuzz::textOf(data, size));
    fuzz::BundleWithOverrides::reinstall(*map->view().getAssetManager(), bundle);
    app::config::builder::RenderingInfoMaker::MakeTechnique(map->view(), "fuzz");
    map->gl().takeGLErrors();
    return 0;
}
