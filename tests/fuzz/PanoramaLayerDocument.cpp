// A layer document of the bundle as a panorama view's configuration reads it, for each of the
// view's layers: the panorama layers and their readers, content options and loading policies, then
// the configuration enabled, which registers them with their passes, disabled and released.

#include "Documents.h"
#include "Fuzz.h"
#include "app/config/WayscapeConfig.h"
#include "app/config/builder/ViewResult.h"
#include "app/config/reader/JsonTypeReaderToPanoramaViewResult.h"
#include "base/DocumentNames.h"
#include "scene/ISceneManager.h"
#include "scene/terrain/ITerrain.h"

namespace {

using orvex::app::config::ConfigData;

/// What the map service sends for a panorama view, of which the layers' own documents are the
/// input.
constexpr const char* kViewDocument =
    R"({"technique": "panorama", "terrain": {"system": "panorama"},
    "panorama": {"basepanorama": {"name": "basepanorama", "layers": [
        {"effect": "panorama", "layer": "fuzz", "name": "preview", "min_level": 0, "max_level": 0,
         "tile": "https://127.0.0.1/wayscape/images/"},
        {"effect": "panorama", "layer": "fuzz", "name": "tile", "min_level": 1, "max_level": 2,
         "tile": "https://127.0.0.1/wayscape/images/"},
        {"effect": "panorama", "layer": "fuzz", "name": "mask", "min_level": 0, "max_level": 0,
         "tile": "https://127.0.0.1/wayscape/images/"}]}}})";

/// A bare view made into a panorama view as its view manager does, with its terrain and technique.
struct PanoramaView {
    std::shared_ptr<orvex::fuzz::BundleWithOverrides> bundle =
        std::make_shared<orvex::fuzz::BundleWithOverrides>();
    orvex::test::TestEngine engine{
        {.width = 32,
         .height = 32,
         .assets = orvex::fuzz::BundleWithOverrides::makeAssets(bundle)}};
    std::shared_ptr<orvex::view::IRenderView> view = engine.addBareView();
    ConfigData config;

    PanoramaView() {
        orvex::content::reader::JsonTypeReaderToPanoramaViewResult reader(view.get(),
                                                                          "panorama_view");
        const auto result = orvex::app::config::builder::PanoramaViewResult::ToViewResult(
            orvex::fuzz::readNow(reader, kViewDocument));
        view->getSceneManager()->setTerrain(result->terrain);
        result->terrain->initialize();
        view->setEffectTechnique(result->technique);
        config = result->baseConfig;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    static auto* const made = new PanoramaView;
    made->bundle->set(std::string(base::names::kLayersFolder) + "fuzz", fuzz::textOf(data, size));
    fuzz::BundleWithOverrides::reinstall(*made->view->getAssetManager(), made->bundle);
    app::config::WayscapeConfig config(made->engine.get(), made->view.get());
    config.initialize(made->config);
    config.enable();
    config.disable();
    config.enable();
    config.release();
    return 0;
}
