/*
 * Pins down the tables and small value types that the rest of the graphics code shares: parameter
 * and semantic names, vertex layouts, sampler keys, pixel formats and default values. Nothing is
 * drawn. Most cases compare literal numbers, so renumbering an enum, reordering a name table or
 * changing the packing of a layout shows up here. The vertex cases build on each other, from
 * packed layouts through the lookup by semantic to the reader that decodes raw bytes.
 */
#include <gmock/gmock.h>

#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/device/GraphicsDeviceInfo.h"
#include "graphics/effect/EffectParameter.h"
#include "support/base/LogCapture.h"
#include "support/math/Matchers.h"

namespace orvex::graphics {
namespace {

using base::container::ByteArray;
using buffer::VertexAttribute;
using buffer::VertexComponentPreset;
using buffer::VertexSemantic;
using effect::EffectParameterType;
using testing::StrEq;
using testing::ThrowsMessage;

// There are 61 names for 58 values, so three names are second names. Value 3001 shows the rule: it
// prints as MATRIX_PARAMETER_BEGIN, yet u_pixel_matrix resolves to it as well. A value without a
// name, such as 19, prints as an empty string.
TEST(NameTables, FirstNameOfAValueWinsAndEveryNameResolves) {
    EXPECT_EQ(effect::StringToEffectParameterType.size(), 61u);
    EXPECT_EQ(effect::EffectParameterTypeToString.size(), 58u);
    EXPECT_EQ(GetParameterName(EffectParameterType{6}), "u_diffuse_texture4");
    EXPECT_EQ(GetParameterName(EffectParameterType{3001}), "MATRIX_PARAMETER_BEGIN");
    EXPECT_EQ(GetParameterName(EffectParameterType{19}), "");
    EXPECT_EQ(effect::StringToEffectParameterType.at("u_pixel_matrix"), EffectParameterType{3001});
    EXPECT_EQ(buffer::StringToVertexSemantic.at("a_flag"), VertexSemantic{15});
}

// Each row gives the last field as semantic, count, stride, offset and type. In PsT three shorts
// fill bytes 0 to 5, so the two floats start at 6, off a four byte boundary, and the vertex ends
// at 6 + 8 = 14.
TEST(VertexComponentPreset, FieldsArePackedWithoutAlignment) {
    const struct {
        const char* preset;
        std::uint32_t code;
        VertexAttribute last;
    } cases[] = {
        {"P", 0, {VertexSemantic::Position, 3, 12, 0, DataType::Float}},
        {"PT", 5, {VertexSemantic::Uv, 2, 20, 12, DataType::Float}},
        {"PsT", 6, {VertexSemantic::Uv, 2, 14, 6, DataType::Float}},
        {"P4Cb4", 18, {VertexSemantic::Color, 4, 20, 16, DataType::UInt8}},
        {"Pb2Ts2", 30, {VertexSemantic::Uv, 2, 6, 2, DataType::Int16}},
        {"DFVertex", 31, {VertexSemantic::Flag, 4, 44, 40, DataType::Int8}},
        {"VMsVertex", 34, {VertexSemantic::Normal, 4, 16, 12, DataType::Int8}},
    };
    for (const auto& c : cases) {
        const auto code = buffer::StringToVertexComponentPresetEnum.at(c.preset);
        const auto& layout = VertexComponentPreset::Get(code);
        EXPECT_EQ(static_cast<std::uint32_t>(code), c.code) << c.preset;
        EXPECT_EQ(layout->getVertexSize(), c.last.stride) << c.preset;
        EXPECT_EQ(layout->getVertexAttribute(c.last.semantic), c.last) << c.preset;
        // Asking for a semantic the layout lacks gives an unset attribute, not an exception.
        EXPECT_FALSE(layout->getVertexAttribute(VertexSemantic::Binormal).isSet()) << c.preset;
    }
    EXPECT_FALSE(buffer::StringToVertexComponentPresetEnum.contains("VMOVertex"));
}

TEST(VertexComponent, LaterAttributeOfASemanticTakesItsSlot) {
    const VertexAttribute earlier(VertexSemantic::Uv, 2, 16, 0, DataType::Float);
    const VertexAttribute later(VertexSemantic::Uv, 2, 16, 8, DataType::Float);
    const buffer::VertexComponent layout(16, {earlier, later, VertexAttribute()});
    EXPECT_EQ(layout.getVertexAttribute(VertexSemantic::Uv), later);
    // The list keeps all three entries, the overridden and the unset one included; only the lookup
    // by semantic is decided by the later entry.
    EXPECT_EQ(layout.getVertexAttributes().size(), 3u);
}

// Bytes are little endian: FE FF is -2 as a signed short and 65534 as an unsigned one, and 01 01
// is 257. Integers are not normalised, so 255 stays 255. The sevens mark components that the
// reader must not touch.
TEST(VertexAttribute, ReadsItsComponentsUnscaledAndLeavesTheRest) {
    const struct {
        DataType type;
        std::uint32_t count;
        std::string_view bytes;
        math::Vector4d expected;
    } cases[] = {
        {DataType::Int8, 2, "\xFF\x02", {-1, 2, 7, 7}},
        {DataType::UInt8, 4, "\xFF\x02\x03\x04", {255, 2, 3, 4}},
        {DataType::Int16, 3, "\xFE\xFF\x01\x01\x02\x01", {-2, 257, 258, 7}},
        {DataType::UInt16, 2, "\xFE\xFF\x01\x01", {65534, 257, 7, 7}},
        {DataType::Int32, 2, "\xFF\xFF\xFF\xFF\x01\x01\x01\x01", {-1, 16843009, 7, 7}},
        {DataType::UInt32, 2, "\xFF\xFF\xFF\xFF\x01\x01\x01\x01", {4294967295, 16843009, 7, 7}},
        {DataType::Float, 2, {"\0\0\x80\x3F\0\0\0\xC0", 8}, {1, -2, 7, 7}},
        {DataType::FloatVec2, 2, "", {7, 7, 7, 7}},
    };
    for (const auto& c : cases) {
        const auto bytes = ByteArray::CopyOf(c.bytes);
        const VertexAttribute attribute(VertexSemantic::Position, c.count, 0, 0, c.type);
        math::Vector4d read(7, 7, 7, 7);
        attribute.reader(*bytes, read);
        EXPECT_THAT(read, test::IsNear(c.expected)) << static_cast<int>(c.type);
        // The element size is that of one component, so two floats take 4 * 2 = 8 bytes. For
        // FloatVec2 it is 0, in line with a reader that leaves all four sevens alone.
        EXPECT_EQ(attribute.elementSize * c.count, c.bytes.size());
    }
}

// Five components do not fit a vector of four. The constructor logs this instead of throwing, and
// the attribute stays callable even on an empty array.
TEST(VertexAttribute, ImpossibleCountIsLoggedAndReadsNothing) {
    const test::LogCapture log;
    const VertexAttribute attribute(VertexSemantic::Position, 5, 20, 0, DataType::Float);
    EXPECT_TRUE(log.contains("VertexAttribute element size < 2 error"));
    EXPECT_EQ(attribute.elementSize, 0u);
    math::Vector4d read;
    EXPECT_NO_THROW(attribute.reader(*ByteArray::CopyOf(""), read));
}

TEST(SamplerType, KeyHasOneDigitPerSetting) {
    using enum SamplerFilterType;
    using enum SamplerWrapType;
    // The digits are the minifying filter, the magnifying filter, the two wraps and the mipmap
    // flag. The second key reads 5, 0, 0, 1, 0, its flag being off by default.
    EXPECT_EQ(SamplerType(Linear, Linear, Repeat, ClampToEdge, true).toKey(), 11101u);
    EXPECT_EQ(SamplerType(LinearMipmapLinear, Nearest, ClampToEdge, Repeat).toKey(), 50010u);
}

TEST(GraphicsDeviceInfo, OnlyColourFormatsHaveABitmapFormat) {
    const auto convert = device::GraphicsDeviceInfo::DevicePixelFormatToImagePixelFormat;
    EXPECT_EQ(convert(device::DevicePixelFormat{0x8056}), image::PixelFormat::RGBA4444);
    EXPECT_THAT([&] { convert(device::DevicePixelFormat::Depth24Stencil8); },
                ThrowsMessage<std::logic_error>(StrEq("Can't convert a format!")));
}

TEST(EffectParameter, DefaultValueHoldsSixtyFourBytes) {
    effect::EffectParameter parameter(EffectParameterType::Mvp, UniformDataType::FloatMat4, 1, 0);
    const std::string tooLong(65, 'a');
    parameter.setDefaultValue(tooLong.data(), 64);
    // A shorter value overwrites only the front: two bytes change, the other 62 keep their old
    // content, and the size reported below stays 64.
    parameter.setDefaultValue("bb", 2);
    // Sixty-four bytes, a 4 by 4 float matrix, is the largest value that fits; one more byte is
    // refused and what is stored stays as it was.
    EXPECT_THAT([&] { parameter.setDefaultValue(tooLong.data(), 65); },
                ThrowsMessage<std::runtime_error>(StrEq("param buffer overflow")));

    char value[64];
    std::uint32_t size = 0;
    EXPECT_TRUE(parameter.getDefaultValue(value, size));
    EXPECT_EQ(std::string(value, size), "bb" + std::string(62, 'a'));
}

}  // namespace
}  // namespace orvex::graphics
