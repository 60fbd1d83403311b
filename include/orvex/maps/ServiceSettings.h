#pragma once

#include <string>

namespace orvex::maps {

/// Where the map service is, and how the application presents itself to it.
struct ServiceSettings {
    /// The start of every request for a view's configuration, ending in "/", such as
    /// "https://maps.example.com/v1/view/ZELv2/". While it is empty, no view can be added.
    std::string viewPrefix = {};

    /// The same for views in development mode.
    std::string developmentViewPrefix = {};

    /// The address under which further fonts are found, without a final "/".
    std::string fontEndpoint = {};

    /// Leaves the process only enciphered.
    std::string appKey = {};

    /// A PEM file of the certificates to trust. Empty means the system's store.
    std::string trustFile = {};
};

}  // namespace orvex::maps
