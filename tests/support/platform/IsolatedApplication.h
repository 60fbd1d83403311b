#pragma once

#include <orvex/platform/Application.h>
#include <orvex/platform/Screen.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Device.h"
#include "support/base/TempDirectory.h"

namespace orvex::test {

/// Keeps the application's folders in a directory of the test's own, and undoes whatever the test
/// changes of the application, the screen and the device.
class IsolatedApplication {
public:
    IsolatedApplication();
    ~IsolatedApplication();

    /// Holds "cache", "config" and "data".
    const TempDirectory& home() const { return _home; }

    /// Null removes the variable.
    void setEnvironment(const std::string& name, const char* value);

private:
    TempDirectory _home;
    platform::Application _application = platform::Application::Shared();
    platform::Screen _screen = platform::Screen::Main();
    platform::Device _device = platform::Device::Current();
    std::vector<std::pair<std::string, std::optional<std::string>>> _environment;
};

}  // namespace orvex::test
