/*
 * Moves a scene node from a start state to an end state as a function of time. Each position axis,
 * the scale and the rotation have a channel of their own, with separate durations and methods, so
 * one part can finish before another. Setters fill the channels, `setNode` takes the start values
 * from the node, and `animate` then writes the interpolated state to it and tells whether
 * everything has finished. The camera variant uses the rotation alone and derives the position
 * from it.
 */
#include "app/api/animation/KeyTransform.h"

#include <algorithm>

#include "app/api/animation/ConstraintorFunc.h"
#include "app/api/controller/CameraOrientation.h"
#include "scene/node/INode.h"
#include "view/IRenderView.h"

namespace orvex::app::api::animation {

using math::Vector3d;

namespace {

constexpr std::uint32_t kDefaultDuration = 500;

}  // namespace

template <class Visit>
bool KeyTransformBase::_forEachChannel(InterpolationType channels, Visit visit) {
    using enum InterpolationType;
    // Any value outside the range from `X` to `Rotation` selects every channel, so this depends on
    // those two being the first and last of the single choices. The visitor must be generic, as
    // the channels hold different value types.
    const bool all = channels < X || channels > Rotation;
    const auto visitIf = [&](bool selected, auto& channel) {
        if (all || selected) {
            visit(channel);
        }
    };
    visitIf(channels == X || channels == Position, _position[0]);
    visitIf(channels == Y || channels == Position, _position[1]);
    visitIf(channels == Z || channels == Position, _position[2]);
    visitIf(channels == Scale, _scale);
    visitIf(channels == Rotation, _rotation);
    return all;
}

KeyTransformBase::KeyTransformBase() {
    KeyTransformBase::setDuration(InterpolationType::All, kDefaultDuration);
    KeyTransformBase::setPosition(Vector3d::UnitScale());
    _scale.setStartValue(Vector3d::UnitScale());
    _scale.setEndValue(Vector3d::UnitScale());
    // The rotation channel holds no angle but the weight for `Slerp`; at 1 the end orientation is
    // reached.
    _rotation.setEndValue(1.0);
}

void KeyTransformBase::setPosition(const Vector3d& position) {
    for (int axis = 0; Channel & channel : _position) {
        channel.setEndValue(position[axis++]);
    }
}

void KeyTransformBase::setStartPosition(const Vector3d& position) {
    for (int axis = 0; Channel & channel : _position) {
        channel.setStartValue(position[axis++]);
    }
}

void KeyTransformBase::setInterpolationMethod(InterpolationType channels,
                                              math::interpolation::InterpolationMethod method) {
    _forEachChannel(channels, [=](auto& channel) { channel.setMethod(method); });
}

void KeyTransformBase::setDuration(InterpolationType channels, std::uint32_t duration) {
    const bool all =
        _forEachChannel(channels, [=](auto& channel) { channel.setDuration(duration); });
    // Setting one channel can only lengthen the total, since others may still need the time. From
    // 500, setting X to 300 leaves 500 and setting it to 800 gives 800; setting all to 200 then
    // gives 200.
    _duration = all ? duration : std::max(_duration, duration);
}

// The node must not be null, and must be set before `animate`. Start values given earlier are
// overwritten, so a different start has to be set after this call.
void KeyTransformBase::setNode(const std::shared_ptr<scene::INode>& node) {
    _node = node;
    setStartPosition(node->getAbsolutePosition());
    setStartScale(node->getAbsoluteScale());
    setStartOrientation(node->getAbsoluteOrientation());
}

bool KeyTransformBase::_animatePosition(std::uint32_t time) {
    bool finished = true;
    Vector3d position;
    for (int axis = 0; Channel & channel : _position) {
        // `&=` does not short-circuit, so every axis advances even when an earlier one is
        // unfinished.
        finished &= channel.interpolate(time);
        position[axis++] = channel.getCurrentValue();
    }
    _node->setPosition(position);
    return finished;
}

bool KeyTransformBase::_animateScale(std::uint32_t time) {
    const bool finished = _scale.interpolate(time);
    _node->setScale(_scale.getCurrentValue());
    return finished;
}

bool KeyTransformBase::_animateOrientation(std::uint32_t time) {
    const bool finished = _rotation.interpolate(time);
    math::Quaterniond orientation;
    math::Quaterniond::Slerp(orientation, _startOrientation, _endOrientation,
                             _rotation.getCurrentValue(), true);
    _node->setOrientation(orientation);
    return finished;
}

bool KeyTransform::animate(std::uint32_t time) {
    // The three results are computed before they are combined; calls joined by `&&` would hold
    // back scale and rotation until the move was over. A disabled part counts as finished.
    const bool moved = !_translateEnabled || _animatePosition(time);
    const bool scaled = !_scaleEnabled || _animateScale(time);
    const bool turned = !_rotateEnabled || _animateOrientation(time);
    return moved && scaled && turned;
}

bool CameraTiltTransform::animate(std::uint32_t time) {
    const bool finished = _animateOrientation(time);
    // The order matters: the tilt is limited first, and the position is then worked out from the
    // limited orientation, so that the base point stays at the centre of the viewport. The return
    // value follows the channel's time, even while the limit holds the pitch still.
    _node->setOrientation(controller::GetQuaternionRollPitch(ConstraintorFunc::ConstraintTilt(
        _engine, _renderView, controller::GetEulerAngleRollPitch(_node))));
    _node->setPosition(controller::CorrectPositionFromBasePositionWithZUpPlane(
        _renderView, _node, _basePosition, _renderView->getVirtualViewport().getCenter()));
    return finished;
}

void CameraTiltTransform::setPosition(const Vector3d& position) {
    KeyTransformBase::setPosition(position);
    // Keeps the point now at the centre of the view as the pivot, so the camera must already stand
    // at its starting place. The position passed in does not steer this class's `animate`, which
    // never reads those channels.
    _basePosition = controller::GetCenterPosition(_renderView);
}

}  // namespace orvex::app::api::animation
