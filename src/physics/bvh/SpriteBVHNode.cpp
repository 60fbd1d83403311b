/*
 * Compares a pick's screen point with the rectangle of each sprite in the mesh, chunk after chunk,
 * with no tree to narrow the search. The collision is written only on a hit, so after a miss it
 * holds what it held before.
 */
#include "physics/bvh/SpriteBVHNode.h"

#include <cmath>

#include "math/intersection/Ray.h"
#include "physics/bound/BoundingVolumeBase.h"
#include "physics/chunk/IChunk.h"
#include "physics/pick/Collision.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"

namespace orvex::physics::bvh {

namespace {

/// Whether `touch` is strictly inside `box` around `anchor`, with everything in whole pixels.
bool covers(const math::Vector3d& anchor, const math::Vector4f& box, const math::Vector2d& touch) {
    // Screen y runs downwards here, so the box's top, `w`, is subtracted. With anchor (100.7,
    // 50.2) and box (-8, -8, 8, 8), left is 92, top 42, right 108 and bottom 58. A touch at x =
    // 92.9 becomes 92 and misses, while 93 to 107 are inside.
    const double left = std::trunc(std::trunc(anchor.x) + box.x);
    const double top = std::trunc(std::trunc(anchor.y) - box.w);
    const double right = left + std::trunc(box.z - box.x);
    const double bottom = top + std::trunc(box.w - box.y);
    const double x = std::trunc(touch.x);
    const double y = std::trunc(touch.y);
    return left < x && x < right && top < y && y < bottom;
}

}  // namespace

SpriteBVHNode::SpriteBVHNode(const IPickView&)
    : BoundingVolumeHierachyBase(bound::LargestBounds::GetLargestBound()) {}

bool SpriteBVHNode::intersectRay(Collision* collision, const math::Rayd& ray) {
    if (!_mesh || !_mesh->getShape()) {
        return false;
    }
    const math::Vector3d& position = _mesh->getShape()->getAbsolutePosition();
    bool hit = false;
    for (const auto& chunk : _mesh->getChunks()) {
        const chunk::ChunkVertices& vertices = chunk->getVertices();
        if (vertices.size() < 2) {
            continue;
        }
        const math::Vector3d anchor = position + math::ToVector3(vertices[0].xyz());
        if (covers(anchor, vertices[1], ray.screenPoint)) {
            collision->point = anchor;
            collision->distance = anchor.distance(ray.origin);
            collision->chunk = chunk;
            collision->id = chunk->getId();
            // The loop goes on after a hit, so that a later chunk overwrites all four fields of an
            // earlier one.
            hit = true;
        }
    }
    return hit;
}

}  // namespace orvex::physics::bvh
