#pragma once

#include "scene/terrain/QuadTileSystem.h"

namespace orvex::scene::terrain {

using QtmTileNode = QuadTileNode;

/// A grid of root tiles of the minimum level, laid over the terrain's area. Rows and columns are
/// counted north and east from the option's origin, and may be negative.
class QtmTileSystem final : public QuadTileSystem {
public:
    using QuadTileSystem::QuadTileSystem;

    /// Such as "L3/", for -10 to 20; otherwise empty.
    static std::string GetLevelString(std::int32_t number);

    using QuadTileSystem::toString;

    /// Such as "L3/, R3, C5". The name of a level counts back from the base level.
    std::string toString(const TileKey& key) const override;
    std::int32_t getRow(std::int32_t level, double y) const override;
    std::int32_t getColumn(std::int32_t level, double x) const override;
    math::Vector3d getTileCenter(const TileKey& key) const override;
    bool rowsGrowNorth() const override { return true; }

private:
    void _makeRoots() override;
    bool _usesSearchStart() const override { return false; }
};

}  // namespace orvex::scene::terrain
