// A technique document of the bundle, as a view document names it: its render targets, its passes
// and the effects that they name, compiled on the test view's device.

#include "Documents.h"
#include "Fuzz.h"
#include "app/config/builder/RenderingInfoMaker.h"
#include "app/config/builder/TechniqueBuilder.h"
#include "support/map/MapView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    using app::config::builder::TechniqueBuilder;
    static const auto bundle = std::make_shared<fuzz::BundleWithOverrides>();
    static auto* const map = new test::MapView(
        {.width = 32, .height = 32, .assets = fuzz::BundleWithOverrides::makeAssets(bundle)});
    bundle->set(std::string(TechniqueBuilder::kTechniquesFolder) + "fuzz",
                fuzz::textOf(data, size));
    fuzz::BundleWithOverrides::reinstall(*map->view().getAssetManager(), bundle);
    app::config::builder::RenderingInfoMaker::MakeTechnique(map->view(), "fuzz");
    map->gl().takeGLErrors();
    return 0;
}
