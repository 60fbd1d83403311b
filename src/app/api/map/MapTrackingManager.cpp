/*
 * Centres the map camera on a followed label, one step for each engine update. Starting stores the
 * label and subscribes to the update and to the camera's begin and end events; those two set and
 * clear a pause flag that the step reads before it does any work. The step compares the scene with
 * the pose it recorded last, moves the camera only on a difference, and records the result for the
 * next frame. The tracking flag outlives a disable, so enabling the manager resubscribes without a
 * new start.
 */
#include "app/api/map/MapTrackingManager.h"

#include <utility>

#include "app/IAppEngine.h"
#include "app/api/CameraEvents.h"
#include "app/api/animation/ConstraintorFunc.h"
#include "app/api/controller/CameraOrientation.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/map/MapMultitouchNavigationManager.h"
#include "app/event/IAppEventManager.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

using event::AppEventCategory;
using event::CameraApplicationEventType;

void MapTrackingManager::start(std::shared_ptr<label::IPointLabel> label) {
    // A stand-in sits at the origin, and would carry the map there.
    if (!label || label->isPlaceholder()) {
        return;
    }
    // Undoing the earlier tracking gives the gesture settings back first, so that `_addEvent`
    // notes them afresh.
    if (_tracking) {
        _tracking = false;
        _removeEvent();
    }
    _label = std::move(label);
    // With no recorded pose, the first step for the new label cannot be skipped as unchanged.
    _last.reset();
    _tracking = true;
    // A pause left over from the earlier label would otherwise hold the new one until a camera
    // movement ends.
    _paused = false;
    // While the manager is disabled only the state is set; `_doEnable` subscribes later.
    if (isEnable()) {
        _addEvent();
    }
}

void MapTrackingManager::stop() {
    _tracking = false;
    _removeEvent();
}

void MapTrackingManager::_doRelease() {
    stop();
    _label.reset();
}

void MapTrackingManager::_doEnable() {
    if (_tracking) {
        _addEvent();
    }
}

void MapTrackingManager::_doDisable() {
    if (_tracking) {
        _removeEvent();
    }
}

void MapTrackingManager::_addEvent() {
    // Without a dispatcher the label is still followed, but no gesture pauses it.
    if (const auto dispatcher =
            event::FindEventDispatcher(*_engine, *_renderView, AppEventCategory::Camera)) {
        _cameraBegin = dispatcher->subscribe(
            CameraApplicationEventType::MoveStarted, [this](const base::event::Event& event) {
                onBeginCamera(static_cast<GestureType>(event.detail));
            });
        _cameraEnd =
            dispatcher->subscribe(CameraApplicationEventType::MoveEnded, [this] { onEndCamera(); });
    }
    _update = _engine->subscribe(AppEngineEventType::Update, this, &MapTrackingManager::onUpdate);
    _enableFixedCenter();
}

void MapTrackingManager::_enableFixedCenter() {
    if (const auto navigation = MapMultitouchNavigationManager::Get(_engine, _renderView)) {
        for (std::size_t i = 0; i < kFixedCentreGestures.size(); ++i) {
            // With Zoom already on, its entry at index 1 stays false, and the later switching off
            // passes over it.
            if (!navigation->getEnableFixedCenterPoint(kFixedCentreGestures[i])) {
                _fixedCentreSet[i] = true;
                navigation->enableFixedCenterPoint(kFixedCentreGestures[i]);
            }
        }
    }
}

void MapTrackingManager::_removeEvent() {
    _cameraBegin.reset();
    _cameraEnd.reset();
    _update.reset();
    _disableFixedCenter();
}

void MapTrackingManager::_disableFixedCenter() {
    // What the host switched on itself stays on.
    const auto navigation = _engine && _renderView
                                ? MapMultitouchNavigationManager::Get(_engine, _renderView)
                                : nullptr;
    for (std::size_t i = 0; i < kFixedCentreGestures.size(); ++i) {
        // The exchange comes first so that the flag is cleared even without a navigation manager.
        if (std::exchange(_fixedCentreSet[i], false) && navigation) {
            navigation->disableFixedCenterPoint(kFixedCentreGestures[i]);
        }
    }
}

void MapTrackingManager::onBeginCamera(GestureType gesture) {
    // Without the pause a pan would be undone at the next update, because the moved camera no
    // longer matches the last pose.
    if (gesture == GestureType::Pan || gesture == GestureType::Rotate) {
        _paused = true;
    }
}

void MapTrackingManager::onEndCamera() {
    _paused = false;
}

void MapTrackingManager::onUpdate() {
    _doTrackingLabel();
}

bool MapTrackingManager::_isUnchanged(const label::IPointLabel& label) const {
    if (!_last) {
        return false;
    }
    const auto& camera = *_renderView->getSceneManager()->getCamera();
    // The comparison is exact, with no tolerance. That works because the stored camera values were
    // read back from the camera itself. Comparing `_trackingRoll` too lets a change of that
    // setting take effect on a still map.
    return _last->label == label.getPosition() && _last->orientation == label.getOrientation() &&
           _last->roll == _trackingRoll && _last->position == camera.getAbsolutePosition() &&
           _last->rotation == camera.getAbsoluteOrientation() &&
           _last->projection == camera.getLense()->getProjectionTransform() &&
           _last->centre == _renderView->getVirtualViewport().getCenter();
}

void MapTrackingManager::_doTrackingLabel() {
    // A label that its layer let go stands for nothing any longer.
    if (!_label || _label->isPlaceholder() || _paused) {
        return;
    }
    const label::IPointLabel& label = *_label;
    // Moving the camera asks for a frame: a still label on a still map must let the map rest.
    if (_isUnchanged(label)) {
        return;
    }
    const math::Vector3d place = label.getPosition();
    const float orientation = label.getOrientation();
    const auto& camera = _renderView->getSceneManager()->getCamera();
    math::EulerAngled angles = camera->getEulerOrientation();
    // A label orientation of 30 gives a roll of -30; without roll tracking the camera keeps its
    // own roll.
    if (_trackingRoll) {
        angles.roll = -static_cast<double>(orientation);
    }
    const double height = camera->getAbsolutePosition().z;
    angles.yaw = 0.0;
    camera->setOrientation(controller::GetQuaternionRollPitch(angles));
    const math::Vector3d above(place.x, place.y, height);
    camera->setPosition(above);
    camera->updateTransform();

    // The middle comes from the virtual viewport, so margins shift the place where the label is
    // held.
    const auto centre = _renderView->getVirtualViewport().getRectangle().getCenterPoint();
    const math::Vector3d corrected = controller::CorrectPositionFromBasePositionWithZUpPlane(
        _renderView, above, place,
        math::Vector2d(static_cast<double>(centre.x), static_cast<double>(centre.y)));
    camera->setPosition(corrected);
    // The constraints may alter the position just set, so the pose below is read from the camera.
    // Storing `corrected` instead could make every later comparison fail and keep the map from
    // resting.
    animation::ConstraintorFunc::ConstraintCameraPosition(_renderView, camera);
    animation::ConstraintorFunc::ConstraintCameraNearFar(_renderView, camera);
    camera->updateTransform();
    _last = Pose{place,
                 orientation,
                 camera->getAbsolutePosition(),
                 camera->getAbsoluteOrientation(),
                 camera->getLense()->getProjectionTransform(),
                 _renderView->getVirtualViewport().getCenter(),
                 _trackingRoll};
}

}  // namespace orvex::app::api
