/*
 * Checks the raw vertices and indices of planes, sprite quads, points and line loops. The fill
 * functions write either into byte arrays or into recording buffers that stand in for graphics
 * buffers and keep their last upload, and one helper turns the bytes of both back into typed
 * values. The recording buffers hold eight elements, a limit that one test exceeds on purpose.
 */
#include "geometry/primitive/PrimitiveData.h"

#include <gmock/gmock.h>

#include "base/container/ByteArray.h"
#include "base/object/ObjectBase.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "image/Color.h"
#include "support/math/Matchers.h"

namespace orvex::geometry::serialization {
namespace {

using base::container::ByteArray;
using math::Vector2f;
using math::Vector4f;
using test::IsNear;
using testing::ElementsAre;
using testing::IsEmpty;

// Copies bytes into properly aligned values, so it suits trivially copyable types only. Bytes at
// the end that do not fill a whole value are dropped.
template <class Value>
std::vector<Value> valuesOf(std::span<const std::byte> bytes) {
    std::vector<Value> values(bytes.size() / sizeof(Value));
    std::ranges::copy(bytes.first(values.size() * sizeof(Value)),
                      reinterpret_cast<std::byte*>(values.data()));
    return values;
}

template <class Value>
std::vector<Value> valuesOf(const ByteArray& bytes) {
    return valuesOf<Value>(std::as_bytes(bytes.asBytes()));
}

/// A buffer of eight elements that keeps its last upload, which a GPU's would not give back.
template <class Interface, class Element>
class RecordingBuffer : public base::object::ObjectBase<Interface> {
public:
    void uploadBytes(std::span<const std::byte> bytes, std::uint32_t,
                     std::uint32_t count) override {
        // Replaces the upload before it, so a test sees the latest write alone. The count passed
        // along must agree with the number of whole elements in the bytes.
        uploaded = valuesOf<Element>(bytes);
        EXPECT_EQ(uploaded.size(), count);
    }
    void makeSync() override {}
    graphics::buffer::BufferHandle getBuffer() const override { return 0; }
    std::uint32_t getByteLength() const override { return getCount() * sizeof(Element); }
    std::uint32_t getCount() const override { return 8; }

    std::vector<Element> uploaded;
};

template <class Index>
struct IndexBuffer : RecordingBuffer<graphics::buffer::IIndexBuffer, Index> {
    graphics::DataType getDataType() const override { return {}; }
    // The writers pick the width of an index by this size, which is how one function serves 16-bit
    // and 32-bit buffers.
    std::uint32_t getElementSize() const override { return sizeof(Index); }
};

using VertexPT = std::array<float, 5>;

struct VertexBuffer : RecordingBuffer<graphics::buffer::IVertexBuffer, VertexPT> {
    const std::shared_ptr<graphics::buffer::VertexComponent>& getVertexComponent() const override {
        return layout;
    }
    void setVertexComponent(std::shared_ptr<graphics::buffer::VertexComponent>) override {}
    graphics::BufferUsageType getUsageType() const override { return {}; }

