#pragma once

#include <string>

#include "app/api/animation/IAnimator.h"

namespace orvex::app::api::gui::animation {

/// Info windows that fall into place from above.
struct InfoWindowDropAnimationData {
    std::string id;
    /// Screen units above the resting place, which the display scale turns into pixels.
    float pixelHeight = 500.0f;
    api::animation::InterpolationData interpolation;
    bool hideAtStop = false;
};

}  // namespace orvex::app::api::gui::animation
