#pragma once

#include <cstdint>
#include <vector>

#include "app/api/label/animation/LabelAnimationData.h"
#include "app/api/label/animation/PointLabelAnimatorBase.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::api::label::animation {

/// Labels fall from `pixelHeight` screen units above their places and land there, once a cycle.
/// Stopped early, they jump to their places.
class DropAnimator final : public PointLabelAnimatorBase {
public:
    DropAnimator(IAppEngine* engine, view::IRenderView* renderView, const DropAnimationData& data);

private:
    void _initializeLabel(const IPointLabel& label) override;
    void _start() override {}
    void _stop() override;
    void _forgetLabels() override { _restingPositions.clear(); }
    void _doUpdate(float progress) override;

    float _pixelHeight;
    std::vector<math::Vector3d> _restingPositions;
};

/// What a key frame may change of a label: recorded when the label is added, and again when each
/// key frame begins.
struct LabelInitialData {
    math::Vector3d position;
    math::Vector2f scale;
    float orientation = 0.0f;
    float alpha = 1.0f;
};

/// Plays its key frames once, in order, one clock cycle each with the frame's own timing; each
/// frame starts from where the one before it left the labels.
template <class KeyFrame>
class KeyFrameLabelAnimator : public PointLabelAnimatorBase {
public:
    /// An empty list plays one key frame of the defaults.
    KeyFrameLabelAnimator(IAppEngine* engine, view::IRenderView* renderView,
                          const KeyFrameAnimationDatas<KeyFrame>& data);

private:
    void _initializeLabel(const IPointLabel& label) override;
    void _start() override {}
    void _stop() override;
    void _forgetLabels() override;
    void _doUpdate(float progress) override;
    void _changeInterpolationDataAtRepeat(Clock& clock, std::int32_t cycle) override;

    std::vector<KeyFrame> _keyFrames;
    KeyFrame _current;
    bool _resetToInitialState;
    /// Parallel to the labels: as they were added, and as the current key frame found them.
    std::vector<LabelInitialData> _initial;
    std::vector<LabelInitialData> _from;
};

/// Moves the labels on the screen, and scales, turns and fades them.
class TransformAnimator final : public KeyFrameLabelAnimator<TransformAnimationData> {
public:
    using KeyFrameLabelAnimator::KeyFrameLabelAnimator;
};

class ScaleAnimator final : public KeyFrameLabelAnimator<ScaleAnimationData> {
public:
    using KeyFrameLabelAnimator::KeyFrameLabelAnimator;
};

class AlphaAnimator final : public KeyFrameLabelAnimator<AlphaAnimationData> {
public:
    using KeyFrameLabelAnimator::KeyFrameLabelAnimator;
};

class ScaleAlphaAnimator final : public KeyFrameLabelAnimator<ScaleAlphaAnimationData> {
public:
    using KeyFrameLabelAnimator::KeyFrameLabelAnimator;
};

/// Stands for an unknown id: it takes labels and changes nothing. Its manager never enables it,
/// so it never starts.
class NullLabelAnimator final : public PointLabelAnimatorBase {
public:
    NullLabelAnimator(IAppEngine* engine, view::IRenderView* renderView);

private:
    void _initializeLabel(const IPointLabel& /*label*/) override {}
    void _start() override {}
    void _stop() override {}
    void _forgetLabels() override {}
    void _doUpdate(float /*progress*/) override {}
};

}  // namespace orvex::app::api::label::animation
