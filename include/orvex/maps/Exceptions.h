#pragma once

#include <stdexcept>
#include <string>

namespace orvex::maps {

/// The base of the framework's own exceptions. `what()` is the reason.
class OXException : public std::runtime_error {
public:
    /// The name of the exception's class.
    const char* name() const noexcept { return _name; }

protected:
    OXException(const char* name, const std::string& reason)
        : std::runtime_error(reason), _name(name) {}

private:
    const char* _name;
};

/// The engine could not be started, or was used after it had been stopped.
class OXInitializeException : public OXException {
public:
    explicit OXInitializeException(const std::string& reason)
        : OXException("OXInitializeException", reason) {}
};

/// Something was asked for that the framework does not have.
class OXUnavailableException : public OXException {
public:
    explicit OXUnavailableException(const std::string& reason)
        : OXException("OXUnavailableException", reason) {}
};

}  // namespace orvex::maps
