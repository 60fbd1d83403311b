#pragma once

// What the handlers of views and labels are told. A copy keeps its view and its item alive.

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/Types.h>

#include <memory>
#include <string>

namespace orvex::maps {

class Label;
class OrvexMap;
class ViewBase;

/// A view was tapped.
struct ViewInteractionEventParam {
    std::shared_ptr<ViewBase> view;
    /// In points from the view's top left corner.
    Point point;
};

/// Some POI was tapped: one of the map's own, or one of the application's.
struct PoisInteractionEventParam {
    std::shared_ptr<OrvexMap> orvexMap;
    std::string poiID;
    std::string layerID;
    MapPoint position;
};

/// The POI that has the handler was tapped.
struct PoiInteractionEventParam {
    std::shared_ptr<OrvexMap> orvexMap;
    std::shared_ptr<Label> poiItem;
};

/// The ground was tapped or pressed.
struct TerrainInteractionEventParam {
    std::shared_ptr<OrvexMap> orvexMap;
    MapPoint position;
};

/// A view has the focus from when the first finger touches it until the last finger lifts.
struct FocusChangedEventParam {
    std::shared_ptr<ViewBase> view;
    /// True when the view gained the focus.
    bool focus = false;
};

/// The camera starts or stops moving.
struct CameraActionEventParam {
    std::shared_ptr<ViewBase> view;
    MoveBy by = MoveBy::NoGesture;
};

}  // namespace orvex::maps
