/*
 * Implements a label layer that holds two kinds of items, pois and wave texts. Work on pois is
 * left mostly to PoiLayerBase, while wave texts are kept here by id and sent to the engine through
 * _bridge, which gives the manager and the view's name, or nothing. Both kinds draw on one set of
 * ids, which _holds checks. A wave text is stored before the engine is asked to create it and
 * taken out again if that fails; it is removed here only after the engine call has passed.
 */
#include <orvex/maps/LabelLayer.h>
#include <orvex/maps/OrvexMap.h>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapLabelManagerProtocol.h"

#include <algorithm>
#include <iterator>

namespace orvex::maps {

LabelLayer::LabelLayer(const LabelLayerOptions& options)
    : PoiLayerBase(options, {.layerType = bridge::MapLabelManagerProtocol::kLabelLayer,
                             .automaticPrefix = "agp",
                             .poiName = "Poi"}) {}

LabelLayer::~LabelLayer() = default;

// Because of this wider test, addWaveText refuses an id that a poi already has: with a poi "a" in
// the layer, a wave text "a" is turned down.
bool LabelLayer::_holds(const std::string& itemID) const {
    // The engine keeps one set of ids for both kinds.
    return PoiLayerBase::_holds(itemID) || _waveTextItems.contains(itemID);
}

// The adds go straight to the base class with no guard here, unlike the removals below, so
// failures while adding are for _addPoi and _addPois to deal with.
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

// The callback is moved into the base's call. If the removal has to be dropped, nothing is
// reported to the caller through a return value.
void LabelLayer::removePoi(const std::string& poiID, RemovalCallback callback) {
    detail::DoOrDrop("LabelLayer::removePoi", [&] { _removePoi(poiID, std::move(callback)); });
}

void LabelLayer::removePois(const std::vector<std::string>& poiIDs, RemovalCallback callback) {
    detail::DoOrDrop("LabelLayer::removePois", [&] { _removePois(poiIDs, std::move(callback)); });
}

// One engine call covers the whole layer, and the poi objects held here are not touched. Without a
// bridge nothing happens.
void LabelLayer::showAllPois() {
    detail::DoOrDrop("LabelLayer::showAllPois", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager.showAllPois(layerID(), bridge->viewName);
        }
    });
}

void LabelLayer::hideAllPois() {
    detail::DoOrDrop("LabelLayer::hideAllPois", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager.hideAllPois(layerID(), bridge->viewName);
        }
    });
}

void LabelLayer::showPois(const std::vector<std::string>& poiIDs) {
    detail::DoOrDrop("LabelLayer::showPois", [&] { _showPois(poiIDs); });
}

void LabelLayer::hidePois(const std::vector<std::string>& poiIDs) {
    detail::DoOrDrop("LabelLayer::hidePois", [&] { _hidePois(poiIDs); });
}

std::shared_ptr<Poi> LabelLayer::getPoi(const std::string& poiID) const {
    return _getPoi(poiID);
}

// The empty optional is also the fallback for an answer that could not be built, so it does not
// prove that the ids are unknown.
std::optional<std::vector<std::shared_ptr<Poi>>> LabelLayer::getPois(
    const std::vector<std::string>& poiIDs) const {
    return detail::AnswerOr(
        "LabelLayer::getPois",
        [&]() -> std::optional<std::vector<std::shared_ptr<Poi>>> { return _getPois(poiIDs); },
        std::optional<std::vector<std::shared_ptr<Poi>>>());
}

// An empty list can mean that the layer has no pois or that the list could not be built.
std::vector<std::shared_ptr<Poi>> LabelLayer::getAllPois() const {
    return detail::AnswerOr(
        "LabelLayer::getAllPois",
        [&]() -> std::vector<std::shared_ptr<Poi>> { return _getAllPois(); },
        std::vector<std::shared_ptr<Poi>>());
}

void LabelLayer::clearAllExitTransitionPois() {
    detail::DoOrDrop("LabelLayer::clearAllExitTransitionPois", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager.clearAllExitTransitionLabels(layerID(), bridge->viewName);
        }
    });
}

// Only passed to the engine. No copy of the flag is kept here, so without a bridge the call has no
// effect.
void LabelLayer::setClickable(bool clickable) {
    detail::DoOrDrop("LabelLayer::setClickable", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager.setLabelLayerClickable(clickable, layerID(), bridge->viewName);
        }
    });
}

// Drops the wave texts as well as what the base class holds, and sends no removal for the wave
// texts. LabelManager calls this once the engine has been told to remove the layer, and also on
// dispose, so the engine needs no call for each text.
void LabelLayer::removeAllItems() {
    PoiLayerBase::removeAllItems();
    _waveTextItems.clear();
}

