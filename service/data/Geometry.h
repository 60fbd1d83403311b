#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "service/payload/Records.h"

/// The plane geometry that cutting tiles needs.
namespace orvex::service {

using payload::Point;
using Path = std::vector<Point>;

/// Half the side of the Web Mercator square, in its own metres.
inline constexpr double kWorldHalfSide = 20037508.342789244;

struct LonLat {
    double longitude = 0;  ///< Degrees.
    double latitude = 0;
};

Point toWorld(LonLat position);
LonLat toLonLat(Point world);

/// How many world units make one metre on the ground at this place.
double unitsPerMetre(Point world);

inline double distance(Point a, Point b) {
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

inline Point mix(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

/// Starts out empty.
struct Box {
    static constexpr double kFar = std::numeric_limits<double>::max();

    Point min{kFar, kFar};
    Point max{-kFar, -kFar};

    void add(Point p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    Box grown(double by) const { return {{min.x - by, min.y - by}, {max.x + by, max.y + by}}; }
    Point centre() const { return mix(min, max, 0.5); }
    double width() const { return max.x - min.x; }
    double height() const { return max.y - min.y; }

    /// Half open, so that a point lies in exactly one of two boxes that touch.
    bool contains(Point p) const {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
    bool overlaps(const Box& other) const {
        return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y &&
               other.min.y <= max.y;
    }
};

double length(const Path& path);

/// Of a closed ring; positive when it runs counter-clockwise.
double signedArea(const Path& ring);

/// The point that lies `along` from the start of the path.
Point pointAt(const Path& path, double along);

/// The stretch between two distances from the start of the path.
Path stretch(const Path& path, double from, double to);

/// Drops the points that move the path by less than `tolerance`. Both ends stay.
Path simplified(const Path& path, double tolerance);

/// One passage of a line through a box.
struct Passage {
    Path points;
    double startDistance = 0;  ///< Along the whole line.
    bool startsLine = false;
    bool endsLine = false;
};

std::vector<Passage> clipLine(const Path& line, const Box& box);

/// The closed ring's share of the box, closed again, or nothing. Where the ring leaves and comes
/// back, the result runs along the border in between.
Path clipRing(const Path& ring, const Box& box);

}  // namespace orvex::service
