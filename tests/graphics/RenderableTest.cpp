/*
 * Checks how a mesh part turns index counts into polygon counts, which shader parameters it
 * accepts, and how it hands over the textures of its material. Values go in through the setters
 * and come back through tryGetParameter, which floatsOf unpacks into plain floats. The material
 * cases at the end cover the one-texture-per-layer storage that the renderable takes its texture
 * handles from.
 */
#include "graphics/renderable/Renderable.h"

#include <gmock/gmock.h>

#include "graphics/material/Material.h"
#include "graphics/texture/ITexture.h"

namespace orvex::graphics::renderable {
namespace {

using effect::EffectParameterType;
using effect::ParameterValue;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;
using texture::TextureLayer;

// A texture with no GPU object behind it: the case picks the handle and uploads do nothing, so no
// GL context is needed.
struct NamedTexture final : base::object::ObjectBase<texture::ITexture> {
    explicit NamedTexture(std::uint32_t handle) : handle(handle) {}
    void upload(const std::shared_ptr<image::ImageData>&) override {}
    void uploadPartially(const std::shared_ptr<image::ImageData>&, int, int) override {}
    std::uint32_t getHandle() const override { return handle; }
    std::uint32_t getWidth() const override { return 1; }
    std::uint32_t getHeight() const override { return 1; }
    void setUseMipmap(bool) override {}
    bool getUseMipmap() const override { return false; }

    std::uint32_t handle;
};

std::vector<float> floatsOf(const IRenderable& renderable, EffectParameterType type) {
    ParameterValue value;
    const bool found = renderable.tryGetParameter(type, value);
    // A successful lookup must bring bytes and a failed one must leave the value empty; each
    // reading checks both halves of that rule.
    EXPECT_EQ(found, value.size() > 0);
    return {value.data(), value.data() + value.size() / sizeof(float)};
}

TEST(Renderable, CountsPolygonsByPrimitiveType) {
    using enum PrimitiveType;
    // Twelve line strip indices count (12 - 1) * 2 = 22, and an empty strip counts 0 instead of
    // wrapping below zero. Left-over indices are dropped: 14 / 3 gives 4 triangles, 13 / 2 gives 6
    // lines.
    const struct {
        PrimitiveType type;
        std::uint32_t indices, polygons;
    } cases[] = {{Points, 12, 12},     {Lines, 13, 6},     {LineStrip, 12, 22},
                 {LineStrip, 0, 0},    {Triangles, 14, 4}, {TriangleStrip, 12, 10},
                 {TriangleStrip, 1, 0}};
    RenderableMeshpart renderable;
    for (const auto& c : cases) {
        renderable.setPrimitiveType(c.type);
        renderable.setIndexLength(c.indices);
        EXPECT_EQ(renderable.getPolygonCount(), c.polygons) << static_cast<int>(c.type);
    }
    for (const PrimitiveType type : {LineLoop, TriangleFan}) {
        // Choosing such a type is accepted; the exception comes once a length is set for it.
        renderable.setPrimitiveType(type);
        EXPECT_THAT([&] { renderable.setIndexLength(3); },
                    ThrowsMessage<std::runtime_error>(StrEq("not implemented.")));
    }
}

TEST(Renderable, TheRangeOfAParameterSaysWhereItsValueComesFrom) {
    using enum EffectParameterType;
    RenderableMeshpart renderable;
    // The same four numbers go to each type, so the readings below differ only by how the type is
    // treated: all four kept, the first alone, white instead, or nothing.
    for (const auto type : {PaletteInfo, DistanceMax, DiffuseColor, ViewInfo}) {
        renderable.setParameter(type, {5, 6, 7, 8});
    }
    renderable.setMatrix(PixelMatrix, math::Matrix4f::Identity());
    renderable.setMatrix(Mvp, math::Matrix4f::Identity());

    EXPECT_THAT(floatsOf(renderable, PaletteInfo), ElementsAre(5, 6, 7, 8));
    EXPECT_THAT(floatsOf(renderable, DistanceMax), ElementsAre(5));
    EXPECT_THAT(floatsOf(renderable, DiffuseColor), ElementsAre(1, 1, 1, 1));
    EXPECT_EQ(floatsOf(renderable, PixelMatrix).size(), 16u);
    for (const auto type : {Mvp, ViewInfo, AmbientColor, PixelAnchor, DiffuseTexture}) {
        EXPECT_THAT(floatsOf(renderable, type), IsEmpty()) << GetParameterName(type);
    }

    // A reset forgets the palette numbers, while the matrix set earlier survives it.
    renderable.reset();
    EXPECT_THAT(floatsOf(renderable, PaletteInfo), IsEmpty());
    EXPECT_EQ(floatsOf(renderable, PixelMatrix).size(), 16u);
}

TEST(Renderable, ATextureCountsOnlyIfItHasAHandle) {
    RenderableMeshpart renderable;
    renderable.getMaterial()->addTexture(TextureLayer::Diffuse, std::make_shared<NamedTexture>(9));
    renderable.getMaterial()->addTexture(TextureLayer::Decal, std::make_shared<NamedTexture>(0));

    ParameterValue value;
    EXPECT_TRUE(renderable.tryGetParameter(EffectParameterType::DiffuseTexture, value));
    EXPECT_EQ(value.getHandle(), 9u);
    // Handle 0 is GL's name for no texture, so the layer is occupied and the parameter still
    // counts as missing.
    EXPECT_FALSE(renderable.tryGetParameter(EffectParameterType::DecalTexture, value));
}

TEST(Renderable, AReplacedMaterialLosesItsTexturesButNotItsColours) {
    RenderableMeshpart renderable;
    // Held here so that the old material can still be inspected after it has been replaced.
    const auto first = renderable.getMaterial();
    first->addTexture(TextureLayer::Diffuse, std::make_shared<NamedTexture>(1));
    renderable.setMaterial(std::make_shared<material::Material>());
    EXPECT_TRUE(first->getTextures().empty());
    EXPECT_EQ(first->getParameter(material::MaterialType::DiffuseColor).w, 1.0f);
}

TEST(Material, ALayerHoldsOneTexture) {
    material::Material material;
    const auto first = std::make_shared<NamedTexture>(1);
    const auto second = std::make_shared<NamedTexture>(2);
    material.addTexture(TextureLayer::Diffuse, first);
    EXPECT_THAT([&] { material.addTexture(TextureLayer::Diffuse, second); },
                ThrowsMessage<std::runtime_error>(StrEq("exist texture already")));
    // The refused add must leave the first texture in place; an occupied layer changes hands
    // through replaceTexture.
    EXPECT_EQ(material.getTexture(TextureLayer::Diffuse), first);
    material.replaceTexture(TextureLayer::Diffuse, second);
    EXPECT_EQ(material.getTexture(TextureLayer::Diffuse), second);
}

}  // namespace
}  // namespace orvex::graphics::renderable
