#include "base/toolkit/Clock.h"

#include <atomic>

namespace orvex::base::toolkit {
namespace {

constinit std::atomic<const IClockSource*> replacement{nullptr};

}  // namespace

std::chrono::steady_clock::time_point Clock::SteadyNow() {
    const IClockSource* source = replacement;
    return source ? source->steadyNow() : std::chrono::steady_clock::now();
}

std::chrono::system_clock::time_point Clock::WallNow() {
    const IClockSource* source = replacement;
    return source ? source->wallNow() : std::chrono::system_clock::now();
}

const IClockSource* Clock::SetSource(const IClockSource* source) {
    return replacement.exchange(source);
}

}  // namespace orvex::base::toolkit
