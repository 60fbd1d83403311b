/*
 * Runs the timed changes of one label: a start call captures the label's present state or builds a
 * path, restarts the clock and joins the ticker. On a tick, `onUpdate` turns the clock's value
 * into a position, angle or scale and writes it to the label. The last value is written before the
 * motion stops itself, so it ends on its target. Disabling takes a motion off the ticker but
 * leaves it running, and enabling puts it back.
 */
#include "app/api/label/animation/PointLabelMotions.h"

#include <algorithm>

#include "app/api/label/PointLabel.h"
#include "math/algebra/EulerAngle.h"

namespace orvex::app::api::label::animation {

namespace {

// Both hold until the first path with points arrives: `moveOnPath` replaces them with the path's
// own limits before it builds.
constexpr double kJumpThreshold = 150.0;
constexpr double kPositionThreshold = 1.0;

math::Quaternionf RotationOf(float radians) {
    return math::Quaternionf(math::EulerAnglef(0.0f, 0.0f, radians));
}

}  // namespace

// The shared part.

PointLabelMotion::PointLabelMotion(IAppEngine* engine, view::IRenderView* renderView,
                                   PointLabel* label, std::shared_ptr<MotionTicker> ticker,
                                   std::string id)
    : ApiObjectBase(engine, renderView, std::move(id)), _label(label), _ticker(std::move(ticker)) {
    // The value runs linearly from 0 to 1, so the motions use it directly as the fraction of the
    // change that is done. `_start` replaces the duration given here.
    _clock.setOption({.duration = 1000,
                      .startValue = 0.0f,
                      .endValue = 1.0f,
                      .method = math::interpolation::InterpolationMethod::Linear});
}

// Also restarts a motion that is running: it is on the ticker already or waits for `_doEnable`, so
// just the clock begins anew. A duration of 0 becomes 1. Joining comes before the clock and the
// flag because the ticker may throw when memory is short, and the motion must not then count as
// running.
void PointLabelMotion::_start(std::uint32_t milliseconds) {
    _clock.setDraution(std::max(milliseconds, 1u));
    if (!_running && isEnable() && _ticker) {
        _ticker->add(*this);
    }
    _clock.start();
    _running = true;
}

std::pair<float, bool> PointLabelMotion::_advance() {
    const auto& result = _clock.getValue();
    return {result.value, result.state == base::toolkit::TimeInterpolatorState::Finished};
}

// May be called from `onUpdate`, in the middle of a tick: the ticker then empties the slot and
// closes the gap afterwards. The label keeps what was last written to it.
void PointLabelMotion::stop() {
    if (!_running) {
        return;
    }
    _clock.stop();
    _running = false;
    if (_ticker) {
        _ticker->remove(*this);
    }
}

// The ticker holds a bare pointer, so the motion has to leave it before it is destroyed. This does
// not depend on `_running`, as removing a motion that is not in does nothing.
void PointLabelMotion::_doRelease() {
    if (_ticker) {
        _ticker->remove(*this);
    }
    _clock.stop();
    _running = false;
}

// `_running` outlives a disable, and so tells here whether the motion has to rejoin, including one
// that was started while disabled.
void PointLabelMotion::_doEnable() {
    if (_running && _ticker) {
        _ticker->add(*this);
    }
}

void PointLabelMotion::_doDisable() {
    // The clock runs on: an enabled motion may jump ahead, or end at once.
    if (_ticker) {
        _ticker->remove(*this);
    }
}

// A move to a place.

PointLabelMoveAt::PointLabelMoveAt(IAppEngine* engine, view::IRenderView* renderView,
                                   PointLabel* label, std::shared_ptr<MotionTicker> ticker)
    : PointLabelMotion(engine, renderView, label, std::move(ticker), "point_label_move_at") {}

// Splits the way into a unit direction and a length. From (0, 0, 0) to (30, 40, 0) the length is
// 50 and the direction (0.6, 0.8, 0), so a clock value of 0.5 gives (15, 20, 0). With no distance
// to go the direction is set to zero, and the label stays at `_start` until the clock ends.
void PointLabelMoveAt::moveAt(const math::Vector3d& target, std::uint32_t milliseconds) {
    _start = _label->getPosition();
    _direction = target - _start;
    _length = _direction.normalize();
    if (_length <= 0.0) {
        _direction = math::Vector3d(0.0, 0.0, 0.0);
    }
    // Qualified because the member `_start` hides the method of the same name; the same holds for
    // the turn and the scale below.
    PointLabelMotion::_start(milliseconds);
}

void PointLabelMoveAt::onUpdate() {
    const auto [value, finished] = _advance();
    _label->setPositionFromAnimator(_start + _direction * (static_cast<double>(value) * _length));
    if (finished) {
        stop();
    }
}

// A turn.

PointLabelRotateAt::PointLabelRotateAt(IAppEngine* engine, view::IRenderView* renderView,
                                       PointLabel* label, std::shared_ptr<MotionTicker> ticker)
    : PointLabelMotion(engine, renderView, label, std::move(ticker), "point_label_rotate_at") {}

void PointLabelRotateAt::rotateAt(float radians, std::uint32_t milliseconds) {
    _start = RotationOf(_label->getOrientation());
    _end = RotationOf(radians);
    _present = _start;
    PointLabelMotion::_start(milliseconds);
}

void PointLabelRotateAt::onUpdate() {
    const auto [value, finished] = _advance();
    // Blending rotations instead of plain angles lets a turn from 350 to 10 degrees pass through
    // 0, 20 degrees in all, where a blend of the numbers would sweep back through 340.
    math::Quaternionf::Slerp(_present, _start, _end, value, true);
    _label->setOrientationFromAnimator(_present.toEulerAngle().roll);
    if (finished) {
        stop();
    }
}

// A change of scale.

PointLabelScaleAt::PointLabelScaleAt(IAppEngine* engine, view::IRenderView* renderView,
                                     PointLabel* label, std::shared_ptr<MotionTicker> ticker)
    : PointLabelMotion(engine, renderView, label, std::move(ticker), "point_label_scale_at") {}

void PointLabelScaleAt::scaleAt(const math::Vector2f& scale, std::uint32_t milliseconds) {
    _start = _label->getScale();
    _end = scale;
    _present = _start;
    PointLabelMotion::_start(milliseconds);
}

void PointLabelScaleAt::onUpdate() {
    const auto [value, finished] = _advance();
    // From 1 to 2, a clock value of 0.25 gives 0.75 + 0.5 = 1.25 on that axis.
    _present = _start * (1.0f - value) + _end * value;
    _label->setScaleFromAnimator(_present);
    if (finished) {
        stop();
    }
}

// Paths.

PointLabelMoveOnPath::PointLabelMoveOnPath(IAppEngine* engine, view::IRenderView* renderView,
                                           PointLabel* label, std::shared_ptr<MotionTicker> ticker)
    : PointLabelMoveOnPath(engine, renderView, label, std::move(ticker),
                           "point_label_move_on_path") {}

PointLabelMoveOnPath::PointLabelMoveOnPath(IAppEngine* engine, view::IRenderView* renderView,
                                           PointLabel* label, std::shared_ptr<MotionTicker> ticker,
                                           std::string id)
    : PointLabelMotion(engine, renderView, label, std::move(ticker), std::move(id)) {
    _spline.setJumpThreshold(kJumpThreshold);
    _spline.setPositionThreshold(kPositionThreshold);
}

void PointLabelMoveOnPath::moveOnPath(const PathData& path) {
    if (path.points.empty()) {
        return;
    }
    _spline.setJumpThreshold(static_cast<double>(path.jumpThreshold));
    _spline.setPositionThreshold(static_cast<double>(path.positionThreshold));
    const auto radius = static_cast<double>(path.cornerRadius);
    // Has to be asked before `_start`, which sets the running flag. A motion that is disabled in
    // mid-path still counts as running, so its path is stitched too; after a stop or a finish the
    // path is built from nothing.
    if (isRunning()) {
        _spline.stitch(path.points, radius, path.baseRadian);
    } else {
        _spline.build(path.points, radius, path.baseRadian);
    }
    _start(path.duration);
}

void PointLabelMoveOnPath::onUpdate() {
    const auto [value, finished] = _advance();
    _doUpdate(*_label, _spline.getLocation(static_cast<double>(value)));
    if (finished) {
        stop();
    }
}

// The path is flat: the height is read back from the label on each update, so it stays as the
// label has it.
void PointLabelMoveOnPath::_doUpdate(PointLabel& label, const Spline::Node& node) {
    label.setPositionFromAnimator({node.position.x, node.position.y, label.getPosition().z});
}

PointLabelMoveAndRotateOnPath::PointLabelMoveAndRotateOnPath(IAppEngine* engine,
                                                             view::IRenderView* renderView,
                                                             PointLabel* label,
                                                             std::shared_ptr<MotionTicker> ticker)
    : PointLabelMoveOnPath(engine, renderView, label, std::move(ticker), "point_label_move_on") {}

// The base places the label, and the angle of the same node is then added, so that place and
// heading belong to one point of the path.
void PointLabelMoveAndRotateOnPath::_doUpdate(PointLabel& label, const Spline::Node& node) {
    PointLabelMoveOnPath::_doUpdate(label, node);
    label.setOrientationFromAnimator(node.angle);
}

}  // namespace orvex::app::api::label::animation
