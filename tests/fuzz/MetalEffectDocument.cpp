// An effect document of the bundle as the Metal device reads it: its passes and commands, each with
// the shader source that it names under "metal", made into pipelines with their states, on a view
// of the Metal device.

#include "Fuzz.h"
#include "Metal.h"
#include "app/config/builder/TechniqueBuilder.h"

namespace {

/// Draws the effect under test to the screen, after an off-screen target that it may read.
constexpr const char* kTechnique = R"({
    "render_targets": [{"type": "texture"}],
    "render_pass": [
        {"render_target": 1, "operations": [{"type": "effect", "name": "first", "effect": "fuzz"}]},
        {"render_target": 0, "operations": [{"type": "effect", "name": "second", "effect": "fuzz"}]}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvex::app::config::builder::TechniqueBuilder;
    orvex::fuzz::MetalView& made = orvex::fuzz::metalView();
    made.bundle->set(std::string(TechniqueBuilder::kTechniquesFolder) + "fuzz", kTechnique);
    made.bundle->set(std::string(TechniqueBuilder::kEffectsFolder) + "fuzz/effect",
                     orvex::fuzz::textOf(data, size));
    made.makeTechnique("fuzz");
    return 0;
}