    // Stays null, but has to be a member because the getter returns a reference to it.
    std::shared_ptr<graphics::buffer::VertexComponent> layout;
};

TEST(PrimitiveData, UnitPlaneShowsItsTextureUpright) {
    VertexBuffer vertices;
    IndexBuffer<std::uint16_t> indices;
    // A unit square around (0.5, 10.5) spans 0 to 1 and 10 to 11. The texture repeats twice, and v
    // runs from 2 at the lower edge to 0 at the upper one, which puts the image's first row on
    // top.
    PrimitiveData::FillXYUnitPlaneVerticeAndIndices_PT(vertices, indices, 2, {0.5f, 10.5f}, false);
    EXPECT_THAT(vertices.uploaded, ElementsAre(VertexPT{0, 10, 0, 0, 2}, VertexPT{1, 10, 0, 2, 2},
                                               VertexPT{1, 11, 0, 2, 0}, VertexPT{0, 11, 0, 0, 0}));
    EXPECT_THAT(indices.uploaded, ElementsAre(0, 2, 3, 0, 1, 2));
}

TEST(PrimitiveData, UnitPlaneWithFourCoordinatesAndAnOutline) {
    // Four vertices of six floats take 96 bytes. Six triangle indices and four edges of two
    // indices make 14, or 28 bytes at 16 bits.
    ByteArray vertices(96);
    ByteArray indices(28);
    PrimitiveData::FillXYUnitPlaneVerticeAndIndices_P4T2(vertices, indices, 1, {}, true);
    EXPECT_THAT((valuesOf<std::array<float, 6>>(vertices).at(3)),
                ElementsAre(-0.5, 0.5, 0, 1, 0, 0));
    EXPECT_THAT(valuesOf<std::uint16_t>(indices),
                ElementsAre(0, 2, 3, 0, 1, 2, 0, 1, 1, 2, 2, 3, 3, 0));
}

TEST(PrimitiveData, SpriteQuads) {
    const Vector4f anchor(9, 8, 7, 6);
    ByteArray vertices(128);
    PrimitiveData::FillSpriteQuadVertices(vertices, anchor, {1, 2}, {3, 4}, {5, 6}, {7, 8});
    EXPECT_THAT(valuesOf<Vector4f>(vertices),
                ElementsAre(anchor, Vector4f(1, 4, 5, 8), anchor, Vector4f(1, 2, 5, 6), anchor,
                            Vector4f(3, 2, 7, 6), anchor, Vector4f(3, 4, 7, 8)));

    vertices.reset();
    const math::Quaternionf quarterTurn(math::EulerAnglef(0, 0, math::PI_OVER_2));
    // The corner (1, 4) is scaled to (2, 12), turned to (-12, 2) and then moved by (100, 200) to
    // (88, 202). Turning before scaling would give (92, 203).
    PrimitiveData::FillSpriteTransformQuadVertices(vertices, anchor, {1, 2}, {3, 4}, {5, 6}, {7, 8},
                                                   {100, 200}, {2, 3}, quarterTurn);
    EXPECT_THAT(valuesOf<Vector4f>(vertices).at(1), IsNear(88, 202, 5, 8, 1e-4));

    vertices.reset();
    PrimitiveData::FillSpriteQuadVertices_P4Cb4(vertices, {}, {}, {}, {}, image::Color(1, 2, 3, 4));
    // A vertex is 16 bytes of position and 4 of colour, so the last colour starts at 3 * 20 + 16 =
    // 76.
    EXPECT_THAT(vertices.asBytes().subspan(76), ElementsAre(1, 2, 3, 4));

    ByteArray indices(24);
    PrimitiveData::FillSpriteQuadIndices(indices, 2);
    EXPECT_THAT(valuesOf<std::uint16_t>(indices), ElementsAre(0, 1, 2, 2, 0, 3, 4, 5, 6, 6, 4, 7));
}

TEST(PrimitiveData, WritesPoints) {
    const std::vector<Vector2f> points = {{1, 2}, {3, 4}};
    VertexBuffer buffer;
    // With false as the last argument the points are counted but not uploaded.
    EXPECT_EQ(PrimitiveData::Write2dVerticesToVertexBufferPT(buffer, points, 9, Vector2f(), false),
              2u);
    EXPECT_THAT(buffer.uploaded, IsEmpty());
    PrimitiveData::Write2dVerticesToVertexBufferPT(buffer, points, 9, points, true);
    EXPECT_THAT(buffer.uploaded, ElementsAre(VertexPT{1, 2, 9, 1, 2}, VertexPT{3, 4, 9, 3, 4}));
    // One texture coordinate for two points must throw rather than read past the end of the span.
    EXPECT_THROW(PrimitiveData::Write2dVerticesToVertexBufferPT(buffer, points, 9,
                                                                std::span(points).first(1), true),
                 std::out_of_range);
}

TEST(PrimitiveData, WritesIndicesAtTheBuffersWidth) {
    // 70000 is past 65535, so it survives only if indices are written in 32 bits.
    const PrimitiveData::Triangle triangles[] = {{0, 1, 2}, {2, 1, 70000}};
    IndexBuffer<std::uint32_t> wide;
    EXPECT_EQ(PrimitiveData::Write2dTriangleIndicesToIndexBuffer(wide, triangles, true), 6u);
    EXPECT_THAT(wide.uploaded, ElementsAre(0, 1, 2, 2, 1, 70000));

    IndexBuffer<std::uint16_t> narrow;
    // A loop of n points gives 2n indices, the last pair leading back to the start. Fewer than
    // three points give none, and five would need 10 places where the buffer has 8.
    const auto writeLoop = [&](std::vector<std::uint32_t> loop) {
        return PrimitiveData::Write2dLineIndicesToIndexBuffer(narrow, loop, true);
    };
    EXPECT_EQ(writeLoop({5, 6}), 0u);
    EXPECT_EQ(writeLoop({5, 6, 7}), 6u);
    EXPECT_THAT(narrow.uploaded, ElementsAre(5, 6, 6, 7, 7, 5));
    EXPECT_THROW(writeLoop({1, 2, 3, 4, 5}), std::out_of_range);
}

TEST(PrimitiveData, ArcAnglesTurnNegativeAtAHalfTurn) {
    EXPECT_FLOAT_EQ(getArcDegreeToRadian(90), math::PI_OVER_2);
    // An exact half turn comes out as -π, not π, so code that compares angles must expect the
    // negative end.
    EXPECT_FLOAT_EQ(getArcDegreeToRadian(180), -math::PI);
}

}  // namespace
}  // namespace orvex::geometry::serialization
