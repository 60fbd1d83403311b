#pragma once

#include <string>

#include "service/data/Atlas.h"
#include "service/tiles/Tile.h"

/// The body of each kind of tile that the service offers. Safe on any thread.
namespace orvex::service {

/// The ground, water, parks, roads and road names.
std::string makeBaseTile(const Atlas& atlas, const Tile& tile);

/// Buildings as flat shapes, for a map seen from above.
std::string makeFootprintTile(const Atlas& atlas, const Tile& tile);

/// Buildings with their heights, for a tilted map.
std::string makeBuildingTile(const Atlas& atlas, const Tile& tile);

/// The railways alone, for the overlay.
std::string makeTransitTile(const Atlas& atlas, const Tile& tile);

/// Places and POIs.
std::string makeLabelTile(const Atlas& atlas, const Tile& tile, bool inEnglish);

/// A PNG picture of the map without its labels.
std::string makeRasterTile(const Atlas& atlas, const Tile& tile);

}  // namespace orvex::service
