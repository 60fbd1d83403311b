// A technique document of the bundle as the Metal device reads it: its texture targets, its render
// passes with their clear values and targets, the clear and polygon-offset commands among their
// operations, each clear with the shader that it names under "metal", and the bundle's effects.

#include "Fuzz.h"
#include "Metal.h"
#include "app/config/builder/TechniqueBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvex::app::config::builder::TechniqueBuilder;
    orvex::fuzz::MetalView& made = orvex::fuzz::metalView();
    made.bundle->set(std::string(TechniqueBuilder::kTechniquesFolder) + "fuzz",
                     orvex::fuzz::textOf(data, size));
    made.makeTechnique("fuzz");
    return 0;
}
