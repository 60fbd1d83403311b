#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "math/algebra/Vector2.h"

namespace orvex::geometry::line::processing {

namespace detail {

/// Keeps the points of a line that lie farthest from the chords between the points kept so far.
/// Works on flat arrays of `Dimension` doubles per point.
template <int Dimension>
struct ChordSplitter {
    /// Sets the flag of each point to keep, one byte per point. `count` counts coordinates.
    static void Approximate(const double* coordinates, std::uint32_t count, double tolerance,
                            std::uint8_t* keys);

    /// The coordinate index of the point strictly between `start` and `end` (coordinate indices)
    /// that lies farthest from the segment between them, and its squared distance; (0, 0) when
    /// there is none.
    static std::pair<std::uint32_t, double> FindFarthest(const double* coordinates,
                                                         std::uint32_t start, std::uint32_t end);
};

}  // namespace detail

/// Thins runs of map points. Each operation appends to `output`, which it never shortens but
/// where `SimplifyByChords` says otherwise. Any thread.
struct PolylineSimplifier {
    using Points = std::vector<math::Vector2d>;
    using Iterator = Points::const_iterator;

    /// Drops points closer than `tolerance` to the last one kept, then those within
    /// `keyTolerance` of their chord. A run that ends as two points no more than half
    /// `tolerance` apart is dropped whole. Returns whether anything was appended.
    static bool SimplifyByChords(Points* output, Iterator first, Iterator end, double tolerance,
                                 double keyTolerance);

    /// Drops points closer than `tolerance` to the last one kept. The ends always stay.
    static void SimplifyRadiarDistance(Points* output, Iterator first, Iterator end,
                                       double tolerance);

    /// The same, measured along the line: `lengths` holds, for each point, the length of the
    /// segment that ends there.
    static void SimplifyRadiarDistance(Points* output, Iterator first, Iterator end,
                                       std::vector<double>::const_iterator lengths,
                                       double tolerance);

    /// Keeps the points that lie farther than `tolerance` from their chord.
    static void Approximate(Points* output, Iterator first, Iterator end, double tolerance);

    /// A bow from `start` to `end` whose middle lies `curvature` times their distance to the
    /// right, in steps of about `step` map units. Coinciding ends or a step that is not positive
    /// give the two ends.
    static void MakeCurvePoints(Points* output, const math::Vector2d& start,
                                const math::Vector2d& end, double curvature, double step);
};

}  // namespace orvex::geometry::line::processing
