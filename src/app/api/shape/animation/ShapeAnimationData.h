#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/api/animation/IAnimator.h"

namespace orvex::app::api::shape::animation {

/// One wave: how its opacity and radius change over a cycle. The radius is in screen units, which
/// the display scale turns into pixels.
struct CircleWaveData {
    float startAlpha = 0.0f;
    float endAlpha = 0.0f;
    float startRadius = 0.0f;
    float endRadius = 0.0f;
};

/// A wave from a zoom level upward.
struct PerLevelCircleWaveData {
    std::int32_t level = 0;
    float startAlpha = 0.0f;
    float endAlpha = 0.0f;
    float startRadius = 0.0f;
    float endRadius = 0.0f;
};

/// Circles that grow and fade, with their waves by zoom level in ascending order.
struct PerLevelCircleWaveDatas {
    std::string id;
    api::animation::InterpolationData interpolation;
    std::vector<PerLevelCircleWaveData> datas;
    bool hideAtStop = false;
};

}  // namespace orvex::app::api::shape::animation
