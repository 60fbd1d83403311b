#pragma once

#include <orvex/maps/Animation.h>

#include <memory>
#include <variant>
#include <vector>

namespace orvex::bridge {

// Key frames as they cross to the bridge: copies, taken when the animator is made, so that what the
// application changes later cannot reach an animator that the engine is still making.

struct TransformKeyFrame {
    maps::Vector2 translation;  ///< Points.
    float rotation = 0.0f;      ///< Radians.
    maps::Vector2 scale{1.0, 1.0};
    float alpha = 1.0f;
    maps::AnimationInterpolation interpolation;
};

struct ScaleKeyFrame {
    maps::Vector2 scale{1.0, 1.0};
    maps::AnimationInterpolation interpolation;
};

struct AlphaKeyFrame {
    float alpha = 1.0f;
    maps::AnimationInterpolation interpolation;
};

struct ScaleAlphaKeyFrame {
    maps::Vector2 scale{1.0, 1.0};
    float alpha = 1.0f;
    maps::AnimationInterpolation interpolation;
};

/// Key frames of one kind, or none, which makes no animator.
using PoiKeyFrames =
    std::variant<std::monostate, std::vector<TransformKeyFrame>, std::vector<ScaleKeyFrame>,
                 std::vector<AlphaKeyFrame>, std::vector<ScaleAlphaKeyFrame>>;

/// The first key frame chooses the kind, by class and a subclass as its base, in the order
/// transform, scale, alpha, scale and alpha. Key frames of another kind, and null ones, are left
/// out.
PoiKeyFrames CopyKeyFrames(const std::vector<std::shared_ptr<maps::AnimationKeyFrame>>& keyFrames);

}  // namespace orvex::bridge
