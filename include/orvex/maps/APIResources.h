#pragma once

#include <orvex/platform/Application.h>

#include <optional>

namespace orvex::maps {

/// Finds the framework's shaders, documents and fonts. UI thread only.
class APIResources {
public:
    /// The resource bundle of the open flavour, which is the one that maps are drawn from, or of
    /// the other. Nothing if it is not installed, and nothing, with one error line, where memory is
    /// too short to look for it.
    ///
    /// An application that ships its own copy puts it among its resources as
    /// "OrvexMapsOpenApiBundle.bundle". That comes before the one that the build makes, which is
    /// looked for among the application's resources and then among the framework's.
    static std::optional<platform::Bundle> resourceBundle(bool open = true);

private:
    static std::optional<platform::Bundle> _find(bool open);
};

}  // namespace orvex::maps
