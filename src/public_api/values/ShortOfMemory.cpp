#include "public_api/values/ShortOfMemory.h"

#include "common/Log.h"

namespace orvex::maps::detail {

void LogShortOfMemory(const char* call) noexcept {
    common::log2Error(common::kApiTag, "%s: memory is too short for it: nothing is done", call);
}

}  // namespace orvex::maps::detail
