/*
 * Packs flat shapes into vertex and index bytes: unit planes, sprite quads, lists of points,
 * triangles and closed loops. Some methods append to byte arrays that the caller keeps; the ones
 * that take buffers build temporary bytes and hand them to finish, which uploads them. Both plane
 * layouts go through appendPlane, and the sprite methods share the corner order of spriteQuad, on
 * which FillSpriteQuadIndices relies. Values are mostly copied as they lie in memory, so the order
 * of the arguments to append is the vertex layout.
 */
#include "geometry/primitive/PrimitiveData.h"

#include <stdexcept>

#include "base/container/ByteArray.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "image/Color.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector.h"

namespace orvex::geometry::serialization {
namespace {

using base::container::ByteArray;
using graphics::buffer::IBuffer;
using graphics::buffer::IIndexBuffer;
using graphics::buffer::IVertexBuffer;
using math::Vector2f;
using math::Vector3f;
using math::Vector4f;

// Two triangles that share the diagonal from corner 0 to corner 2, in the corner order of
// appendPlane.
constexpr std::uint16_t kPlaneIndices[PrimitiveData::kQuadIndexCount] = {0, 2, 3, 0, 1, 2};
constexpr std::uint16_t kOutlineIndices[PrimitiveData::kQuadOutlineIndexCount] = {0, 1, 1, 2,
                                                                                  2, 3, 3, 0};
constexpr std::uint16_t kSpriteIndices[PrimitiveData::kQuadIndexCount] = {0, 1, 2, 2, 0, 3};
constexpr std::size_t kLeastLoopSize = 3;

/// The size of a unit plane's positions: (x, y, 0) or (x, y, 0, 1).
enum class PositionSize : std::uint32_t { Xyz = sizeof(Vector3f), Xyzw = sizeof(Vector4f) };

// Written to the vertex bytes whole, so the order of the fields matters: the point comes first,
// then the texture coordinate.
struct Corner {
    Vector2f point;
    Vector2f uv;
};

using Quad = std::array<Corner, PrimitiveData::kQuadVertexCount>;

// Copies the raw bytes of each value, from left to right. An array is copied with all its
// elements, because the reference keeps its size: the six plane indices make 12 bytes.
template <class... Values>
void append(ByteArray& bytes, const Values&... values) {
    (bytes.writeBuffer(&values, sizeof values), ...);
}

// Goes round the quad from (min.x, max.y) by way of min and (max.x, min.y) to max, each corner
// with the matching corner of the texture area.
Quad spriteQuad(const Vector2f& min, const Vector2f& max, const Vector2f& uvMin,
                const Vector2f& uvMax) {
    return {Corner{{min.x, max.y}, {uvMin.x, uvMax.y}}, Corner{min, uvMin},
            Corner{{max.x, min.y}, {uvMax.x, uvMin.y}}, Corner{max, uvMax}};
}

void appendPlane(PositionSize positionSize, ByteArray& vertices, ByteArray& indices, float extent,
                 const Vector2f& center, bool outline) {
    // The top edge has v = 0, which is an image's first row.
    const Quad quad = {Corner{{-0.5f, -0.5f}, {0, extent}}, Corner{{0.5f, -0.5f}, {extent, extent}},
                       Corner{{0.5f, 0.5f}, {extent, 0}}, Corner{{-0.5f, 0.5f}, {0, 0}}};
    for (const auto& [offset, uv] : quad) {
        const Vector4f position(Vector3f(center + offset, 0), 1);
        // Writes only the leading 12 or 16 bytes of the four floats, so the shorter layout ends
        // after z and drops the 1.
        vertices.writeBuffer(&position, static_cast<std::uint32_t>(positionSize));
        append(vertices, uv);
    }
    append(indices, kPlaneIndices);
    // The outline follows the triangles in the same indices: the first 6 fill the plane, the next
    // 8 draw its edges.
    if (outline) {
        append(indices, kOutlineIndices);
    }
}

// Returns the number of elements, not bytes, whether or not they are uploaded. Zero elements never
// reach the buffer.
std::uint32_t finish(IBuffer& buffer, const ByteArray& bytes, std::size_t elementCount,
                     bool upload) {
    const auto count = static_cast<std::uint32_t>(elementCount);
    if (upload && count > 0) {
        buffer.uploadBytes(std::as_bytes(bytes.asBytes()), 0, count);
    }
    return count;
}

void uploadPlane(PositionSize positionSize, IVertexBuffer& vertices, IIndexBuffer& indices,
                 float extent, const Vector2f& center, bool outline) {
    ByteArray vertexBytes(vertices.getByteLength());
    ByteArray indexBytes(indices.getByteLength());
    appendPlane(positionSize, vertexBytes, indexBytes, extent, center, outline);
    finish(vertices, vertexBytes, PrimitiveData::kQuadVertexCount, true);
    finish(indices, indexBytes, indexBytes.getLength() / sizeof(std::uint16_t), true);
}

template <class UvAt>
std::uint32_t writePoints(IVertexBuffer& buffer, std::span<const Vector2f> points, float z,
                          UvAt uvAt, bool upload) {
    ByteArray bytes(buffer.getByteLength());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Each vertex is x, y, the shared z and then the texture coordinate.
        append(bytes, points[i], z, uvAt(i));
    }
    return finish(buffer, bytes, points.size(), upload);
}

template <class IndexAt>
std::uint32_t writeIndices(IIndexBuffer& buffer, std::size_t count, IndexAt indexAt, bool upload) {
    // The buffer decides the width. In a 16-bit buffer the cast keeps the low half, so indices
    // must stay at or below 65535: 65541 would come out as 5.
    const bool wide = buffer.getElementSize() == sizeof(std::uint32_t);
    ByteArray bytes(buffer.getByteLength());
    for (std::size_t i = 0; i < count; ++i) {
        if (wide) {
            bytes.writeUint32(indexAt(i));
        } else {
            bytes.writeUint16(static_cast<std::uint16_t>(indexAt(i)));
        }
    }
    return finish(buffer, bytes, count, upload);
}

}  // namespace

