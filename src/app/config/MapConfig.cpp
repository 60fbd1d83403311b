#include "app/config/MapConfig.h"

#include <json/value.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <new>
#include <optional>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/api/map/MapSystemLayerManager.h"
#include "app/config/AppliedStyle.h"
#include "app/config/builder/Documents.h"
#include "app/config/builder/LabelInfoMaker.h"
#include "app/config/builder/SceneInfoMaker.h"
#include "app/config/reader/JsonTypeReaderToStyleResult.h"
#include "app/config/uri/TileUri.h"
#include "base/DocumentNames.h"
#include "base/command/ICommand.h"
#include "base/toolkit/Clock.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "content/RetryWait.h"
#include "geometry/IGeometryManager.h"
#include "geometry/font/IFontManager.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/layer/IZoneLayer.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::app::config {

namespace names = base::names;
using builder::CategoryType;
using builder::CategroryData;
using builder::MapSceneInfoMaker;
using builder::SceneInfoMaker;
using builder::StyleResult;
using common::kCoreTag;
using content::DiskCacheType;

namespace {

constexpr std::uint32_t kStyleTimeoutMilliseconds = 5000;

/// After a style fails to load, or cannot be applied for want of memory: the wait before it is
/// asked for again, by failure in a row. A server may retire its connections or reset streams for a
/// while without breaking the protocol's rules, and memory may be short for a while; the layer must
/// not stay hidden for good. After a failed load the waits are those of a tile, 1 s doubling up to
/// a minute, and no sooner than the server said (`retryAfterSeconds`, negative where it did not),
/// within the same bounds. A style that memory was too short to apply is first tried again at once,
/// as what memory was short for is, and then with the same waits.
std::chrono::milliseconds StyleRetryWait(std::size_t failures, std::int64_t retryAfterSeconds,
                                         bool shortOfMemory) {
    if (!shortOfMemory) {
        return content::RetryWait(failures, retryAfterSeconds);
    }
    return failures > 1 ? content::RetryWait(failures - 1) : std::chrono::milliseconds(0);
}

/// What `_getUri` gives for a layer that names no style for the key; nothing can load it.
constexpr std::string_view kNullAddress = "nullAddress";
constexpr int kLabelOrder = 100;
constexpr const char* kBackgroundSuffix = "_bg";

/// The one shape layer whose requests say who asks.
constexpr std::string_view kIdentifiedLayer = "ctt";

/// Shows the layer, and has it load its tiles anew with the style that it now has.
void Restart(scene::ILayer& layer) {
    layer.setVisible(true);
    layer.setEnable(false);
    layer.setEnable(true);
}

/// A document's layer would displace the view's own of that id for good. Logs such a clash.
bool IsReservedId(const view::IRenderView& view, const std::string& id) {
    const std::string labels = view.getGeometryManager()->getLabelManager()->getId();
    const bool reserved = id == labels || id == labels + kBackgroundSuffix;
    if (reserved) {
        common::log2Error(kCoreTag, "the layer id %s is the view's own", id.c_str());
    }
    return reserved;
}

/// How many maps the process has made before this one, which it counts too.
std::uint32_t nextMaking() {
    static std::atomic<std::uint32_t> made{0};
    return made.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

/// One layer of the view document, and what has been made for it.
struct MapConfigBase::Entry {
    struct SceneLayer {
        std::shared_ptr<scene::ILayer> layer;
        Reader reader;  ///< Null for a layer without content.
    };

    LayerData data;
    /// Where the layer stands among the layers of the view's maps: the map's making, then the
    /// layer's place in the document's list.
    std::uint64_t place = 0;
    std::shared_ptr<uri::ITileUri> tileUri;
    /// One for each element of the layer document. They share the id, which names the last.
    std::vector<SceneLayer> sceneLayers;
    std::string passName;

    std::shared_ptr<base::command::ICommand> styleLoad;
    std::optional<AppliedStyle> style;
    /// The loads of the style that have failed in a row, and when it is asked for again.
    std::size_t failedStyleLoads = 0;
    std::optional<std::chrono::steady_clock::time_point> styleRetry;
    /// What the last answer to the style asked for with its Retry-After, in seconds; negative
    /// where it named nothing, or did not fail for a reason that passes.
    std::int64_t styleRetryAfter = -1;
};

MapConfigBase::MapConfigBase(IAppEngine* engine, view::IRenderView* view,
                             const ViewControlData& control, std::string styleKey,
                             std::string passSuffix)
    : ConfigBase(engine, view),
      _fontWaiters(
          [engine]() -> geometry::font::IFontManager& { return *engine->getFontManager(); },
          [engine, view] {
              view->getContentManager()->clearMemoryCache();
              engine->needDrawing();
          }),
      _styleKey(std::move(styleKey)),
      _passSuffix(std::move(passSuffix)),
      _clickable(control.clickable),
      _making(nextMaking()) {}

MapConfigBase::~MapConfigBase() = default;

void MapConfigBase::changeStyle(const std::string& key) {
    if (getStyleKeys().contains(key)) {
        _styleKey = key;
        _reload();
    }
}

void MapConfigBase::changeLabelScale(const std::string& suffix) {
    _labelScale = suffix;
    _reload();
}

std::set<std::string> MapConfigBase::getStyleKeys() const {
    std::set<std::string> keys;
    for (const Entry& entry : _entries) {
        for (const auto& [key, address] : entry.data.styles) {
            if (!entry.data.isLabel) {
                keys.insert(key);
            }
        }
    }
    return keys;
}

void MapConfigBase::setLabelLanguage(const std::string& language) {
    for (const Entry& entry : _entries) {
        if (auto* labels = dynamic_cast<uri::LabelTileUri*>(entry.tileUri.get())) {
            labels->setLanguage(language);
        }
    }
}

void MapConfigBase::_doInitialize(const ConfigData& data) {
    // Kept until the configuration goes, so that an ask that memory runs short for, even the
    // first of an enabling, waits for a later update without needing memory to.
    _styleRetries = _view->subscribe(view::RenderViewEventType::SceneUpdated, this,
                                     &MapConfigBase::_retryStyles);
    _styleReader = _register(content::factory::MapReaderFactory::CreateJsonTypeReaderToStyleResult(
        _view, "styleReader", _engine->getAppInfo().systemInfo.deviceType));
    for (const LayerData& layer : data.layers) {
        if (IsReservedId(*_view, layer.id)) {
            continue;
        }
        Entry& entry = _entries.emplace_back();
        entry.data = layer;
        entry.place = (std::uint64_t{_making} << 32) | (_entries.size() - 1);
        _makeTileUri(entry);
        _makeLayers(entry);
    }
    _addLabelPasses();
}

void MapConfigBase::_doRelease() {
    _styleRetries.reset();
    for (Entry& entry : _entries) {
        _releaseLayers(entry);
    }
    _entries.clear();
    _zoneGroups.clear();
    // None where memory ran short before it was made.
    if (_styleReader) {
        _view->getContentManager()->removeTypeReader(_styleReader->getContentType());
        _styleReader->release();
    }
}

void MapConfigBase::_doEnable() {
    for (Entry& entry : _entries) {
        try {
            _loadStyle(entry);
        } catch (const std::exception&) {
            // Asked for on the next update, where memory may be back.
            entry.styleRetry = base::toolkit::Clock::SteadyNow();
        }
    }
}

void MapConfigBase::_loadStyle(Entry& entry) {
    entry.styleLoad = _view->getContentManager()->load(
        {.uri = _getUri(entry.data),
         .contentType = _styleReader->getContentType(),
         .timeoutMs = kStyleTimeoutMilliseconds,
         .diskCacheType = DiskCacheType::LongTerm,
         .onDownloadEnded =
             [&entry](const base::io::net::DownloaderInfo& info) {
                 entry.styleRetryAfter = info.isPassing ? info.retryAfterSeconds : -1;
             }},
        [this, &entry](const auto& result) { _onStyleLoaded(entry, result); });
}

void MapConfigBase::_retryStyleLater(Entry& entry, bool shortOfMemory) {
    const std::chrono::milliseconds wait =
        StyleRetryWait(entry.failedStyleLoads, entry.styleRetryAfter, shortOfMemory);
    entry.styleRetry = base::toolkit::Clock::SteadyNow() + wait;
    common::log2Warn(kCoreTag,
                     "the layer %s stays hidden until its style loads: it is asked for again in "
                     "%lld ms",
                     entry.data.id.c_str(), static_cast<long long>(wait.count()));
    // Made anew where memory allows, so that the asks run after what has listened to the view's
    // updates since the style was asked for; where it does not, the one made with the load stays.
    try {
        _styleRetries = _view->subscribe(view::RenderViewEventType::SceneUpdated, this,
                                         &MapConfigBase::_retryStyles);
    } catch (const std::exception&) {
        if (!_styleRetries) {
            throw;
        }
    }
}

void MapConfigBase::_retryStyles() {
    const auto now = base::toolkit::Clock::SteadyNow();
    for (Entry& entry : _entries) {
        if (entry.styleRetry && *entry.styleRetry <= now) {
            // Forgotten once it is asked for: an ask that memory runs out for is made again on
            // the next update.
            _loadStyle(entry);
            entry.styleRetry.reset();
        }
    }
}

void MapConfigBase::_doDisable() {
    _fontWaiters.cancelAll();
    for (const auto& [name, policy] : std::exchange(_labelPolicies, {})) {
        _view->getGeometryManager()->getLabelManager()->removePolicy(name);
    }
    for (Entry& entry : _entries) {
        if (const auto load = std::exchange(entry.styleLoad, nullptr)) {
            load->cancel();
        }
        entry.failedStyleLoads = 0;
        entry.styleRetry.reset();
        entry.styleRetryAfter = -1;
        for (const auto& [layer, reader] : entry.sceneLayers) {
            layer->setVisible(false);
            layer->setEnable(false);
        }
        entry.style.reset();
    }
}

void MapConfigBase::_makeTileUri(Entry& entry) const {
    if (entry.data.isLabel) {
        entry.tileUri = std::make_shared<uri::LabelTileUri>();
    } else {
        entry.tileUri = std::make_shared<uri::TileUri>();
    }
    if (entry.data.isLabel || entry.data.id == kIdentifiedLayer) {
        entry.tileUri->setAppInfo(getAppInfo());
    }
    entry.tileUri->setData(entry.data.tile);
}

void MapConfigBase::_makeLayers(Entry& entry) {
    const std::string path = names::kLayersFolder + entry.data.contentKey;
    try {
        for (const Json::Value& layerInfo :
             builder::ReadDocument(*_view->getAssetManager(), path).value_or(Json::Value())) {
            _makeLayerInfo(entry, layerInfo);
        }
    } catch (const Json::Exception& error) {
        builder::LogUnusable(path, error.what());
    }
}

void MapConfigBase::_makeLayerInfo(Entry& entry, const Json::Value& layerInfo) {
    const LayerData& data = entry.data;
    const auto layer = MapSceneInfoMaker::MakeLayer(*_view, data, layerInfo);
    entry.sceneLayers.push_back({layer});
    entry.sceneLayers.back().reader = _makeContent(data, layer, layerInfo);

    scene::ISceneManager& scene = *_view->getSceneManager();
    scene.addLayer(layer, false);
    if (data.terrain && !data.isLabel) {
        scene.getTerrain()->setTerrainLayer(layer);
    }

    const auto& addresses = entry.tileUri->getTileUriFuncData();
    layer->setContentUriFunc(scene.getTerrain()->getTileSystem()->getTileUriFunc(addresses));
    layer->setTileUriFuncData(*addresses);

    const std::string suffix = layerInfo["suffix_name"].asString();
    entry.passName = suffix.empty() ? data.type : data.type + "_" + suffix;
}

MapConfigBase::Reader MapConfigBase::_makeContent(const LayerData& data,
                                                  const std::shared_ptr<scene::ILayer>& layer,
                                                  const Json::Value& layerInfo) {
    const Json::Value& content = layerInfo["content"];
    if (content.isNull()) {
        return nullptr;
    }
    const std::string readerName = content["reader"].asString();
    const Reader reader = MapSceneInfoMaker::MakeReader(_view, readerName, data, layer);
    if (!reader) {
        common::log2Error(kCoreTag, "the layer %s names the unknown reader \"%s\"", data.id.c_str(),
                          readerName.c_str());
        return nullptr;
    }
    layer->setContentOption(
        {.contentType = reader->getContentType(),
         .priority = SceneInfoMaker::GetLoadingPriority(content["priority"].asString()),
         .cacheGroup = data.id,
         .diskCache =
             content["disk_cache"].asBool() ? DiskCacheType::ShortTerm : DiskCacheType::None,
         .memoryCache = content["memory_cache"].asBool()});
    layer->setMinLevel(data.minLevel);
    layer->setMaxLevel(data.maxLevel);
    layer->setLayerPolicy(SceneInfoMaker::MakeLayerPolicy(
        *_view, layerInfo["policy"], _engine->getAppInfo().systemInfo.deviceType, true));
    _noteZoneLayer(data, layer);
    return _register(reader);
}

void MapConfigBase::_noteZoneLayer(const LayerData& data,
                                   const std::shared_ptr<scene::ILayer>& layer) {
    if (data.contentKey == kZoneKey) {
        _zoneGroups[data.id].zoneLayer = std::dynamic_pointer_cast<scene::layer::IZoneLayer>(layer);
    } else if (data.contentKey == kDetailZoneKey && _zoneGroups.contains(data.relatedLayer)) {
        _zoneGroups[data.relatedLayer].detailZoneLayer =
            std::dynamic_pointer_cast<scene::layer::IDetailZoneLayer>(layer);
    }
}

void MapConfigBase::_addLabelPasses() const {
    const std::string labels = _view->getGeometryManager()->getLabelManager()->getId();
    for (const auto& [passName, layerId] :
         {std::pair("label", labels), std::pair("label_bg", labels + kBackgroundSuffix)}) {
        for (const auto& pass : _view->getEffectTechnique()->getPasses(passName)) {
            pass->removeLayerInfo(layerId);
            pass->addLayerInfo({layerId, kLabelOrder});
        }
    }
}

/// Returns the reader that will really serve: an earlier one of the same content type stays.
MapConfigBase::Reader MapConfigBase::_register(const Reader& reader) const {
    _view->getContentManager()->addTypeReader(reader);
    return _view->getContentManager()->getTypeReader(reader->getContentType());
}

void MapConfigBase::_releaseLayers(Entry& entry) {
    scene::ISceneManager& scene = *_view->getSceneManager();
    if (entry.data.isLabel) {
        _view->getGeometryManager()->getLabelManager()->removeLabelLayer(entry.data.id);
    }
    for (const auto& made : entry.sceneLayers) {
        scene.removeLayer(made.layer);
        // All label layers of a view share one reader.
        const auto isReadByIt = [&made](const auto& other) {
            return other.second->getContentOption().contentType == made.reader->getContentType();
        };
        if (made.reader && std::ranges::none_of(scene.getLayers(), isReadByIt)) {
            _view->getContentManager()->removeTypeReader(made.reader->getContentType());
            made.reader->release();
        }
        made.layer->release();
    }
}

std::string MapConfigBase::_getUri(const LayerData& data) const {
    for (const std::string& key : {_styleKey, std::string("default")}) {
        if (const auto found = data.styles.find(key); found != data.styles.end()) {
            return data.isLabel ? uri::InsertBeforeExtension(found->second, _labelScale)
                                : found->second;
        }
    }
    return std::string(kNullAddress);
}

bool MapConfigBase::_namesNoStyle(const LayerData& data) const {
    // As `_getUri` finds it, without making the address, which may need memory: a load that has
    // just failed must plan its next ask, whatever memory is left. The key is short enough to be
    // held in place.
    return !data.styles.contains(_styleKey) && !data.styles.contains("default");
}

void MapConfigBase::_reload() {
    if (isEnable()) {
        disable();
        enable();
    }
}

void MapConfigBase::_onStyleLoaded(Entry& entry, const std::shared_ptr<IObject>& result) {
    entry.styleLoad.reset();
    if (entry.sceneLayers.empty()) {
        return;
    }
    const auto style = StyleResult::ToStyleResult(result);
    if (!style || style == _styleReader->getNullData()) {
        if (_namesNoStyle(entry.data)) {
            common::log2Error(kCoreTag, "the layer %s stays hidden: it names no style",
                              entry.data.id.c_str());
        } else {
            ++entry.failedStyleLoads;
            _retryStyleLater(entry);
        }
        return;
    }
    const auto& layer = entry.sceneLayers.back().layer;
    if (layer->getEnable()) {
        // The host has switched it on early, and what it has loaded since has no style.
        _view->getContentManager()->clearMemoryCache();
    }
    _policiesOfStyle.clear();
    try {
        entry.style.emplace(_engine, _view, _fontWaiters, layer, style, entry.place);
        if (entry.data.isLabel) {
            onLoadingCompleteLabelStyle(entry, *style);
        } else {
            onLoadingCompleteShapeStyle(entry, *style);
        }
        entry.failedStyleLoads = 0;
    } catch (const std::exception& error) {
        // Memory that ran out part of the way: what the style has added so far goes with it.
        common::log2Error(kCoreTag, "the layer %s stays hidden: its style could not be applied: %s",
                          entry.data.id.c_str(), error.what());
        entry.style.reset();
        _removePoliciesOfStyle();
        for (const auto& [sceneLayer, reader] : entry.sceneLayers) {
            sceneLayer->setVisible(false);
            sceneLayer->setEnable(false);
        }
        // What went with the style has been released, and is read anew, not taken from the memory
        // cache; emptying that also gives memory back.
        _view->getContentManager()->clearMemoryCache();
        ++entry.failedStyleLoads;
        try {
            _retryStyleLater(entry, /*shortOfMemory=*/true);
        } catch (const std::bad_alloc&) {
            common::log2Error(kCoreTag, "the layer %s waits for a change of style",
                              entry.data.id.c_str());
        }
    }
    _policiesOfStyle.clear();
    _engine->needDrawing();
}

void MapConfigBase::onLoadingCompleteShapeStyle(Entry& entry, const StyleResult& style) {
    const auto& layer = entry.sceneLayers.back().layer;
    AppliedStyle& applied = *entry.style;
    if (entry.passName == names::kRasterCategory ||
        entry.passName == names::kRasterNormalCategory) {
        applied.addPictureLayer(entry.passName);
        Restart(*layer);
        applied.addTiltRules();
        return;
    }

    applied.addStylesAndFonts();
    for (const CategroryData& category : style.categories) {
        if (IsReservedId(*_view, category.id)) {
            continue;
        }
        if (category.type != CategoryType::Label) {
            const bool isSolid = category.type == CategoryType::VectorMesh;
            applied.addShapeCategory(category, entry.passName + (isSolid ? "" : _passSuffix));
        } else if (applied.addLabelSubLayer(category)) {
            _addLabelPolicy(category);
        }
    }
    // The terrain looks for its heights among the sub-layers, which exist only now.
    if (const auto& terrain = _view->getSceneManager()->getTerrain();
        terrain->getTerrainLayer() == layer) {
        terrain->setTerrainLayer(layer);
    }
    Restart(*layer);
    _doUpdateAfterLoadingStyleFile();
    applied.addTiltRules();
    if (const auto systemLayers = api::MapSystemLayerManager::Get(_engine, _view)) {
        systemLayers->updateLabelPolicies();
    }
    common::log2Debug(kCoreTag, "Finish onLoadingCompleteShapeStyle");
}

void MapConfigBase::onLoadingCompleteLabelStyle(Entry& entry, const StyleResult& style) {
    entry.style->addStylesAndFonts();
    for (const CategroryData& category : style.categories) {
        if (category.type == CategoryType::Label) {
            _addLabelPolicy(category);
        }
    }
    scene::ILayer& layer = *entry.sceneLayers.back().layer;
    Restart(layer);
    layer.setZOrder(kLabelOrder);
    // Only now, so that the rules find the policies and hold from the first frame.
    entry.style->addTiltRules();
    if (const auto systemLayers = api::MapSystemLayerManager::Get(_engine, _view)) {
        systemLayers->updateSystemLabelLayerStates();
    }
    common::log2Debug(kCoreTag, "Finish onLoadingCompleteLabelStyle");
}

void MapConfigBase::_removePoliciesOfStyle() {
    geometry::label::ILabelManager& labels = *_view->getGeometryManager()->getLabelManager();
    for (const auto& policy : std::exchange(_policiesOfStyle, {})) {
        const std::string& name = policy->getName();
        if (const auto kept = _labelPolicies.find(name);
            kept != _labelPolicies.end() && kept->second == policy) {
            _labelPolicies.erase(kept);
        }
        if (labels.getPolicy(name) == policy) {
            labels.removePolicy(name);
        }
    }
}

void MapConfigBase::_addLabelPolicy(const CategroryData& category) {
    const auto policy = geometry::factory::LabelFactory::CreatePolicy(
        _view,
        {.name = category.id,
         .competitionType = builder::LabelInfoMaker::GetPoiCompetitionType(category.competition),
         .collectionType = geometry::label::policy::CollectionType::Internal,
         .zOrder = category.zOrder,
         .clickable = category.clickable && _clickable,
         .background = category.groupLevel == CategroryData::kBackgroundGroup});
    // Recorded first, so that a style that could not be applied takes away what it made, and
    // nothing that another layer's style made under the same name.
    _policiesOfStyle.push_back(policy);
    _labelPolicies[category.id] = policy;
    _view->getGeometryManager()->getLabelManager()->addPolicy(policy);
}

}  // namespace orvex::app::config
