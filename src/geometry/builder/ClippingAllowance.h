#pragma once

#include <cstdint>
#include <memory>

namespace orvex::base::command {
class ICommand;
}

namespace orvex::geometry::polygon::processing {

/// The work of cutting into triangles the polygons of one payload (its flat polygons and the roofs
/// of its buildings), which they share, and the request whose cancellation ends that work.
///
/// Ear clipping takes time in the square of a ring's corners where the ring winds or touches
/// itself at many points: a land polygon of 4,090 diamonds that touch at their corners, 64 kB,
/// took six seconds and a half. Each polygon may take `kStepsPerPoint` steps for each of its
/// points, and never less than `kLeastStepsPerPolygon`, out of what the payload has left of
/// `kStepsPerPayload`. A polygon that passes its allowance keeps the triangles found so far, which
/// lie within it where its edges do not cross, and the rest of its area is not filled; one that
/// found none is left out, outlines and all. One error line for the payload says how many were
/// cut short.
///
/// A step is a look at one corner or edge, a few nanoseconds. One thread at a time.
class ClippingAllowance {
public:
    /// Fifty times what a coastline of 4,000 corners with slips in it takes.
    static constexpr std::uint64_t kStepsPerPoint = 1024;

    /// What a small polygon may take whatever its shape, a few hundred microseconds.
    static constexpr std::uint64_t kLeastStepsPerPolygon = std::uint64_t{1} << 16;

    /// About 20 ms of a worker's time. A tile of 4,096 houses takes 65,536 steps, and the town's
    /// densest tile a tenth of that.
    static constexpr std::uint64_t kStepsPerPayload = std::uint64_t{1} << 22;

    /// `command`, if any, is the request that the work is for; its cancellation spends what is
    /// left.
    explicit ClippingAllowance(std::shared_ptr<const base::command::ICommand> command = nullptr,
                               std::uint64_t steps = kStepsPerPayload);

    /// What a polygon of `pointCount` points may take now.
    std::uint64_t allowanceFor(std::size_t pointCount) const;

    /// Takes what one polygon spent, and whether it passed its allowance.
    void spend(std::uint64_t steps, bool wasCutShort);

    /// Looks at the request. Once cancelled, nothing is left.
    bool isCancelled();

    std::uint64_t spent() const { return _spent; }
    std::uint64_t polygonsCutShort() const { return _cutShort; }

    /// One error line if any polygon was cut short, which names the payload's `kind`.
    void report(const char* kind) const;

private:
    std::shared_ptr<const base::command::ICommand> _command;
    std::uint64_t _limit;
    std::uint64_t _spent = 0;
    std::uint64_t _cutShort = 0;
    bool _cancelled = false;
};

}  // namespace orvex::geometry::polygon::processing
