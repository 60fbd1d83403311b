/*
 * Rations clipping steps among polygons that share one limit, and counts those cut short for a
 * single report at the end.
 */
#include "geometry/builder/ClippingAllowance.h"

#include <algorithm>

#include "base/command/ICommand.h"
#include "common/Log.h"

namespace orvex::geometry::polygon::processing {

ClippingAllowance::ClippingAllowance(std::shared_ptr<const base::command::ICommand> command,
                                     std::uint64_t steps)
    : _command(std::move(command)), _limit(steps) {}

std::uint64_t ClippingAllowance::allowanceFor(std::size_t pointCount) const {
    if (_cancelled) {
        return 0;
    }
    const std::uint64_t own = std::max(kStepsPerPoint * pointCount, kLeastStepsPerPolygon);
    // The inner minimum keeps the unsigned difference from wrapping: with a limit of 1000 and 1200
    // spent, 0 is left.
    return std::min(own, _limit - std::min(_spent, _limit));
}

void ClippingAllowance::spend(std::uint64_t steps, bool wasCutShort) {
    _spent += steps;
    // Adds 1 for a polygon that ran out of steps, but nothing once cancellation has been seen.
    _cutShort += wasCutShort && !_cancelled;
}

bool ClippingAllowance::isCancelled() {
    // Cancellation sticks, and the command isn't asked again; without a command it doesn't occur.
    _cancelled = _cancelled || (_command && _command->isCancelled());
    return _cancelled;
}

void ClippingAllowance::report(const char* kind) const {
    if (_cutShort > 0 && !_cancelled) {
        common::log2Error(
            common::kCoreTag,
            "the polygons of a %s took %llu steps of clipping, past what one may take "
            "(%llu a point, the %llu of a %s together): %llu are drawn only in part",
            kind, static_cast<unsigned long long>(_spent),
            static_cast<unsigned long long>(kStepsPerPoint),
            static_cast<unsigned long long>(_limit), kind,
            static_cast<unsigned long long>(_cutShort));
    }
}

}  // namespace orvex::geometry::polygon::processing