// An orphaned layer returns null without calling the callback, whereas an id already in use calls
// it with null before returning.
std::shared_ptr<WaveText> LabelLayer::addWaveText(const WaveTextOptions& option,
                                                  WaveTextCallback callback) {
    if (_orphaned()) {
        return nullptr;
    }
    // An option without an id skips this test and gets one from _nextItemID further down.
    if (option.itemID && _holds(*option.itemID)) {
        detail::WarnRefused("WaveText ID already exists.");
        if (callback) {
            callback(nullptr);
        }
        return nullptr;
    }
    // Kept outside both steps because the first one fills it and the undo step erases by it.
    std::string itemID;
    return detail::AnswerOrNone(
        "addWaveText",
        [&] {
            itemID = option.itemID ? *option.itemID : _nextItemID();
            auto text = std::make_shared<WaveText>(layerID(), itemID, _currentMap());
            // Stored before the engine call, so that the completion, which works on _waveTextItems
            // by id, finds the text even if it runs inside createWaveText. Without a bridge the
            // text is still stored and returned, but nothing is sent.
            _waveTextItems[itemID] = text;
            if (const auto bridge = _bridge()) {
                // The completion gets only a weak pointer to the layer, so waiting for the engine
                // does not keep a removed layer alive.
                auto completion = detail::OnBuilt(weak_from_this(), &LabelLayer::_waveTextItems,
                                                  text, itemID, std::move(callback));
                bridge->manager.createWaveText(option, itemID, layerID(), bridge->viewName,
                                               std::move(completion));
            }
            return text;
        },
        [&] { _waveTextItems.erase(itemID); }, std::shared_ptr<WaveText>());
}

// An id that is not held ends the call at once, with nothing sent and the callback not called.
void LabelLayer::removeWaveText(const std::string& waveTextID, RemovalCallback callback) {
    const auto found = _waveTextItems.find(waveTextID);
    if (found == _waveTextItems.end()) {
        return;
    }
    // Where the removal could not be sent, the layer keeps the text, to be removed again.
    if (detail::Passed("removeWaveText", [&] {
            if (const auto bridge = _bridge()) {
                bridge->manager.removeWaveText(waveTextID, layerID(), bridge->viewName,
                                               std::move(callback));
            }
        })) {
        _waveTextItems.erase(found);
    }
}

void LabelLayer::removeWaveTexts(const std::vector<std::string>& waveTextIDs,
                                 RemovalCallback callback) {
    // Filled inside the guarded part and read after it. The ids erased here are the very ones sent
    // to the engine, so both sides drop the same texts, and if the sending fails none is erased.
    std::vector<std::string> removed;
    if (detail::Passed("removeWaveTexts", [&] {
            removed = detail::HeldOnce(_waveTextItems, waveTextIDs);
            if (const auto bridge = _bridge()) {
                bridge->manager.removeWaveTexts(removed, layerID(), bridge->viewName,
                                                std::move(callback));
            }
        })) {
        for (const std::string& id : removed) {
            _waveTextItems.erase(id);
        }
    }
}

void LabelLayer::showAllWaveTexts() {
    detail::DoOrDrop("LabelLayer::showAllWaveTexts", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager.showAllWaveTexts(layerID(), bridge->viewName);
        }
    });
}

void LabelLayer::hideAllWaveTexts() {
    detail::DoOrDrop("LabelLayer::hideAllWaveTexts", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager.hideAllWaveTexts(layerID(), bridge->viewName);
        }
    });
}

// Ids that are not wave texts of this layer are left out, including those of pois. Order and
// repeats are kept: with "a" and "b" held, a request for "b", "x", "b" sends "b", "b". If no id is
// held, the engine still gets a call with an empty list.
void LabelLayer::showWaveTexts(const std::vector<std::string>& waveTextIDs) {
    detail::DoOrDrop("LabelLayer::showWaveTexts", [&] {
        std::vector<std::string> held;
        std::ranges::copy_if(waveTextIDs, std::back_inserter(held),
                             [this](const std::string& id) { return _waveTextItems.contains(id); });
        if (const auto bridge = _bridge()) {
            bridge->manager.showWaveTexts(held, layerID(), bridge->viewName);
        }
    });
}

// Filters the ids just as showWaveTexts does; a change to the rule belongs in both.
void LabelLayer::hideWaveTexts(const std::vector<std::string>& waveTextIDs) {
    detail::DoOrDrop("LabelLayer::hideWaveTexts", [&] {
        std::vector<std::string> held;
        std::ranges::copy_if(waveTextIDs, std::back_inserter(held),
                             [this](const std::string& id) { return _waveTextItems.contains(id); });
        if (const auto bridge = _bridge()) {
            bridge->manager.hideWaveTexts(held, layerID(), bridge->viewName);
        }
    });
}

std::shared_ptr<WaveText> LabelLayer::getWaveText(const std::string& waveTextID) const {
    const auto found = _waveTextItems.find(waveTextID);
    return found != _waveTextItems.end() ? found->second : nullptr;
}

// Unknown ids are skipped, so the result can be shorter than the request and its indexes need not
// match. With only "a" held, asking for "a" and "x" gives one text, while asking for "x" alone
// gives nullopt and not an empty list. A list that could not be built gives nullopt too.
std::optional<std::vector<std::shared_ptr<WaveText>>> LabelLayer::getWaveTexts(
    const std::vector<std::string>& waveTextIDs) const {
    return detail::AnswerOr(
        "LabelLayer::getWaveTexts",
        [&]() -> std::optional<std::vector<std::shared_ptr<WaveText>>> {
            std::vector<std::shared_ptr<WaveText>> found;
            for (const std::string& id : waveTextIDs) {
                if (auto text = getWaveText(id)) {
                    found.push_back(std::move(text));
                }
            }
            return found.empty() ? std::nullopt : std::optional(std::move(found));
        },
        std::optional<std::vector<std::shared_ptr<WaveText>>>());
}

std::vector<std::shared_ptr<WaveText>> LabelLayer::getAllWaveTexts() const {
    return detail::AllOf("getAllWaveTexts", _waveTextItems);
}

}  // namespace orvex::maps
