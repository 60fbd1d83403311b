/*
 * Builds flat textured squares for tiles and moves them into place. The shapes share one vertex
 * and one index buffer, while each has its own mesh, renderable and chunk. `MakeIndices` comes
 * first, as its buffer goes to the constructor; `makeShape` then gives a square around the origin,
 * and `place` scales and moves it to its tile.
 */
#include "content/reader/map/TileSquare.h"

#include <array>
#include <utility>

#include "geometry/serialization/MeshParts.h"
#include "geometry/serialization/Placement.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/device/IGraphicsDevice.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::content::reader {
namespace {

namespace serialization = geometry::serialization;

using scene::factory::ShapeFactory;

// Two triangles that share the diagonal from corner 0 to corner 2, both counterclockwise seen from
// above. The vertex buffer must list its corners in the order `makeChunk` does, or the square
// drawn and the one that rays hit would differ.
constexpr std::array<std::uint16_t, 6> kIndices{0, 2, 3, 0, 1, 2};

/// Gives the bound of the flat square a thickness, for rays to hit.
constexpr double kHalfThickness = 0.05;

std::shared_ptr<physics::IChunk> makeChunk(float h) {
    physics::chunk::ChunkVertices corners{
        {-h, -h, 0, 0}, {h, -h, 0, 0}, {h, h, 0, 0}, {-h, h, 0, 0}};
    physics::chunk::ChunkIndices indices(kIndices.begin(), kIndices.end());
    const math::Vector3d max(h, h, kHalfThickness);
    return ShapeFactory::CreateChunk(&corners, &indices, serialization::makeBox(-max, max));
}

}  // namespace

TileSquare::TileSquare(view::IRenderView& view,
                       std::shared_ptr<graphics::buffer::IVertexBuffer> vertices,
                       std::shared_ptr<graphics::buffer::IIndexBuffer> indices, float halfSide)
    : _view(view),
      _vertices(std::move(vertices)),
      _indices(std::move(indices)),
      _halfSide(halfSide) {}

std::shared_ptr<graphics::buffer::IIndexBuffer> TileSquare::MakeIndices(view::IRenderView& view) {
    // The data type must match the 16-bit elements of `kIndices`, and the size is their count, 6.
    auto indices = view.getGraphicsDevice()->createIndexBuffer(
        graphics::DataType::UInt16, graphics::BufferUsageType::StaticDraw, kIndices.size());
    indices->uploadElements(kIndices);
    return indices;
}

std::shared_ptr<scene::IShape> TileSquare::makeShape(const Texture& texture) const {
    auto shape = ShapeFactory::CreateShape();
    const auto mesh = ShapeFactory::CreateMesh();
    shape->addMesh(mesh);
    mesh->setVertices(_vertices);
    mesh->setIndices(_indices);
    serialization::offerTexture(
        serialization::addRenderable(*mesh, graphics::PrimitiveType::Triangles, 0, kIndices.size()),
        texture);
    // Covers the same six indices as the renderable, so what can be hit is what is drawn.
    serialization::addChunk(*mesh, makeChunk(_halfSide), 0, kIndices.size());
    serialization::addPhysicsModel(_view, *mesh);
    return shape;
}

void TileSquare::place(scene::IShape& shape, const TileKey& key, double tileSize) const {
    // The unscaled square is twice `_halfSide` wide: with a half side of 128, a tile of 512 gives
    // 512 / 256 = 2. The half side must not be zero. The z scale stays 1, so the bound keeps its
    // thickness at any tile size.
    const double scale = tileSize / (2 * _halfSide);
    const math::Vector3d center = serialization::getTileSystem(_view).getTileCenter(key);
    serialization::Placement{center, {scale, scale, 1}, {}}.applyTo(shape);
}

graphics::renderable::IRenderable& TileSquare::GetRenderable(const scene::IShape& shape) {
    // The shape must have a mesh with a renderable, as those of `makeShape` do; `front` on an
    // empty list is undefined.
    return *shape.getMeshes().front()->getRenderables().front();
}

}  // namespace orvex::content::reader