float getArcDegreeToRadian(float degrees) {
    constexpr float halfTurn = 180;
    // Maps angles from 0 up to 360 degrees to the half turn on either side of zero: 270 becomes
    // -90 and then about -1.571, 180 becomes -180. Just one turn is taken off, so 540 still gives
    // 180, and negative angles are not shifted.
    return static_cast<float>((degrees >= halfTurn ? degrees - 2 * halfTurn : degrees) *
                              math::DegToRad);
}

void PrimitiveData::FillXYUnitPlaneVerticeAndIndices_PT(ByteArray& vertices, ByteArray& indices,
                                                        float textureExtent, const Vector2& center,
                                                        bool outline) {
    appendPlane(PositionSize::Xyz, vertices, indices, textureExtent, center, outline);
}

void PrimitiveData::FillXYUnitPlaneVerticeAndIndices_PT(IVertexBuffer& vertices,
                                                        IIndexBuffer& indices, float textureExtent,
                                                        const Vector2& center, bool outline) {
    uploadPlane(PositionSize::Xyz, vertices, indices, textureExtent, center, outline);
}

void PrimitiveData::FillXYUnitPlaneVerticeAndIndices_P4T2(ByteArray& vertices, ByteArray& indices,
                                                          float textureExtent,
                                                          const Vector2& center, bool outline) {
    appendPlane(PositionSize::Xyzw, vertices, indices, textureExtent, center, outline);
}

void PrimitiveData::FillXYUnitPlaneVerticeAndIndices_P4T2(IVertexBuffer& vertices,
                                                          IIndexBuffer& indices,
                                                          float textureExtent,
                                                          const Vector2& center, bool outline) {
    uploadPlane(PositionSize::Xyzw, vertices, indices, textureExtent, center, outline);
}

void PrimitiveData::FillSpriteQuadVertices(ByteArray& vertices, const Vector4f& anchor,
                                           const Vector2& min, const Vector2& max,
                                           const Vector2& uvMin, const Vector2& uvMax) {
    for (const Corner& corner : spriteQuad(min, max, uvMin, uvMax)) {
        // A vertex is the four anchor floats, then the point and its texture coordinate; the
        // anchor is repeated on all four corners.
        append(vertices, anchor, corner);
    }
}

