#pragma once

#include <string>

namespace orvex::content {

/// Where the map service is, and how the application presents itself to it.
///
/// The host fills this in before it initialises the engine. It travels on the asset manager, which
/// everything that talks to the service is given anyway.
struct ServiceSettings {
    /// The start of every view request, ending in "/". While it is empty, no view can be made.
    std::string viewPrefix = {};
    /// The same for views in development mode.
    std::string developmentViewPrefix = {};
    /// The address under which fonts are found, without a final "/".
    std::string fontEndpoint = {};
    std::string appKey = {};
    /// A PEM file of the certificates to trust. Empty means the system's store.
    std::string trustFile = {};
};

}  // namespace orvex::content
