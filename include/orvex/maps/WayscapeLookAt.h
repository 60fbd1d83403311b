#pragma once

// What a panorama request carries. Plain values, for any thread.
//
// Directions in a panorama are radians: a pan runs clockwise from north, and a tilt is positive
// below the horizon, as `Wayscape::pan` and `Wayscape::tilt` read them.

#include <orvex/maps/Coordinates.h>

#include <cstdint>
#include <optional>

namespace orvex::maps {

enum class WayscapeLookAtType : std::int64_t {
    Position = 1,  ///< Towards a place.
    PanTilt = 2,   ///< Along a pan and a tilt.
};

/// Where the camera of a panorama view is to look once the panorama asked for is shown.
class WayscapeLookAt {
public:
    WayscapeLookAt(double pan, double tilt)
        : _pan(pan), _tilt(tilt), _lookAtType(WayscapeLookAtType::PanTilt) {}
    explicit WayscapeLookAt(const MapPoint& position)
        : _position(position), _lookAtType(WayscapeLookAtType::Position) {}

    double pan() const { return _pan; }
    double tilt() const { return _tilt; }
    const std::optional<MapPoint>& position() const { return _position; }
    WayscapeLookAtType lookAtType() const { return _lookAtType; }

private:
    double _pan = 0;
    double _tilt = 0;
    std::optional<MapPoint> _position;
    WayscapeLookAtType _lookAtType;
};

enum class PanoramaMarkerType : std::int64_t {
    PanTilt = 0,   ///< In a direction of the panorama that is shown when it is placed.
    Position = 1,  ///< At a place.
};

/// A pin in a panorama. One placed by a direction stands with the panorama that was shown when it
/// was placed; one placed at a place shows from the panoramas within 100 metres of it.
class PanoramaMarker {
public:
    explicit PanoramaMarker(const MapPoint& position)
        : _markerType(PanoramaMarkerType::Position), _position(position) {}
    PanoramaMarker(double pan, double tilt)
        : _markerType(PanoramaMarkerType::PanTilt), _pan(pan), _tilt(tilt) {}

    PanoramaMarkerType markerType() const { return _markerType; }
    double pan() const { return _pan; }
    double tilt() const { return _tilt; }
    const std::optional<MapPoint>& position() const { return _position; }

private:
    PanoramaMarkerType _markerType;
    double _pan = 0;
    double _tilt = 0;
    std::optional<MapPoint> _position;
};

}  // namespace orvex::maps
