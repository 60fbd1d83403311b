#pragma once

#include "physics/bvh/BoundingVolumeHierachyBase.h"

namespace orvex::physics::bvh {

/// Hits screen rectangles. A chunk's first vertex is the sprite's anchor, relative to the shape;
/// its second is the box (left, bottom, right, top) around the anchor, in pixels with y up.
class SpriteBVHNode : public BoundingVolumeHierachyBase<> {
public:
    explicit SpriteBVHNode(const IPickView& view);

    void build() override {}

    /// Of overlapping sprites, the last one drawn is hit.
    bool intersectRay(Collision* collision, const math::Rayd& ray) override;
};

class BilboardSpriteBVHNode final : public SpriteBVHNode {
public:
    using SpriteBVHNode::SpriteBVHNode;
};

}  // namespace orvex::physics::bvh
