#pragma once

#include <cstdint>
#include <memory>

#include "base/object/IObject.h"
#include "math/Fwd.h"
#include "physics/PhysicsFwd.h"
#include "scene/SceneFwd.h"

namespace orvex::physics::bvh {

enum class BVHType : std::uint32_t { Default = 0, BilboardSprite = 2, Sprite = 3, BilboardPoi = 4 };

/// Finds the chunk of a mesh that a ray hits. Owned by the mesh's physics model.
class IBoundingVolumeHierachy : public base::object::IObject {
public:
    virtual void build() = 0;
    virtual bool isLeaf() const = 0;
    virtual bool intersectRay(Collision* collision, const math::Rayd& ray) = 0;
    virtual std::uint32_t getDepth() const = 0;
    virtual const scene::IMesh* getMesh() const = 0;
    virtual void setMesh(const scene::IMesh* mesh) = 0;
    virtual const std::shared_ptr<IBoundingVolume>& getBound() const = 0;
};

}  // namespace orvex::physics::bvh
