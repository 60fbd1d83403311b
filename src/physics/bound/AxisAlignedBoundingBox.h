/*
 * Declares the box volume that can really be fitted, as opposed to the fixed largest and smallest
 * ones. The corners are the source of truth, and the centre is stored beside them so that it can
 * be returned by reference.
 */
#pragma once

#include "math/primitive/AxisAlignedBox.h"
#include "physics/bound/BoundingVolumeBase.h"

namespace orvex::physics::bound {

/// A box along the world axes. It starts empty, with its corners inverted, so that the first
/// point it is extended by becomes its whole extent.
class AxisAlignedBoundingBox final : public BoundingVolumeBase {
public:
    std::string toString() const override { return {}; }
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;
    // Gives an empty box, whereas `memberwiseClone` keeps the corners and the centre.
    std::shared_ptr<IBoundingVolume> clone() const override;

    void reset() override;
    void fromVertices(const std::shared_ptr<base::container::ByteArray>& vertices,
                      const std::shared_ptr<graphics::buffer::VertexComponent>& layout) override;
    void fromExtremes(const math::Vector3d& min, const math::Vector3d& max) override;
    void transform(const math::Matrix4d& matrix) override;
    void extendBoundary(const std::shared_ptr<IBoundingVolume>& other) override;
    void extendPoint(const math::Vector3d& point) override;
    void extendMaxZ(double z) override;
    // Unlike `extendMaxZ`, this can also lower the top: from 8, a `z` of 5 gives 5 here but leaves
    // 8 there.
    void setMaxZ(double z) override { _box.max.z = z; }
    void setMax(const math::Vector3d& max) override;
    void setMin(const math::Vector3d& min) override;

    bool isInFrustum(const math::Frustumd& frustum) const override;
    bool containPoint(const math::Vector3d& point) const override;
    bool intersectsRay(intersection::IntersectionResult* result, const math::Rayd& ray, double tMin,
                       double tMax) const override;
    // These refer to the live members, so a reference that is held on to changes with the box.
    const math::Vector3d& getMax() const override { return _box.max; }
    const math::Vector3d& getMin() const override { return _box.min; }
    const math::Vector3d& getCenter() const override { return _center; }

private:
    void _updateCenter();

    math::Box3d _box;
    // Derived from `_box`, but not refreshed by the two methods that change only the top.
    math::Vector3d _center;
};

}  // namespace orvex::physics::bound
