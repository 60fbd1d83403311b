#include <orvex/maps/LabelLayer.h>
#include <orvex/maps/Logger.h>
#include <orvex/maps/OrvexMap.h>

#include "public_api/values/protocols/MapLabelManagerProtocol.h"

namespace orvex::maps {

namespace {

using Protocol = bridge::MapLabelManagerProtocol;
constexpr std::int64_t kLayerType = Protocol::kLabelLayer;
constexpr std::string_view kAutomaticPrefix = "agp";

using WeakPois = std::vector<std::weak_ptr<Poi>>;

/// What a batch's callback gets: those of its POIs that still exist, or none.
Protocol::Completion BatchCompletion(WeakPois pois, LabelLayer::PoisCallback callback) {
    if (!callback) {
        return {};
    }
    return [pois = std::move(pois), callback = std::move(callback)] {
        std::vector<std::shared_ptr<Poi>> alive;
        for (const auto& weak : pois) {
            if (auto poi = weak.lock()) {
                alive.push_back(std::move(poi));
            }
        }
        callback(alive.empty() ? std::nullopt : std::optional(std::move(alive)));
    };
}

}  // namespace

LabelLayer::LabelLayer(const LabelLayerOptions& options)
    : _layerID(options.layerID),
      _zOrder(options.zOrder),
      _competitionType(options.competitionType),
      _competitionUnit(options.competitionUnit),
      _orderType(options.orderType) {}

LabelLayer::~LabelLayer() = default;

void LabelLayer::setManager(std::shared_ptr<Protocol> manager) {
    _manager = std::move(manager);
}

void LabelLayer::setMap(const std::shared_ptr<OrvexMap>& map) {
    _map = map;
}

std::optional<LabelLayer::Bridge> LabelLayer::_bridge() const {
    const auto map = _map.lock();
    if (!_manager || !map) {
        return std::nullopt;
    }
    return Bridge{*_manager, map->viewName()};
}

std::string LabelLayer::_nextItemID() {
    std::string candidate;
    do {
        candidate = std::string(kAutomaticPrefix) + _layerID + std::to_string(_idNum++);
    } while (_holds(candidate));
    return candidate;
}

bool LabelLayer::_holds(const std::string& itemID) const {
    // The engine keeps one set of ids for both kinds.
    return _poiItems.contains(itemID) || _waveTextItems.contains(itemID);
}

std::shared_ptr<Poi> LabelLayer::_makePoi(const std::string& itemID) {
    auto poi = std::make_shared<Poi>(_layerID, itemID, _map.lock());
    _poiItems[itemID] = poi;
    return poi;
}

std::shared_ptr<Poi> LabelLayer::addPoi(const PoiOptions& option, const MapPoint& at,
                                        PoiCallback callback) {
    if (_manager && _map.expired()) {
        return nullptr;  // Its map has gone: there is nobody to tell.
    }
    if (option.itemID && _holds(*option.itemID)) {
        Logger::registered().logWarn("Poi ID already exists.");
        if (callback) {
            callback(nullptr);
        }
        return nullptr;
    }
    const std::string itemID = option.itemID ? *option.itemID : _nextItemID();
    auto poi = _makePoi(itemID);
    if (const auto bridge = _bridge()) {
        Protocol::Completion completion;
        if (callback) {
            completion = [weak = std::weak_ptr(poi), callback = std::move(callback)] {
                callback(weak.lock());
            };
        }
        bridge->manager.createPoi(itemID, option, at, _layerID, kLayerType, bridge->viewName,
                                  std::move(completion));
    }
    return poi;
}

std::vector<std::shared_ptr<Poi>> LabelLayer::addPois(const PoiOptions& option,
                                                      const std::vector<MapPoint>& at,
                                                      PoisCallback callback) {
    if (_manager && _map.expired()) {
        return {};
    }
    std::vector<std::string> ids;
    std::vector<std::shared_ptr<Poi>> made;
    WeakPois weak;
    ids.reserve(at.size());
    made.reserve(at.size());
    weak.reserve(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) {
        ids.push_back(_nextItemID());
        made.push_back(_makePoi(ids.back()));
        weak.push_back(made.back());
    }
    if (const auto bridge = _bridge()) {
        bridge->manager.createPois(ids, option, at, _layerID, kLayerType, bridge->viewName,
                                   BatchCompletion(std::move(weak), std::move(callback)));
    }
    return made;
}

std::optional<std::vector<std::shared_ptr<Poi>>> LabelLayer::addPois(
    const std::vector<PoiOptions>& options, const std::vector<MapPoint>& at,
    PoisCallback callback) {
    if (_manager && _map.expired()) {
        return std::nullopt;
    }
    if (options.size() != at.size()) {
        // Pairs that do not match would make POIs from the wrong options.
        if (callback) {
            callback(std::nullopt);
        }
        return std::nullopt;
    }
    std::vector<std::string> ids;
    std::vector<std::shared_ptr<Poi>> made;
    WeakPois weak;
    ids.reserve(options.size());
    for (const PoiOptions& option : options) {
        const bool own = option.itemID.has_value();
        const std::string itemID = own ? *option.itemID : _nextItemID();
        if (!own || !_holds(itemID)) {
            made.push_back(_makePoi(itemID));
            weak.push_back(made.back());
        }
        ids.push_back(itemID);
    }
    if (const auto bridge = _bridge()) {
        bridge->manager.createPois(ids, options, at, _layerID, kLayerType, bridge->viewName,
                                   BatchCompletion(std::move(weak), std::move(callback)));
    }
    return made.empty() ? std::nullopt : std::optional(std::move(made));
}

void LabelLayer::removePoi(const std::string& poiID, RemovalCallback callback) {
    const auto found = _poiItems.find(poiID);
    if (found == _poiItems.end()) {
        return;
    }
    if (const auto bridge = _bridge()) {
        bridge->manager.removePoi(poiID, _layerID, kLayerType, bridge->viewName,
                                  std::move(callback));
    }
    _poiItems.erase(poiID);
}

void LabelLayer::removePois(const std::vector<std::string>& poiIDs, RemovalCallback callback) {
    std::vector<std::string> removed;
    for (const std::string& id : poiIDs) {
        if (_poiItems.erase(id) > 0) {
            removed.push_back(id);
        }
    }
    if (const auto bridge = _bridge()) {
        bridge->manager.removePois(removed, _layerID, kLayerType, bridge->viewName,
                                   std::move(callback));
    }
}

void LabelLayer::showAllPois() {
    if (const auto bridge = _bridge()) {
        bridge->manager.showAllPois(_layerID, bridge->viewName);
    }
}

void LabelLayer::hideAllPois() {
    if (const auto bridge = _bridge()) {
        bridge->manager.hideAllPois(_layerID, bridge->viewName);
    }
}

void LabelLayer::showPois(const std::vector<std::string>& poiIDs) {
    std::vector<std::string> held;
    std::ranges::copy_if(poiIDs, std::back_inserter(held),
                         [this](const std::string& id) { return _poiItems.contains(id); });
    if (const auto bridge = _bridge()) {
        bridge->manager.showPois(held, _layerID, kLayerType, false, false, bridge->viewName);
    }
}

void LabelLayer::hidePois(const std::vector<std::string>& poiIDs) {
    std::vector<std::string> held;
    std::ranges::copy_if(poiIDs, std::back_inserter(held),
                         [this](const std::string& id) { return _poiItems.contains(id); });
    if (const auto bridge = _bridge()) {
        bridge->manager.hidePois(held, _layerID, kLayerType, bridge->viewName);
    }
}

std::shared_ptr<Poi> LabelLayer::getPoi(const std::string& poiID) const {
    const auto found = _poiItems.find(poiID);
    return found != _poiItems.end() ? found->second : nullptr;
}

std::optional<std::vector<std::shared_ptr<Poi>>> LabelLayer::getPois(
    const std::vector<std::string>& poiIDs) const {
    std::vector<std::shared_ptr<Poi>> found;
    for (const std::string& id : poiIDs) {
        if (auto poi = getPoi(id)) {
            found.push_back(std::move(poi));
        }
    }
    return found.empty() ? std::nullopt : std::optional(std::move(found));
}

std::vector<std::shared_ptr<Poi>> LabelLayer::getAllPois() const {
    std::vector<std::shared_ptr<Poi>> all;
    all.reserve(_poiItems.size());
    for (const auto& [id, poi] : _poiItems) {
        all.push_back(poi);
    }
    return all;
}

void LabelLayer::clearAllItems() {
    if (const auto bridge = _bridge()) {
        bridge->manager.clearLabelLayerItems(_layerID, kLayerType, bridge->viewName);
    }
    _poiItems.clear();
}

void LabelLayer::clearAllExitTransitionPois() {
    if (const auto bridge = _bridge()) {
        bridge->manager.clearAllExitTransitionLabels(_layerID, bridge->viewName);
    }
}

void LabelLayer::setClickable(bool clickable) {
    if (const auto bridge = _bridge()) {
        bridge->manager.setLabelLayerClickable(clickable, _layerID, bridge->viewName);
    }
}

bool LabelLayer::visible() const {
    const auto bridge = _bridge();
    return bridge && bridge->manager.getLayerVisible(_layerID, kLayerType, bridge->viewName);
}

void LabelLayer::setVisible(bool visible) {
    if (const auto bridge = _bridge()) {
        bridge->manager.setLayerVisible(visible, _layerID, kLayerType, bridge->viewName);
    }
}

void LabelLayer::setZOrder(std::int64_t zOrder) {
    _zOrder = zOrder;
    if (const auto bridge = _bridge()) {
        bridge->manager.setLayerZOrder(static_cast<std::int32_t>(zOrder), _layerID, kLayerType,
                                       bridge->viewName);
    }
}

void LabelLayer::removeAllItems() {
    _poiItems.clear();
    _waveTextItems.clear();
}

std::shared_ptr<WaveText> LabelLayer::addWaveText(const WaveTextOptions& option,
                                                  WaveTextCallback callback) {
    if (_manager && _map.expired()) {
        return nullptr;
    }
    const std::string itemID = option.itemID ? *option.itemID : _nextItemID();
    if (_holds(itemID)) {
        Logger::registered().logWarn("WaveText ID already exists.");
        if (callback) {
            callback(nullptr);
        }
        return nullptr;
    }
    auto text = std::make_shared<WaveText>(_layerID, itemID, _map.lock());
    _waveTextItems[itemID] = text;
    if (const auto bridge = _bridge()) {
        Protocol::Completion completion;
        if (callback) {
            completion = [weak = std::weak_ptr(text), callback = std::move(callback)] {
                callback(weak.lock());
            };
        }
        bridge->manager.createWaveText(option, itemID, _layerID, bridge->viewName,
                                       std::move(completion));
    }
    return text;
}

void LabelLayer::removeWaveText(const std::string& waveTextID, RemovalCallback callback) {
    if (_waveTextItems.erase(waveTextID) == 0) {
        return;
    }
    if (const auto bridge = _bridge()) {
        bridge->manager.removeWaveText(waveTextID, _layerID, bridge->viewName, std::move(callback));
    }
}

void LabelLayer::removeWaveTexts(const std::vector<std::string>& waveTextIDs,
                                 RemovalCallback callback) {
    std::vector<std::string> removed;
    for (const std::string& id : waveTextIDs) {
        if (_waveTextItems.erase(id) > 0) {
            removed.push_back(id);
        }
    }
    if (const auto bridge = _bridge()) {
        bridge->manager.removeWaveTexts(removed, _layerID, bridge->viewName, std::move(callback));
    }
}

void LabelLayer::showAllWaveTexts() {
    if (const auto bridge = _bridge()) {
        bridge->manager.showAllWaveTexts(_layerID, bridge->viewName);
    }
}

void LabelLayer::hideAllWaveTexts() {
    if (const auto bridge = _bridge()) {
        bridge->manager.hideAllWaveTexts(_layerID, bridge->viewName);
    }
}

void LabelLayer::showWaveTexts(const std::vector<std::string>& waveTextIDs) {
    std::vector<std::string> held;
    std::ranges::copy_if(waveTextIDs, std::back_inserter(held),
                         [this](const std::string& id) { return _waveTextItems.contains(id); });
    if (const auto bridge = _bridge()) {
        bridge->manager.showWaveTexts(held, _layerID, bridge->viewName);
    }
}

void LabelLayer::hideWaveTexts(const std::vector<std::string>& waveTextIDs) {
    std::vector<std::string> held;
    std::ranges::copy_if(waveTextIDs, std::back_inserter(held),
                         [this](const std::string& id) { return _waveTextItems.contains(id); });
    if (const auto bridge = _bridge()) {
        bridge->manager.hideWaveTexts(held, _layerID, bridge->viewName);
    }
}

std::shared_ptr<WaveText> LabelLayer::getWaveText(const std::string& waveTextID) const {
    const auto found = _waveTextItems.find(waveTextID);
    return found != _waveTextItems.end() ? found->second : nullptr;
}

std::optional<std::vector<std::shared_ptr<WaveText>>> LabelLayer::getWaveTexts(
    const std::vector<std::string>& waveTextIDs) const {
    std::vector<std::shared_ptr<WaveText>> found;
    for (const std::string& id : waveTextIDs) {
        if (auto text = getWaveText(id)) {
            found.push_back(std::move(text));
        }
    }
    return found.empty() ? std::nullopt : std::optional(std::move(found));
}

std::vector<std::shared_ptr<WaveText>> LabelLayer::getAllWaveTexts() const {
    std::vector<std::shared_ptr<WaveText>> all;
    all.reserve(_waveTextItems.size());
    for (const auto& [id, text] : _waveTextItems) {
        all.push_back(text);
    }
    return all;
}

}  // namespace orvex::maps
