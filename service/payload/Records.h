#pragma once

#include <array>
#include <cstdint>

namespace orvex::service::payload {

/// In tile units: the origin is the tile's centre and y points up.
struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

using Float3 = std::array<float, 3>;

/// Where a raster mesh or a model stands, in absolute world coordinates.
struct Placement {
    std::array<double, 3> position{0, 0, 0};
    std::array<double, 3> scale{1, 1, 1};
    std::array<float, 4> orientation{0, 0, 0, 1};  ///< A quaternion: x, y, z, w.
};
static_assert(sizeof(Placement) == 64);

/// The texture coordinate that stands for 1. v is 0 at the image's first row.
inline constexpr std::int16_t kUvOne = 16384;

struct TexturedVertex {
    std::int16_t x = 0, y = 0, z = 0, w = 0;
    std::int16_t u = 0, v = 0;
};
static_assert(sizeof(TexturedVertex) == 12);

/// A pickable part of a mesh.
struct Entity {
    std::uint16_t indexOffset = 0;
    std::uint16_t indexCount = 0;
    Float3 min{};
    Float3 max{};
};
static_assert(sizeof(Entity) == 28);

}  // namespace orvex::service::payload
