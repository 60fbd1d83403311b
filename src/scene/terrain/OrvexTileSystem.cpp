/*
 * Numbers the tiles of a single square root, with columns counted east and rows counted south from
 * the top edge.
 */
#include "scene/terrain/OrvexTileSystem.h"

namespace orvex::scene::terrain {

std::string OrvexTileSystem::GetLevelString(std::int32_t level) {
    constexpr std::int32_t kLastNamedLevel = 26;
    return level >= 0 && level <= kLastNamedLevel ? std::to_string(level) + "/" : std::string();
}

std::string OrvexTileSystem::toString(const TileKey& key) const {
    // Column and row change places here, because the base is handed the column where a key has its
    // row.
    return TileSystemBase::toString({key.level, key.column, key.row});
}

std::int32_t OrvexTileSystem::getRow(std::int32_t level, double y) const {
    // With a root size of 1024, origin.y = 512 and 4 tiles a side, y = -500 gives 4 * (1 - 12 /
    // 1024) = 3.95, which lies in the bottom row, 3.
    const TerrainOption& option = getOption();
    return _toIndex(getTileInfoPerLevel(level)->tileCount *
                    (1.0 - (y + option.origin.y) / option.root_size));
}

std::int32_t OrvexTileSystem::getColumn(std::int32_t level, double x) const {
    const TerrainOption& option = getOption();
    return _toIndex((x + option.origin.x) / option.root_size *
                    getTileInfoPerLevel(level)->tileCount);
}

math::Vector3d OrvexTileSystem::getTileCenter(const TileKey& key) const {
    const double side = _getClampedTileSize(key.level);
    const math::Vector3d& origin = getOption().origin;
    return {(key.column + 0.5) * side - origin.x, origin.y - (key.row + 0.5) * side, 0.0};
}

void OrvexTileSystem::_makeRoots() {
    // The root is centred on world zero whatever the origin is, so it agrees with the row and
    // column arithmetic when the origin is half the root size.
    _addRoot({}, getOption().root_size, {});
}

}  // namespace orvex::scene::terrain
