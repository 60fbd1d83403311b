#pragma once

#include <memory>
#include <string>

#include "app/api/animation/KeyTransform.h"
#include "app/api/animation/TransformAnimator.h"
#include "app/api/controller/NodeControllerBase.h"

namespace orvex::app::api::controller {

/// A map controller that reads its gesture before the scene updates, and may glide to each new
/// reading instead of jumping there. It sends one end event for each `start`, and holds that back
/// while a glide is under way.
class SmoothNodeControllerBase : public NodeControllerBase {
public:
    SmoothNodeControllerBase(IAppEngine* engine, view::IRenderView* renderView,
                             GestureType gestureType, std::string name);

    /// Ends the gesture if it is too slow to coast. Starts a running inertia anew.
    void startAccelation() override;
    void start() override;
    void stop() override;
    void onUpdate() override;

    void onStopAnimation();

protected:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    /// Has the next step of the glide cover half of its way, or all of it.
    void _glideHalfWay();
    void _finishGlide();

    /// Aims the glide, from where the camera is, and plays it if it is not playing.
    void _startAnimation(const math::Vector3d& position, const math::Quaterniond& orientation);

    double _pixelsPerMillimetre = 1.0;
    animation::PassiveTransformAnimator _animator;

    /// The glide: the animator's one key.
    const std::shared_ptr<animation::KeyTransform> _key;

private:
    bool _stopPending = false;
    bool _endEventSent = false;
    base::event::Subscription _animationStopped;
};

}  // namespace orvex::app::api::controller
