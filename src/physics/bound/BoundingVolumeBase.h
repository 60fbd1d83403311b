/*
 * Gives volumes a default behaviour of accepting everything and changing nothing, from which a
 * real volume overrides the parts that it supports. The two fixed volumes build on it, one keeping
 * the yes to every test and the other turning it into a no. Having no state to change, each of
 * them can be one shared instance, which its clone methods hand out again.
 */
#pragma once

#include "base/object/ObjectBase.h"
#include "physics/bound/IBoundingVolume.h"

namespace orvex::physics::bound {

/// A volume that covers all space and ignores every change. The real ones override what they can.
class BoundingVolumeBase : public base::object::ObjectBase<IBoundingVolume> {
public:
    // The empty bodies matter: a holder of a shared instance may call any of these without
    // affecting the other holders.
    void reset() override {}
    void fromVertices(const std::shared_ptr<base::container::ByteArray>&,
                      const std::shared_ptr<graphics::buffer::VertexComponent>&) override {}
    void fromExtremes(const math::Vector3d&, const math::Vector3d&) override {}
    void transform(const math::Matrix4d&) override {}
    void extendBoundary(const std::shared_ptr<IBoundingVolume>&) override {}
    void extendPoint(const math::Vector3d&) override {}
    void extendMaxZ(double) override {}
    void setMaxZ(double) override {}
    void setMax(const math::Vector3d&) override {}
    void setMin(const math::Vector3d&) override {}

    bool isInFrustum(const math::Frustumd&) const override { return true; }
    bool containPoint(const math::Vector3d&) const override { return true; }
    // The result stays unwritten, so a yes from this volume comes without a distance.
    bool intersectsRay(intersection::IntersectionResult*, const math::Rayd&, double,
                       double) const override {
        return true;
    }
    // The corners are the library's largest and smallest vectors, so a box extended by this volume
    // grows to them.
    const math::Vector3d& getMax() const override;
    const math::Vector3d& getMin() const override;
    const math::Vector3d& getCenter() const override;

protected:
    /// Calls `fromExtremes` with the extent of the packed x, y, z floats in `vertices`.
    void _fitToPositions(base::container::ByteArray& vertices);
};

/// The volume that contains everything.
class LargestBounds final : public BoundingVolumeBase {
public:
    static const std::shared_ptr<IBoundingVolume>& GetLargestBound();

    std::string toString() const override { return {}; }
    // Returns the shared instance, not a copy. That is enough, as there is nothing in it to
    // differ.
    std::shared_ptr<base::object::IObject> memberwiseClone() const override { return clone(); }
    std::shared_ptr<IBoundingVolume> clone() const override { return GetLargestBound(); }
};

/// The volume that contains nothing.
class SmallestBounds final : public BoundingVolumeBase {
public:
    static const std::shared_ptr<IBoundingVolume>& GetSmallestBound();

    std::string toString() const override { return {}; }
    std::shared_ptr<base::object::IObject> memberwiseClone() const override { return clone(); }
    std::shared_ptr<IBoundingVolume> clone() const override { return GetSmallestBound(); }

    // Anything culled by this volume is never visible, and the early ray test rejects it as well.
    bool isInFrustum(const math::Frustumd&) const override { return false; }
    bool containPoint(const math::Vector3d&) const override { return false; }
    bool intersectsRay(intersection::IntersectionResult*, const math::Rayd&, double,
                       double) const override {
        return false;
    }
    // Both corners fall on the centre, which is the origin. They are in order, so a check for
    // inverted corners does not take this volume for an empty box, although it contains no point.
    const math::Vector3d& getMax() const override { return getCenter(); }
    const math::Vector3d& getMin() const override { return getCenter(); }
};

}  // namespace orvex::physics::bound
