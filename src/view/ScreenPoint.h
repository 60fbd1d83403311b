#pragma once

#include "base/toolkit/Rectangle.h"
#include "math/Fwd.h"

namespace orvex::view {

/// From a view's pixels to normalised device coordinates, with z = 0. In a viewport without
/// pixels, every point is the middle.
math::Vector3d toDeviceCoordinates(const math::Vector2d& point,
                                   const base::toolkit::RectangleI& viewport);

/// Gives a pick ray its screen point, and the small rectangle that a finger covers there.
void setPickArea(math::Rayd& ray, const math::Vector2d& point, float displayScale);

}  // namespace orvex::view
