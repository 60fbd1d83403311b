/*
 * Drives the view's camera either directly, in a jump, or through an animator that plays one key
 * at a time. A move announces its start, loads its key, enables the manager and starts the
 * animator; when the animator stops, the next queued move is loaded, or the manager is disabled.
 * Disabling leads to the stop that announces the end and empties the queue, so a chain of queued
 * moves gives one start event and one end event.
 */
#include "panorama/app/api/PanoramaCameraManager.h"

#include <cmath>

#include "app/api/CameraEvents.h"
#include "app/api/animation/KeyTransform.h"
#include "app/api/animation/TransformAnimator.h"
#include "app/api/controller/CameraOrientation.h"
#include "panorama/scene/panorama/PanoramaInfo.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

using animation::InterpolationType;
using event::CameraApplicationEventType;
using math::EulerAngled;
using math::Quaterniond;
using math::Vector3d;
namespace Sphere = controller::CommonSphereNodeControlFunc;

namespace {

/// Headings closer to north than this count as north.
constexpr double kNorthTolerance = 1e-7;

}  // namespace

PanoramaCameraManager::~PanoramaCameraManager() = default;

void PanoramaCameraManager::_doInitialize() {
    _started = false;
    _animator = std::make_shared<animation::TransformAnimator>(_engine);
    _animator->setNode(_renderView->getSceneManager()->getCamera());
}

void PanoramaCameraManager::_doRelease() {
    // The subscriptions go before the animator is stopped, so its Stopped event cannot call back
    // into a manager that is being released.
    _cameraBegan.reset();
    _animationEnded.reset();
    if (_animator) {
        _animator->stop();
        _animator->clearConstraintor();
    }
    _animator.reset();
    _pending.clear();
}

bool PanoramaCameraManager::_isPlaying() const {
    return _animator && _animator->isPlaying();
}

void PanoramaCameraManager::_dispatch(bool began) {
    if (_engine && _renderView) {
        DispatchCameraEvent(
            *_engine, *_renderView, this,
            began ? CameraApplicationEventType::MoveStarted : CameraApplicationEventType::MoveEnded,
            GestureType::None);
    }
}

void PanoramaCameraManager::jumpAt(const Vector3d& position, const Quaterniond& orientation) {
    if (!_renderView) {
        return;
    }
    // Ends a running move first, so that its end event comes before this jump's start and the
    // animator no longer drives the camera.
    if (isEnable()) {
        disable();
    }
    _dispatch(true);
    scene::ICamera& camera = *_renderView->getSceneManager()->getCamera();
    camera.setPosition(position);
    camera.setOrientation(orientation);
    camera.updateTransform();
    _dispatch(false);
}

void PanoramaCameraManager::moveAt(const Vector3d& position, const EulerAngled& orientation,
                                   std::uint32_t milliseconds, const Vector3d&, bool consecutive) {
    if (!_animator) {
        return;
    }
    // A queued move announces nothing and leaves the manager enabled; onEndAnimation takes it up
    // later. With nothing playing, a consecutive move starts at once like any other.
    if (consecutive && _isPlaying()) {
        _pending.push_back({position, orientation, milliseconds});
        return;
    }
    if (!consecutive && isEnable()) {
        disable();
    }
    _dispatch(true);
    if (!_animator) {
        return;  // Released by a listener.
    }
    _doMoveAt(position, Sphere::GetQuaternion(orientation), milliseconds);
    if (!isEnable()) {
        enable();
    }
    start();
}

void PanoramaCameraManager::moveAt(const Vector3d& position, const Quaterniond& orientation,
                                   std::uint32_t milliseconds, const Vector3d& viaPoint,
                                   bool consecutive) {
    // The queue holds Euler angles, so a quaternion is converted here and turned back when its key
    // is made.
    moveAt(position, Sphere::GetEulerAngle(orientation), milliseconds, viaPoint, consecutive);
}

Vector3d PanoramaCameraManager::_sphereCentre() const {
    const auto* terrain = dynamic_cast<const scene::terrain::PanoramaSphereTerrain*>(
        _renderView->getSceneManager()->getTerrain().get());
    if (terrain && terrain->getCurrentPanoramaInfo()) {
        return terrain->getCurrentPanoramaInfo()->getNodeCoord();
    }
    // Without a panorama the camera's own place serves as the centre, so a turn at distance 0
    // leaves it where it is.
    return _renderView->getSceneManager()->getCamera()->getAbsolutePosition();
}

