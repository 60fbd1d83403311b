#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/api/ApiObjectBase.h"
#include "app/api/label/animation/MotionTicker.h"
#include "app/api/label/animation/PathData.h"
#include "base/toolkit/TimeInterpolator.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"
#include "math/interpolation/RoundJointSpline2.h"

namespace orvex::app::api::label {
class PointLabel;
}

namespace orvex::app::api::label::animation {

/// What the five timed changes of a label share: a clock from 0 to 1, and a place among the view's
/// running motions while it runs. Each drives one label, which owns it, makes, enables and
/// releases it with itself, and decides which motions to stop before starting another. Its results
/// go back through the label's setters for motions, which stop nothing. Frame thread only.
class PointLabelMotion : public ApiObjectBase<IApiObject>, public ITickedMotion {
public:
    /// Ends the motion where it is.
    void stop();
    bool isRunning() const { return _running; }

protected:
    PointLabelMotion(IAppEngine* engine, view::IRenderView* renderView, PointLabel* label,
                     std::shared_ptr<MotionTicker> ticker, std::string id);

    /// With a fresh clock of `milliseconds` (at least 1) from now.
    void _start(std::uint32_t milliseconds);
    /// The clock's value, and whether the cycle has ended.
    std::pair<float, bool> _advance();

    PointLabel* _label;

private:
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    base::toolkit::TimeInterpolatorT<float> _clock;
    std::shared_ptr<MotionTicker> _ticker;
    bool _running = false;
};

/// A straight move to a place.
class PointLabelMoveAt final : public PointLabelMotion {
public:
    PointLabelMoveAt(IAppEngine* engine, view::IRenderView* renderView, PointLabel* label,
                     std::shared_ptr<MotionTicker> ticker);

    /// A call while it runs turns towards the new place from where the label is.
    void moveAt(const math::Vector3d& target, std::uint32_t milliseconds);
    void onUpdate() override;

private:
    math::Vector3d _start;
    math::Vector3d _direction;
    double _length = 0.0;
};

/// A turn to an angle, the shorter way round.
class PointLabelRotateAt final : public PointLabelMotion {
public:
    PointLabelRotateAt(IAppEngine* engine, view::IRenderView* renderView, PointLabel* label,
                       std::shared_ptr<MotionTicker> ticker);

    void rotateAt(float radians, std::uint32_t milliseconds);
    void onUpdate() override;

private:
    math::Quaternionf _start;
    math::Quaternionf _end;
    math::Quaternionf _present;
};

/// A change of the icon's scale.
class PointLabelScaleAt final : public PointLabelMotion {
public:
    PointLabelScaleAt(IAppEngine* engine, view::IRenderView* renderView, PointLabel* label,
                      std::shared_ptr<MotionTicker> ticker);

    void scaleAt(const math::Vector2f& scale, std::uint32_t milliseconds);
    void onUpdate() override;

private:
    math::Vector2f _start;
    math::Vector2f _end;
    math::Vector2f _present;
};

/// A move along a path with rounded corners, the label keeping its orientation.
class PointLabelMoveOnPath : public PointLabelMotion {
public:
    PointLabelMoveOnPath(IAppEngine* engine, view::IRenderView* renderView, PointLabel* label,
                         std::shared_ptr<MotionTicker> ticker);

    /// A path given while one is travelled is joined onto what is left of it, and travelled in a
    /// fresh cycle of the new duration. A path without points changes nothing.
    void moveOnPath(const PathData& path);
    void onUpdate() final;

protected:
    PointLabelMoveOnPath(IAppEngine* engine, view::IRenderView* renderView, PointLabel* label,
                         std::shared_ptr<MotionTicker> ticker, std::string id);

    using Spline = math::interpolation::RoundJointSpline2T<double>;
    virtual void _doUpdate(PointLabel& label, const Spline::Node& node);

private:
    Spline _spline;
};

/// A move along a path, the label turning with it.
class PointLabelMoveAndRotateOnPath final : public PointLabelMoveOnPath {
public:
    PointLabelMoveAndRotateOnPath(IAppEngine* engine, view::IRenderView* renderView,
                                  PointLabel* label, std::shared_ptr<MotionTicker> ticker);

private:
    void _doUpdate(PointLabel& label, const Spline::Node& node) override;
};

}  // namespace orvex::app::api::label::animation
