#include "app/api/label/animation/LabelAnimators.h"

#include "app/api/label/IPointLabel.h"
#include "math/algebra/EulerAngle.h"
#include "math/algebra/Quaternion.h"
#include "view/IRenderView.h"

namespace orvex::app::api::label::animation {

namespace {

using math::Vector2d;
using math::Vector2f;
using math::Vector3d;

template <class T>
T Mix(const T& from, const T& to, float progress) {
    return from * (1.0f - progress) + to * progress;
}

/// The map position that shows `offset` viewport pixels away from `position` on the screen.
Vector3d ShiftedOnScreen(const view::IRenderView& view, const Vector3d& position,
                         const Vector2d& offset) {
    return view.getViewPosition(view.project2d(position) + offset);
}

LabelInitialData PoseOf(const IPointLabel& label) {
    return {label.getPosition(), label.getScale(), label.getOrientation(), label.getAlpha()};
}

struct Stage {
    const view::IRenderView* view;
    float displayScale;
};

void Apply(IPointLabel& label, const LabelInitialData& from, const TransformAnimationData& frame,
           float progress, const Stage& stage) {
    const Vector2f offset = frame.translation * (stage.displayScale * progress);
    if (stage.view) {
        label.setPosition(ShiftedOnScreen(
            *stage.view, from.position,
            Vector2d(static_cast<double>(offset.x), static_cast<double>(offset.y))));
    }
    label.setScale(Mix(from.scale, frame.scale, progress));
    const auto start = math::EulerAnglef(0.0f, 0.0f, from.orientation).toQuaternion();
    const auto end = math::EulerAnglef(0.0f, 0.0f, frame.rotation).toQuaternion();
    math::Quaternionf turned;
    math::Quaternionf::Slerp(turned, start, end, progress, true);
    label.setOrientation(turned.toEulerAngle().roll);
    label.setAlpha(Mix(from.alpha, frame.alpha, progress));
}

void Apply(IPointLabel& label, const LabelInitialData& from, const ScaleAnimationData& frame,
           float progress, const Stage& /*stage*/) {
    label.setScale(Mix(from.scale, frame.scale, progress));
}

void Apply(IPointLabel& label, const LabelInitialData& from, const AlphaAnimationData& frame,
           float progress, const Stage& /*stage*/) {
    label.setAlpha(Mix(from.alpha, frame.alpha, progress));
}

void Apply(IPointLabel& label, const LabelInitialData& from, const ScaleAlphaAnimationData& frame,
           float progress, const Stage& /*stage*/) {
    label.setScale(Mix(from.scale, frame.scale, progress));
    label.setAlpha(Mix(from.alpha, frame.alpha, progress));
}

void Reset(IPointLabel& label, const LabelInitialData& pose,
           const TransformAnimationData& /*kind*/) {
    label.setPosition(pose.position);
    label.setOrientation(pose.orientation);
    label.setScale(pose.scale);
    label.setAlpha(pose.alpha);
}

void Reset(IPointLabel& label, const LabelInitialData& pose, const ScaleAnimationData& /*kind*/) {
    label.setScale(pose.scale);
}

void Reset(IPointLabel& label, const LabelInitialData& pose, const AlphaAnimationData& /*kind*/) {
    label.setAlpha(pose.alpha);
}

void Reset(IPointLabel& label, const LabelInitialData& pose,
           const ScaleAlphaAnimationData& /*kind*/) {
    label.setScale(pose.scale);
    label.setAlpha(pose.alpha);
}

template <class KeyFrame>
std::vector<KeyFrame> AtLeastOne(std::vector<KeyFrame> keyFrames) {
    if (keyFrames.empty()) {
        keyFrames.emplace_back();
    }
    return keyFrames;
}

template <class KeyFrame>
api::animation::InterpolationData ClockOf(const std::vector<KeyFrame>& keyFrames) {
    return {.duration = keyFrames.front().duration,
            .repeatCount = static_cast<std::int32_t>(keyFrames.size()),
            .method = keyFrames.front().method};
}

template <class KeyFrame>
base::toolkit::TimeInterpolatorT<float>::Option OptionOf(const KeyFrame& frame) {
    return {
        .duration = frame.duration, .startValue = 0.0f, .endValue = 1.0f, .method = frame.method};
}

}  // namespace

// Drops.

DropAnimator::DropAnimator(IAppEngine* engine, view::IRenderView* renderView,
                           const DropAnimationData& data)
    : PointLabelAnimatorBase(engine, renderView, data.id, data.interpolation, data.hideAtStop,
                             data.removeAtStop),
      _pixelHeight(data.pixelHeight) {}

void DropAnimator::_initializeLabel(const IPointLabel& label) {
    _restingPositions.push_back(label.getPosition());
}

void DropAnimator::_doUpdate(float progress) {
    if (!_renderView) {
        return;
    }
    const float lift = (1.0f - progress) * _pixelHeight * _displayScale();
    const Vector2d up(0.0, -static_cast<double>(lift));
    const auto& labels = _getLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!labels[i]->isPlaceholder()) {
            labels[i]->setPosition(ShiftedOnScreen(*_renderView, _restingPositions[i], up));
        }
    }
}

