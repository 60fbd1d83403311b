#pragma once

#include <vector>

#include "service/data/Feature.h"
#include "service/payload/TileWriter.h"

namespace orvex::service {

/// One square of the quadtree, and the cutting of features to it. Rows count from the north.
class Tile {
public:
    /// Tile units from the centre to an edge. The bundle's terrain document has the matching
    /// "root_scale".
    static constexpr double kHalfSide = 4096;
    /// Tile units in a point of the screen when the tile is at its smallest.
    static constexpr double kUnitsPerPoint = 32;

    Tile(int level, int row, int column);

    int level() const { return _level; }
    const Box& bounds() const { return _bounds; }

    /// World units in one tile unit.
    double unit() const { return _unit; }

    /// Thins a path for this level and takes it to whole tile units, without clipping.
    Path local(const Path& world) const;

    /// Appends the passages of a line through the tile.
    void cutLine(const Feature& line, std::vector<payload::Polyline>& out) const;

    /// Appends an area's share of the tile grown by `margin` units: nothing if it is too small to
    /// see, and several pieces if it is too intricate for one draw. The outlines leave out what the
    /// cutting made.
    void cutArea(const Feature& area, double margin, std::vector<payload::Polygon>& out) const;

private:
    Path _thinned(const Path& world) const;

    int _level;
    Box _bounds;
    double _unit;
};

}  // namespace orvex::service
