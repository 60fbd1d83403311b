/*
 * Projects between degrees and Web Mercator world units, and measures, cuts, thins and clips paths
 * in that plane. Lines and rings are clipped differently: a line can fall into several open
 * passages, which remember where along the line they began, while a ring is cut by one side of the
 * box after another and closed again each time. The functions share no state and return new
 * values.
 */
#include "service/data/Geometry.h"

#include <numbers>
#include <optional>
#include <utility>

namespace orvex::service {

namespace {

constexpr double kPi = std::numbers::pi;
// Chosen so that 180 degrees of longitude fall on `kWorldHalfSide`.
constexpr double kEarthRadius = kWorldHalfSide / kPi;
constexpr double kRadiansPerDegree = kPi / 180;

using Axis = double Point::*;

double distanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double squared = dx * dx + dy * dy;
    // The fraction at which `p` projects onto the line, held to the segment below. For (13, 4) and
    // a segment from (0, 0) to (10, 0) it is 1.3, held to 1, so the distance is 5. Equal ends, as
    // when `simplified` gets a closed ring, would divide by zero.
    const double t = squared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / squared : 0;
    return distance(p, mix(a, b, std::clamp(t, 0.0, 1.0)));
}

/// The fractions of the way from `a` to `b` between which the segment is inside the box.
std::optional<std::pair<double, double>> spanInside(Point a, Point b, const Box& box) {
    // Both axes narrow this span. From (-5, 5) to (15, 5) in a box from 0 to 10, x gives 0.25 to
    // 0.75 and y sets no limit.
    double enter = 0;
    double leave = 1;
    for (Axis axis : {&Point::x, &Point::y}) {
        const double step = b.*axis - a.*axis;
        if (step == 0) {
            if (a.*axis < box.min.*axis || a.*axis > box.max.*axis) {
                return std::nullopt;
            }
            continue;
        }
        const double atMin = (box.min.*axis - a.*axis) / step;
        const double atMax = (box.max.*axis - a.*axis) / step;
        // A segment running towards smaller values meets the box's max side first, so the two
        // fractions are put in order.
        enter = std::max(enter, std::min(atMin, atMax));
        leave = std::min(leave, std::max(atMin, atMax));
    }
    // Strict, so a segment that merely touches a corner gives nothing.
    return enter < leave ? std::optional(std::pair(enter, leave)) : std::nullopt;
}

/// Keeps what lies on the `side` (1 or -1) of `limit`.
Path clipRingAt(const Path& ring, Axis axis, double limit, double side) {
    const auto isInside = [&](Point p) { return (p.*axis - limit) * side >= 0; };
    Path kept;
    // The ring must be closed, or its last edge is missed. Each edge gives its start if that is
    // inside, and its crossing point if its ends are on different sides, in which case the divisor
    // can't be zero.
    for (std::size_t i = 1; i < ring.size(); ++i) {
        const Point a = ring[i - 1];
        const Point b = ring[i];
        if (isInside(a)) {
            kept.push_back(a);
        }
        if (isInside(a) != isInside(b)) {
            kept.push_back(mix(a, b, (limit - a.*axis) / (b.*axis - a.*axis)));
            // Removes the rounding of `mix`, so that the point lies exactly on the border.
            kept.back().*axis = limit;
        }
    }
    if (!kept.empty()) {
        kept.push_back(kept.front());
    }
    return kept;
}

}  // namespace

Point toWorld(LonLat position) {
    return {kEarthRadius * position.longitude * kRadiansPerDegree,
            kEarthRadius * std::asinh(std::tan(position.latitude * kRadiansPerDegree))};
}

LonLat toLonLat(Point world) {
    return {world.x / kEarthRadius / kRadiansPerDegree,
            std::atan(std::sinh(world.y / kEarthRadius)) / kRadiansPerDegree};
}

// This equals 1 / cos(latitude): 1 at the equator and 2 at 60 degrees.
double unitsPerMetre(Point world) {
    return std::cosh(world.y / kEarthRadius);
}

