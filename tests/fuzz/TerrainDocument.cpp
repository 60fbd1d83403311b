// A terrain document of the bundle, as the view documents name it: the terrain and its tile system,
// and the levels that a layer then keeps to.

#include <json/value.h>

#include "Documents.h"
#include "Fuzz.h"
#include "app/config/builder/Documents.h"
#include "app/config/builder/SceneInfoMaker.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/terrain/ITerrain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex::app::config::builder;
    orvex::view::IRenderView& view = *orvex::fuzz::bareView().view;
    Json::Value document;
    try {
        document = ParseDocument(
            *orvex::base::container::ByteArray::CopyOf(orvex::fuzz::textOf(data, size)));
    } catch (const std::runtime_error&) {
        return 0;  // Not a document at all.
    }
    try {
        const auto terrain = MapSceneInfoMaker::MakeTerrainSysytem(view, document);
        const auto layer = orvex::scene::factory::LayerFactory::CreateLayer("fuzz");
        SceneInfoMaker::FillLayerOption(layer.get(), *terrain, document["layer"]);
        PanoramaSceneInfoMaker::MakeTerrainSysytem(view, document);
    } catch (const std::exception&) {
        // What the view readers do with a bad document: it is of no use, and that is all.
    }
    return 0;
}
