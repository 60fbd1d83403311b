#pragma once

// How the engine's side reaches a public view. Views implement these; a host has no use for them.
// Every call comes on the UI thread.

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/Types.h>

#include <string>
#include <vector>

namespace orvex::bridge {

/// Hears of what happens in a view.
class NativeEventDelegate {
public:
    virtual ~NativeEventDelegate() = default;

    virtual void onLabelItem(const std::string& /*labelID*/, const std::string& /*layerID*/,
                             maps::ClickType, const maps::MapPoint& /*position*/) {}
    virtual void onTerrainClicked(maps::ClickType, const maps::MapPoint& /*position*/) {}
    /// The point is in points from the view's top left corner.
    virtual void onViewClicked(maps::ClickType, const maps::Point& /*point*/) {}

    virtual void onGuiClicked(const std::string& /*guiName*/,
                              const std::string& /*componentName*/) {}
    virtual void onGui(const std::string& /*guiName*/, const std::string& /*componentName*/,
                       maps::AnimationState) {}
    virtual void onGuiMoveEvent(const std::string& /*guiName*/,
                                const maps::MapPoint& /*position*/) {}

    virtual void onFocusChanged(bool /*focused*/, const maps::MapPoint& /*point*/) {}

    virtual void onMoveStarted(maps::MoveBy) {}
    virtual void onMoveEnded(maps::MoveBy) {}
    /// Comes once for each camera request that asked for it, in the order of the requests.
    virtual void onCameraCallback(bool /*finished*/) {}

    virtual void onWayscapeRequestResultReceived(const std::string& /*panoID*/,
                                                 const maps::MapPoint& /*position*/,
                                                 const std::vector<std::string>& /*prevItems*/,
                                                 const std::vector<std::string>& /*addresses*/) {}
    virtual void onNoResult() {}
    virtual void onRequestFailed() {}
    virtual void onInvalidRequest() {}
    virtual void onPanoramaUpdated(const std::string& /*panoID*/) {}

    /// Nothing more will be heard: the view has been removed, or its engine stopped.
    virtual void onDisconnected() {}
};

/// Hears the outcome of changes that the view itself asked for.
class ViewChangeDelegate {
public:
    virtual ~ViewChangeDelegate() = default;

    /// The engine has taken the new viewport.
    virtual void resizeCallback() {}
    /// The engine has taken the new margins.
    virtual void onMarginUpdated() {}

    virtual void onViewInfoChanged() {}
    virtual void onViewInfoChangeFailure() {}
};

}  // namespace orvex::bridge
