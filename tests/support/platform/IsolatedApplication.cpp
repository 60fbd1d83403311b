/*
 * Redirects the XDG folders to a temporary home and puts back the process-wide state at the end.
 * Each change to the environment first records the old value, and the destructor replays those
 * records.
 */
#include "support/platform/IsolatedApplication.h"

#include <cstdlib>
#include <ranges>

namespace orvex::test {

namespace {

void assign(const std::string& name, const char* value) {
    if (value) {
        setenv(name.c_str(), value, 1);
    } else {
        unsetenv(name.c_str());
    }
}

}  // namespace

IsolatedApplication::IsolatedApplication() {
    setEnvironment("XDG_CACHE_HOME", _home.path("cache").c_str());
    setEnvironment("XDG_CONFIG_HOME", _home.path("config").c_str());
    setEnvironment("XDG_DATA_HOME", _home.path("data").c_str());
    // The driver would fill the new cache folder from a thread of its own, as it is being removed.
    setEnvironment("MESA_SHADER_CACHE_DISABLE", "true");
}

IsolatedApplication::~IsolatedApplication() {
    // Newest first: if a variable was A, then set to B and C, the records hold A and B, and
    // undoing B before A ends at A.
    for (const auto& [name, value] : _environment | std::views::reverse) {
        assign(name, value ? value->c_str() : nullptr);
    }
    platform::Application::Shared() = _application;
    platform::Screen::Main() = _screen;
    platform::Device::Current() = _device;
}

void IsolatedApplication::setEnvironment(const std::string& name, const char* value) {
    const char* before = std::getenv(name.c_str());
    // Copied before the change, as setenv may invalidate the pointer from getenv.
    _environment.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    assign(name, value);
}

}  // namespace orvex::test
