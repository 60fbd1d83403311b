/*
 * Hands the camera to one gesture controller at a time by comparing this frame's active gestures
 * with those of the frame before. Controllers are registered on initialization, chosen in the
 * update, and dropped to coast once no gesture is left.
 */
#include "panorama/app/api/PanoramaMultitouchNavigationManager.h"

#include <utility>

#include "app/api/controller/INodeController.h"
#include "app/input/touch/ITouchEventManager.h"
#include "panorama/app/api/controller/SphereNodeControllers.h"

namespace orvex::app::api {

using enum GestureType;

std::shared_ptr<PanoramaMultitouchNavigationManager> PanoramaMultitouchNavigationManager::Get(
    const IAppEngine* engine, const view::IRenderView* view) {
    return std::dynamic_pointer_cast<PanoramaMultitouchNavigationManager>(
        FindApiManager(engine, view, _Name));
}

void PanoramaMultitouchNavigationManager::_doInitialize() {
    NavigationManagerBase::_doInitialize();
    _addController<controller::SpherePanCameraController>(Pan);
    _addController<controller::SphereZoomCameraController>(Zoom);
    if (_withDoubleTap) {
        _addController<controller::WayscapeDoubleTapCameraController>(OneFingerDoubleTap);
    }
}

void PanoramaMultitouchNavigationManager::_doEnable() {
    // Forgotten so that a gesture already active on enabling counts as beginning.
    _previous = {};
    NavigationManagerBase::_doEnable();
}

void PanoramaMultitouchNavigationManager::_doDisable() {
    NavigationManagerBase::_doDisable();
    stopAccelation();
}

void PanoramaMultitouchNavigationManager::_doUpdate() {
    // Without its controller, a double tap reads as inactive and is not selected.
    const Gestures now{.pan = _isActive(Pan),
                       .zoom = _isActive(Zoom),
                       .tap = _withDoubleTap && _isActive(OneFingerDoubleTap)};
    // Stored before the branches, so outranked gestures are remembered too. If a drag starts
    // during a pinch and ends first, the pinch is not new and _setController is not called.
    const Gestures before = std::exchange(_previous, now);
    if (_touchEventManager->isFirstTouchStarted()) {
        stopAccelation();
    }
    // A gesture gets the camera only as it begins, not when one that outranked it ends.
    if (now.pan) {
        if (!before.pan) {
            _setController(Pan);
        }
    } else if (now.zoom) {
        if (!before.zoom) {
            _setController(Zoom);
        }
    } else if (now.tap) {
        if (!before.tap) {
            _setController(OneFingerDoubleTap);
        }
    } else if (const Controller controller = _dropController()) {
        // A gesture without inertia ends here, with no end event.
        _coast(controller);
    }
}

}  // namespace orvex::app::api
