/*
 * The frame loop and camera handling shared by the gesture controllers. Enabling subscribes to a
 * per-frame event that leads to the subclass's _doUpdate; after disabling, an inertia run may take
 * over with its own subscription and feed _doUpdateAccelation. Both phases share the timer, the
 * camera and its cached angles, and the pivot, which is a screen point paired with the ground
 * under it. New positions are corrected to keep that pair together, then limited, and then placed.
 */
#include "app/api/controller/NodeControllerBase.h"

#include <utility>

#include "app/api/CameraEvents.h"
#include "app/api/animation/ConstraintorFunc.h"
#include "app/api/controller/CameraOrientation.h"
#include "app/input/touch/ITouchEventManager.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::app::api::controller {

namespace ConstraintorFunc = animation::ConstraintorFunc;
using event::CameraApplicationEventType;
using math::Vector2d;
using math::Vector3d;

namespace {

constexpr double kNominalFrameMilliseconds = 16.67;

/// A hand that has been still for so long throws nothing.
constexpr std::uint64_t kRestMilliseconds = 80;

}  // namespace

NodeControllerBase::NodeControllerBase(IAppEngine* engine, view::IRenderView* renderView,
                                       GestureType gestureType, std::string name,
                                       AppEngineEventType readAt)
    : NodeControllerUiBase(engine, renderView, std::move(name)),
      _gestureType(gestureType),
      _readAt(readAt) {}

void NodeControllerBase::_doInitialize() {
    _touchEventManager = _engine->getTouchEventManager(_renderView);
    _camera = _renderView->getSceneManager()->getCamera();
}

void NodeControllerBase::_doEnable() {
    // Inertia left from the last gesture goes first, since it shares the timer and would move the
    // same camera.
    stopAccelation();
    _gestureUpdate = _engine->subscribe(_readAt, this, &NodeControllerBase::onUpdate);
    // Fetched again for each gesture, as the scene's camera may have been replaced since. The
    // angles are read from it next, so this order matters.
    _camera = _renderView->getSceneManager()->getCamera();
    _updateCameraAngle();
    _firstUpdatePending = true;
    _restingMilliseconds = 0;
    _timer.start();
    _engine->needDrawing();
    _initCenterPosition();
}

void NodeControllerBase::_doDisable() {
    // Disabling ends the inertia too, so startAccelation has to come after disable, not before.
    stopAccelation();
    _gestureUpdate.reset();
}

void NodeControllerBase::start() {
    if (_renderView) {
        DispatchCameraEvent(*_engine, *_renderView, this, CameraApplicationEventType::MoveStarted,
                            _gestureType);
    }
}

void NodeControllerBase::stop() {
    if (_renderView) {
        DispatchCameraEvent(*_engine, *_renderView, this, CameraApplicationEventType::MoveEnded,
                            _gestureType);
    }
}

void NodeControllerBase::onUpdate() {
    if (_renderView->isValid()) {
        _doUpdate();
    }
}

void NodeControllerBase::startAccelation() {
    // The subclass is asked last, and only when no inertia is running. If it returns false, the
    // camera does not coast.
    if (isInitialize() && !isBusy() && _doStartAccelation()) {
        _runInertia();
    }
}

void NodeControllerBase::stopAccelation() {
    if (isBusy()) {
        _inertiaUpdate.reset();
        _doStopAccelation();
    }
}

void NodeControllerBase::onAccelationUpdate() {
    if (!isBusy() || !_renderView->isValid()) {
        return;
    }
    _stepInertia();
    // stopAccelation sends no event by itself. Inertia that was running before the step and is
    // gone after it has run out, so the end of the move is announced here.
    if (!isBusy()) {
        stop();
    }
}

void NodeControllerBase::_noteReading(bool isNew) {
    // Frames without a new reading add up their time. At 16 ms a frame, the fifth in a row reaches
    // 80 ms and counts as rest; one new reading starts the count again.
    _restingMilliseconds =
        isNew ? 0 : _restingMilliseconds + _engine->getElapsedTimeForCurrentFrame();
}

bool NodeControllerBase::_hasComeToRest() const {
    return _restingMilliseconds >= kRestMilliseconds;
}

