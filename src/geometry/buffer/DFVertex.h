#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "math/algebra/Vector2.h"

namespace orvex::geometry::buffer {

/// Which of a line's two passes a vertex belongs to. Polygon fill counts as `Body`.
enum class LineType : std::int8_t { Stroke = 0, Body = 1 };

enum class DashType : std::int8_t { Solid = 0, Dashed = 1 };

/// Where a vertex lies across the line, seen in the direction of travel, in quarters of the width.
enum class YDir : std::int8_t { Left = -2, Center = 0, InsideArrow = 1, Right = 2 };

/// Where a vertex lies along the line: at its point, or half a width beyond it.
enum class XDir : std::int8_t { AtPoint = 0, Beyond = 2 };

/// How the shader measures the distance to the edge: as a circle's, or as a square's.
enum class CapType : std::int8_t { Round = 0, Square = 1 };

/// Normals and texture coordinates are stored as 16-bit integers, multiplied by this.
inline constexpr float kDFFixedPointScale = 16384.0f;

/// A vertex of the distance-field effect, which draws flat lines and polygons. It holds neither
/// width nor colour: the shader reads both from the palette at `uv`, so one mesh serves every zoom.
/// Copied byte for byte into buffers of the `DFVertex` layout.
template <typename T>
struct DFVertexT {
    using Vector2 = math::algebra::Vector2T<T>;

    struct Line {
        T scale = 0;     ///< The length of the extrusion, in half widths.
        T distance = 0;  ///< Along the line; places the dashes.
        T value = 0;
        T capType = 0;
    };

    struct Flag {
        LineType lineType = LineType::Stroke;
        DashType dashType = DashType::Solid;
        YDir yDir = YDir::Center;
        XDir xDir = XDir::AtPoint;
    };

    DFVertexT() = default;

    /// `scaledUv` is already multiplied by `kDFFixedPointScale`; `extrusion` is a unit vector or
    /// zero.
    DFVertexT(const Vector2& point, T distance, T value, const Vector2& scaledUv, T scale,
              const Vector2& extrusion, LineType lineType, DashType dashType, YDir yDir, XDir xDir,
              CapType capType)
        : position{point.x, point.y, 0, 0},
          normal{_truncate(extrusion.x * kDFFixedPointScale),
                 _truncate(extrusion.y * kDFFixedPointScale)},
          uv{_truncate(scaledUv.x), _truncate(scaledUv.y)},
          line{scale, distance, value, static_cast<T>(capType)},
          flag{lineType, dashType, yDir, xDir} {}

    std::array<T, 4> position{};           ///< "a_position": on the centre line.
    std::array<std::int16_t, 2> normal{};  ///< "a_normal": the direction of the extrusion.
    std::array<std::int16_t, 2> uv{};      ///< "a_uv": the style's first texel in the palette.
    Line line;                             ///< "a_line"
    Flag flag;                             ///< "a_flag"

private:
    /// Non-finite coordinates give NaN directions, which must not reach the cast.
    static std::int16_t _truncate(T value) {
        return value >= INT16_MIN && value <= INT16_MAX ? static_cast<std::int16_t>(value) : 0;
    }
};

static_assert(sizeof(DFVertexT<float>) == 44 && std::is_trivially_copyable_v<DFVertexT<float>>);

}  // namespace orvex::geometry::buffer
