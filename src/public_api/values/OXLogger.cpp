#include "public_api/values/OXLogger.h"

#include <algorithm>
#include <cstddef>

#include "common/Log.h"

namespace orvex::bridge {

using common::kApiTag;

namespace {

/// A message is written without a copy, since it may tell that memory ran short; the log cuts a
/// long one in any case.
int Length(std::string_view message) {
    return static_cast<int>(std::min<std::size_t>(message.size(), 1u << 20));
}

}  // namespace

void OXLogger::logDebug(std::string_view message) const {
    common::log2Debug(kApiTag, "%.*s", Length(message), message.data());
}

void OXLogger::logInfo(std::string_view message) const {
    common::log2Info(kApiTag, "%.*s", Length(message), message.data());
}

void OXLogger::logWarn(std::string_view message) const {
    common::log2Warn(kApiTag, "%.*s", Length(message), message.data());
}

void OXLogger::logError(std::string_view message) const {
    common::log2Error(kApiTag, "%.*s", Length(message), message.data());
}

}  // namespace orvex::bridge
