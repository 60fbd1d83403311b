#include <orvex/maps/LabelLayer.h>
#include <orvex/maps/Logger.h>
#include <orvex/maps/OrvexMap.h>

#include "public_api/values/protocols/MapLabelManagerProtocol.h"

#include <algorithm>
#include <iterator>

namespace orvex::maps {

LabelLayer::LabelLayer(const LabelLayerOptions& options)
    : PoiLayerBase(options, {.layerType = bridge::MapLabelManagerProtocol::kLabelLayer,
                             .automaticPrefix = "agp",
                             .poiName = "Poi"}) {}

LabelLayer::~LabelLayer() = default;

bool LabelLayer::_holds(const std::string& itemID) const {
    // The engine keeps one set of ids for both kinds.
    return PoiLayerBase::_holds(itemID) || _waveTextItems.contains(itemID);
}

std::shared_ptr<Poi> LabelLayer::addPoi(const PoiOptions& option, const MapPoint& at,
                                        PoiCallback callback) {
    return _addPoi(option, at, std::move(callback));
}

std::vector<std::shared_ptr<Poi>> LabelLayer::addPois(const PoiOptions& option,
                                                      const std::vector<MapPoint>& at,
                                                      PoisCallback callback) {
    return _addPois(option, at, std::move(callback));
}

std::optional<std::vector<std::shared_ptr<Poi>>> LabelLayer::addPois(
    const std::vector<PoiOptions>& options, const std::vector<MapPoint>& at,
    PoisCallback callback) {
    return _addPois(options, at, std::move(callback));
}

void LabelLayer::removePoi(const std::string& poiID, RemovalCallback callback) {
    _removePoi(poiID, std::move(callback));
}

void LabelLayer::removePois(const std::vector<std::string>& poiIDs, RemovalCallback callback) {
    _removePois(poiIDs, std::move(callback));
}

void LabelLayer::showAllPois() {
    if (const auto bridge = _bridge()) {
        bridge->manager.showAllPois(layerID(), bridge->viewName);
    }
}

void LabelLayer::hideAllPois() {
    if (const auto bridge = _bridge()) {
        bridge->manager.hideAllPois(layerID(), bridge->viewName);
    }
}

void LabelLayer::showPois(const std::vector<std::string>& poiIDs) {
    _showPois(poiIDs);
}

void LabelLayer::hidePois(const std::vector<std::string>& poiIDs) {
    _hidePois(poiIDs);
}

std::shared_ptr<Poi> LabelLayer::getPoi(const std::string& poiID) const {
    return _getPoi(poiID);
}

std::optional<std::vector<std::shared_ptr<Poi>>> LabelLayer::getPois(
    const std::vector<std::string>& poiIDs) const {
    return _getPois(poiIDs);
}

std::vector<std::shared_ptr<Poi>> LabelLayer::getAllPois() const {
    return _getAllPois();
}

void LabelLayer::clearAllExitTransitionPois() {
    if (const auto bridge = _bridge()) {
        bridge->manager.clearAllExitTransitionLabels(layerID(), bridge->viewName);
    }
}

void LabelLayer::setClickable(bool clickable) {
    if (const auto bridge = _bridge()) {
        bridge->manager.setLabelLayerClickable(clickable, layerID(), bridge->viewName);
    }
}

void LabelLayer::removeAllItems() {
    PoiLayerBase::removeAllItems();
    _waveTextItems.clear();
}

std::shared_ptr<WaveText> LabelLayer::addWaveText(const WaveTextOptions& option,
                                                  WaveTextCallback callback) {
    if (_orphaned()) {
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
    auto text = std::make_shared<WaveText>(layerID(), itemID, _currentMap());
    _waveTextItems[itemID] = text;
    if (const auto bridge = _bridge()) {
        bridge::MapLabelManagerProtocol::Completion completion;
        if (callback) {
            completion = [weak = std::weak_ptr(text), callback = std::move(callback)] {
                callback(weak.lock());
            };
        }
        bridge->manager.createWaveText(option, itemID, layerID(), bridge->viewName,
                                       std::move(completion));
    }
    return text;
}

void LabelLayer::removeWaveText(const std::string& waveTextID, RemovalCallback callback) {
    if (_waveTextItems.erase(waveTextID) == 0) {
        return;
    }
    if (const auto bridge = _bridge()) {
        bridge->manager.removeWaveText(waveTextID, layerID(), bridge->viewName,
                                       std::move(callback));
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
        bridge->manager.removeWaveTexts(removed, layerID(), bridge->viewName, std::move(callback));
    }
}

void LabelLayer::showAllWaveTexts() {
    if (const auto bridge = _bridge()) {
        bridge->manager.showAllWaveTexts(layerID(), bridge->viewName);
    }
}

void LabelLayer::hideAllWaveTexts() {
    if (const auto bridge = _bridge()) {
        bridge->manager.hideAllWaveTexts(layerID(), bridge->viewName);
    }
}

void LabelLayer::showWaveTexts(const std::vector<std::string>& waveTextIDs) {
    std::vector<std::string> held;
    std::ranges::copy_if(waveTextIDs, std::back_inserter(held),
                         [this](const std::string& id) { return _waveTextItems.contains(id); });
    if (const auto bridge = _bridge()) {
        bridge->manager.showWaveTexts(held, layerID(), bridge->viewName);
    }
}

void LabelLayer::hideWaveTexts(const std::vector<std::string>& waveTextIDs) {
    std::vector<std::string> held;
    std::ranges::copy_if(waveTextIDs, std::back_inserter(held),
                         [this](const std::string& id) { return _waveTextItems.contains(id); });
    if (const auto bridge = _bridge()) {
        bridge->manager.hideWaveTexts(held, layerID(), bridge->viewName);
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
