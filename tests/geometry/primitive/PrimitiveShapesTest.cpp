/*
 * Builds whole shapes on a map view and checks their buffers, renderables, materials and physics.
 * Shapes are made from bare counts, as a textured plane with or without an outline, or as a copy
 * of another shape. Images of different sizes tell textures apart, since a texture's width shows
 * which image it came from.
 */
#include <gmock/gmock.h>

#include "geometry/primitive/PrimitiveData.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/ITexture.h"
#include "image/ImageData.h"
#include "physics/chunk/IChunk.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "support/map/MapView.h"

namespace orvex::geometry::serialization {
namespace {

using graphics::PrimitiveType;
using graphics::buffer::VertexSemantic;
using graphics::material::MaterialType;
using graphics::texture::TextureLayer;
using physics::PhysicsModelType;
using physics::bound::BoundType;
using physics::bvh::BVHType;

PrimitiveData::Image imageOfSize(std::uint32_t size) {
    return std::make_shared<image::ImageData>(size, size, image::PixelFormat::RGBA);
}

/// The primitive type, the index range and the texture's width.
auto describe(const graphics::renderable::IRenderable& part) {
    // A width of 0 stands for no texture, which lets a part without an image be compared like the
    // others.
    const auto& texture = part.getMaterial()->getTexture(TextureLayer::Diffuse);
    return std::tuple(part.getPrimitiveType(), part.getIndexOffset(), part.getIndexLength(),
                      texture ? texture->getWidth() : 0);
}

TEST(PrimitiveShapes, BuffersAreRoundedUpToTheSixteenBitLimit) {
    test::MapView map;
    // Five is rounded up to the power of two 8, while 8 stays as it is. Zero still gets room for
    // 2, and 70000 is held at 65535 instead of going on to 131072.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 2}, {5, 8}, {8, 8}, {70000, 65535}};
    for (const auto& [count, capacity] : cases) {
        const auto shape = PrimitiveData::MakeShape(
            map.view(), 2, graphics::buffer::VertexComponentPreset::GetPT(), count, count, 3,
            PrimitiveType::Lines, 4, PhysicsModelType::Triangles, BVHType::Default,
            BoundType::AxisAlignedBox);
        // Reading mesh 1 and renderable 2 reaches the last of the two meshes and three renderables
        // asked for.
        const scene::IMesh& mesh = *shape->getMeshes().at(1);
        EXPECT_EQ(mesh.getVertices(VertexSemantic::Position)->getCount(), capacity);
        EXPECT_EQ(mesh.getIndices()->getCount(), capacity);
        EXPECT_EQ(mesh.getRenderables().at(2)->getPrimitiveType(), PrimitiveType::Lines);
        EXPECT_EQ(mesh.getChunkCount(), 4);
        EXPECT_EQ(mesh.getPhysicsModel()->getRoot()->getMesh(), &mesh);
    }
}

TEST(PrimitiveShapes, APlaneNeedsNoImageAndNoOutline) {
    test::MapView map;
    const auto plane =
        PrimitiveData::MakeXYUnitPlaneShape_PT(map.view(), BoundType::Largest, {}, nullptr);
    const auto& parts = plane->getMeshes().at(0)->getRenderables();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(describe(*parts[0]), std::tuple(PrimitiveType::Triangles, 0u, 6u, 0u));
}

TEST(PrimitiveShapes, ACopySharesBuffersAndTexturesAndOutlivesItsSource) {
    test::MapView map;
    // The face gets the image 4 wide and the outline the one 2 wide.
    auto plane = PrimitiveData::MakeXYUnitPlaneShape_P4T2(map.view(), BoundType::AxisAlignedBox, {},
                                                          imageOfSize(4), true, imageOfSize(2));
    const scene::IMesh& original = *plane->getMeshes().at(0);
    const math::Vector4f red(1, 0, 0, 1);
    // Set before the copy is made, so that the copy has a colour to take over.
    original.getRenderables().at(0)->getMaterial()->setParameter(MaterialType::DiffuseColor, red);

    const auto copy =
        PrimitiveData::MakeResourceSharedShape(map.view(), *plane, PhysicsModelType::Triangles,
                                               BVHType::Default, BoundType::AxisAlignedBox);
    const scene::IMesh& mesh = *copy->getMeshes().at(0);
    EXPECT_EQ(mesh.getVertices(VertexSemantic::Position),
              original.getVertices(VertexSemantic::Position));
    EXPECT_EQ(mesh.getIndices(), original.getIndices());
    // The reference called original dangles from here on, so comparisons with it have to come
    // before this line. What follows reads only what the copy keeps alive.
    plane.reset();

    const auto& parts = mesh.getRenderables();
    EXPECT_EQ(describe(*parts.at(0)), std::tuple(PrimitiveType::Triangles, 0u, 6u, 4u));
    EXPECT_EQ(describe(*parts.at(1)), std::tuple(PrimitiveType::Lines, 6u, 8u, 2u));
    EXPECT_EQ(parts[0]->getMaterial()->getParameter(MaterialType::DiffuseColor), red);
    // The outline's colour was never set; finding red here would mean that the two parts share one
    // set of parameters.
    EXPECT_EQ(parts[1]->getMaterial()->getParameter(MaterialType::DiffuseColor),
              math::Vector4f::UnitScale());
    // The chunk covers the 6 triangle indices, not the 8 outline indices behind them.
    EXPECT_EQ(mesh.getChunks().at(0)->getIndexLength(), 6u);
}

}  // namespace
}  // namespace orvex::geometry::serialization
