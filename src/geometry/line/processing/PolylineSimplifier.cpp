/*
 * Thins runs of map points by their spacing and by their distance from chords, and samples bowed
 * curves. SimplifyByChords chains both kinds of thinning: a spacing pass into a scratch vector,
 * then AppendKeys, which has the splitter flag points and copies the flagged ones. The splitter
 * sees flat doubles, so its indices count coordinates (point 3 is index 6) while its flags count
 * points. Nothing is shared between calls. `output` must not be the vector that the input
 * iterators point into, because growing it can invalidate them.
 */
#include "geometry/line/processing/PolylineSimplifier.h"

#include <cstring>

namespace orvex::geometry::line::processing {

namespace detail {

namespace {

double SquaredDistance(const double* a, const double* b) {
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    return dx * dx + dy * dy;
}

}  // namespace

template <>
std::pair<std::uint32_t, double> ChordSplitter<2>::FindFarthest(const double* coordinates,
                                                                std::uint32_t start,
                                                                std::uint32_t end) {
    const double* a = coordinates + start;
    const double* b = coordinates + end;
    const double vx = b[0] - a[0];
    const double vy = b[1] - a[1];
    std::pair<std::uint32_t, double> farthest{0, 0.0};
    // Neighbouring ends skip this loop and give (0, 0). An inner point has at least index 2, so
    // Approximate can read index 0 as "none".
    for (std::uint32_t i = start + 2; i < end; i += 2) {
        const double* p = coordinates + i;
        // The dot product tells which part of the segment is nearest: zero or less means the
        // start, which also covers coinciding ends, and `cw` or more means the end. For the chord
        // (0, 0) to (10, 0) and the point (4, 3), `cv` is 40, `cw` is 100, the fraction is 0.4 and
        // the squared distance to (4, 0) is about 9.
        const double cv = (p[0] - a[0]) * vx + (p[1] - a[1]) * vy;
        double squared = 0.0;
        if (cv <= 0) {
            squared = SquaredDistance(p, a);
        } else {
            const double cw = vx * vx + vy * vy;
            if (cv >= cw) {
                squared = SquaredDistance(p, b);
            } else {
                const float fraction =
                    cw == 0 ? 0.0f : static_cast<float>(cv) / static_cast<float>(cw);
                const double projection[2] = {a[0] + fraction * vx, a[1] + fraction * vy};
                squared = SquaredDistance(p, projection);
            }
        }
        // The negation lets the later of two equally distant points win.
        if (!(farthest.second > squared)) {
            farthest = {i, squared};
        }
    }
    return farthest;
}

template <>
void ChordSplitter<2>::Approximate(const double* coordinates, std::uint32_t count, double tolerance,
                                   std::uint8_t* keys) {
    const std::uint32_t points = count / 2;
    // Without this return, `count - 2` below would wrap around for an empty line.
    if (points == 0) {
        return;
    }
    std::memset(keys, 0, points);
    keys[0] = 1;
    keys[points - 1] = 1;
    const double squaredTolerance = tolerance * tolerance;
    // An explicit stack keeps long lines from nesting calls deeply. A split point lies strictly
    // inside its range, so both parts are shorter and the loop ends. The parts do not influence
    // each other, so their order does not change the flags.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{0, count - 2}};
    while (!stack.empty()) {
        const auto [start, end] = stack.back();
        stack.pop_back();
        const auto [key, squared] = FindFarthest(coordinates, start, end);
        // A point exactly at the tolerance is not kept. Its range is then finished, since no other
        // point in it lies farther out.
        if (key != 0 && squared > squaredTolerance) {
            keys[key / 2] = 1;
            stack.emplace_back(key, end);
            stack.emplace_back(start, key);
        }
    }
}

}  // namespace detail

namespace {

using Splitter = detail::ChordSplitter<2>;

/// Appends the points of `run` whose flags the splitter set.
void AppendKeys(PolylineSimplifier::Points* output, const math::Vector2d* run, std::uint32_t count,
                double tolerance) {
    // The splitter walks the run as one array from the first `x`, which works only while a point
    // is two doubles without padding.
    static_assert(sizeof(math::Vector2d) == 2 * sizeof(double));
    std::vector<std::uint8_t> keys(count);
    Splitter::Approximate(&run[0].x, count * 2, tolerance, keys.data());
    for (std::uint32_t i = 0; i < count; ++i) {
        if (keys[i]) {
            output->push_back(run[i]);
        }
    }
}

}  // namespace

bool PolylineSimplifier::SimplifyByChords(Points* output, Iterator first, Iterator end,
                                          double tolerance, double keyTolerance) {
    const auto count = static_cast<std::uint32_t>(end - first);
    const double least = tolerance * 0.5;
    if (count < 3) {
        // With a tolerance of 4, a pair 2 apart is dropped and a pair 2.1 apart is copied.
        if (count != 2 || !(first->distance(*(first + 1)) > least)) {
            return false;
        }
        output->insert(output->end(), first, end);
        return true;
    }
    const std::size_t before = output->size();
    Points scratch;
    scratch.reserve(2 * static_cast<std::size_t>(count));
    SimplifyRadiarDistance(&scratch, first, end, tolerance);
    AppendKeys(output, scratch.data(), static_cast<std::uint32_t>(scratch.size()), keyTolerance);

    // Both passes keep the ends, so at least two points were appended. Three or more stay however
    // close the ends are, as in a closed loop; only a bare pair has to pass the length test.
    const std::size_t appended = output->size() - before;
    if (appended >= 3) {
        return true;
    }
    if (appended == 2 && (*output)[before].distance((*output)[before + 1]) > least) {
        return true;
    }
    output->resize(before);
    return false;
}

void PolylineSimplifier::SimplifyRadiarDistance(Points* output, Iterator first, Iterator end,
                                                double tolerance) {
    const auto count = static_cast<std::uint32_t>(end - first);
    const double squaredTolerance = tolerance * tolerance;
    if (squaredTolerance == 0 || count < 3) {
        output->insert(output->end(), first, end);
        return;
    }
    // Points into the input, because the storage of `output` may move as it grows.
    const math::Vector2d* kept = &*first;
    output->push_back(*kept);
    for (auto point = first + 1; point != end - 1; ++point) {
        // With a tolerance of 5 and points at x = 0, 3, 6, 8 and 9, this keeps 0 and 6; 9 follows
        // as the end although it is only 3 away.
        if (!(squaredTolerance > kept->distanceSquared(*point))) {
            output->push_back(*point);
            kept = &*point;
        }
    }
    output->push_back(*(end - 1));
}

void PolylineSimplifier::SimplifyRadiarDistance(Points* output, Iterator first, Iterator end,
                                                std::vector<double>::const_iterator lengths,
                                                double tolerance) {
    const auto count = static_cast<std::uint32_t>(end - first);
    if (tolerance * tolerance == 0 || count < 3) {
        output->insert(output->end(), first, end);
        return;
    }
    output->push_back(*first);
    double travelled = 0.0;
    for (std::uint32_t i = 1; i + 1 < count; ++i) {
        // Winding counts here, unlike in the straight-line overload. The sum restarts at zero
        // after a kept point, so any excess over the tolerance is not carried on. `lengths[0]` is
        // not read.
        travelled += lengths[i];
        if (travelled >= tolerance) {
            output->push_back(first[i]);
            travelled = 0.0;
        }
    }
    output->push_back(*(end - 1));
}

void PolylineSimplifier::Approximate(Points* output, Iterator first, Iterator end,
                                     double tolerance) {
    const auto count = static_cast<std::uint32_t>(end - first);
    // An empty run has no first element to take the address of.
    if (count > 0) {
        AppendKeys(output, &*first, count, tolerance);
    }
}

void PolylineSimplifier::MakeCurvePoints(Points* output, const math::Vector2d& start,
                                         const math::Vector2d& end, double curvature, double step) {
    const double length = start.distance(end);
    // The step as a share of the curve parameter. A step as long as the line or longer gives 1 or
    // more, and so just the two ends.
    const double parameterStep = length > 0 && step > 0 ? step / length : 1.0;
    if (parameterStep >= 1) {
        output->push_back(start);
        output->push_back(end);
        return;
    }
    const math::Vector2d direction = (end - start) / length;
    // Control point of a quadratic Bezier curve, set off sideways from the middle. The curve
    // itself reaches half as far: with length 100 and curvature 0.2 the control point is 20 away
    // and the curve 10.
    const math::Vector2d control = (start + end) * 0.5 + direction.cross() * (curvature * length);
    // For length 100 and step 30, `t` takes 0, 0.3, 0.6 and 0.9. The end is appended separately,
    // so it is exact and the last step may be shorter.
    for (double t = 0; t < 1; t += parameterStep) {
        const double u = 1 - t;
        output->push_back(start * (u * u) + control * (2 * t * u) + end * (t * t));
    }
    output->push_back(end);
}

}  // namespace orvex::geometry::line::processing
