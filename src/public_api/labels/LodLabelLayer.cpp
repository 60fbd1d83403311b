#include <orvex/maps/LodLabelLayer.h>
#include <orvex/maps/Logger.h>
#include <orvex/maps/OrvexMap.h>

#include "public_api/values/protocols/MapLabelManagerProtocol.h"

namespace orvex::maps {

namespace {

using Protocol = bridge::MapLabelManagerProtocol;
constexpr std::int64_t kLayerType = Protocol::kLodLabelLayer;
constexpr std::string_view kAutomaticPrefix = "aglp";

using WeakPois = std::vector<std::weak_ptr<LodPoi>>;

/// What a batch's callback gets: those of its POIs that still exist, or none.
Protocol::Completion BatchCompletion(WeakPois pois, LodLabelLayer::PoisCallback callback) {
    if (!callback) {
        return {};
    }
    return [pois = std::move(pois), callback = std::move(callback)] {
        std::vector<std::shared_ptr<LodPoi>> alive;
        for (const auto& weak : pois) {
            if (auto poi = weak.lock()) {
                alive.push_back(std::move(poi));
            }
        }
        callback(alive.empty() ? std::nullopt : std::optional(std::move(alive)));
    };
}

}  // namespace

LodLabelLayer::LodLabelLayer(const LodLabelLayerOptions& options)
    : _layerID(options.layerID),
      _zOrder(options.zOrder),
      _competitionType(options.competitionType),
      _competitionUnit(options.competitionUnit),
      _orderType(options.orderType) {}

LodLabelLayer::~LodLabelLayer() = default;

void LodLabelLayer::setManager(std::shared_ptr<Protocol> manager) {
    _manager = std::move(manager);
}

void LodLabelLayer::setMap(const std::shared_ptr<OrvexMap>& map) {
    _map = map;
}

std::optional<LodLabelLayer::Bridge> LodLabelLayer::_bridge() const {
    const auto map = _map.lock();
    if (!_manager || !map) {
        return std::nullopt;
    }
    return Bridge{*_manager, map->viewName()};
}

std::string LodLabelLayer::_nextItemID() {
    std::string candidate;
    do {
        candidate = std::string(kAutomaticPrefix) + _layerID + std::to_string(_idNum++);
    } while (_poiItems.contains(candidate));
    return candidate;
}

std::shared_ptr<LodPoi> LodLabelLayer::_makeLodPoi(const std::string& itemID) {
    auto poi = std::make_shared<LodPoi>(_layerID, itemID, _map.lock());
    _poiItems[itemID] = poi;
    return poi;
}

std::shared_ptr<LodPoi> LodLabelLayer::addLodPoi(const PoiOptions& option, const MapPoint& at,
                                                 PoiCallback callback) {
    if (_manager && _map.expired()) {
        return nullptr;  // Its map has gone: there is nobody to tell.
    }
    if (option.itemID && _poiItems.contains(*option.itemID)) {
        Logger::registered().logWarn("LodPoi ID already exists.");
        if (callback) {
            callback(nullptr);
        }
        return nullptr;
    }
    const std::string itemID = option.itemID ? *option.itemID : _nextItemID();
    auto poi = _makeLodPoi(itemID);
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

std::vector<std::shared_ptr<LodPoi>> LodLabelLayer::addLodPois(const PoiOptions& option,
                                                               const std::vector<MapPoint>& at,
                                                               PoisCallback callback) {
    if (_manager && _map.expired()) {
        return {};
    }
    std::vector<std::string> ids;
    std::vector<std::shared_ptr<LodPoi>> made;
    WeakPois weak;
    ids.reserve(at.size());
    made.reserve(at.size());
    weak.reserve(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) {
        ids.push_back(_nextItemID());
        made.push_back(_makeLodPoi(ids.back()));
        weak.push_back(made.back());
    }
    if (const auto bridge = _bridge()) {
        bridge->manager.createPois(ids, option, at, _layerID, kLayerType, bridge->viewName,
                                   BatchCompletion(std::move(weak), std::move(callback)));
    }
    return made;
}

std::optional<std::vector<std::shared_ptr<LodPoi>>> LodLabelLayer::addLodPois(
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
    std::vector<std::shared_ptr<LodPoi>> made;
    WeakPois weak;
    ids.reserve(options.size());
    for (const PoiOptions& option : options) {
        const bool own = option.itemID.has_value();
        const std::string itemID = own ? *option.itemID : _nextItemID();
        if (!own || !_poiItems.contains(itemID)) {
            made.push_back(_makeLodPoi(itemID));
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

void LodLabelLayer::removeLodPoi(const std::string& poiID, RemovalCallback callback) {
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

void LodLabelLayer::removeLodPois(const std::vector<std::string>& poiIDs,
                                  RemovalCallback callback) {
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

void LodLabelLayer::showAllLodPois() {
    if (const auto bridge = _bridge()) {
        bridge->manager.showAllLodPois(_layerID, bridge->viewName);
    }
}

void LodLabelLayer::hideAllLodPois() {
    if (const auto bridge = _bridge()) {
        bridge->manager.hideAllLodPois(_layerID, bridge->viewName);
    }
}

void LodLabelLayer::showLodPois(const std::vector<std::string>& poiIDs) {
    std::vector<std::string> held;
    std::ranges::copy_if(poiIDs, std::back_inserter(held),
                         [this](const std::string& id) { return _poiItems.contains(id); });
    if (const auto bridge = _bridge()) {
        bridge->manager.showPois(held, _layerID, kLayerType, false, false, bridge->viewName);
    }
}

void LodLabelLayer::hideLodPois(const std::vector<std::string>& poiIDs) {
    std::vector<std::string> held;
    std::ranges::copy_if(poiIDs, std::back_inserter(held),
                         [this](const std::string& id) { return _poiItems.contains(id); });
    if (const auto bridge = _bridge()) {
        bridge->manager.hidePois(held, _layerID, kLayerType, bridge->viewName);
    }
}

std::shared_ptr<LodPoi> LodLabelLayer::getLodPoi(const std::string& poiID) const {
    const auto found = _poiItems.find(poiID);
    return found != _poiItems.end() ? found->second : nullptr;
}

std::optional<std::vector<std::shared_ptr<LodPoi>>> LodLabelLayer::getLodPois(
    const std::vector<std::string>& poiIDs) const {
    std::vector<std::shared_ptr<LodPoi>> found;
    for (const std::string& id : poiIDs) {
        if (auto poi = getLodPoi(id)) {
            found.push_back(std::move(poi));
        }
    }
    return found.empty() ? std::nullopt : std::optional(std::move(found));
}

std::vector<std::shared_ptr<LodPoi>> LodLabelLayer::getAllLodPois() const {
    std::vector<std::shared_ptr<LodPoi>> all;
    all.reserve(_poiItems.size());
    for (const auto& [id, poi] : _poiItems) {
        all.push_back(poi);
    }
    return all;
}

void LodLabelLayer::clearAllItems() {
    if (const auto bridge = _bridge()) {
        bridge->manager.clearLabelLayerItems(_layerID, kLayerType, bridge->viewName);
    }
    _poiItems.clear();
}

void LodLabelLayer::clearAllExitTransitionLodPois() {
    if (const auto bridge = _bridge()) {
        bridge->manager.clearAllExitTransitionLodLabels(_layerID, bridge->viewName);
    }
}

void LodLabelLayer::setClickable(bool clickable) {
    if (const auto bridge = _bridge()) {
        bridge->manager.setLodLabelLayerClickable(clickable, _layerID, bridge->viewName);
    }
}

bool LodLabelLayer::visible() const {
    const auto bridge = _bridge();
    return bridge && bridge->manager.getLayerVisible(_layerID, kLayerType, bridge->viewName);
}

void LodLabelLayer::setVisible(bool visible) {
    if (const auto bridge = _bridge()) {
        bridge->manager.setLayerVisible(visible, _layerID, kLayerType, bridge->viewName);
    }
}

void LodLabelLayer::setZOrder(std::int64_t zOrder) {
    _zOrder = zOrder;
    if (const auto bridge = _bridge()) {
        bridge->manager.setLayerZOrder(static_cast<std::int32_t>(zOrder), _layerID, kLayerType,
                                       bridge->viewName);
    }
}

void LodLabelLayer::removeAllItems() {
    _poiItems.clear();
}

}  // namespace orvex::maps
