/*
 * Builds the descriptions of map views and Wayscape views, whose constructors pass the common
 * values on to `ViewInfo` and add what is particular to their kind.
 */
#include <orvex/maps/ViewInfo.h>

#include <utility>

namespace orvex::maps {

namespace {

constexpr CartesianCoordinate kDefaultPositionInWTM{198084.0, 451902.0};
constexpr char kWayscapeAppName[] = "wayscape";

// The conversion from WTM runs only where the position is absent, and at the time of the call, not
// at static initialisation.
MapPoint OrDefaultPosition(const std::optional<MapPoint>& position) {
    return position ? *position
                    : MapPoint(MapCoordConverter::fromWTMToWGS84(kDefaultPositionInWTM));
}

}  // namespace

ViewInfo::ViewInfo(std::string appName, std::string viewName, ViewInfoType type,
                   std::string viewInfoName, bool enabled, bool dev)
    : _viewName(std::move(viewName)),
      _appName(std::move(appName)),
      _viewInfoName(std::move(viewInfoName)),
      _initialShow(enabled),
      _viewInfoType(type),
      _dev(dev) {}

// The view's name comes first here, but the app's name comes first in `ViewInfo`, so the two
// change places on the way; both are strings, and a mix-up would still compile. The last flag has
// no effect.
MapviewInfo::MapviewInfo(std::string viewName, std::string appName, std::string viewInfoName,
                         const std::optional<MapPoint>& defaultPosition, std::int64_t defaultLevel,
                         bool enabled, bool dev, bool /*dummy*/)
    : ViewInfo(std::move(appName), std::move(viewName), ViewInfoType::Map, std::move(viewInfoName),
               enabled, dev),
      _defaultPosition(OrDefaultPosition(defaultPosition)),
      _defaultLevel(defaultLevel) {}

WayscapeInfo::WayscapeInfo(std::string viewName, std::string viewInfoName, bool enabled, bool dev)
    : ViewInfo(kWayscapeAppName, std::move(viewName), ViewInfoType::Wayscape,
               std::move(viewInfoName), enabled, dev) {}

}  // namespace orvex::maps
