#pragma once

#include "base/object/ObjectBase.h"
#include "physics/IPhysicsModel.h"

namespace orvex::physics {

class PhysicsModelBase : public base::object::ObjectBase<IPhysicsModel> {
public:
    explicit PhysicsModelBase(std::shared_ptr<IBoundingVolume> bound) : _bound(std::move(bound)) {}

    bool isInFrustum(const math::Frustumd& frustum) const override;
    void updateModelBound() override;
    const scene::IMesh* getMesh() const override { return _mesh; }
    void setMesh(const scene::IMesh* mesh) override;
    const std::shared_ptr<IBoundingVolume>& getBound() const override { return _bound; }
    const std::shared_ptr<IBoundingVolumeHierachy>& getRoot() const override { return _root; }
    void setRoot(const std::shared_ptr<IBoundingVolumeHierachy>& root) override { _root = root; }

protected:
    /// The shape that places the mesh, once the model has a mesh and the mesh a shape.
    const scene::IShape* _getShape() const;

    std::shared_ptr<IBoundingVolume> _bound;
    std::shared_ptr<IBoundingVolumeHierachy> _root;
    const scene::IMesh* _mesh = nullptr;
};

/// Hits the triangles of a mesh, by moving the ray into the coordinates of its vertices.
class TrianglesPhysicsModel final : public PhysicsModelBase {
public:
    using PhysicsModelBase::PhysicsModelBase;

    bool intersectRay(Collision* collision, const math::Rayd& ray) override;
};

/// Hits the ground plane z = 0, up to the ray's far distance, and reports it as "terrain".
class XYPlanePhysicsModel final : public PhysicsModelBase {
public:
    XYPlanePhysicsModel();

    /// Throws `std::out_of_range` on a hit if the mesh has no chunk to report.
    bool intersectRay(Collision* collision, const math::Rayd& ray) override;
};

/// Hits what is laid out in screen pixels: labels, sprites and GUI. The hierarchy does the work.
class PixelPhysicsModel final : public PhysicsModelBase {
public:
    using PhysicsModelBase::PhysicsModelBase;

    bool intersectRay(Collision* collision, const math::Rayd& ray) override;
};

}  // namespace orvex::physics
