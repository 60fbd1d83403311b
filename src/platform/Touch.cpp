/*
 * Gives touches their time, in seconds of the steady clock, and their place relative to a view's
 * origin.
 */
#include <orvex/platform/Touch.h>

#include <orvex/platform/View.h>

#include "base/toolkit/Clock.h"

namespace orvex::platform {

double Touch::Now() {
    using Seconds = std::chrono::duration<double>;
    return Seconds(base::toolkit::Clock::SteadyNow().time_since_epoch()).count();
}

Point Touch::locationInView(const View& view) const {
    return location - view.originInWindow();
}

}  // namespace orvex::platform
