#pragma once

#include <concepts>
#include <string_view>

namespace orvex::maps {

/// Takes the messages of the public API. They are plain text, never formats. Called on any thread.
class OXLoggerProtocol {
public:
    virtual ~OXLoggerProtocol() = default;

    // One message each, at the level that the name says. The public API itself only warns.
    virtual void logDebug(std::string_view message) const = 0;
    virtual void logInfo(std::string_view message) const = 0;
    virtual void logWarn(std::string_view message) const = 0;
    virtual void logError(std::string_view message) const = 0;
};

/// Says where the public API's warnings go, such as that of a duplicate id. At first they go into
/// the engine's log under the tag "API". Any thread. Registering and asking allocate nothing, and
/// so never fail.
class Logger {
public:
    /// Replaces the logger with the one instance of `Type`.
    template <std::derived_from<OXLoggerProtocol> Type>
    static void registerType() {
        static const Type instance{};
        _register(instance);
    }

    /// Ask at each use; the answer may change.
    static const OXLoggerProtocol& registered();

private:
    static void _register(const OXLoggerProtocol& logger);
};

}  // namespace orvex::maps
