#include "app/config/WayscapeConfig.h"

#include <json/value.h>

#include "app/IAppEngine.h"
#include "app/config/builder/Documents.h"
#include "app/config/builder/SceneInfoMaker.h"
#include "app/config/uri/TileUri.h"
#include "base/DocumentNames.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "content/reader/ITypeReader.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::app::config {

namespace {

using builder::PanoramaSceneInfoMaker;
using builder::SceneInfoMaker;

/// The layers of this view do not make tiles of their own for masks.
constexpr const char* kMaskId = "mask";
constexpr std::int32_t kFirstOrder = 100;
constexpr std::int32_t kOrderStep = 10;

}  // namespace

void PanoramaConfigBase::_doInitialize(const ConfigData& data) {
    for (const LayerData& layerData : data.layers) {
        if (layerData.id == kMaskId) {
            continue;
        }
        auto tileUri = std::make_shared<uri::TileUri>();
        tileUri->setData(layerData.tile);
        _tileUris[layerData.id] = tileUri;
        const std::string path = base::names::kLayersFolder + layerData.contentKey;
        try {
            // The layers of an array, or the member values of an object, in order.
            for (const Json::Value& layerInfo :
                 builder::ReadDocument(*_view->getAssetManager(), path).value_or(Json::Value())) {
                _makeLayerInfo(layerData, layerInfo);
            }
        } catch (const Json::Exception& error) {
            builder::LogUnusable(path, error.what());
        }
    }
}

void PanoramaConfigBase::_makeLayerInfo(const LayerData& data, const Json::Value& layerInfo) {
    scene::ISceneManager& scene = *_view->getSceneManager();
    const auto layer = PanoramaSceneInfoMaker::MakeLayer(*_view, data.id, layerInfo);
    const Json::Value& content = layerInfo["content"];
    if (!content.isNull()) {
        const std::string readerName = content["reader"].asString();
        const auto reader = PanoramaSceneInfoMaker::MakeReader(_view, data.id, readerName);
        if (!reader) {
            common::log2Error(common::kCoreTag, "the layer %s names the unknown reader \"%s\"",
                              data.id.c_str(), readerName.c_str());
            return;
        }
        layer->setContentOption(
            {.contentType = reader->getContentType(),
             .priority = SceneInfoMaker::GetLoadingPriority(content["priority"].asString()),
             .cacheGroup = layer->getId(),
             .diskCache = content["disk_cache"].asBool() ? content::DiskCacheType::ShortTerm
                                                         : content::DiskCacheType::None,
             .memoryCache = content["memory_cache"].asBool()});
        layer->setMinLevel(data.minLevel);
        layer->setMaxLevel(data.maxLevel);
        _view->getContentManager()->addTypeReader(reader);
        layer->setLayerPolicy(SceneInfoMaker::MakeLayerPolicy(
            *_view, layerInfo["policy"], _engine->getAppInfo().systemInfo.deviceType, true));
    }
    scene.addLayer(layer, false);

    const std::string& id = layer->getId();
    if (const auto found = _tileUris.find(id); found != _tileUris.end()) {
        layer->setContentUriFunc(scene.getTerrain()->getTileSystem()->getTileUriFunc(
            found->second->getTileUriFuncData()));
    }
    const std::string suffix = layerInfo["suffix_name"].asString();
    _passNames[id] = suffix.empty() ? data.type : data.type + "_" + suffix;
    _layers.emplace(id, layer);
}

void PanoramaConfigBase::_doEnable() {
    const auto& technique = _view->getEffectTechnique();
    for (const auto& [id, passName] : _passNames) {
        const auto& layer = _view->getSceneManager()->getLayer(id);
        graphics::effect::IEffectPass::LayerInfo entry{.name = id, .order = kFirstOrder};
        if (technique) {
            for (const auto& pass : technique->getPasses(passName)) {
                const auto& infos = pass->getLayerInfos();
                entry.order = infos.empty() ? kFirstOrder : infos.back().order + kOrderStep;
                pass->addLayerInfo(entry);
            }
        }
        if (layer) {
            layer->setVisible(true);
            layer->setEnable(true);
        }
    }
}

void PanoramaConfigBase::_doDisable() {
    const auto& technique = _view->getEffectTechnique();
    for (const auto& [id, passName] : _passNames) {
        if (technique) {
            for (const auto& pass : technique->getPasses(passName)) {
                pass->removeLayerInfo(id);
            }
        }
        if (const auto& layer = _view->getSceneManager()->getLayer(id)) {
            layer->setVisible(false);
            layer->setEnable(false);
        }
    }
}

void PanoramaConfigBase::_doRelease() {
    scene::ISceneManager& scene = *_view->getSceneManager();
    for (const auto& [id, layer] : _layers) {
        _view->getContentManager()->removeTypeReader(layer->getContentOption().contentType);
        layer->release();
        scene.removeLayer(layer);
    }
    _layers.clear();
}

}  // namespace orvex::app::config
