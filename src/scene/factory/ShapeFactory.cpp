/*
 * Puts the concrete shapes, meshes, renderables, tile nodes and chunks behind their interfaces, so
 * that callers need only the interfaces. Each call makes a new object and nothing is kept here
 * between calls. Given a bound type, a maker creates a fresh bounding volume for its object; the
 * chunk makers that take vertices use the bound they are passed.
 */
#include "scene/factory/ShapeFactory.h"

#include "graphics/renderable/Renderable.h"
#include "physics/chunk/Chunk.h"
#include "physics/factory/BoundFactory.h"
#include "scene/mesh/Mesh.h"
#include "scene/node/shape/Shape.h"
#include "scene/terrain/TileNodeBase.h"

namespace orvex::scene::factory {

using physics::IBoundingVolume;
using physics::IChunk;
using physics::bound::BoundType;
using physics::chunk::ChunkIndices;
using physics::chunk::ChunkVertices;
using physics::factory::BoundFactory;

std::shared_ptr<IShape> ShapeFactory::CreateShape() {
    return std::make_shared<node::shape::Shape>();
}

std::shared_ptr<IMesh> ShapeFactory::CreateMesh() {
    return std::make_shared<mesh::Mesh>();
}

std::shared_ptr<graphics::renderable::IRenderable> ShapeFactory::CreateRenderable() {
    return std::make_shared<graphics::renderable::RenderableMeshpart>();
}

std::shared_ptr<ITileNode> ShapeFactory::CreatePartitionNode(BoundType boundType) {
    return std::make_shared<terrain::DefaultTileNode>(
        BoundFactory::CreateBoundingVolume(boundType));
}

std::shared_ptr<IChunk> ShapeFactory::CreateChunk(BoundType boundType) {
    return std::make_shared<physics::chunk::Chunk>(BoundFactory::CreateBoundingVolume(boundType));
}

std::shared_ptr<IChunk> ShapeFactory::CreateChunk(ChunkVertices* vertices, ChunkIndices* indices,
                                                  std::shared_ptr<IBoundingVolume> bound) {
    return std::make_shared<physics::chunk::Chunk>(vertices, indices, std::move(bound));
}

// The vertex list comes in by shared ownership, so several chunks can be built on one list, each
// with its own indices. Only this call's reference to it is moved on.
std::shared_ptr<IChunk> ShapeFactory::CreateSharedVerticesChunk(
    std::shared_ptr<ChunkVertices> vertices, ChunkIndices* indices,
    std::shared_ptr<IBoundingVolume> bound) {
    return std::make_shared<physics::chunk::SharedVerticesChunk>(std::move(vertices), indices,
                                                                 std::move(bound));
}

}  // namespace orvex::scene::factory
