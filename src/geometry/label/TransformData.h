#pragma once

#include <cstdint>

#include "geometry/style/LabelStyleData.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector2.h"

namespace orvex::geometry::label {

using style::OrientationMethod;

/// Which of scale, rotation and translation a transform applies.
enum class TransformType : std::int32_t {
    None = 0,
    S = 1,
    SR = 2,
    SRT = 3,
    ST = 4,
    R = 5,
    RT = 6,
    T = 7,
};

struct TransformInfo {
    TransformType type = TransformType::None;
    OrientationMethod orientation = OrientationMethod::Plain;
};

/// How a part of a label is moved on the screen: rotated, then scaled, then translated.
struct TransformData {
    TransformInfo info;
    math::Vector2f translation;  ///< In pixels.
    math::Vector2f scale{1.0f, 1.0f};
    math::Quaternionf rotation;
};

}  // namespace orvex::geometry::label