double length(const Path& path) {
    double sum = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        sum += distance(path[i - 1], path[i]);
    }
    return sum;
}

// Adds up a fan of triangles from the first point. Measuring from there keeps the products small;
// world coordinates run to millions, and their raw products would lose digits.
double signedArea(const Path& ring) {
    double twice = 0;
    for (std::size_t i = 2; i < ring.size(); ++i) {
        twice += (ring[i - 1].x - ring[0].x) * (ring[i].y - ring[0].y) -
                 (ring[i].x - ring[0].x) * (ring[i - 1].y - ring[0].y);
    }
    return twice / 2;
}

// The path needs at least one point. On (0, 0), (10, 0), (10, 10), a distance of 14 uses up the
// first 10 and gives (10, 4). Past the end it gives the last point.
Point pointAt(const Path& path, double along) {
    for (std::size_t i = 1; i < path.size(); ++i) {
        const double step = distance(path[i - 1], path[i]);
        if (along < step) {
            return mix(path[i - 1], path[i], along / step);
        }
        along -= step;
    }
    return path.back();
}

Path stretch(const Path& path, double from, double to) {
    Path result{pointAt(path, from)};
    double along = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        along += distance(path[i - 1], path[i]);
        // Strict on both sides, so a corner lying exactly at a cut isn't added twice.
        if (along > from && along < to) {
            result.push_back(path[i]);
        }
    }
    result.push_back(pointAt(path, to));
    return result;
}

Path simplified(const Path& path, double tolerance) {
    if (path.size() < 3) {
        return path;
    }
    // Douglas and Peucker's method, with the ends still to be reached on a stack.
    Path result{path.front()};
    std::size_t from = 0;
    std::vector<std::size_t> ends{path.size() - 1};
    // The top of the stack is the end being tried from `from`. If a point between strays too far,
    // it becomes a nearer end to try first; otherwise the end is kept and becomes the new start.
    // Points therefore come out in path order.
    while (!ends.empty()) {
        const std::size_t to = ends.back();
        std::size_t farthest = from;
        double worst = tolerance;
        for (std::size_t i = from + 1; i < to; ++i) {
            if (const double d = distanceToSegment(path[i], path[from], path[to]); d > worst) {
                worst = d;
                farthest = i;
            }
        }
        if (farthest != from) {
            ends.push_back(farthest);
        } else {
            result.push_back(path[to]);
            from = to;
            ends.pop_back();
        }
    }
    return result;
}

std::vector<Passage> clipLine(const Path& line, const Box& box) {
    std::vector<Passage> passages;
    bool inside = false;
    double along = 0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Point a = line[i - 1];
        const Point b = line[i];
        const double step = distance(a, b);
        const auto span = spanInside(a, b, box);
        if (span) {
            const auto [enter, leave] = *span;
            // While the last segment ended inside the box, this one continues the same passage.
            // Otherwise a new one starts, at a distance of 5 if a first segment of length 20
            // enters at 0.25.
            if (!inside) {
                passages.push_back({.points = {mix(a, b, enter)},
                                    .startDistance = along + step * enter,
                                    .startsLine = i == 1 && enter == 0});
            }
            passages.back().points.push_back(mix(a, b, leave));
            // Set anew by each segment, so the passage's last one decides.
            passages.back().endsLine = i + 1 == line.size() && leave == 1;
        }
        inside = span && span->second == 1;
        along += step;
    }
    return passages;
}

// Each pass works on what the previous one kept; an empty ring stays empty.
Path clipRing(const Path& ring, const Box& box) {
    Path kept = clipRingAt(ring, &Point::x, box.min.x, 1);
    kept = clipRingAt(kept, &Point::x, box.max.x, -1);
    kept = clipRingAt(kept, &Point::y, box.min.y, 1);
    return clipRingAt(kept, &Point::y, box.max.y, -1);
}

}  // namespace orvex::service