void PanoramaCameraManager::rotateAt(const EulerAngled& orientation, double distance,
                                     std::uint32_t milliseconds, bool consecutive) {
    if (!_renderView) {
        return;
    }
    // The sphere stands at the panorama's place, not at the world's origin.
    const Vector3d centre = _sphereCentre();
    // With the centre at (10, 0, 0), a z axis of (0, 0, 1) and distance 2, the camera is placed at
    // (10, 0, -2).
    const Vector3d position = centre - Sphere::GetQuaternion(orientation).getAxisZ() * distance;
    // A queued turn plays about the centre.
    moveAt(consecutive && _isPlaying() ? centre : position, orientation, milliseconds,
           Vector3d::Zero(), consecutive);
}

void PanoramaCameraManager::getBackNorth() {
    if (!_renderView) {
        return;
    }
    const scene::ICamera& camera = *_renderView->getSceneManager()->getCamera();
    if (!camera.isTilt()) {
        rotateAt(EulerAngled::Zero(), 0, 0, false);
        return;
    }
    // A tilted camera returns in two moves: from (0, pi / 2, 1) it first goes to (0, 0, 1), then
    // the queued turn takes it to (0, 0, 0). The second is left out when the heading is already
    // north within the tolerance.
    EulerAngled level = Sphere::GetEulerAngle(camera.getAbsoluteOrientation());
    level.pitch = 0;
    rotateAt(level, 0, 0, false);
    if (std::abs(level.roll) > kNorthTolerance) {
        rotateAt(EulerAngled::Zero(), 0, 0, true);
    }
}

void PanoramaCameraManager::setStopOnGesture(bool stopOnGesture) {
    // The gesture subscription is made in start alone, so a running move is ended here and the new
    // setting holds from the next one.
    if (isEnable()) {
        disable();
    }
    _stopOnGesture = stopOnGesture;
}

void PanoramaCameraManager::_doMoveAt(const Vector3d& position, const Quaterniond& orientation,
                                      std::uint32_t milliseconds) {
    auto key = std::make_shared<animation::KeyTransform>();
    key->setPosition(position);
    key->setOrientation(orientation);
    // A duration of 0 becomes 1, so the key never has an empty span; 250 stays 250.
    key->setDuration(InterpolationType::All, milliseconds == 0 ? 1 : milliseconds);
    key->setInterpolationMethod(InterpolationType::All,
                                math::interpolation::InterpolationMethod::Linear);
    _animator->addKeyTransform(std::move(key));
}

void PanoramaCameraManager::start() {
    // Does nothing while a move is already started, which keeps the subscriptions from being made
    // twice.
    if (!isEnable() || _started || !_animator) {
        return;
    }
    if (_stopOnGesture) {
        _cameraBegan = SubscribeToCameraBegin(*_engine, *_renderView,
                                              [this](GestureType cause) { onBeginCamera(cause); });
    }
    _animationEnded = _animator->subscribe(animation::TransformAnimatorEventType::Stopped, this,
                                           &PanoramaCameraManager::onEndAnimation);
    _animator->start();
    _started = true;
}

void PanoramaCameraManager::stop() {
    if (!_started) {
        return;
    }
    // Cleared before the event goes out, so a listener that stops the manager again returns at
    // once and the end is announced once.
    _started = false;
    _dispatch(false);
    // Dropped before the animator stops, so that a stop made here is not taken for a finished move
    // by onEndAnimation.
    _cameraBegan.reset();
    _animationEnded.reset();
    _pending.clear();
    if (_animator) {
        _animator->stop();
        _animator->clearKeyTransform();
    }
}

void PanoramaCameraManager::onBeginCamera(GestureType cause) {
    // The events that this manager sends carry None, so they cannot end its own move.
    if (cause != GestureType::None && isEnable()) {
        disable();
    }
}

void PanoramaCameraManager::onEndAnimation() {
    if (_pending.empty()) {
        if (isEnable()) {
            disable();
        }
        return;
    }
    // Copied, because pop_front destroys the element that a reference would point to.
    const PendingMove next = _pending.front();
    _pending.pop_front();
    // The key just played is removed first, so the animator holds only the next one.
    _animator->clearKeyTransform();
    _doMoveAt(next.position, Sphere::GetQuaternion(next.orientation), next.milliseconds);
    _animator->start();
}

}  // namespace orvex::app::api
