/*
 * Keeps a box and its centre in step while the box is fitted, extended or moved, and answers
 * culling and ray tests from it. Most changes end in `_updateCenter`; fitting to vertices gets
 * there through the base class, which calls back into `fromExtremes`.
 */
#include "physics/bound/AxisAlignedBoundingBox.h"

#include <algorithm>

#include "math/algebra/Matrix4.h"
#include "math/intersection/Intersection.h"

namespace orvex::physics::bound {

std::shared_ptr<base::object::IObject> AxisAlignedBoundingBox::memberwiseClone() const {
    return std::make_shared<AxisAlignedBoundingBox>(*this);
}

std::shared_ptr<IBoundingVolume> AxisAlignedBoundingBox::clone() const {
    return std::make_shared<AxisAlignedBoundingBox>();
}

void AxisAlignedBoundingBox::reset() {
    // An empty box again, not one of zero size at the origin: that would pull the origin into the
    // next extension.
    _box = {};
    _center = {};
}

void AxisAlignedBoundingBox::fromVertices(
    const std::shared_ptr<base::container::ByteArray>& vertices,
    const std::shared_ptr<graphics::buffer::VertexComponent>&) {
    _fitToPositions(*vertices);
}

void AxisAlignedBoundingBox::fromExtremes(const math::Vector3d& min, const math::Vector3d& max) {
    _box = math::Box3d(min, max);
    _updateCenter();
}

void AxisAlignedBoundingBox::transform(const math::Matrix4d& matrix) {
    fromExtremes(matrix * _box.min, matrix * _box.max);
}

void AxisAlignedBoundingBox::extendBoundary(const std::shared_ptr<IBoundingVolume>& other) {
    // Both corners count as plain points, so `other` must not be empty: its inverted corners would
    // stretch this box.
    _box.expand(other->getMax());
    _box.expand(other->getMin());
    _updateCenter();
}

void AxisAlignedBoundingBox::extendPoint(const math::Vector3d& point) {
    _box.expand(point);
    _updateCenter();
}

void AxisAlignedBoundingBox::extendMaxZ(double z) {
    _box.max.z = std::max(_box.max.z, z);
}

void AxisAlignedBoundingBox::setMax(const math::Vector3d& max) {
    // On an empty box the opposite corner is still inverted, so the centre means something only
    // once both corners are set.
    fromExtremes(_box.min, max);
}

void AxisAlignedBoundingBox::setMin(const math::Vector3d& min) {
    fromExtremes(min, _box.max);
}

bool AxisAlignedBoundingBox::isInFrustum(const math::Frustumd& frustum) const {
    return math::Intersectiond::Intersect(frustum, _box);
}

bool AxisAlignedBoundingBox::containPoint(const math::Vector3d& point) const {
    return _box.contains(point);
}

bool AxisAlignedBoundingBox::intersectsRay(intersection::IntersectionResult* result,
                                           const math::Rayd& ray, double tMin, double tMax) const {
    // The test needs somewhere to write the distance, even for callers that want only the yes or
    // no and pass null.
    double unused = 0.0;
    return math::Intersectiond::Intersect(result ? &result->distance : &unused, ray, _box, tMin,
                                          tMax);
}

void AxisAlignedBoundingBox::_updateCenter() {
    _center = (_box.min + _box.max) * 0.5;
}

}  // namespace orvex::physics::bound
