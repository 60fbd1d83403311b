#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "scene/TileKey.h"

// A tile's family are the tiles that share ground with it: itself, its ancestors and its
// descendants. In a quadtree their keys follow from its own, whether or not they have nodes.

namespace orvex::scene::layer::policy {

/// The rows or the columns, both ends included, that a tile's family occupies on one level.
struct FamilySpan {
    /// For the tile at `index`, on the level that is `depth` below its own; above if negative.
    FamilySpan(std::int32_t index, std::int64_t depth) {
        using Limits = std::numeric_limits<std::int32_t>;
        const auto shift = std::min<std::int64_t>(std::abs(depth), Limits::digits);
        const auto narrow = [](std::int64_t value) {
            return static_cast<std::int32_t>(
                std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
        };
        first = depth < 0 ? index >> shift : narrow(std::int64_t{index} << shift);
        last = depth < 0 ? first : narrow(((std::int64_t{index} + 1) << shift) - 1);
    }

    std::int32_t first;
    std::int32_t last;
};

/// Offers `test` the keys of `tiles` that are of the family of `key`, in order, and returns whether
/// it accepted one. It leaps over all other tiles, so its cost hardly depends on their number.
template <class T>
bool anyOfFamily(const std::map<TileKey, T>& tiles, const TileKey& key,
                 std::predicate<const TileKey&> auto test) {
    constexpr std::int32_t kEnd = std::numeric_limits<std::int32_t>::max();
    for (auto tile = tiles.begin(); tile != tiles.end();) {
        const auto [level, row, column] = tile->first;
        const std::int64_t depth = std::int64_t{level} - key.level;
        const FamilySpan rows(key.row, depth);
        const FamilySpan columns(key.column, depth);

        if (row > rows.last) {
            tile = tiles.upper_bound({level, kEnd, kEnd});
        } else if (row < rows.first || column < columns.first) {
            tile = tiles.lower_bound({level, std::max(row, rows.first), columns.first});
        } else if (column > columns.last) {
            tile = tiles.upper_bound({level, row, kEnd});
        } else if (test(tile->first)) {
            return true;
        } else {
            ++tile;
        }
    }
    return false;
}

/// The keys of `tiles` that are of the family of `key`, coarse levels first.
template <class T>
std::vector<TileKey> findFamily(const std::map<TileKey, T>& tiles, const TileKey& key) {
    std::vector<TileKey> family;
    anyOfFamily(tiles, key, [&](const TileKey& member) {
        family.push_back(member);
        return false;
    });
    return family;
}

/// The keys of `tiles` that lie below `key`.
template <class T>
std::vector<TileKey> findDescendants(const std::map<TileKey, T>& tiles, const TileKey& key) {
    std::vector<TileKey> family = findFamily(tiles, key);
    std::erase_if(family, [&](const TileKey& member) { return member.level <= key.level; });
    return family;
}

}  // namespace orvex::scene::layer::policy
