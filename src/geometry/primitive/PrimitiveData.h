#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"
#include "math/Fwd.h"
#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/bvh/IBoundingVolumeHierachy.h"
#include "scene/SceneFwd.h"

namespace orvex::base::container {
class ByteArray;
}

namespace orvex::image {
class Color;
class ImageData;
}  // namespace orvex::image

namespace orvex::geometry::serialization {

/// The most that `PrimitiveData::MakeShape` gives a buffer: what 16-bit indices can count.
inline constexpr std::uint32_t VertexMaxSize = 65535;
inline constexpr std::uint32_t IndexMaxSize = 65535;

/// Converts degrees, counting those from 180 on as negative.
float getArcDegreeToRadian(float degrees);

/// The simplest geometry: skeleton shapes, the unit square and sprite quads.
///
/// What takes a view or a GPU buffer belongs to the frame thread. What takes a byte array runs
/// anywhere; it appends at the cursor, and the array must have the room.
class PrimitiveData {
public:
    using ByteArray = base::container::ByteArray;
    using IVertexBuffer = graphics::buffer::IVertexBuffer;
    using IIndexBuffer = graphics::buffer::IIndexBuffer;
    using BoundType = physics::bound::BoundType;
    using BVHType = physics::bvh::BVHType;
    using Image = std::shared_ptr<image::ImageData>;
    using Shape = std::shared_ptr<scene::IShape>;
    using Vector2 = math::Vector2f;
    using Triangle = std::array<std::uint32_t, 3>;

    static constexpr std::uint32_t kQuadVertexCount = 4;
    static constexpr std::uint32_t kQuadIndexCount = 6;
    static constexpr std::uint32_t kQuadOutlineIndexCount = 8;

    PrimitiveData() = delete;

    /// A shape of `meshCount` like meshes. Their buffers are empty, with room for the counts
    /// rounded up to a power of two; the ranges of the renderables and chunks are left to the
    /// caller.
    static Shape MakeShape(view::IRenderView& view, std::uint32_t meshCount,
                           const std::shared_ptr<graphics::buffer::VertexComponent>& layout,
                           std::uint32_t vertexCount, std::uint32_t indexCount,
                           std::uint32_t renderableCount, graphics::PrimitiveType primitiveType,
                           std::uint32_t chunkCount, physics::PhysicsModelType modelType,
                           BVHType bvhType, BoundType boundType);

    /// The unit square about `center` in the plane z = 0, showing `image` upright. With `outline`,
    /// a second renderable draws its edges as lines. Either image may be null.
    static Shape MakeXYUnitPlaneShape_PT(view::IRenderView& view, BoundType boundType,
                                         const Vector2& center, const Image& image,
                                         bool outline = false, const Image& outlineImage = nullptr);
    static Shape MakeXYUnitPlaneShape_P4T2(view::IRenderView& view, BoundType boundType,
                                           const Vector2& center, const Image& image,
                                           bool outline = false,
                                           const Image& outlineImage = nullptr);

    /// A shape that draws the buffers and textures of `source`, with renderables, materials and
    /// chunks of its own. The renderables' own parameters are not copied.
    static Shape MakeResourceSharedShape(view::IRenderView& view, const scene::IShape& source,
                                         physics::PhysicsModelType modelType, BVHType bvhType,
                                         BoundType boundType);

    static Shape MakeEmptyShape(view::IRenderView& view);

    /// The unit square's vertices and indices. Texture coordinates run from 0 to `textureExtent`.
    static void FillXYUnitPlaneVerticeAndIndices_PT(ByteArray& vertices, ByteArray& indices,
                                                    float textureExtent, const Vector2& center,
                                                    bool outline);
    static void FillXYUnitPlaneVerticeAndIndices_PT(IVertexBuffer& vertices, IIndexBuffer& indices,
                                                    float textureExtent, const Vector2& center,
                                                    bool outline);
    static void FillXYUnitPlaneVerticeAndIndices_P4T2(ByteArray& vertices, ByteArray& indices,
                                                      float textureExtent, const Vector2& center,
                                                      bool outline);
    static void FillXYUnitPlaneVerticeAndIndices_P4T2(IVertexBuffer& vertices,
                                                      IIndexBuffer& indices, float textureExtent,
                                                      const Vector2& center, bool outline);

    /// A quad of P4N4 vertices: `anchor` (for a GUI component, its colour), then the corner and its
    /// texture coordinate.
    static void FillSpriteQuadVertices(ByteArray& vertices, const math::Vector4f& anchor,
                                       const Vector2& min, const Vector2& max, const Vector2& uvMin,
                                       const Vector2& uvMax);

    /// The same, with the corners scaled, then rotated, then translated.
    static void FillSpriteTransformQuadVertices(ByteArray& vertices, const math::Vector4f& anchor,
                                                const Vector2& min, const Vector2& max,
                                                const Vector2& uvMin, const Vector2& uvMax,
                                                const Vector2& translation, const Vector2& scale,
                                                const math::Quaternionf& rotation);

    /// A quad of P4Cb4 vertices. Returns their number.
    static std::uint32_t FillSpriteQuadVertices_P4Cb4(ByteArray& vertices, const Vector2& min,
                                                      const Vector2& max, const Vector2& uvMin,
                                                      const Vector2& uvMax,
                                                      const image::Color& color);

    /// The 16-bit indices of up to 16384 quads. The two triangles of a quad wind opposite ways, so
    /// draw them without culling.
    static void FillSpriteQuadIndices(ByteArray& indices, std::uint32_t quadCount);

    /// Appends one P4Cb4 vertex.
    static void Write2dVerticesToVertexBufferP4Cb4(ByteArray& vertices, const Vector2& point,
                                                   const Vector2& uv, const image::Color& color);

    // The writers below fill the front of a buffer if `upload` is set, and return the number of
    // elements either way. They throw `std::out_of_range` for more than the buffer holds.

    /// PT vertices at the height `z`, with one texture coordinate for all or one for each.
    static std::uint32_t Write2dVerticesToVertexBufferPT(IVertexBuffer& buffer,
                                                         std::span<const Vector2> points, float z,
                                                         const Vector2& uv, bool upload);
    static std::uint32_t Write2dVerticesToVertexBufferPT(IVertexBuffer& buffer,
                                                         std::span<const Vector2> points, float z,
                                                         std::span<const Vector2> uvs, bool upload);

    static std::uint32_t Write2dTriangleIndicesToIndexBuffer(IIndexBuffer& buffer,
                                                             std::span<const Triangle> triangles,
                                                             bool upload);

    /// The segments of a closed loop; none for fewer than three indices.
    static std::uint32_t Write2dLineIndicesToIndexBuffer(IIndexBuffer& buffer,
                                                         std::span<const std::uint32_t> loop,
                                                         bool upload);
};

}  // namespace orvex::geometry::serialization
