/*
 * Numbers tiles on a grid that has no fixed extent, and lays enough root tiles to cover the
 * terrain's area and a border around it. The row and column arithmetic used for lookups also picks
 * the roots, so a root's key and its centre agree with it.
 */
#include "scene/terrain/QtmTileSystem.h"

#include "physics/bound/IBoundingVolume.h"
#include "scene/terrain/ITerrain.h"

namespace orvex::scene::terrain {

namespace {

/// How many root tiles lie beyond the area's south and west edges, and its north and east ones.
constexpr std::int32_t kLowBorder = 2;
constexpr std::int32_t kHighBorder = 1;

constexpr std::int32_t kFirstNamedLevel = -10;
constexpr std::int32_t kLastNamedLevel = 20;

}  // namespace

// Takes the displayed number, not a key's level: with a base level of 10, level 12 is passed as -2
// and gives "L-2/".
std::string QtmTileSystem::GetLevelString(std::int32_t number) {
    return number >= kFirstNamedLevel && number <= kLastNamedLevel
               ? "L" + std::to_string(number) + "/"
               : std::string();
}

std::string QtmTileSystem::toString(const TileKey& key) const {
    return GetLevelString(getOption().base_level - key.level) + ", R" + std::to_string(key.row) +
           ", C" + std::to_string(key.column);
}

std::int32_t QtmTileSystem::getRow(std::int32_t level, double y) const {
    return _toIndex((y - getOption().origin.y) / getTileInfoPerLevel(level)->tileSize);
}

std::int32_t QtmTileSystem::getColumn(std::int32_t level, double x) const {
    return _toIndex((x - getOption().origin.x) / getTileInfoPerLevel(level)->tileSize);
}

math::Vector3d QtmTileSystem::getTileCenter(const TileKey& key) const {
    const double side = _getClampedTileSize(key.level);
    const math::Vector3d& origin = getOption().origin;
    // The half step leads from a tile's south-west corner to its centre. With side 100 and origin
    // 0, row -1 is centred at y = -50.
    return {(key.column + 0.5) * side + origin.x, (key.row + 0.5) * side + origin.y, 0.0};
}

void QtmTileSystem::_makeRoots() {
    const std::int32_t level = getOption().min_level;
    // The terrain must have its area by now, since it is dereferenced without a check.
    const physics::IBoundingVolume& area = *getTerrain()->getArea();
    const std::int32_t firstRow = getRow(level, area.getMin().y) - kLowBorder;
    const std::int32_t lastRow = getRow(level, area.getMax().y) + kHighBorder;
    const std::int32_t firstColumn = getColumn(level, area.getMin().x) - kLowBorder;
    const std::int32_t lastColumn = getColumn(level, area.getMax().x) + kHighBorder;

    // Both ends are included: an area that spans rows 4 to 6 gets roots in rows 2 to 7.
    for (std::int32_t row = firstRow; row <= lastRow; ++row) {
        for (std::int32_t column = firstColumn; column <= lastColumn; ++column) {
            const TileKey key{level, row, column};
            _addRoot(getTileCenter(key).xy(), _getClampedTileSize(level), key);
        }
    }
}

}  // namespace orvex::scene::terrain
