#include "public_api/values/ShortOfMemory.h"

#include <orvex/maps/Logger.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "common/Log.h"

namespace orvex::maps::detail {

void LogShortOfMemory(const char* call) noexcept {
    common::log2Error(common::kApiTag, "%s: memory is too short for it: nothing is done", call);
}

void WarnRefused(std::string_view first, std::string_view second, std::string_view third) noexcept {
    // Ids past this are cut: a warning names them, and the log's lines are no longer.
    constexpr int kLongest = 1000;
    const auto length = [](std::string_view part) {
        return static_cast<int>(std::min<std::size_t>(part.size(), kLongest));
    };
    char message[3 * kLongest + 1] = "";
    const int written =
        std::snprintf(message, sizeof message, "%.*s%.*s%.*s", length(first), first.data(),
                      length(second), second.data(), length(third), third.data());
    try {
        Logger::registered().logWarn(
            std::string_view(message, static_cast<std::size_t>(std::max(written, 0))));
    } catch (...) {
        // A host's own logger that throws loses its line, not the call's answer.
    }
}

}  // namespace orvex::maps::detail
