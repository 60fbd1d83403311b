/*
 * Turns the touch manager's gesture states into a choice of which controller drives the camera.
 * _doInitialize registers a controller for each gesture type; _doUpdate then reads the gestures in
 * progress, compares them with those of the update before, and hands over a controller as its
 * gesture begins. Once no gesture is left, _releaseGesture lets the last controller coast or stops
 * it. Taps take their own path through _zoomByTap, which starts the controller itself.
 */
#include "app/api/map/MapMultitouchNavigationManager.h"

#include <utility>

#include "app/api/animation/ConstraintorFunc.h"
#include "app/api/controller/PanController.h"
#include "app/api/controller/RotationControllers.h"
#include "app/api/controller/ZoomControllers.h"
#include "app/input/touch/ITouchEventManager.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

using enum GestureType;

std::shared_ptr<MapMultitouchNavigationManager> MapMultitouchNavigationManager::Get(
    const IAppEngine* engine, const view::IRenderView* view) {
    return std::dynamic_pointer_cast<MapMultitouchNavigationManager>(
        FindApiManager(engine, view, _Name));
}

// A type without a controller answers false, and _setFixedCenterPoint ignores it, so a setting for
// it is not kept.
bool MapMultitouchNavigationManager::getEnableFixedCenterPoint(GestureType type) const {
    const Controller controller = getGestureController(type);
    return controller && controller->getUsingFixedCenterPoint();
}

void MapMultitouchNavigationManager::_setFixedCenterPoint(GestureType type, bool fixed) {
    if (const Controller controller = getGestureController(type)) {
        controller->setUsingFixedCenterPoint(fixed);
    }
}

void MapMultitouchNavigationManager::_doInitialize() {
    NavigationManagerBase::_doInitialize();
    _addController<controller::SmoothPanCameraController>(Pan);
    _addController<controller::SmoothZoomCameraController>(Zoom);
    _addController<controller::SmoothRotationCameraController>(Rotate);
    _addController<controller::SmoothRotateZoomCameraController>(RotateZoom);
    _addController<controller::ZoomCameraController>(TapAndPan);
    _addController<controller::TiltCameraController>(Tilt);
    // One object serves both taps, which is why _zoomByTap looks up OneFingerDoubleTap alone, even
    // after a two-finger tap.
    const auto tapZoom = std::make_shared<controller::TapZoomCameraController>(
        _engine, _renderView, OneFingerDoubleTap, TwoFingerSingleTap);
    _addController(OneFingerDoubleTap, tapZoom);
    _addController(TwoFingerSingleTap, tapZoom);

    // A map starts looking straight down, north up.
    const auto& camera = _renderView->getSceneManager()->getCamera();
    camera->setOrientation(math::Quaterniond::Identity());
    animation::ConstraintorFunc::ConstraintCameraNearFar(_renderView, camera);
    // Comes last, so that the transform takes in both the new orientation and the near and far
    // planes.
    camera->updateTransform();
}

void MapMultitouchNavigationManager::_doEnable() {
    // Clears zoom, rotate, tilt, pan and tap, so one of these that is in progress at the next
    // update counts as just begun. Rotate-zoom and one-finger zoom keep their flags.
    _previous = {.rotateZoom = _previous.rotateZoom, .oneFingerZoom = _previous.oneFingerZoom};
    NavigationManagerBase::_doEnable();
}

void MapMultitouchNavigationManager::_doUpdate() {
    const input::touch::EventInfo& info = _touchEventManager->getEventInfo();
    // Has to run before the exchange below replaces _previous: clearing the old flags is what
    // makes a restarted gesture look new in `before`.
    _forgetRestartedGestures();
    const Gestures now = _readGestures();
    const Gestures before = std::exchange(_previous, now);
    if (_touchEventManager->isFirstTouchStarted()) {
        stopAccelation();
    }

    // A gesture gets the camera only as it begins, not when one that outranked it ends.
    const auto offer = [this](GestureType type, bool wasActive) {
        if (!wasActive) {
            _setController(type);
        }
    };
    if (now.zoom) {
        _zoomStart = info.zoomTime.start;
        offer(Zoom, before.zoom);
    } else if (now.rotate) {
        _rotateStart = info.rotateTime.start;
        offer(Rotate, before.rotate);
    } else if (now.rotateZoom) {
        offer(RotateZoom, before.rotateZoom);
    } else if (now.tilt) {
        _tiltStart = info.tiltTime.start;
        offer(Tilt, before.tilt);
    } else if (now.pan) {
        offer(Pan, before.pan);
    } else if (now.oneFingerZoom) {
        offer(TapAndPan, before.oneFingerZoom);
    } else if (!now.tap) {
        // Reached on every update without a gesture, not just the first; once there is no
        // controller to drop, the call does nothing.
        _releaseGesture();
    } else if (!before.tap) {
        // A tap reported over several updates zooms once, on the first of them.
        _zoomByTap();
    }
}

MapMultitouchNavigationManager::Gestures MapMultitouchNavigationManager::_readGestures() const {
    return {.pan = _isActive(Pan),
            .tilt = _isActive(Tilt),
            .rotate = _isActive(Rotate),
            .rotateZoom = _isActive(RotateZoom),
            .zoom = _isActive(Zoom),
            .oneFingerZoom = _isActive(TapAndPan),
            .tap = _isActive(OneFingerDoubleTap) || _isActive(TwoFingerSingleTap)};
}

void MapMultitouchNavigationManager::_forgetRestartedGestures() {
    const input::touch::EventInfo& info = _touchEventManager->getEventInfo();
    // A pinch that began at 100 ms and one that began at 130 ms both read as active; the differing
    // stamps clear the flag, so the second is offered the camera anew.
    _previous.zoom &= info.zoomTime.start == _zoomStart;
    _previous.rotate &= info.rotateTime.start == _rotateStart;
    _previous.tilt &= info.tiltTime.start == _tiltStart;
    // The stamp is replaced on every call, even while another gesture has the camera, so a pan
    // that merely continues keeps its flag.
    _previous.pan &= info.panTime.start == std::exchange(_panStart, info.panTime.start);
}

void MapMultitouchNavigationManager::_zoomByTap() {
    _dropController();
    // Stops earlier motion before the tap zoom is handed to _coast, so that the stop cannot touch
    // the new zoom.
    stopAccelation();
    if (const Controller tapZoom = getGestureController(OneFingerDoubleTap)) {
        _coast(tapZoom);
        tapZoom->start();
    }
}

void MapMultitouchNavigationManager::_releaseGesture() {
    // Read before _dropController takes the controller away, since the answer is about that
    // controller.
    const bool wasDriving = _isDriving();
    if (const Controller controller = _dropController()) {
        // A gesture that was cut off, as by hiding the view, has no throw to carry on.
        if (wasDriving) {
            _coast(controller);
        }
        // A controller still busy is left to run on; one with nothing under way is stopped here.
        if (!controller->isBusy()) {
            controller->stop();
        }
    }
}

}  // namespace orvex::app::api
