#pragma once

#include <cstddef>
#include <optional>

#include "math/intersection/Intersection.h"
#include "physics/chunk/IChunk.h"

namespace orvex::physics::chunk {

/// Where along `ray` it meets the front of the triangle whose corners are named by the three
/// indices from `first` on. A triangle that the lists do not hold in full is missed.
inline std::optional<double> intersectTriangle(const math::Rayd& ray, const ChunkVertices& vertices,
                                               const ChunkIndices& indices, std::size_t first) {
    if (first + 2 >= indices.size()) {
        return std::nullopt;
    }
    const std::size_t a = indices[first];
    const std::size_t b = indices[first + 1];
    const std::size_t c = indices[first + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
        return std::nullopt;
    }
    double t = 0.0;
    if (!math::Intersectiond::Intersect(&t, ray, toPosition(vertices[a]), toPosition(vertices[b]),
                                        toPosition(vertices[c]))) {
        return std::nullopt;
    }
    return t;
}

}  // namespace orvex::physics::chunk
