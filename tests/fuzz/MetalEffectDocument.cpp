// An effect document of the bundle as the Metal device reads it: its passes and commands, each with
// the shader source that it names under "metal", made into pipelines with their states, on a view
// of the Metal device.

#include "Documents.h"
#include "Fuzz.h"
#include "app/config/builder/MetalRenderingInfoMaker.h"
#include "app/config/builder/TechniqueBuilder.h"

namespace {

/// Draws the effect under test to the screen, after an off-screen target that it may read.
constexpr const char* kTechnique = R"({
    "render_targets": [{"type": "texture"}],
    "render_pass": [
        {"render_target": 1, "operations": [{"type": "effect", "name": "first", "effect": "fuzz"}]},
        {"render_target": 0, "operations": [{"type": "effect", "name": "second", "effect": "fuzz"}]}]})";

struct MetalView {
    std::shared_ptr<orvex::fuzz::BundleWithOverrides> bundle =
        std::make_shared<orvex::fuzz::BundleWithOverrides>();
    orvex::test::TestEngine engine{{.width = 32,
                                    .height = 32,
                                    .assets = orvex::fuzz::BundleWithOverrides::makeAssets(bundle),
                                    .device = orvex::test::TestDevice::Metal}};
    std::shared_ptr<orvex::view::IRenderView> view = engine.addBareView();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    using app::config::builder::TechniqueBuilder;
    static auto* const made = new MetalView;
    made->bundle->set(std::string(TechniqueBuilder::kTechniquesFolder) + "fuzz", kTechnique);
    made->bundle->set(std::string(TechniqueBuilder::kEffectsFolder) + "fuzz/effect",
                      fuzz::textOf(data, size));
    fuzz::BundleWithOverrides::reinstall(*made->view->getAssetManager(), made->bundle);
    app::config::builder::MetalRenderingInfoMaker::MakeTechnique(*made->view, "fuzz");
    return 0;
}
