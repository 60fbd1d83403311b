/*
 * Passes the host's gesture and fixed-centre switches for one view on to the engine's navigation
 * manager. The public methods differ only in the engine method they choose. They share one helper,
 * which turns the host's gesture into the engine's and posts the call if the gesture lies in the
 * accepted range.
 */
#include "bridge/managers/MapMultitouchNavigationManager.h"

#include "app/api/map/MapMultitouchNavigationManager.h"
#include "app/input/touch/GestureType.h"

namespace orvex::bridge {

namespace {

using Navigation = app::api::MapMultitouchNavigationManager;

}  // namespace

template <class Operation>
void MapMultitouchNavigationManager::_postForGesture(const std::string& viewName,
                                                     Operation operation,
                                                     maps::GestureType gestureType) const {
    checkInitialized();
    const auto gesture = static_cast<app::GestureType>(gestureType);
    // The cast above keeps the number, so the two enums must number their gestures alike. Both
    // ends belong to the range: None itself is passed on, while a number outside it ends here with
    // no call posted.
    if (gesture >= app::GestureType::OneFingerSingleTap && gesture <= app::GestureType::None) {
        _post<Navigation>(viewName, operation, gesture);
    }
}

void MapMultitouchNavigationManager::setGestureEnable(bool enable, maps::GestureType gestureType,
                                                      const std::string& viewName) {
    _postForGesture(viewName, enable ? &Navigation::enableGesture : &Navigation::disableGesture,
                    gestureType);
}

void MapMultitouchNavigationManager::enableFixedCenterPoint(maps::GestureType gestureType,
                                                            const std::string& viewName) {
    _postForGesture(viewName, &Navigation::enableFixedCenterPoint, gestureType);
}

void MapMultitouchNavigationManager::disableFixedCenterPoint(maps::GestureType gestureType,
                                                             const std::string& viewName) {
    _postForGesture(viewName, &Navigation::disableFixedCenterPoint, gestureType);
}

}  // namespace orvex::bridge
