/*
 * Tables that turn the engine's enumerations into OpenGL ES constants, and one map that leads back
 * from GL's type constants to the engine's. `Translate` reads an array at the numeric value of the
 * enumerator, so the order of the entries is a contract with the enumeration: an entry added,
 * dropped or moved in one must be matched in the other. Enumerations that already carry GL's
 * values go through `AsGL` instead and need no table.
 */
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <array>
#include <cstddef>
#include <map>

#include "graphics/GraphicsTypes.h"

/// The engine's enumerations in the words of OpenGL ES. Each array is indexed by an enumeration.
namespace orvex::graphics::device {

/// Stands for a value that OpenGL ES has no constant for. GL rejects it wherever it is passed.
inline constexpr GLenum kNoGLConstant = GL_INVALID_VALUE;

/// Only desktop GL has one-dimensional textures.
inline constexpr GLenum kGLTexture1D = 0x0DE0;

// The placeholders at indices 0, 4, 8 and 10 hold the later entries in place: without the one at
// 8, `GL_FLOAT` would slip from 9 to 8.
inline constexpr auto GL_CONSTANT_DATA_TYPE = std::to_array<GLenum>(
    {kNoGLConstant, GL_BYTE, GL_SHORT, GL_INT, kNoGLConstant, GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT,
     GL_UNSIGNED_INT, kNoGLConstant, GL_FLOAT, kNoGLConstant, GL_FLOAT_VEC2, GL_FLOAT_VEC3,
     GL_FLOAT_VEC4, GL_FLOAT_MAT2, GL_FLOAT_MAT3, GL_FLOAT_MAT4});

inline constexpr auto GL_CONSTANT_TEXTURE_TARGET = std::to_array<GLenum>(
    {kNoGLConstant, kGLTexture1D, GL_TEXTURE_2D, GL_TEXTURE_3D_OES, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
     GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
     GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z});

// GL takes only the first two as magnification filters. The four mipmap filters are for
// minification.
inline constexpr auto GL_CONSTANT_SAMPLER_FILTER = std::to_array<GLenum>(
    {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
     GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR});

inline constexpr auto GL_CONSTANT_SAMPLER_WRAP =
    std::to_array<GLenum>({GL_CLAMP_TO_EDGE, GL_REPEAT});

inline constexpr auto GL_CONSTANT_PRIMITIVE_TYPE =
    std::to_array<GLenum>({GL_POINTS, GL_LINES, GL_LINE_LOOP, GL_LINE_STRIP, GL_TRIANGLES,
                           GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN});

// Index 0 is `GL_DST_ALPHA`, not `GL_ZERO`, which sits at 9, so a zeroed value does not mean a
// zero factor.
inline constexpr auto GL_CONSTANT_BLEND_FACTOR = std::to_array<GLenum>(
    {GL_DST_ALPHA, GL_DST_COLOR, GL_ONE, GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_DST_COLOR,
     GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_SRC_COLOR, GL_ZERO,
     GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR, GL_CONSTANT_ALPHA,
     GL_ONE_MINUS_CONSTANT_ALPHA});

// The first three are core in OpenGL ES 2.0, while minimum and maximum come from an extension.
inline constexpr auto GL_CONSTANT_BLEND_MODE = std::to_array<GLenum>(
    {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT});

inline constexpr auto GL_CONSTANT_COMPARE_MODE = std::to_array<GLenum>(
    {GL_ALWAYS, GL_EQUAL, GL_GREATER, GL_GEQUAL, GL_LESS, GL_LEQUAL, GL_NEVER, GL_NOTEQUAL});

inline constexpr auto GL_CONSTANT_STENCIL_OPERATION = std::to_array<GLenum>(
    {GL_DECR, GL_DECR_WRAP, GL_INCR, GL_INCR_WRAP, GL_INVERT, GL_KEEP, GL_REPLACE, GL_ZERO});

/// By `image::PixelFormat`. The format serves as internal format too.
inline constexpr auto PixelFormatToGLTextureFormat =
    std::to_array<GLenum>({GL_NONE, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA, GL_RGB,
                           GL_RGBA, GL_RGBA, GL_ALPHA});

// Runs parallel to `PixelFormatToGLTextureFormat`, and an upload needs both entries of the same
// index. Indices 3 and 5 are both `GL_RGB`, but 3 has a byte for each channel and 5 packs the
// pixel into 16 bits.
inline constexpr auto PixelFormatToGLType =
    std::to_array<GLenum>({GL_NONE, GL_UNSIGNED_BYTE, GL_UNSIGNED_BYTE, GL_UNSIGNED_BYTE,
                           GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT_5_6_5, GL_UNSIGNED_SHORT_4_4_4_4,
                           GL_UNSIGNED_SHORT_5_5_5_1, GL_UNSIGNED_BYTE});

// A map, since GL's type values are too sparse to index an array. Types such as `GL_BOOL` have no
// entry, so a lookup must allow for a miss.
inline const std::map<GLenum, UniformDataType> GLTypeToUniformDataType = {
    {GL_BYTE, UniformDataType::Int8},
    {GL_SHORT, UniformDataType::Int16},
    {GL_INT, UniformDataType::Int32},
    {GL_UNSIGNED_BYTE, UniformDataType::UInt8},
    {GL_UNSIGNED_SHORT, UniformDataType::UInt16},
    {GL_UNSIGNED_INT, UniformDataType::UInt32},
    {GL_FLOAT, UniformDataType::Float},
    {GL_FLOAT_VEC2, UniformDataType::FloatVec2},
    {GL_FLOAT_VEC3, UniformDataType::FloatVec3},
    {GL_FLOAT_VEC4, UniformDataType::FloatVec4},
    {GL_FLOAT_MAT2, UniformDataType::FloatMat2},
    {GL_FLOAT_MAT3, UniformDataType::FloatMat3},
    {GL_FLOAT_MAT4, UniformDataType::FloatMat4},
    {GL_SAMPLER_2D, UniformDataType::Sampler2D},
    {GL_SAMPLER_CUBE, UniformDataType::SamplerCube},
};

template <std::size_t Size, class Enum>
constexpr GLenum Translate(const std::array<GLenum, Size>& table, Enum value) {
    // A negative value becomes a huge index here, so the one upper bound below catches it as well.
    const auto index = static_cast<std::size_t>(value);
    // In the blend mode table of five entries, 3 gives `GL_MIN_EXT` and 5 gives `kNoGLConstant`.
    return index < Size ? table[index] : kNoGLConstant;
}

/// For the enumerations whose values are GL's own.
template <class Enum>
constexpr GLenum AsGL(Enum value) {
    return static_cast<GLenum>(value);
}

}  // namespace orvex::graphics::device
