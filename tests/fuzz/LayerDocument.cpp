// A layer document of the bundle, entry by entry as a map's configuration reads it: the layer, its
// reader, and its loading policy with its animation.

#include <json/value.h>

#include "Documents.h"
#include "Fuzz.h"
#include "app/config/ConfigData.h"
#include "app/config/builder/Documents.h"
#include "app/config/builder/SceneInfoMaker.h"
#include "scene/layer/ILayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex::app::config;
    using namespace orvex::app::config::builder;
    orvex::view::IRenderView& view = *orvex::fuzz::bareView().view;
    static const LayerData kData = {
        .id = "fuzz", .type = "vector", .contentKey = "fuzz", .minLevel = 0, .maxLevel = 20};
    Json::Value document;
    try {
        document = ParseDocument(
            *orvex::base::container::ByteArray::CopyOf(orvex::fuzz::textOf(data, size)));
    } catch (const std::runtime_error&) {
        return 0;  // Not a document at all.
    }
    try {
        for (const Json::Value& entry : document) {
            const auto layer = MapSceneInfoMaker::MakeLayer(view, kData, entry);
            const Json::Value& content = entry["content"];
            if (!content.isNull()) {
                if (const auto reader = MapSceneInfoMaker::MakeReader(
                        &view, content["reader"].asString(), kData, layer)) {
                    reader->release();
                }
                SceneInfoMaker::GetLoadingPriority(content["priority"].asString());
                layer->setLayerPolicy(SceneInfoMaker::MakeLayerPolicy(
                    view, entry["policy"], orvex::app::DeviceType::Default, true));
            }
            layer->release();
        }
    } catch (const Json::Exception&) {
        // What a map's configuration does with a bad document: it is of no use, and that is all.
    }
    return 0;
}
