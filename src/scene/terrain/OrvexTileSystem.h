#pragma once

#include "scene/terrain/QuadTileSystem.h"

namespace orvex::scene::terrain {

using OrvexTileNode = QuadTileNode;

/// One root tile around the world's origin, with rows counted from the top. With the option's
/// origin at half the root size, its keys are the z/y/x of the usual web map tiles.
class OrvexTileSystem final : public QuadTileSystem {
public:
    using QuadTileSystem::QuadTileSystem;

    /// The level and a slash, for levels 0 to 26; otherwise empty.
    static std::string GetLevelString(std::int32_t level);

    using QuadTileSystem::toString;

    /// Level, column and row, such as "3, 7, 5".
    std::string toString(const TileKey& key) const override;
    std::int32_t getRow(std::int32_t level, double y) const override;
    std::int32_t getColumn(std::int32_t level, double x) const override;
    math::Vector3d getTileCenter(const TileKey& key) const override;
    bool rowsGrowNorth() const override { return false; }

private:
    void _makeRoots() override;
    bool _usesSearchStart() const override { return true; }
};

}  // namespace orvex::scene::terrain
