#pragma once

#include <cstdint>
#include <string>

#include "math/algebra/Vector3.h"

namespace orvex::scene::terrain {

/// The grid of a terrain. The fields bear the names of the terrain document's keys.
struct TerrainOption {
    /// No terrain goes deeper, whatever its document says.
    static constexpr std::int32_t kDeepestLevel = 24;

    math::Vector3d origin;  ///< The offset of the tile grid.
    std::int32_t camera_min_level = 0;
    std::int32_t min_level = 0;
    std::int32_t max_level = 0;
    std::int32_t base_level = 0;  ///< The level that a Qtm grid calls "L0".
    double root_size = 0.0;       ///< The side of a level-0 tile, in world units.
    double root_scale = 0.0;      ///< World units for each unit of a level-0 tile's geometry.

    /// How many pixels a tile is to span, outside and inside the camera's view.
    double unvisible_tile_resolution = 512.0;
    double visible_tile_resolution = 512.0;
    double resolution_ratio = 1.0;  ///< Visible over unvisible; the terrain computes it.

    std::string tile_system;  ///< "orvex", or anything else for a Qtm grid.
    std::string type;         ///< "flat", or anything else for a terrain with heights.
};

}  // namespace orvex::scene::terrain
