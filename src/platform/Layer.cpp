/*
 * Counts the pictures presented and keeps the steady-clock time of the latest.
 */
#include <orvex/platform/Layer.h>

#include "base/toolkit/Clock.h"

namespace orvex::platform {

void Layer::_didPresent() {
    ++_presentCount;
    _lastPresentTime = base::toolkit::Clock::SteadyNow();
}

}  // namespace orvex::platform
