#pragma once

#include <orvex/maps/NativeEventDelegate.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/ImageConversion.h"

namespace orvex::bridge {

/// Delivers each event to the public view that it concerns, if that still exists. Owned by the
/// controller. UI thread only.
class NativeConnector {
public:
    using Strings = std::vector<std::string>;

    ~NativeConnector();

    /// Replaces an earlier entry of that name.
    void setDelegate(std::weak_ptr<NativeEventDelegate> view, const std::string& viewName);

    /// Tells the view so, as the connector's end does.
    void removeDelegateForView(const std::string& viewName);
    std::shared_ptr<NativeEventDelegate> getDelegate(const std::string& viewName) const;

    static maps::ClickType convertToClickType(std::uint32_t clickType);

    /// From the number of a `GuiApplicationEventType`.
    static maps::AnimationState convertToAnimationState(std::uint32_t eventType);

    /// These two take longitude and latitude, in degrees.
    void onLabelClicked(const std::string& layerID, const std::string& labelID,
                        const std::string& viewName, double x, double y, int clickType) const;
    void onTerrainClickedInMapView(const std::string& viewName, double x, double y,
                                   int clickType) const;

    /// These three take Web Mercator metres. Of all map objects, only the terrain is reported.
    void onMapObject(const std::string& objectID, const std::string& layerName, int clickType,
                     const std::string& viewName, double x, double y) const;
    void onFocusChanged(const std::string& viewName, bool focused, double x, double y) const;
    void onGuiMoveEventAt(const std::string& viewName, const std::string& guiName, int eventType,
                          double x, double y) const;

    /// Takes the view's pixels.
    void onRenderView(const std::string& viewName, int clickType, double x, double y) const;

    void onCameraMoveStart(const std::string& viewName, int actionType) const;
    void onCameraMoveEnd(const std::string& viewName, int actionType) const;
    void onCameraCallback(const std::string& viewName, bool finished) const;

    void onGuiEventAt(const std::string& viewName, const std::string& guiName,
                      const std::string& componentName, int eventType) const;

    void onWayscapeRequestResultReceived(const std::string& viewName, const std::string& panoID,
                                         const Strings& menus, const Strings& addresses,
                                         const maps::MapPoint& position) const;
    void onWayscapeNoResult(const std::string& viewName) const;
    void onWayscapeRequestFailed(const std::string& viewName) const;
    void onInvalidWayscapeRequest(const std::string& viewName) const;
    void onPanoramaUpdated(const std::string& viewName, const std::string& panoID) const;

    /// Reads an image file; null if that fails.
    ImageDataPtr getImageData(const std::string& path, bool needPacking) const;

private:
    template <class Message, class... Arguments>
    void _send(const std::string& viewName, Message message, const Arguments&... arguments) const;

    std::map<std::string, std::weak_ptr<NativeEventDelegate>> _delegates;
};

}  // namespace orvex::bridge
