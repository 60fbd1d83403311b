#pragma once

#include <orvex/maps.h>

#include <optional>
#include <string>

namespace viewer {

/// What the command line asks for.
struct Options {
    /// Throws `std::runtime_error` with one line that says what is wrong.
    static Options Parse(int count, const char* const* words);

    static const char* const kUsage;

    std::string data;     ///< A GeoJSON file for the local service; empty for the sample town.
    std::string service;  ///< The base address of a service that is running already.
    std::string trust;    ///< Its certificate.
    std::optional<orvex::maps::MapPoint> at;
    int level = 16;
    double tilt = 0;  ///< Radians, like the rotation.
    double rotation = 0;
    orvex::platform::WindowOptions window{.width = 1280, .height = 800};
    std::string cache;
    std::string screenshot;
    std::string device;     ///< "metal" or "gles"; empty leaves the choice to the platform.
    bool panorama = false;  ///< A street-level panorama at `at`, in place of the map.
    bool help = false;
};

}  // namespace viewer
