/*
 * Fills and empties the vertex lists, index lists and bounds of geometry chunks. A bound given to
 * a constructor is taken as already fitting; only `Chunk::setVertices` computes one from the
 * vertices.
 */
#include "physics/chunk/Chunk.h"

#include "math/primitive/AxisAlignedBox.h"
#include "physics/bound/IBoundingVolume.h"

namespace orvex::physics::chunk {

GeometryChunk::GeometryChunk(std::shared_ptr<IBoundingVolume> bound, ChunkIndices* indices)
    : _bound(std::move(bound)) {
    // `_indices` is still empty here, so the swap moves the list in without copying and hands the
    // caller an empty one.
    if (indices) {
        _indices.swap(*indices);
    }
}

void GeometryChunk::reset() {
    _mesh = nullptr;
    _indexOffset = 0;
    _indexLength = 0;
    _tags.clear();
    _name.clear();
}

Chunk::Chunk(std::shared_ptr<IBoundingVolume> bound) : GeometryChunk(std::move(bound), nullptr) {}

Chunk::Chunk(ChunkVertices* vertices, ChunkIndices* indices, std::shared_ptr<IBoundingVolume> bound)
    : GeometryChunk(std::move(bound), indices) {
    if (vertices) {
        _vertices.swap(*vertices);
    }
}

void Chunk::setVertices(const ChunkVertices& vertices) {
    _vertices = vertices;
    // Without this reset, the bound would go on enclosing the previous vertices.
    _bound->reset();
    for (const math::Vector4f& vertex : _vertices) {
        // The bound must use the same positions as the hit tests: a vertex (1, 2, 3, 4) counts as
        // (1, 2, 7).
        _bound->extendPoint(toPosition(vertex));
    }
}

void Chunk::clearVertices() {
    _vertices.clear();
    _bound->reset();
}

SharedVerticesChunk::SharedVerticesChunk(std::shared_ptr<IBoundingVolume> bound,
                                         std::shared_ptr<ChunkVertices> vertices)
    : SharedVerticesChunk(std::move(vertices), nullptr, std::move(bound)) {}

// `vertices` must not be null, since `getVertices` and `clearVertices` dereference it unchecked.
SharedVerticesChunk::SharedVerticesChunk(std::shared_ptr<ChunkVertices> vertices,
                                         ChunkIndices* indices,
                                         std::shared_ptr<IBoundingVolume> bound)
    : GeometryChunk(std::move(bound), indices), _vertices(std::move(vertices)) {}

void SharedVerticesChunk::clearVertices() {
    _vertices->clear();
    _bound->reset();
}

}  // namespace orvex::physics::chunk
