#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/Types.h>

#include <string>

namespace orvex::maps {

class OrvexMap;

/// Hears of everything that happens in a map; override what is of interest. Each method is called
/// on the UI thread, inside a frame, after the handlers of the same happening.
class OrvexMapEventDelegate {
public:
    virtual ~OrvexMapEventDelegate() = default;

    /// The first finger came down on the map, or the last one lifted.
    virtual void orvexMapFocusDidChangedWithOrvexMap(OrvexMap&, bool /*focus*/) {}

    /// A new `viewRect` has taken effect.
    virtual void orvexMapDidResized(OrvexMap&) {}

    /// New `margins` have taken effect.
    virtual void orvexMapMarginDidUpdated(OrvexMap&) {}

    /// A single tap anywhere, in points from the map's top left corner.
    virtual void orvexMapDidTappedWithOrvexMap(OrvexMap&, const Point& /*point*/) {}

    /// A single or double tap on the ground.
    virtual void terrainDidTappedWithOrvexMap(OrvexMap&, const MapPoint& /*position*/) {}

    /// A long press on the ground.
    virtual void terrainDidLongPressedWithOrvexMap(OrvexMap&, const MapPoint& /*position*/) {}

    /// A single or double tap on a POI, the map's own or the application's.
    virtual void poiDidTappedWithOrvexMap(OrvexMap&, const std::string& /*layerID*/,
                                          const std::string& /*poiID*/,
                                          const MapPoint& /*position*/) {}

    /// A tap on the compass.
    virtual void compassDidTappedWithOrvexMap(OrvexMap&) {}

    /// The camera starts to move.
    virtual void cameraWillMoveWithOrvexMap(OrvexMap&, MoveBy) {}

    /// The camera has come to rest.
    virtual void cameraDidStoppedWithOrvexMap(OrvexMap&, MoveBy) {}

    /// `changeViewInfo` has succeeded.
    virtual void onViewInfoChangedWithOrvexMap(OrvexMap&, const std::string& /*viewInfoName*/) {}

    /// `changeViewInfo` has failed, and the map stays as it was.
    virtual void onViewInfoChangeFailureWithOrvexMap(OrvexMap&,
                                                     const std::string& /*viewInfoName*/) {}
};

}  // namespace orvex::maps
