#include <orvex/maps/OrvexMap.h>
#include <orvex/maps/Poi.h>
#include <orvex/maps/TrackingManager.h>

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
    _manager->startTrackingPoi(poi->itemID(), poi->layerID(), view->viewName());
    _isTracking = true;
}

void TrackingManager::stopTracking() {
    const auto view = _view.lock();
    if (!_isTracking || !view || !_manager) {
        return;
    }
    _manager->stopTracking(view->viewName());
    _isTracking = false;
}

void TrackingManager::setIsTrackingRoll(bool roll) {
    _isTrackingRoll = roll;
    if (const auto view = _view.lock(); view && _manager) {
        _manager->setTrackingRoll(roll, view->viewName());
    }
}

void TrackingManager::dispose() {
    _view.reset();
}

}  // namespace orvex::maps
