/*
 * Gathers the chunks' bounds into one and finds the nearest triangle along a ray by going through
 * the chunks in turn. Both work in the coordinates of the vertices, so the caller converts the ray
 * beforehand and the hit afterwards.
 */
#include "physics/bvh/DefaultBVHNode.h"

#include "physics/bound/IBoundingVolume.h"
#include "physics/chunk/ChunkTriangle.h"
#include "physics/pick/Collision.h"
#include "scene/mesh/IMesh.h"

namespace orvex::physics::bvh {

void DefaultBVHNode::build() {
    if (!_mesh) {
        return;
    }
    for (const auto& chunk : _mesh->getChunks()) {
        // The inverted corners of an empty chunk would stretch the bound over all space.
        const auto& bound = chunk->getBound();
        // One axis is enough, since an empty box is inverted on all three.
        if (bound->getMin().x <= bound->getMax().x) {
            _bound->extendBoundary(bound);
        }
    }
}

bool DefaultBVHNode::intersectRay(Collision* collision, const math::Rayd& ray) {
    if (!_mesh) {
        return false;
    }
    bool hit = false;
    for (const auto& chunk : _mesh->getChunks()) {
        // Saves the triangle loop for chunks that the ray misses; the nearest hit is still decided
        // by triangles alone.
        if (!chunk->getBound()->intersectsRay(nullptr, ray, 0.0,
                                              math::Intersectiond::ClippingFar)) {
            continue;
        }
        const chunk::ChunkVertices& vertices = chunk->getVertices();
        const chunk::ChunkIndices& indices = chunk->getIndices();
        for (std::uint32_t first = 0; first < indices.size(); first += 3) {
            const auto t = chunk::intersectTriangle(ray, vertices, indices, first);
            // The caller must set the distance beforehand. Of two equally near triangles, the
            // first one found stays.
            if (t && *t < collision->distance) {
                collision->distance = *t;
                collision->chunk = chunk;
                collision->point = ray.origin + ray.direction * *t;
                collision->id = chunk->getId();
                // Places in the index list, not vertex numbers: the second triangle gives 3, 4 and
                // 5.
                collision->indices = {first, first + 1, first + 2};
                hit = true;
            }
        }
    }
    return hit;
}

}  // namespace orvex::physics::bvh
