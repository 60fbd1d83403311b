/*
 * Starts and stops the camera's following of a POI by posting tasks to the engine's tracking
 * manager for the named view. The POI is looked up inside the task, by layer and then by id, so
 * the caller's strings are copied into it.
 */
#include "bridge/managers/MapTrackingManager.h"

#include "app/api/label/ILabelGroup.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/map/MapLabelManager.h"
#include "app/api/map/MapTrackingManager.h"
#include "bridge/HostedView.h"

namespace orvex::bridge {

namespace {

using Tracking = app::api::MapTrackingManager;

}  // namespace

void MapTrackingManager::startTrackingPoi(const std::string& poiID, const std::string& layerID,
                                          const std::string& viewName) {
    checkInitialized();
    _post<Tracking>(viewName, [poiID, layerID](Tracking& tracking, const HostedView& view) {
        const auto labels = view.find<app::api::MapLabelManager>();
        // Null is passed down this chain, so a view without a label manager, or a layer without a
        // group, ends in no tracking instead of a null dereference.
        const auto group = labels ? labels->getGroup(layerID) : nullptr;
        const auto poi = group ? group->getLabel(poiID) : nullptr;
        // The stand-in of a POI that the layer lacks would take the camera to the origin.
        if (poi && !poi->isPlaceholder()) {
            tracking.start(poi);
        }
    });
}

void MapTrackingManager::setTrackingRoll(bool roll, const std::string& viewName) {
    checkInitialized();
    _post<Tracking>(viewName, &Tracking::setTrackingRoll, roll);
}

void MapTrackingManager::stopTracking(const std::string& viewName) {
    checkInitialized();
    _post<Tracking>(viewName, &Tracking::stop);
}

}  // namespace orvex::bridge
