#include "app/config/WayscapeConfig.h"

#include <json/value.h>

#include <algorithm>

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

using Names = std::vector<std::string>;

/// Whether two layers ask for the same pictures: from one address, through one layer document, at
/// the same levels.
bool AskForTheSamePictures(const LayerData& one, const LayerData& other) {
    return one.tile.uri == other.tile.uri && one.contentKey == other.contentKey &&
           one.minLevel == other.minLevel && one.maxLevel == other.maxLevel;
}

std::string PassName(const std::string& type, const std::string& suffix) {
    return suffix.empty() ? type : type + "_" + suffix;
}

}  // namespace

void PanoramaConfigBase::_doInitialize(const ConfigData& data) {
    std::size_t listed = 0;
    for (const LayerData& layerData : data.layers) {
        if (layerData.id == kMaskId) {
            continue;
        }
        if (++listed > kMaxLayers) {
            common::log2Error(common::kCoreTag,
                              "the panorama document lists %zu layers, past the %zu that a view "
                              "may have; those past them are dropped",
                              data.layers.size(), kMaxLayers);
            break;
        }
        if (_shareEarlierLayer(layerData)) {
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
        _madeLayers.push_back(layerData);
    }
}

bool PanoramaConfigBase::_shareEarlierLayer(const LayerData& data) {
    const auto earlier = std::ranges::find_if(
        _madeLayers, [&](const LayerData& made) { return AskForTheSamePictures(made, data); });
    if (earlier == _madeLayers.end()) {
        return false;
    }
    // Its layers would fetch and decode every picture again, only to draw it where the earlier
    // layer's are drawn already.
    const auto suffix = _passSuffixes.find(earlier->id);
    if (suffix != _passSuffixes.end()) {
        const std::string passName = PassName(data.type, suffix->second);
        const auto& passes = _passesOf(earlier->id, _passNames.at(earlier->id));
        if (std::ranges::find(passes, passName) == passes.end()) {
            _sharedPasses.emplace(earlier->id, passName);
        }
    }
    common::log2Info(common::kCoreTag, "the panorama layer %s shares the pictures of the layer %s",
                     data.id.c_str(), earlier->id.c_str());
    return true;
}

std::vector<std::string> PanoramaConfigBase::_passesOf(const std::string& id,
                                                       const std::string& passName) const {
    std::vector<std::string> passes{passName};
    const auto [first, last] = _sharedPasses.equal_range(id);
    for (auto shared = first; shared != last; ++shared) {
        passes.push_back(shared->second);
    }
    return passes;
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
    _passNames[id] = PassName(data.type, suffix);
    _passSuffixes[id] = suffix;
    _layers.emplace(id, layer);
}

void PanoramaConfigBase::_doEnable() {
    const auto& technique = _view->getEffectTechnique();
    for (const auto& [id, passName] : _passNames) {
        const auto& layer = _view->getSceneManager()->getLayer(id);
        graphics::effect::IEffectPass::LayerInfo entry{.name = id, .order = kFirstOrder};
        for (const std::string& name : technique ? _passesOf(id, passName) : Names()) {
            for (const auto& pass : technique->getPasses(name)) {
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
        for (const std::string& name : technique ? _passesOf(id, passName) : Names()) {
            for (const auto& pass : technique->getPasses(name)) {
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
