#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/api/animation/IAnimator.h"
#include "math/algebra/Vector2.h"

namespace orvex::app::api::label::animation {

/// Labels that fall into place from above.
struct DropAnimationData {
    std::string id;
    /// Screen units above the resting place, which the display scale turns into pixels.
    float pixelHeight = 500.0f;
    api::animation::InterpolationData interpolation;
    bool hideAtStop = false;
    bool removeAtStop = false;
};

// Key frames. Each ends with its own clock; `duration` is in milliseconds.

struct TransformAnimationData {
    /// Screen units, which the display scale turns into pixels; y grows downward.
    math::Vector2f translation{0.0f, 0.0f};
    math::Vector2f scale{1.0f, 1.0f};
    float rotation = 0.0f;  ///< Radians, as the label's orientation.
    float alpha = 1.0f;
    math::interpolation::InterpolationMethod method =
        math::interpolation::InterpolationMethod::Linear;
    std::uint32_t duration = 100;
};

struct ScaleAnimationData {
    math::Vector2f scale{1.0f, 1.0f};
    math::interpolation::InterpolationMethod method =
        math::interpolation::InterpolationMethod::Linear;
    std::uint32_t duration = 100;
};

struct AlphaAnimationData {
    float alpha = 1.0f;
    math::interpolation::InterpolationMethod method =
        math::interpolation::InterpolationMethod::Linear;
    std::uint32_t duration = 100;
};

struct ScaleAlphaAnimationData {
    math::Vector2f scale{1.0f, 1.0f};
    float alpha = 1.0f;
    math::interpolation::InterpolationMethod method =
        math::interpolation::InterpolationMethod::Linear;
    std::uint32_t duration = 100;
};

/// Key frames played once, in order, each from where the one before it ended.
template <class KeyFrame>
struct KeyFrameAnimationDatas {
    std::string id;
    std::vector<KeyFrame> keyFrames;
    bool hideAtStop = false;
    /// Gives the labels back what they had when they were added.
    bool resetToInitialState = true;
    bool removeAtStop = false;
};

using TransformAnimationDatas = KeyFrameAnimationDatas<TransformAnimationData>;
using ScaleAnimationDatas = KeyFrameAnimationDatas<ScaleAnimationData>;
using AlphaAnimationDatas = KeyFrameAnimationDatas<AlphaAnimationData>;
using ScaleAlphaAnimationDatas = KeyFrameAnimationDatas<ScaleAlphaAnimationData>;

}  // namespace orvex::app::api::label::animation
