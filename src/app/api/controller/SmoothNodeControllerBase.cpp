/*
 * Moves the camera in short glides instead of placing it at once: a subclass sets a target with
 * `_startAnimation`, and `onUpdate` advances the animator towards it. A `stop` during a glide is
 * held back until the animator reports `Stopped`, and `_endEventSent` lets only one through to the
 * base class for each `start`. The inertia moves the same camera, so the glide is stopped before
 * it runs.
 */
#include "app/api/controller/SmoothNodeControllerBase.h"

#include <cstdint>
#include <utility>

#include "graphics/device/GraphicsDeviceInfo.h"
#include "graphics/device/IGraphicsDevice.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::app::api::controller {

namespace {

constexpr double kMillimetresPerInch = 25.4;

/// Two frames.
constexpr std::uint32_t kGlideMilliseconds = 32;

}  // namespace

SmoothNodeControllerBase::SmoothNodeControllerBase(IAppEngine* engine,
                                                   view::IRenderView* renderView,
                                                   GestureType gestureType, std::string name)
    : NodeControllerBase(engine, renderView, gestureType, std::move(name),
                         AppEngineEventType::Update),
      _key(std::make_shared<animation::KeyTransform>()) {}

void SmoothNodeControllerBase::_doInitialize() {
    NodeControllerBase::_doInitialize();
    // A display of 254 pixels per inch gives 10.
    _pixelsPerMillimetre =
        _renderView->getGraphicsDevice()->getInfo().display.pixelsPerInch / kMillimetresPerInch;
    _key->setDuration(animation::InterpolationType::All, kGlideMilliseconds);
    _animator.addKeyTransform(_key);
    _animationStopped = _animator.subscribe(animation::TransformAnimatorEventType::Stopped, this,
                                            &SmoothNodeControllerBase::onStopAnimation);
}

void SmoothNodeControllerBase::_doRelease() {
    NodeControllerBase::_doRelease();
    _animationStopped.reset();
}

void SmoothNodeControllerBase::_doEnable() {
    _animator.setNode(_renderView->getSceneManager()->getCamera());
    NodeControllerBase::_doEnable();
    _animator.update();
}

void SmoothNodeControllerBase::_doDisable() {
    NodeControllerBase::_doDisable();
    _animator.stop();
}

void SmoothNodeControllerBase::startAccelation() {
    if (!isInitialize()) {
        return;
    }
    if (_doStartAccelation()) {
        _animator.stop();
        _runInertia();
    } else if (!isBusy()) {
        // If a glide is still playing, this only marks the stop as pending.
        stop();
    }
}

void SmoothNodeControllerBase::start() {
    _endEventSent = false;
    NodeControllerBase::start();
}

void SmoothNodeControllerBase::stop() {
    if (_animator.isPlaying()) {
        _stopPending = true;
    } else if (!std::exchange(_endEventSent, true)) {
        NodeControllerBase::stop();
    }
}

void SmoothNodeControllerBase::onUpdate() {
    if (_renderView->isValid()) {
        // The subclass goes first, so a glide it starts is advanced in the same frame.
        _doUpdate();
        _animator.update();
    }
}

void SmoothNodeControllerBase::onStopAnimation() {
    _updateCameraAngle();
    // Cleared before the call, since `stop` may set it again if the animator is playing.
    if (std::exchange(_stopPending, false)) {
        stop();
    }
}

void SmoothNodeControllerBase::_glideHalfWay() {
    // Half of the glide is 16 ms. Subclasses call this before they start the next glide.
    _animator.setTimeOffset(kGlideMilliseconds / 2);
    _animator.resetTime();
}

void SmoothNodeControllerBase::_finishGlide() {
    _animator.setTimeOffset(kGlideMilliseconds);
    _animator.resetTime();
}

void SmoothNodeControllerBase::_startAnimation(const math::Vector3d& position,
                                               const math::Quaterniond& orientation) {
    _key->setNode(_camera);
    _key->setPosition(position);
    _key->setOrientation(orientation);
    _animator.start();
}

}  // namespace orvex::app::api::controller
