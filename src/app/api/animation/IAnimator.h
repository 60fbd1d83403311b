#pragma once

#include <cstdint>
#include <memory>

#include "app/api/IApiObject.h"
#include "base/command/ICommand.h"
#include "math/interpolation/InterpolationMethod.h"

namespace orvex::app::api::animation {

/// The clock of an animator: how long one cycle lasts, how many cycles play and how they ease.
struct InterpolationData {
    /// Milliseconds. Below 1 counts as 1, and a cycle of 1 ms is over at the first frame that
    /// reads it, which for the first cycle is the frame of the start.
    std::uint32_t duration = 500;
    std::int32_t repeatCount = 1;  ///< 0 or below plays one cycle.
    math::interpolation::InterpolationMethod method =
        math::interpolation::InterpolationMethod::Linear;
};

/// Changes a set of items over time, once it is given items and started. Its manager keeps it by
/// id. Frame thread only.
class IAnimator : public IApiObject {
public:
    /// Runs when a started animation stops, by itself or by `stop`, as a command of a later frame.
    using Completion = std::shared_ptr<base::command::Task>;

    /// Nothing happens for an animator that is disabled, has no items or runs already; the
    /// completion is then dropped. Otherwise it replaces the one kept.
    virtual void start(Completion completion) = 0;
    /// Ends at once, applies what is asked at the stop and forgets the items.
    virtual void stop() = 0;
    virtual bool isStart() const = 0;
    /// Whether the last run played all its cycles; false after a `stop` from outside.
    virtual bool getComplete() const = 0;
};

}  // namespace orvex::app::api::animation
