#pragma once

#include <orvex/maps/Logger.h>

namespace orvex::bridge {

/// Writes the public API's messages into the engine's log, under the bridge's tag.
class OXLogger : public maps::OXLoggerProtocol {
public:
    void logDebug(std::string_view message) const override;
    void logInfo(std::string_view message) const override;
    void logWarn(std::string_view message) const override;
    void logError(std::string_view message) const override;
};

}  // namespace orvex::bridge
