#pragma once

#include "math/primitive/Sphere.h"
#include "physics/bound/BoundingVolumeBase.h"

namespace orvex::physics::bound {

/// The bound of a panorama's sphere. It culls by centre and radius; its minimum and maximum are
/// not corners but the range of longitude (x) and latitude (y) that it spans, in radians.
class SphereBounds final : public BoundingVolumeBase {
public:
    SphereBounds();
    SphereBounds(const SphereBounds&) = default;

    /// Takes over the centre and the radius only.
    SphereBounds& operator=(const SphereBounds& other);

    std::string toString() const override { return {}; }
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;
    std::shared_ptr<IBoundingVolume> clone() const override;

    void reset() override;
    void fromVertices(const std::shared_ptr<base::container::ByteArray>& vertices,
                      const std::shared_ptr<graphics::buffer::VertexComponent>& layout) override;

    /// Makes this the sphere around the origin that reaches `max`.
    void fromExtremes(const math::Vector3d& min, const math::Vector3d& max) override;
    void transform(const math::Matrix4d& matrix) override;
    void setMax(const math::Vector3d& max) override;
    void setMin(const math::Vector3d& min) override;

    bool isInFrustum(const math::Frustumd& frustum) const override;
    bool intersectsRay(intersection::IntersectionResult*, const math::Rayd&, double,
                       double) const override {
        return false;
    }
    const math::Vector3d& getMax() const override { return _max; }
    const math::Vector3d& getMin() const override { return _min; }
    const math::Vector3d& getCenter() const override { return _sphere.center; }

private:
    math::Sphered _sphere;
    math::Vector3d _min;
    math::Vector3d _max;
};

}  // namespace orvex::physics::bound
