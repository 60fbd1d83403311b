/*
 * Places a tile in the world and cuts lines and areas to it. Paths are thinned in world units,
 * moved to tile units around the tile's centre, clipped, and only then rounded. What exceeds the
 * limits of one draw is split: lines into successive pieces, areas by halving the box again and
 * again.
 */
#include "service/tiles/Tile.h"

namespace orvex::service {

using payload::Polygon;
using payload::Run;

namespace {

constexpr Box kSquare{{-Tile::kHalfSide, -Tile::kHalfSide}, {Tile::kHalfSide, Tile::kHalfSide}};
constexpr double kTolerance = Tile::kUnitsPerPoint / 8;
// One square point, in square tile units.
constexpr double kSmallestArea = Tile::kUnitsPerPoint * Tile::kUnitsPerPoint;

/// The engine drops a feature of more than 48000 indices, and a stroked corner can take 24.
constexpr std::size_t kMostPoints = 1800;
/// Rings and outlines are counted in a byte.
constexpr std::size_t kMostRuns = 255;

Path rounded(Path path) {
    for (Point& p : path) {
        p = {std::round(p.x), std::round(p.y)};
    }
    // Rounding can bring neighbours together, so a very short path may shrink to a single point.
    path.erase(std::unique(path.begin(), path.end()), path.end());
    return path;
}

// True for an edge that runs along a side of the box. Exact comparison works because ring points
// are rounded and the box has whole sides as long as the margin is whole.
bool liesOnBorder(Point a, Point b, const Box& box) {
    return (a.x == b.x && (a.x == box.min.x || a.x == box.max.x)) ||
           (a.y == b.y && (a.y == box.min.y || a.y == box.max.y));
}

void addOutlines(const Path& ring, std::size_t first, const Box& box, std::vector<Run>& runs) {
    bool running = false;
    for (std::size_t i = 1; i < ring.size(); ++i) {
        const bool isReal = !liesOnBorder(ring[i - 1], ring[i], box);
        if (isReal && !running) {
            // A run begins with the point before its first real edge, and each real edge adds one
            // more. With first at 10 and edges real, real, border, real, the runs are {10, 3} and
            // {13, 2}.
            runs.push_back({static_cast<std::uint16_t>(first + i - 1), 1});
        }
        if (isReal) {
            ++runs.back().count;
        }
        running = isReal;
    }
}

std::array<Box, 2> halves(const Box& box) {
    const auto axis = box.width() > box.height() ? &Point::x : &Point::y;
    std::array<Box, 2> result{box, box};
    // The shared side is rounded to keep it whole, as the border test needs.
    result[0].max.*axis = result[1].min.*axis = std::round(box.centre().*axis);
    return result;
}

void cutRings(Kind kind, const std::vector<Path>& rings, const Box& box,
              std::vector<Polygon>& out) {
    Polygon polygon{.style = static_cast<std::uint16_t>(kind)};
    std::size_t points = 0;
    for (const Path& whole : rings) {
        Path ring = rounded(clipRing(whole, box));
        // A ring clipped or rounded away has no area. If it is the first, the holes after it have
        // nothing to cut and the whole piece ends; a vanished hole is merely skipped.
        if (signedArea(ring) != 0) {
            addOutlines(ring, points, box, polygon.outlines);
            // Outline indices run on through all rings of the polygon, so the next ring starts at
            // this count.
            points += ring.size();
            polygon.rings.push_back(std::move(ring));
        } else if (polygon.rings.empty()) {
            return;
        }
    }
    if (points <= kMostPoints &&
        std::max(polygon.rings.size(), polygon.outlines.size()) <= kMostRuns) {
        // Stopping at boxes of 32 units bounds the recursion; a piece still over the limits there
        // is left out.
        out.push_back(std::move(polygon));
    } else if (std::max(box.width(), box.height()) > Tile::kUnitsPerPoint) {
        for (const Box& half : halves(box)) {
            // Passes on the rings already clipped. Edges made by the earlier cut lie on a side of
            // the half as well, so they still get no outline.
            cutRings(kind, polygon.rings, half, out);
        }
    }
}

}  // namespace

Tile::Tile(int level, int row, int column) : _level(level) {
    // Level 0 spans the whole world, and each further level halves the side.
    const double side = std::ldexp(2 * kWorldHalfSide, -level);
    _bounds = {{column * side - kWorldHalfSide, kWorldHalfSide - (row + 1) * side},
               {(column + 1) * side - kWorldHalfSide, kWorldHalfSide - row * side}};
    _unit = side / (2 * kHalfSide);
}

Path Tile::local(const Path& world) const {
    return rounded(_thinned(world));
}

void Tile::cutLine(const Feature& line, std::vector<payload::Polyline>& out) const {
    for (const Passage& passage : clipLine(_thinned(line.paths[0]), kSquare)) {
        const Path points = rounded(passage.points);
        double along = passage.startDistance;
        // Pieces share one point so that the line stays joined: 2000 points give 0 to 1799 and
        // 1799 to 1999. A path of a single point yields nothing.
        for (std::size_t first = 0; first + 1 < points.size(); first += kMostPoints - 1) {
            const std::size_t end = std::min(first + kMostPoints, points.size());
            out.push_back({.style = static_cast<std::uint16_t>(line.kind),
                           .points = {points.begin() + first, points.begin() + end},
                           .startCap = passage.startsLine && first == 0,
                           .endCap = passage.endsLine && end == points.size(),
                           .startDistance = along * _unit});
            along += length(out.back().points);
        }
    }
}

void Tile::cutArea(const Feature& area, double margin, std::vector<Polygon>& out) const {
    std::vector<Path> rings;
    for (const Path& ring : area.paths) {
        // Ring areas are still in world units here, so the limit is scaled by the unit squared.
        if (std::abs(signedArea(ring)) >= kSmallestArea * _unit * _unit) {
            rings.push_back(_thinned(ring));
        } else if (rings.empty()) {
            return;
        }
    }
    cutRings(area.kind, rings, kSquare.grown(margin), out);
}

// Thinning comes before clipping, so that two tiles agree on where a line crosses between them.
Path Tile::_thinned(const Path& world) const {
    const Point centre = _bounds.centre();
    // The tolerance is turned into world units, because thinning runs before the conversion below.
    Path path = simplified(world, kTolerance * _unit);
    for (Point& p : path) {
        p = {(p.x - centre.x) / _unit, (p.y - centre.y) / _unit};
    }
    return path;
}

}  // namespace orvex::service
