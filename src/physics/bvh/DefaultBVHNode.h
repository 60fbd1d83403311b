#pragma once

#include "physics/bvh/BoundingVolumeHierachyBase.h"

namespace orvex::physics::bvh {

/// One node over all chunks of a mesh: tests each chunk's bound, then its triangles.
class DefaultBVHNode final : public BoundingVolumeHierachyBase<> {
public:
    using BoundingVolumeHierachyBase::BoundingVolumeHierachyBase;

    /// Extends the bound by every chunk's. It never shrinks.
    void build() override;

    /// Records the nearest front-facing triangle that is nearer than `collision->distance`.
    /// The ray and the hit are in the coordinates of the vertices.
    bool intersectRay(Collision* collision, const math::Rayd& ray) override;
};

}  // namespace orvex::physics::bvh
