#pragma once

#include <cstdint>
#include <memory>

#include "base/object/IObject.h"
#include "math/Fwd.h"
#include "physics/PhysicsFwd.h"
#include "scene/SceneFwd.h"

namespace orvex::physics {

enum class PhysicsModelType : std::uint32_t { Triangles = 0, Pixel = 1 };

/// How a mesh is culled and hit: a bound in world coordinates over a hierarchy of its chunks.
class IPhysicsModel : public base::object::IObject {
public:
    virtual bool isInFrustum(const math::Frustumd& frustum) const = 0;
    virtual bool intersectRay(Collision* collision, const math::Rayd& ray) = 0;

    /// Moves the bound to where the mesh's shape now is. Rotation is not taken into account.
    virtual void updateModelBound() = 0;

    virtual const scene::IMesh* getMesh() const = 0;

    /// Builds the hierarchy over the mesh's chunks, so set the root and the chunks first.
    virtual void setMesh(const scene::IMesh* mesh) = 0;

    virtual const std::shared_ptr<IBoundingVolume>& getBound() const = 0;
    virtual const std::shared_ptr<IBoundingVolumeHierachy>& getRoot() const = 0;
    virtual void setRoot(const std::shared_ptr<IBoundingVolumeHierachy>& root) = 0;
};

}  // namespace orvex::physics
