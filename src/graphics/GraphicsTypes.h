#pragma once

#include <cstdint>

/// The vocabulary that every graphics device shares. The numbers are part of the contract: devices
/// index their translation tables with them, and some are OpenGL ES constants passed on unchanged.
namespace orvex::graphics {

/// Element type of a vertex attribute or an index buffer.
enum class DataType : std::uint32_t {
    None = 0,
    Int8 = 1,
    Int16 = 2,
    Int32 = 3,
    UInt8 = 5,
    UInt16 = 6,
    UInt32 = 7,
    Float = 9,
    FloatVec2 = 11,
    FloatVec3 = 12,
    FloatVec4 = 13,
    FloatMat2 = 14,
    FloatMat3 = 15,
    FloatMat4 = 16,
};

/// Type of a uniform or attribute, as a linked shader program reports it.
enum class UniformDataType : std::uint32_t {
    Unknown = 0,
    Int8 = 1,
    Int16 = 2,
    Int32 = 3,
    UInt8 = 5,
    UInt16 = 6,
    UInt32 = 7,
    Float = 9,
    FloatVec2 = 12,
    FloatVec3 = 13,
    FloatVec4 = 14,
    FloatMat2 = 15,
    FloatMat3 = 16,
    FloatMat4 = 17,
    Sampler2D = 24,
    Sampler3D = 25,
    SamplerCube = 26,
};

enum class BufferUsageType : std::uint32_t {
    StreamDraw = 0x88E0,  ///< Refilled every frame.
    StaticDraw = 0x88E4,  ///< Filled once.
    DynamicDraw = 0x88E8,
};

enum class BufferObjectType : std::uint32_t {
    ArrayBuffer = 0x8892,
    ElementArrayBuffer = 0x8893,
};

enum class SamplerFilterType : std::uint32_t {
    Nearest,
    Linear,
    NearestMipmapNearest,
    LinearMipmapNearest,
    NearestMipmapLinear,
    LinearMipmapLinear,
};

enum class SamplerWrapType : std::uint32_t { ClampToEdge, Repeat };

enum class TextureTargetType : std::uint32_t {
    None,
    Texture1D,
    Texture2D,
    Texture3D,
    CubePositiveX,
    CubeNegativeX,
    CubePositiveY,
    CubeNegativeY,
    CubePositiveZ,
    CubeNegativeZ,
};

enum class PrimitiveType : std::uint32_t {
    Points,
    Lines,
    LineLoop,
    LineStrip,
    Triangles,
    TriangleStrip,
    TriangleFan,
};

enum class BlendFactor : std::uint32_t {
    DestinationAlpha,
    DestinationColor,
    One,
    OneMinusDestinationAlpha,
    OneMinusDestinationColor,
    OneMinusSourceAlpha,
    OneMinusSourceColor,
    SourceAlpha,
    SourceColor,
    Zero,
    ConstantColor,
    OneMinusConstantColor,
    ConstantAlpha,
    OneMinusConstantAlpha,
};

enum class BlendMode : std::uint32_t { Add, Subtract, ReverseSubtract, Min, Max };

enum class CompareMode : std::uint32_t {
    Always,  ///< As a depth test: the test is off, and so no depth is written either.
    Equal,
    Greater,
    GreaterEqual,
    Less,
    LessEqual,
    Never,
    NotEqual,
};

enum class StencilOperation : std::uint32_t {
    DecrementSaturate,
    DecrementWrap,
    IncrementSaturate,
    IncrementWrap,
    Invert,
    Keep,
    Set,  ///< Replaces the stored value with the reference value.
    Zero,
};

/// The faces that are not drawn. Front faces wind counter-clockwise.
enum class CullFaceType : std::uint32_t {
    None = 0,
    Front = 0x404,
    Back = 0x405,
    FrontAndBack = 0x408,
};

/// A set of the buffers of a render target.
enum class ClearMaskType : std::uint32_t {
    None = 0,
    Color = 1,
    Depth = 2,
    Stencil = 4,
    All = Color | Depth | Stencil,
};

constexpr ClearMaskType operator|(ClearMaskType a, ClearMaskType b) {
    return static_cast<ClearMaskType>(static_cast<std::uint32_t>(a) |
                                      static_cast<std::uint32_t>(b));
}

constexpr bool Contains(ClearMaskType mask, ClearMaskType buffers) {
    return (mask | buffers) == mask;
}

/// How a texture is filtered and wrapped.
struct SamplerType {
    SamplerFilterType minFilter = SamplerFilterType::Linear;
    SamplerFilterType magFilter = SamplerFilterType::Linear;
    SamplerWrapType wrapS = SamplerWrapType::ClampToEdge;
    SamplerWrapType wrapT = SamplerWrapType::ClampToEdge;
    bool useMipmap = false;

    /// One decimal digit per setting: the key under which devices share their sampler objects.
    constexpr std::uint32_t toKey() const {
        const auto digit = [](auto setting) { return static_cast<std::uint32_t>(setting); };
        return digit(minFilter) * 10000 + digit(magFilter) * 1000 + digit(wrapS) * 100 +
               digit(wrapT) * 10 + digit(useMipmap);
    }

    /// The same filter and wrap mode in both directions, without mipmaps.
    static constexpr SamplerType Uniform(SamplerFilterType filter,
                                         SamplerWrapType wrap = SamplerWrapType::ClampToEdge) {
        return {filter, filter, wrap, wrap, false};
    }
};

namespace texture {

/// A texture slot of a material or a pass. Slot n feeds the effect parameter of value n.
enum class TextureLayer : std::int32_t {
    None = -1,
    Screen,
    Decal,
    Depth,
    Diffuse,
    Diffuse2,
    Diffuse3,
    Diffuse4,
};

inline constexpr std::uint32_t kTextureLayerCount = 7;

}  // namespace texture

namespace effect {

/// The part of the view that a screen-quad pass covers.
enum class ScreenLayout : std::uint32_t {
    Full,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

}  // namespace effect

}  // namespace orvex::graphics
