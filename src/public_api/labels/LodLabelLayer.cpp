/*
 * Lets callers add, remove, show, hide and look up the LodPoi items of one layer. Work on named
 * POIs goes to the shared PoiLayerBase code, which keeps the table of ids, while calls on the
 * whole layer take a bridge and talk to the label manager directly. The add calls are guarded
 * inside the base; the removals, the showing and hiding and the list lookups are wrapped here.
 * Without a manager or a live map, the whole-layer calls do nothing.
 */
#include <orvex/maps/LodLabelLayer.h>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapLabelManagerProtocol.h"

namespace orvex::maps {

// The prefix starts the ids that the base makes up: on a layer "L" with the counter at 4, the id
// is "aglpL4". The POI name opens the warning for an id already in use.
LodLabelLayer::LodLabelLayer(const LodLabelLayerOptions& options)
    : PoiLayerBase(options, {.layerType = bridge::MapLabelManagerProtocol::kLodLabelLayer,
                             .automaticPrefix = "aglp",
                             .poiName = "LodPoi"}) {}

LodLabelLayer::~LodLabelLayer() = default;

std::shared_ptr<LodPoi> LodLabelLayer::addLodPoi(const PoiOptions& option, const MapPoint& at,
                                                 PoiCallback callback) {
    return _addPoi(option, at, std::move(callback));
}

// One option serves every point, so the base makes up a new id for each: two points give two POIs
// with two ids.
std::vector<std::shared_ptr<LodPoi>> LodLabelLayer::addLodPois(const PoiOptions& option,
                                                               const std::vector<MapPoint>& at,
                                                               PoisCallback callback) {
    return _addPois(option, at, std::move(callback));
}

// Options and points are paired by index. Three options with two points are refused as a whole:
// the callback gets nullopt, and so does the caller.
std::optional<std::vector<std::shared_ptr<LodPoi>>> LodLabelLayer::addLodPois(
    const std::vector<PoiOptions>& options, const std::vector<MapPoint>& at,
    PoisCallback callback) {
    return _addPois(options, at, std::move(callback));
}

// An id the layer does not hold ends in _removePoi without a send and without running the
// callback.
void LodLabelLayer::removeLodPoi(const std::string& poiID, RemovalCallback callback) {
    detail::DoOrDrop("LodLabelLayer::removeLodPoi",
                     [&] { _removePoi(poiID, std::move(callback)); });
}

void LodLabelLayer::removeLodPois(const std::vector<std::string>& poiIDs,
                                  RemovalCallback callback) {
    detail::DoOrDrop("LodLabelLayer::removeLodPois",
                     [&] { _removePois(poiIDs, std::move(callback)); });
}

// Only the layer and the view are named to the engine, so the table of ids is neither read nor
// changed.
void LodLabelLayer::showAllLodPois() {
    detail::DoOrDrop("LodLabelLayer::showAllLodPois", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager.showAllLodPois(layerID(), bridge->viewName);
        }
    });
}

void LodLabelLayer::hideAllLodPois() {
    detail::DoOrDrop("LodLabelLayer::hideAllLodPois", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager.hideAllLodPois(layerID(), bridge->viewName);
        }
    });
}

void LodLabelLayer::showLodPois(const std::vector<std::string>& poiIDs) {
    detail::DoOrDrop("LodLabelLayer::showLodPois", [&] { _showPois(poiIDs); });
}

void LodLabelLayer::hideLodPois(const std::vector<std::string>& poiIDs) {
    detail::DoOrDrop("LodLabelLayer::hideLodPois", [&] { _hidePois(poiIDs); });
}

// Answers from the layer's own table, with null for an unknown id; the engine is not asked.
std::shared_ptr<LodPoi> LodLabelLayer::getLodPoi(const std::string& poiID) const {
    return _getPoi(poiID);
}

// Unknown ids are left out. Where none is held the answer is nullopt, which is also the fallback
// given to AnswerOr.
std::optional<std::vector<std::shared_ptr<LodPoi>>> LodLabelLayer::getLodPois(
    const std::vector<std::string>& poiIDs) const {
    return detail::AnswerOr(
        "LodLabelLayer::getLodPois",
        [&]() -> std::optional<std::vector<std::shared_ptr<LodPoi>>> { return _getPois(poiIDs); },
        std::optional<std::vector<std::shared_ptr<LodPoi>>>());
}

// Unlike getLodPois, an empty layer gives an empty vector here and not nullopt.
std::vector<std::shared_ptr<LodPoi>> LodLabelLayer::getAllLodPois() const {
    return detail::AnswerOr(
        "LodLabelLayer::getAllLodPois",
        [&]() -> std::vector<std::shared_ptr<LodPoi>> { return _getAllPois(); },
        std::vector<std::shared_ptr<LodPoi>>());
}

void LodLabelLayer::clearAllExitTransitionLodPois() {
    detail::DoOrDrop("LodLabelLayer::clearAllExitTransitionLodPois", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager.clearAllExitTransitionLodLabels(layerID(), bridge->viewName);
        }
    });
}

void LodLabelLayer::setClickable(bool clickable) {
    detail::DoOrDrop("LodLabelLayer::setClickable", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager.setLodLabelLayerClickable(clickable, layerID(), bridge->viewName);
        }
    });
}

}  // namespace orvex::maps