void PrimitiveData::FillSpriteTransformQuadVertices(ByteArray& vertices, const Vector4f& anchor,
                                                    const Vector2& min, const Vector2& max,
                                                    const Vector2& uvMin, const Vector2& uvMax,
                                                    const Vector2& translation,
                                                    const Vector2& scale,
                                                    const math::Quaternionf& rotation) {
    for (const auto& [point, uv] : spriteQuad(min, max, uvMin, uvMax)) {
        // Scales first, then rotates, then moves. With a scale of 2, a half turn about z and a
        // translation of (5, 0), point (1, 0) becomes (2, 0), (-2, 0) and at last (3, 0). The
        // anchor stays untouched.
        append(vertices, anchor, rotation * (point * scale) + translation, uv);
    }
}

std::uint32_t PrimitiveData::FillSpriteQuadVertices_P4Cb4(ByteArray& vertices, const Vector2& min,
                                                          const Vector2& max, const Vector2& uvMin,
                                                          const Vector2& uvMax,
                                                          const image::Color& color) {
    for (const auto& [point, uv] : spriteQuad(min, max, uvMin, uvMax)) {
        Write2dVerticesToVertexBufferP4Cb4(vertices, point, uv, color);
    }
    return kQuadVertexCount;
}

void PrimitiveData::FillSpriteQuadIndices(ByteArray& indices, std::uint32_t quadCount) {
    for (std::uint32_t quad = 0; quad < quadCount; ++quad) {
        for (const std::uint16_t corner : kSpriteIndices) {
            // Quad 2 gives 8, 9, 10, 10, 8, 11. Numbering starts at 0 on each call, and 16 bits
            // reach up to quad 16383, whose last corner is 65535.
            indices.writeUint16(static_cast<std::uint16_t>(quad * kQuadVertexCount + corner));
        }
    }
}

void PrimitiveData::Write2dVerticesToVertexBufferP4Cb4(ByteArray& vertices, const Vector2& point,
                                                       const Vector2& uv,
                                                       const image::Color& color) {
    append(vertices, point, uv, color.getABGRColor());
}

std::uint32_t PrimitiveData::Write2dVerticesToVertexBufferPT(IVertexBuffer& buffer,
                                                             std::span<const Vector2> points,
                                                             float z, const Vector2& uv,
                                                             bool upload) {
    return writePoints(
        buffer, points, z, [&](std::size_t) { return uv; }, upload);
}

std::uint32_t PrimitiveData::Write2dVerticesToVertexBufferPT(IVertexBuffer& buffer,
                                                             std::span<const Vector2> points,
                                                             float z, std::span<const Vector2> uvs,
                                                             bool upload) {
    // Checked before anything is built, so a failed call leaves the buffer alone. Surplus
    // coordinates are ignored.
    if (uvs.size() < points.size()) {
        throw std::out_of_range("a point has no texture coordinate");
    }
    return writePoints(
        buffer, points, z, [&](std::size_t i) { return uvs[i]; }, upload);
}

std::uint32_t PrimitiveData::Write2dTriangleIndicesToIndexBuffer(
    IIndexBuffer& buffer, std::span<const Triangle> triangles, bool upload) {
    constexpr std::size_t corners = std::tuple_size_v<Triangle>;
    // Flattens the triangles: with three corners each, i = 7 is corner 1 of triangle 2, both
    // counted from 0.
    const auto indexAt = [&](std::size_t i) { return triangles[i / corners][i % corners]; };
    return writeIndices(buffer, triangles.size() * corners, indexAt, upload);
}

std::uint32_t PrimitiveData::Write2dLineIndicesToIndexBuffer(IIndexBuffer& buffer,
                                                             std::span<const std::uint32_t> loop,
                                                             bool upload) {
    // Each index ends one segment and starts the next.
    const auto indexAt = [&](std::size_t i) { return loop[(i + 1) / 2 % loop.size()]; };
    // Loop a, b, c gives a b, b c, c a; the remainder closes it by leading back to the first
    // index. Below three indices the count is 0, so indexAt is not called and an empty loop never
    // divides by zero.
    return writeIndices(buffer, loop.size() < kLeastLoopSize ? 0 : 2 * loop.size(), indexAt,
                        upload);
}

}  // namespace orvex::geometry::serialization
