#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "geometry/buffer/IndexedPool.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/SerializationFwd.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/effect/EffectParameterType.h"
#include "graphics/renderable/DrawPart.h"
#include "math/algebra/Vector.h"

// What a decoded tile is made of: bytes that are ready for the GPU, and how to draw and pick them.

namespace orvex::geometry::serialization::vyr {

struct RenderableParameter {
    graphics::effect::EffectParameterType type{};
    math::Vector4f value;

    /// Tells a shader the size of a texel in the palette of `styles`.
    static RenderableParameter PaletteInfo(const style::IStyles& styles);
};

/// Names a texture of a draw range.
struct TextureIndex {
    /// In a vector mesh, this kind asks for the palette of the range's styles.
    static constexpr std::uint32_t kPalette = 0;

    std::uint32_t kind = kPalette;
    std::uint32_t textureId = 0;  ///< In a raster mesh, a key of the tile's texture table.
};

/// One draw range.
struct RenderableData {
    std::uint16_t indexOffset = 0;
    std::uint16_t indexCount = 0;
    const style::IStyles* styles = nullptr;  ///< Kept alive by the record that holds the buffers.
    std::vector<RenderableParameter> parameters;
    std::vector<TextureIndex> textures;
    std::vector<graphics::renderable::DrawPart> parts;  ///< Empty, or all of the range in order.
    std::vector<float> widestLines;                     ///< See `IRenderable::setWidestLines`.
};

/// One pickable part of a mesh.
struct EntityData {
    std::uint16_t indexOffset = 0;
    std::uint16_t indexCount = 0;
    math::Vector3f min;
    math::Vector3f max;
    std::shared_ptr<std::vector<math::Vector4f>> points;
    std::vector<std::uint16_t> indices;  ///< Triangles over `points`.
    std::map<std::string, std::string> tags;
};

/// The vertices and 16-bit indices of one mesh. Copies share the bytes.
struct BufferSet {
    /// With room for the counts, which `append` must then fill exactly.
    BufferSet(Layout layout, std::uint32_t vertexCount, std::uint32_t indexCount);

    /// Over bytes that are complete.
    BufferSet(Layout layout, std::shared_ptr<ByteArray> vertices,
              std::shared_ptr<ByteArray> indices);

    /// Adds an item's vertices, and its indices moved past the vertices that came before.
    template <class Vertex>
    void append(const buffer::IndexedSpan<Vertex>& item) {
        _append(std::as_bytes(item.vertices), item.indices);
    }

    /// Adds the draw range of all the indices, coloured from the palette of `styles`.
    void addStyledRange(const style::IStyles& styles);

    Layout vertexComponent;
    std::shared_ptr<ByteArray> vertices;
    std::shared_ptr<ByteArray> indices;
    std::uint32_t vertexCount = 0;
    std::uint32_t indexCount = 0;
    std::vector<RenderableData> renderables;
    std::vector<EntityData> entities;

private:
    void _append(std::span<const std::byte> itemVertices,
                 std::span<const std::uint16_t> itemIndices);
};

/// One batch of lines and polygons.
struct VectorData {
    std::shared_ptr<style::IStyles> styles;
    BufferSet buffers;
};

/// One batch of solids.
struct VectorMeshData {
    std::shared_ptr<style::IStyles> styles;
    BufferSet buffers;
    BufferSet edgeBuffers;
};

/// One textured mesh and its bounds.
struct RasterMeshData {
    BufferSet buffers;
    math::Vector3f min{};
    math::Vector3f max{};
};

struct TextureData {
    /// The only kind that becomes a texture.
    static constexpr std::uint32_t kImage = 1;

    std::shared_ptr<image::ImageData> image;  ///< Null if it could not be decoded.
    std::uint32_t kind = 0;
    /// What its picture takes among the pictures of the process. Where it lacked that room, its
    /// image is null and the ranges that it textures are left out.
    PictureRoom room;
    std::array<std::uint16_t, 4> options{};
};

struct GraphicsTextureData {
    std::shared_ptr<graphics::texture::ITexture> texture;
    graphics::texture::TextureLayer layer = graphics::texture::TextureLayer::Diffuse;
};

/// Both by texture id.
using TextureTable = std::map<std::uint16_t, TextureData>;
using GraphicsTextureTable = std::map<std::uint16_t, GraphicsTextureData>;

}  // namespace orvex::geometry::serialization::vyr
