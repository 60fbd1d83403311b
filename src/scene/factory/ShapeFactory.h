#pragma once

#include "physics/bound/IBoundingVolume.h"
#include "physics/chunk/IChunk.h"
#include "scene/SceneFwd.h"

namespace orvex::graphics::renderable {
class IRenderable;
}

namespace orvex::scene::factory {

/// Makes shapes and their parts, all empty. Any thread.
struct ShapeFactory {
    static std::shared_ptr<IShape> CreateShape();
    static std::shared_ptr<IMesh> CreateMesh();
    static std::shared_ptr<graphics::renderable::IRenderable> CreateRenderable();

    /// A tile node that stands alone, outside any tile system.
    static std::shared_ptr<ITileNode> CreatePartitionNode(physics::bound::BoundType boundType);

    static std::shared_ptr<physics::IChunk> CreateChunk(physics::bound::BoundType boundType);

    /// Takes the contents of both lists. `bound` is not fitted to the vertices.
    static std::shared_ptr<physics::IChunk> CreateChunk(
        physics::chunk::ChunkVertices* vertices, physics::chunk::ChunkIndices* indices,
        std::shared_ptr<physics::IBoundingVolume> bound);

    /// Takes the contents of `indices`.
    static std::shared_ptr<physics::IChunk> CreateSharedVerticesChunk(
        std::shared_ptr<physics::chunk::ChunkVertices> vertices,
        physics::chunk::ChunkIndices* indices, std::shared_ptr<physics::IBoundingVolume> bound);
};

}  // namespace orvex::scene::factory