void NodeControllerBase::_setInertia(double begin, double milliseconds,
                                     InterpolationMethod method) {
    // The end value is not touched here.
    _inertia.setStartValue(begin);
    _inertia.setDuration(milliseconds);
    _inertia.setMethod(method);
}

void NodeControllerBase::_runInertia() {
    _inertiaUpdate = _engine->subscribe(AppEngineEventType::Update, this,
                                        &NodeControllerBase::onAccelationUpdate);
    _timer.start();
    // Pretends that a frame has just passed. The first step follows at once, at about 0 ms, and so
    // gets a time span of about 16.67 ms instead of none.
    _lastInertiaTime = -kNominalFrameMilliseconds;
    _stepInertia();
}

void NodeControllerBase::_stepInertia() {
    const auto now = static_cast<double>(_timer.getElapsedTime());
    if (_inertia.interpolate(now)) {
        // Stopping comes before the last update, so the subclass still receives the end value
        // after its _doStopAccelation. That hook must leave intact whatever the update needs.
        stopAccelation();
    }
    _doUpdateAccelation({_inertia.getCurrentValue(), now - std::exchange(_lastInertiaTime, now)});
}

void NodeControllerBase::_setCenterPoint(const Vector2d& point) {
    _setPivot(_usingFixedCenterPoint ? _getViewCenter() : point);
}

void NodeControllerBase::_setPivot(const Vector2d& point) {
    _centerPoint = point;
    // The ground is read once, under the camera as it stands now. Later corrections bring this
    // same ground back under the point.
    _basePosition = GetBasePositionFromBaseScreenPointWithZUpPlane(_renderView, point);
    _updateCameraAngle();
}

const input::touch::EventInfo& NodeControllerBase::_getEventInfo() const {
    return _touchEventManager->getEventInfo();
}

Vector2d NodeControllerBase::_getViewCenter() const {
    return _renderView->getVirtualViewport().getCenter();
}

double NodeControllerBase::_getViewDiagonal() const {
    return _renderView->getViewport().getRectangle().getDiagonalLength();
}

void NodeControllerBase::_updateCameraAngle() {
    // Only pitch and roll are cached, so applying them again removes any turn about y.
    _cameraAngle = GetEulerAngleRollPitch(_camera);
}

void NodeControllerBase::_applyCameraAngle() {
    _camera->setOrientation(GetQuaternionRollPitch(_cameraAngle));
}

void NodeControllerBase::_updateTransform() {
    _updater.update(_camera);
}

Vector3d NodeControllerBase::getCorrectedPosition(const Vector3d& position) const {
    // The limits come after the pivot correction, so at their edge the ground may slide away from
    // the point.
    return ConstraintorFunc::ConstraintMinMaxPosition(
        _renderView, CorrectPositionFromBasePositionWithZUpPlane(_renderView, position,
                                                                 _basePosition, _centerPoint));
}

Vector3d NodeControllerBase::_getZoomDirection() const {
    // Points from the pivot to the camera: a positive step along it moves away, a negative one
    // closer.
    return (_camera->getAbsolutePosition() - _basePosition).normalizedCopy();
}

double NodeControllerBase::_getZoomDistance() const {
    return _camera->getAbsolutePosition().distance(_basePosition);
}

Vector3d NodeControllerBase::_doZoom(double step, const Vector3d& direction) const {
    const Vector3d& eye = _camera->getAbsolutePosition();
    // A height limit shortens the step instead of cutting off z, so the camera stays on its line
    // to the pivot. From height 100 with direction (0.6, 0, 0.8), a step of 50 would reach 140;
    // limited to 120, it becomes 20 / 0.8 = 25. A level or downward direction skips this, which
    // also avoids a division by zero.
    if (direction.z > math::EPSILON) {
        const double height =
            ConstraintorFunc::ConstraintHeight(_renderView, eye.z + direction.z * step);
        step = (height - eye.z) / direction.z;
    }
    return getCorrectedPosition(eye + direction * step);
}

void NodeControllerBase::_placeCamera(const Vector3d& position) {
    _camera->setPosition(position);
    // Near and far are set before the transform update, so one event covers both position and
    // lens. The updater compares them as well.
    ConstraintorFunc::ConstraintCameraNearFar(_renderView, _camera);
    _updateTransform();
}

}  // namespace orvex::app::api::controller
