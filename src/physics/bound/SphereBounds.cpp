/*
 * Keeps a sphere for culling beside a separate range of angles that callers read as minimum and
 * maximum. Fitting to vertices or extremes sizes the sphere around the origin and puts the angles
 * back to the full panorama.
 */
#include "physics/bound/SphereBounds.h"

#include "math/Scalar.h"
#include "math/algebra/Matrix4.h"
#include "math/intersection/Intersection.h"

namespace orvex::physics::bound {

namespace {
constexpr double kDefaultRadius = 16.0;
}

SphereBounds::SphereBounds() {
    reset();
}

SphereBounds& SphereBounds::operator=(const SphereBounds& other) {
    _sphere = other._sphere;
    return *this;
}

std::shared_ptr<base::object::IObject> SphereBounds::memberwiseClone() const {
    // The new object starts with the full range of angles, and the assignment then brings over
    // only the sphere.
    auto copy = std::make_shared<SphereBounds>();
    *copy = *this;
    return copy;
}

std::shared_ptr<IBoundingVolume> SphereBounds::clone() const {
    return std::make_shared<SphereBounds>();
}

void SphereBounds::reset() {
    // Latitude runs downwards, from a quarter turn to minus a quarter turn, so the minimum's y is
    // the greater one. Code that expects ordered corners must not be given these.
    _min = {0.0, math::PI_OVER_2, 0.0};
    _max = {math::TWO_PI, -math::PI_OVER_2, 0.0};
    _sphere = math::Sphered(math::Vector3d::Zero(), kDefaultRadius);
}

void SphereBounds::fromVertices(const std::shared_ptr<base::container::ByteArray>& vertices,
                                const std::shared_ptr<graphics::buffer::VertexComponent>&) {
    _fitToPositions(*vertices);
}

void SphereBounds::fromExtremes(const math::Vector3d&, const math::Vector3d& max) {
    // Taken before `reset`, because `max` may refer to this object's own `_max`, which `reset`
    // overwrites. A `max` of (3, 4, 0) gives a radius of 5.
    const double radius = max.length();
    reset();
    _sphere.radius = radius;
}

void SphereBounds::transform(const math::Matrix4d& matrix) {
    _max = matrix * _max;
    _min = matrix * _min;
    _sphere.center = {};
}

void SphereBounds::setMax(const math::Vector3d& max) {
    _max = max;
    _sphere.center = (_min + _max) * 0.5;
}

void SphereBounds::setMin(const math::Vector3d& min) {
    _min = min;
    _sphere.center = (_min + _max) * 0.5;
}

bool SphereBounds::isInFrustum(const math::Frustumd& frustum) const {
    return math::Intersectiond::Intersect(frustum, _sphere);
}

}  // namespace orvex::physics::bound
