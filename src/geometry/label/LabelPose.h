#pragma once

#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"

namespace orvex::geometry::label {

/// Where a label is in this frame. The label keeps it up to date, and its parts refer to it.
struct LabelPose {
    math::Vector2f screenPosition;
    math::Vector2f pixelOffset;  ///< At scale 1.
    float scale = 1.0f;          ///< The style's scale times the display scale.
    float viewScale = 1.0f;      ///< `scale`, corrected for the camera's tilt.
    math::Vector3d worldPosition;
};

}  // namespace orvex::geometry::label