void DropAnimator::_stop() {
    const auto& labels = _getLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!labels[i]->isPlaceholder()) {
            labels[i]->setPosition(_restingPositions[i]);
        }
    }
}

// Key frames.

template <class KeyFrame>
KeyFrameLabelAnimator<KeyFrame>::KeyFrameLabelAnimator(IAppEngine* engine,
                                                       view::IRenderView* renderView,
                                                       const KeyFrameAnimationDatas<KeyFrame>& data)
    : PointLabelAnimatorBase(engine, renderView, data.id, ClockOf(AtLeastOne(data.keyFrames)),
                             data.hideAtStop, data.removeAtStop),
      _keyFrames(AtLeastOne(data.keyFrames)),
      _current(_keyFrames.front()),
      _resetToInitialState(data.resetToInitialState) {}

template <class KeyFrame>
void KeyFrameLabelAnimator<KeyFrame>::_initializeLabel(const IPointLabel& label) {
    const LabelInitialData pose = PoseOf(label);
    _initial.push_back(pose);
    try {
        _from.push_back(pose);
    } catch (...) {
        _initial.pop_back();
        throw;
    }
    // Every run begins with the first key frame and its own timing.
    _current = _keyFrames.front();
    _clock.setOption(OptionOf(_current));
}

template <class KeyFrame>
void KeyFrameLabelAnimator<KeyFrame>::_doUpdate(float progress) {
    const Stage stage{_renderView, _displayScale()};
    const auto& labels = _getLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!labels[i]->isPlaceholder()) {
            Apply(*labels[i], _from[i], _current, progress, stage);
        }
    }
}

template <class KeyFrame>
void KeyFrameLabelAnimator<KeyFrame>::_changeInterpolationDataAtRepeat(Clock& clock,
                                                                       std::int32_t cycle) {
    if (cycle < 0 || static_cast<std::size_t>(cycle) >= _keyFrames.size()) {
        return;
    }
    _current = _keyFrames[static_cast<std::size_t>(cycle)];
    const auto& labels = _getLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        _from[i] = PoseOf(*labels[i]);
    }
    clock.setOption(OptionOf(_current));
}

template <class KeyFrame>
void KeyFrameLabelAnimator<KeyFrame>::_stop() {
    if (!_resetToInitialState) {
        return;
    }
    const auto& labels = _getLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!labels[i]->isPlaceholder()) {
            Reset(*labels[i], _initial[i], _current);
        }
    }
}

template <class KeyFrame>
void KeyFrameLabelAnimator<KeyFrame>::_forgetLabels() {
    _initial.clear();
    _from.clear();
}

template class KeyFrameLabelAnimator<TransformAnimationData>;
template class KeyFrameLabelAnimator<ScaleAnimationData>;
template class KeyFrameLabelAnimator<AlphaAnimationData>;
template class KeyFrameLabelAnimator<ScaleAlphaAnimationData>;

// The stand-in.

NullLabelAnimator::NullLabelAnimator(IAppEngine* engine, view::IRenderView* renderView)
    : PointLabelAnimatorBase(engine, renderView, {}, {}, false, false) {}

}  // namespace orvex::app::api::label::animation
