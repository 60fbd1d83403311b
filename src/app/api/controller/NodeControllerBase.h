#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/IAppEngine.h"
#include "app/api/animation/TransformUpdater.h"
#include "app/api/controller/NodeControllerUiBase.h"
#include "app/input/touch/EventInfo.h"
#include "app/input/touch/GestureType.h"
#include "base/toolkit/Timer.h"
#include "math/algebra/EulerAngle.h"
#include "math/interpolation/Interpolator.h"

namespace orvex::app::api::controller {

/// What the controllers of maps and panoramas share: a step for each frame of the gesture, an
/// inertia that follows an easing curve down to 0, a pivot, and the camera events.
///
/// A direct subclass moves the camera itself at the end of each frame, and sends an end event for
/// every `stop`.
class NodeControllerBase : public NodeControllerUiBase {
public:
    /// `gestureType` goes into the camera events. The gesture is read at the engine's `readAt`.
    NodeControllerBase(IAppEngine* engine, view::IRenderView* renderView, GestureType gestureType,
                       std::string name,
                       AppEngineEventType readAt = AppEngineEventType::PostUpdate);

    void startAccelation() override;
    void stopAccelation() override;
    bool canStoppable() const override { return true; }
    bool isBusy() const override { return static_cast<bool>(_inertiaUpdate); }
    void start() override;
    void stop() override;
    void setUsingFixedCenterPoint(bool fixed) override { _usingFixedCenterPoint = fixed; }
    bool getUsingFixedCenterPoint() const override { return _usingFixedCenterPoint; }

    /// A frame of the gesture, and of the inertia. Both wait while the view is not valid.
    virtual void onUpdate();
    void onAccelationUpdate();

protected:
    using InterpolationMethod = math::interpolation::InterpolationMethod;

    /// What the inertia has for one frame.
    struct InertiaStep {
        double value;
        double milliseconds;  ///< Since the previous step; a nominal frame for the first.
    };

    void _doInitialize() override;
    void _doRelease() override { stopAccelation(); }
    void _doEnable() override;
    void _doDisable() override;

    /// Takes the start values of a gesture, and usually its first reading.
    virtual void _initCenterPosition() {}
    virtual void _doUpdate() {}

    /// Returns whether to coast, and if so calls `_setInertia`.
    virtual bool _doStartAccelation() { return false; }
    virtual void _doStopAccelation() {}

    /// The last step comes when the controller is no longer busy.
    virtual void _doUpdateAccelation(const InertiaStep&) {}

    /// Chooses the pivot: the ground that is under `point`, or under the fixed centre.
    virtual void _setCenterPoint(const math::Vector2d& point);
    void _setPivot(const math::Vector2d& point);

    /// A finger at rest sends nothing, so its last speed may be long past when it lifts. Say in
    /// each frame of the gesture whether there was a new reading.
    void _noteReading(bool isNew);
    bool _hasComeToRest() const;

    /// The inertia's value is to fall from `begin` to 0.
    void _setInertia(double begin, double milliseconds, InterpolationMethod method);

    /// Starts the inertia that is set, from its beginning, and takes the first step.
    void _runInertia();

    const input::touch::EventInfo& _getEventInfo() const;
    math::Vector2d _getViewCenter() const;
    double _getViewDiagonal() const;
    void _updateCameraAngle();
    void _applyCameraAngle();
    void _updateTransform();

    // The rest is for maps.

    /// `position` with the pivot back under its screen point, and within the map's limits.
    math::Vector3d getCorrectedPosition(const math::Vector3d& position) const;

    /// The unit vector from the pivot to the camera, and their distance.
    math::Vector3d _getZoomDirection() const;
    double _getZoomDistance() const;

    /// The corrected position `step` from the camera along `direction`. The step ends at the
    /// height limits, where the map would otherwise slide.
    math::Vector3d _doZoom(double step, const math::Vector3d& direction) const;

    /// Puts the camera there, fits its planes and updates its transform.
    void _placeCamera(const math::Vector3d& position);
    void _correctPosition(const math::Vector3d& position) {
        _placeCamera(getCorrectedPosition(position));
    }

    GestureType _gestureType;
    std::shared_ptr<input::touch::ITouchEventManager> _touchEventManager;
    std::shared_ptr<scene::ICamera> _camera;
    math::Vector2d _centerPoint;   ///< The pivot on the screen,
    math::Vector3d _basePosition;  ///< and on the ground.
    math::EulerAngled _cameraAngle;
    base::toolkit::MillisecondTimer _timer;  ///< Since the gesture, or else the inertia, began.
    bool _firstUpdatePending = false;        ///< Set by `enable`, for a subclass to clear.

private:
    void _stepInertia();

    const AppEngineEventType _readAt;
    bool _usingFixedCenterPoint = false;
    math::interpolation::InterpolatorT<double> _inertia;
    double _lastInertiaTime = 0.0;
    std::uint64_t _restingMilliseconds = 0;
    animation::TransformUpdater _updater;
    base::event::Subscription _gestureUpdate;
    base::event::Subscription _inertiaUpdate;
};

/// A time that is safe to divide by: readings and frames can come within the same millisecond.
constexpr double AtLeastOneMillisecond(double milliseconds) {
    return milliseconds > 1.0 ? milliseconds : 1.0;
}

constexpr math::Vector2d ToScreenPoint(const math::Vector2f& point) {
    return {point.x, point.y};
}

}  // namespace orvex::app::api::controller
