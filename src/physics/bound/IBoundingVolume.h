#pragma once

#include <cstdint>
#include <memory>

#include "base/object/IObject.h"
#include "math/Fwd.h"

namespace orvex::base::container {
class ByteArray;
}
namespace orvex::graphics::buffer {
class VertexComponent;
}

namespace orvex::physics::intersection {

/// What a ray test against a volume finds besides its yes or no.
struct IntersectionResult {
    double distance = 0.0;  ///< Along the ray, in multiples of its direction.
};

}  // namespace orvex::physics::intersection

namespace orvex::physics::bound {

/// The kinds of volume that `BoundFactory` makes. Any other value gives a box.
enum class BoundType : std::uint32_t {
    Largest = 0,
    Smallest = 1,
    AxisAlignedBox = 2,
    /// Answered with the largest volume: the panorama camera relies on an unbounded area.
    Sphere = 4,
};

/// A volume around something, for culling it and for rejecting rays early.
class IBoundingVolume : public base::object::IObject {
public:
    /// Returns to the state of a new volume.
    virtual void reset() = 0;

    /// Fits the volume to `vertices`, read from start to end as packed x, y, z floats.
    virtual void fromVertices(const std::shared_ptr<base::container::ByteArray>& vertices,
                              const std::shared_ptr<graphics::buffer::VertexComponent>& layout) = 0;
    virtual void fromExtremes(const math::Vector3d& min, const math::Vector3d& max) = 0;

    /// Maps the two corners through `matrix`. The volume is not fitted again around a rotation.
    virtual void transform(const math::Matrix4d& matrix) = 0;
    virtual void extendBoundary(const std::shared_ptr<IBoundingVolume>& other) = 0;
    virtual void extendPoint(const math::Vector3d& point) = 0;
    virtual bool isInFrustum(const math::Frustumd& frustum) const = 0;

    /// Raises the top to at least `z`. Like `setMaxZ`, it leaves the centre where it is.
    virtual void extendMaxZ(double z) = 0;
    virtual void setMaxZ(double z) = 0;
    virtual bool containPoint(const math::Vector3d& point) const = 0;

    /// Whether `ray` is inside the volume anywhere between the parameters `tMin` and `tMax`.
    virtual bool intersectsRay(intersection::IntersectionResult* result, const math::Rayd& ray,
                               double tMin, double tMax) const = 0;

    /// A volume of the same kind in its initial state; `memberwiseClone` copies the extent too.
    virtual std::shared_ptr<IBoundingVolume> clone() const = 0;

    virtual const math::Vector3d& getMax() const = 0;
    virtual void setMax(const math::Vector3d& max) = 0;
    virtual const math::Vector3d& getMin() const = 0;
    virtual void setMin(const math::Vector3d& min) = 0;
    virtual const math::Vector3d& getCenter() const = 0;
};

}  // namespace orvex::physics::bound
