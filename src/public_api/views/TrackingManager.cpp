/*
 * Starts and stops the engine's tracking of a `Poi` for one view, and keeps in `_isTracking` and
 * `_isTrackingRoll` what got through. The view is held weakly and locked for each call, so this
 * class does not own it; start and stop do nothing once it is gone.
 */
#include <orvex/maps/OrvexMap.h>
#include <orvex/maps/Poi.h>
#include <orvex/maps/TrackingManager.h>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapTrackingManagerProtocol.h"

namespace orvex::maps {

TrackingManager::TrackingManager(
    const std::shared_ptr<OrvexMap>& view,
    const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface)
    : _view(view), _manager(engineInterface->fetch<bridge::MapTrackingManagerProtocol>()) {}

TrackingManager::~TrackingManager() = default;

void TrackingManager::startTrackingPoi(const std::shared_ptr<Poi>& poi) {
    const auto view = _view.lock();
    if (_isTracking || !poi || !view || !_manager) {
        return;
    }
    _isTracking = detail::Passed("startTrackingPoi", [&] {
        _manager->startTrackingPoi(poi->itemID(), poi->layerID(), view->viewName());
    });
}

void TrackingManager::stopTracking() {
    const auto view = _view.lock();
    if (!_isTracking || !view || !_manager) {
        return;
    }
    // The result is negated: a stop that does not pass leaves `_isTracking` true, so it can be
    // tried again.
    _isTracking =
        !detail::Passed("stopTracking", [&] { _manager->stopTracking(view->viewName()); });
}

void TrackingManager::setIsTrackingRoll(bool roll) {
    if (detail::Passed("setIsTrackingRoll", [&] {
            if (const auto view = _view.lock(); view && _manager) {
                _manager->setTrackingRoll(roll, view->viewName());
            }
        })) {
        _isTrackingRoll = roll;
    }
}

void TrackingManager::dispose() {
    // From here on `_view.lock()` gives null, so start and stop return early and `_isTracking`
    // keeps its last value.
    _view.reset();
}

}  // namespace orvex::maps
