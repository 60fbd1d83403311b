#pragma once

// How the engine's side reaches a public view. Views implement these; a host has no use for them.
// Every call comes on the UI thread.

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/Types.h>

#include <string>
#include <vector>

namespace orvex::bridge {

/// Hears of what happens in a view. Positions are in degrees; a click type tells a tap from a
/// double tap, a long press and anything else.
class NativeEventDelegate {
public:
    virtual ~NativeEventDelegate() = default;

    /// A label was clicked. The ids are the engine's: an application's POI comes under its own id,
    /// and a map reads one that begins with "api_" and names none of its POIs as the rest of it.
    virtual void onLabelItem(const std::string& /*labelID*/, const std::string& /*layerID*/,
                             maps::ClickType, const maps::MapPoint& /*position*/) {}
    /// The ground was clicked.
    virtual void onTerrainClicked(maps::ClickType, const maps::MapPoint& /*position*/) {}
    /// The point is in points from the view's top left corner.
    virtual void onViewClicked(maps::ClickType, const maps::Point& /*point*/) {}

    /// A component of a GUI item was clicked, its animation changed state, or the item moved.
    virtual void onGuiClicked(const std::string& /*guiName*/,
                              const std::string& /*componentName*/) {}
    virtual void onGui(const std::string& /*guiName*/, const std::string& /*componentName*/,
                       maps::AnimationState) {}
    virtual void onGuiMoveEvent(const std::string& /*guiName*/,
                                const maps::MapPoint& /*position*/) {}

    /// The first finger came down on the view, or the last one lifted.
    virtual void onFocusChanged(bool /*focused*/, const maps::MapPoint& /*point*/) {}

    /// The camera starts to move, or comes to rest, and why.
    virtual void onMoveStarted(maps::MoveBy) {}
    virtual void onMoveEnded(maps::MoveBy) {}
    /// Comes once for each camera request that asked for it, in the order of the requests.
    virtual void onCameraCallback(bool /*finished*/) {}

    /// The outcomes of a panorama request: a panorama, none there, a failure, an invalid request.
    virtual void onWayscapeRequestResultReceived(const std::string& /*panoID*/,
                                                 const maps::MapPoint& /*position*/,
                                                 const std::vector<std::string>& /*prevItems*/,
                                                 const std::vector<std::string>& /*addresses*/) {}
    virtual void onNoResult() {}
    virtual void onRequestFailed() {}
    virtual void onInvalidRequest() {}
    /// A panorama view shows another panorama.
    virtual void onPanoramaUpdated(const std::string& /*panoID*/) {}

    /// Nothing more will be heard: the view has been removed, or its engine stopped. It may be
    /// called as its connection is destroyed, so it throws nothing.
    virtual void onDisconnected() noexcept {}
};

/// Hears the outcome of changes that the view itself asked for.
class ViewChangeDelegate {
public:
    virtual ~ViewChangeDelegate() = default;

    /// The engine has taken the new viewport.
    virtual void resizeCallback() {}
    /// The engine has taken the new margins.
    virtual void onMarginUpdated() {}

    /// The configuration that the view asked for is in place, or could not be loaded.
    virtual void onViewInfoChanged() {}
    virtual void onViewInfoChangeFailure() {}
};

}  // namespace orvex::bridge
