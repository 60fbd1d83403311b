#pragma once

#include <orvex/maps/Coordinates.h>

#include <cstdint>
#include <optional>
#include <string>

namespace orvex::maps {

/// The kind of view that a `ViewInfo` describes.
enum class ViewInfoType : std::int64_t {
    Map = 0,
    Wayscape = 1,
};

/// Describes a view to `OXController::addView`. A plain value, for any thread; make a `MapviewInfo`
/// or a `WayscapeInfo`.
class ViewInfo {
public:
    /// `dev` marks a view that is under development. It is kept and has no effect.
    ViewInfo(std::string appName, std::string viewName, ViewInfoType type, std::string viewInfoName,
             bool enabled, bool dev);

    ViewInfo(const ViewInfo&) = default;
    ViewInfo& operator=(const ViewInfo&) = default;
    virtual ~ViewInfo() = default;

    /// The host's own name for the view, unique within its controller.
    const std::string& viewName() const { return _viewName; }

    /// The application under which the map service keeps the view's configuration.
    const std::string& appName() const { return _appName; }

    /// The name of that configuration, such as "map" for a map, or "orvex_wayscape" for
    /// panoramas: the names that the local map service serves.
    const std::string& viewInfoName() const { return _viewInfoName; }

    /// Whether the view is visible as soon as it exists.
    bool enabledInitially() const { return _initialShow; }

    /// A map or a street-level panorama; `MapviewInfo` and `WayscapeInfo` set it.
    ViewInfoType viewInfoType() const { return _viewInfoType; }

    /// As given to the constructor.
    bool dev() const { return _dev; }

private:
    std::string _viewName;
    std::string _appName;
    std::string _viewInfoName;
    bool _initialShow;
    ViewInfoType _viewInfoType;
    bool _dev;
};

/// Describes a map, and where its camera starts.
class MapviewInfo : public ViewInfo {
public:
    /// Without a position, the map starts at 126.978 degrees east, 37.567 north. `dummy` is
    /// ignored.
    MapviewInfo(std::string viewName, std::string appName, std::string viewInfoName,
                const std::optional<MapPoint>& defaultPosition, std::int64_t defaultLevel,
                bool enabled = true, bool dev = false, bool dummy = false);

    /// The place that the map starts on.
    const MapPoint& defaultPosition() const { return _defaultPosition; }

    /// The map starts at the nearest zoom level that it has, at `OrvexMap::heightAtLevel` of it:
    /// half-way through the level in height.
    std::int64_t defaultLevel() const { return _defaultLevel; }

private:
    MapPoint _defaultPosition;
    std::int64_t _defaultLevel;
};

/// Describes a street-level panorama view.
class WayscapeInfo : public ViewInfo {
public:
    /// Its application is always "wayscape". `viewInfoName` names the panoramas' configuration,
    /// such as "orvex_wayscape", the panoramas that the local map service serves.
    WayscapeInfo(std::string viewName, std::string viewInfoName, bool enabled = true,
                 bool dev = false);
};

}  // namespace orvex::maps
