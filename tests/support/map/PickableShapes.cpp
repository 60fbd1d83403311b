/*
 * Builds test geometry for culling and picking: chunks of indexed triangles, and a shape whose one
 * mesh carries such chunks beside a triangle model. The square builder only works out corners and
 * passes them to the general chunk builder. The results are then handed to the shape builder,
 * which takes over the list.
 */
#include "support/map/PickableShapes.h"

#include "physics/factory/PhysicsFactory.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"

namespace orvex::test {

using physics::bound::BoundType;
using physics::factory::PhysicsFactory;
using scene::factory::ShapeFactory;

std::shared_ptr<physics::IChunk> makeChunk(const std::string& id,
                                           const physics::chunk::ChunkVertices& vertices,
                                           const physics::chunk::ChunkIndices& indices) {
    auto chunk = ShapeFactory::CreateChunk(BoundType::AxisAlignedBox);
    chunk->setId(id);
    chunk->setVertices(vertices);
    chunk->setIndices(indices);
    // The length is stored apart from the indices, so it has to match their count: 6 for a
    // square's two triangles.
    chunk->setIndexLength(static_cast<std::uint32_t>(indices.size()));
    return chunk;
}

std::shared_ptr<physics::IChunk> makeSquareChunk(const std::string& id, float halfSide, float z) {
    const float h = halfSide;
    // Corners run counter-clockwise seen from above: with halfSide 2 they are (-2,-2), (2,-2),
    // (2,2), (-2,2).
    return makeChunk(id, {{-h, -h, z, 0}, {h, -h, z, 0}, {h, h, z, 0}, {-h, h, z, 0}},
                     {0, 1, 2, 0, 2, 3});
}

std::shared_ptr<scene::IShape> makePickableShape(
    std::vector<std::shared_ptr<physics::IChunk>> chunks) {
    auto model = PhysicsFactory::CreateTrianglesModel(BoundType::AxisAlignedBox);
    model->setRoot(PhysicsFactory::CreateDefaultBVH(BoundType::AxisAlignedBox));

    auto mesh = ShapeFactory::CreateMesh();
    mesh->setChunks(std::move(chunks));
    mesh->addRenderable(ShapeFactory::CreateRenderable());
    mesh->setPhysicsModel(model);

    auto shape = ShapeFactory::CreateShape();
    shape->addMesh(mesh);
    shape->updateTransform();
    return shape;
}

}  // namespace orvex::test
