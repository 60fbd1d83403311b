/*
 * Turns wall-clock readings into local text, whole seconds or whole days.
 */
#include "base/toolkit/Timer.h"

namespace orvex::base::toolkit {

std::string WallTime::GetCurrentTime() {
    const std::time_t now = GetCurrentTimeT();
    char text[sizeof "Thu Jan  1 09:00:00 1970\n"];
    return ctime_r(&now, text) ? text : "";
}

std::time_t WallTime::GetCurrentTimeT() {
    return std::chrono::system_clock::to_time_t(Clock::WallNow());
}

std::time_t WallTime::GetCurrentDayT() {
    // Division drops the remainder: 86399 seconds give day 0, 86400 give day 1.
    return std::chrono::seconds(GetCurrentTimeT()) / std::chrono::days(1);
}

}  // namespace orvex::base::toolkit
