#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace orvex::content {

/// The address of a map or panorama tile. Ordered by level, then row, then column. The scene knows
/// it as `scene::TileKey` (`scene/TileKey.h`).
struct TileKey {
    std::int32_t level = 0;
    std::int32_t row = 0;
    std::int32_t column = 0;

    friend constexpr auto operator<=>(const TileKey&, const TileKey&) = default;
};

}  // namespace orvex::content

template <>
struct std::hash<orvex::content::TileKey> {
    std::size_t operator()(const orvex::content::TileKey& key) const noexcept {
        // Rows and columns stay below 2^29 at every level, so real keys do not collide.
        constexpr int kFieldBits = 29;
        const auto bits = [](std::int32_t field) { return static_cast<std::uint64_t>(field); };
        return (((bits(key.level) << kFieldBits) ^ bits(key.row)) << kFieldBits) ^ bits(key.column);
    }
};
