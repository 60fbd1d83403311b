#include "view/ScreenPoint.h"

#include "math/intersection/Ray.h"

namespace orvex::view {

namespace {

/// The rectangle that a touch picks, at display scale 1. People aim with the tip of the finger,
/// above the point of contact, so most of it lies there.
constexpr math::Vector2d kPickSize(6.0, 12.0);
constexpr math::Vector2d kPickAnchor(0.5, 0.9);

}  // namespace

math::Vector3d toDeviceCoordinates(const math::Vector2d& point,
                                   const base::toolkit::RectangleI& viewport) {
    if (viewport.width < 1 || viewport.height < 1) {
        return math::Vector3d::Zero();
    }
    return {2.0 * point.x / viewport.width - 1.0, 1.0 - 2.0 * point.y / viewport.height, 0.0};
}

void setPickArea(math::Rayd& ray, const math::Vector2d& point, float displayScale) {
    const math::Vector2d pickSize = kPickSize * displayScale;
    ray.screenPoint = point;
    ray.screenAreaMin = point - pickSize * kPickAnchor;
    ray.screenAreaMax = ray.screenAreaMin + pickSize;
}

}  // namespace orvex::view
