#include "public_api/values/OXLogger.h"

#include <string>

#include "common/Log.h"

namespace orvex::bridge {

using common::kApiTag;

void OXLogger::logDebug(std::string_view message) const {
    common::log2Debug(kApiTag, "%s", std::string(message).c_str());
}

void OXLogger::logInfo(std::string_view message) const {
    common::log2Info(kApiTag, "%s", std::string(message).c_str());
}

void OXLogger::logWarn(std::string_view message) const {
    common::log2Warn(kApiTag, "%s", std::string(message).c_str());
}

void OXLogger::logError(std::string_view message) const {
    common::log2Error(kApiTag, "%s", std::string(message).c_str());
}

}  // namespace orvex::bridge
