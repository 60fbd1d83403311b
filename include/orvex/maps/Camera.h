#pragma once

// Requests to move the camera. These are plain values, for any thread; nothing is checked.
//
// A height is in Web Mercator metres above the map. Rotation is about the vertical axis, and tilt
// is away from looking straight down; both are in radians.

#include <orvex/maps/Coordinates.h>

#include <cstdint>
#include <optional>

namespace orvex::maps {

class OrvexMap;

/// Where the camera is and how it is turned.
class CameraPosition {
public:
    /// `height` is in metres; `rotation` and `tilt` are in radians.
    CameraPosition(const MapPoint& target, double height, double rotation, double tilt)
        : _targetPoint(target), _height(height), _rotation(rotation), _tilt(tilt) {}

    bool operator==(const CameraPosition&) const = default;

    /// The point that the camera looks at.
    const MapPoint& targetPoint() const { return _targetPoint; }
    /// In Web Mercator metres above the map.
    double height() const { return _height; }
    /// In radians; 0 has north up.
    double rotation() const { return _rotation; }
    /// In radians; 0 looks straight down.
    double tilt() const { return _tilt; }

private:
    MapPoint _targetPoint;
    double _height;
    double _rotation;
    double _tilt;
};

/// A shift of the camera's target, in degrees.
struct CameraTransformDelta {
    double deltaLon = 0;
    double deltaLat = 0;

    bool operator==(const CameraTransformDelta&) const = default;
};

/// What to add to the camera's position, whatever that is when the move starts.
class CameraTransform {
public:
    /// No change.
    CameraTransform() = default;

    /// In degrees, metres, radians and radians.
    CameraTransform(CameraTransformDelta deltaPos, double deltaHeight, double deltaRotation,
                    double deltaTilt)
        : _deltaPos(deltaPos),
          _deltaHeight(deltaHeight),
          _deltaRotation(deltaRotation),
          _deltaTilt(deltaTilt) {}

    bool operator==(const CameraTransform&) const = default;

    /// The shift of the target, in degrees of longitude and of latitude.
    CameraTransformDelta deltaPos() const { return _deltaPos; }
    void setDeltaPos(CameraTransformDelta degrees) { _deltaPos = degrees; }

    /// In Web Mercator metres; more is higher.
    double deltaHeight() const { return _deltaHeight; }
    void setDeltaHeight(double metres) { _deltaHeight = metres; }

    /// In radians, in the sense in which `CameraPosition::rotation` grows.
    double deltaRotation() const { return _deltaRotation; }
    void setDeltaRotation(double radians) { _deltaRotation = radians; }

    /// In radians; more leans further from looking straight down.
    double deltaTilt() const { return _deltaTilt; }
    void setDeltaTilt(double radians) { _deltaTilt = radians; }

private:
    CameraTransformDelta _deltaPos;
    double _deltaHeight = 0;
    double _deltaRotation = 0;
    double _deltaTilt = 0;
};

/// What a `CameraUpdate` asks for.
enum class CameraUpdateType : std::int64_t {
    Position = 0,     ///< Go to `cameraPosition`.
    Orientation = 1,  ///< The same, but an animation only turns and tilts.
    Area = 2,         ///< Show `area`, keeping rotation and tilt.
    Transform = 3,    ///< Apply `cameraTransform`.
};

/// A move for `OrvexMap::moveCamera` or `OrvexMap::animateCamera`.
///
/// The factories that take a map fill in what they are not given from its camera as it is at the
/// call, and so belong on the UI thread. A zoom level is brought into the map's range. None of
/// the factories allocates, and so none fails where memory runs short.
class CameraUpdate {
public:
    /// Lets an area be shown from as close as it fits.
    static constexpr std::int64_t kNoLevelLimit = -1;

    /// One for each `CameraUpdateType`; `make` is the usual way to them.
    CameraUpdate(const CameraPosition& position, bool orientationOnly);
    explicit CameraUpdate(const CameraTransform& transform);
    CameraUpdate(const AreaRect& area, std::int64_t levelLimit);

    /// Goes to a position.
    static CameraUpdate make(const CameraPosition& cameraPosition);

    /// Moves by some amounts.
    static CameraUpdate make(const CameraTransform& transform);

    /// Fits an area between the map's margins with a tenth to spare, zooming in no further than
    /// `levelLimit`.
    static CameraUpdate make(const AreaRect& area, std::int64_t levelLimit = kNoLevelLimit);

    /// Returns to where the camera is now.
    static CameraUpdate make(const OrvexMap& mapView);

    /// Looks at a point.
    static CameraUpdate make(const MapPoint& target, const OrvexMap& mapView);

    /// Zooms.
    static CameraUpdate make(std::int64_t zoomLevel, const OrvexMap& mapView);

    /// Turns and tilts, to angles in radians.
    static CameraUpdate make(double rotation, double tilt, const OrvexMap& mapView);

    /// Looks at a point and zooms.
    static CameraUpdate make(const MapPoint& target, std::int64_t zoomLevel,
                             const OrvexMap& mapView);

    /// Looks at a point, zooms, turns and tilts, to angles in radians.
    static CameraUpdate make(const MapPoint& target, std::int64_t zoomLevel, double rotation,
                             double tilt, const OrvexMap& mapView);

    bool operator==(const CameraUpdate&) const = default;

    /// Says which one of the next three is present.
    CameraUpdateType type() const { return _type; }

    /// Present for `Position` and `Orientation`.
    const std::optional<CameraPosition>& cameraPosition() const { return _cameraPosition; }
    /// Present for `Transform`.
    const std::optional<CameraTransform>& cameraTransform() const { return _cameraTransform; }
    /// Present for `Area`.
    const std::optional<AreaRect>& area() const { return _area; }

    /// `kNoLevelLimit` for anything but an area.
    std::int64_t levelLimit() const { return _levelLimit; }

private:
    CameraUpdateType _type;
    std::optional<CameraPosition> _cameraPosition;
    std::optional<CameraTransform> _cameraTransform;
    std::optional<AreaRect> _area;
    std::int64_t _levelLimit = kNoLevelLimit;
};

/// How `OrvexMap::animateCamera` gets to its goal.
struct CameraAnimationOptions {
    /// On a long move, first rise until both ends are in view, then descend.
    bool autoElevation = false;

    /// Wait for a running animation to end, rather than stop it.
    bool consecutive = false;

    /// 0 lets the engine choose. Only the low 32 bits count.
    std::uint64_t durationInMillis = 0;

    bool operator==(const CameraAnimationOptions&) const = default;
};

}  // namespace orvex::maps
