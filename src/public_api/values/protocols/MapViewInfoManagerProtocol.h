#pragma once

#include <orvex/maps/NativeEventDelegate.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/toolkit/Rectangle.h"
#include "math/algebra/Vector2.h"
#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::bridge {

/// A map view as a whole: its configuration, visibility, viewport, overlays and levels.
class MapViewInfoManagerProtocol : public ManagerProtocol {
public:
    static constexpr std::string_view kName = "MapViewInfoManagerProtocol";

    /// The configuration that the view was last asked to change to, if it ever was.
    virtual std::optional<std::string> getViewInfoName(const std::string& viewName) = 0;
    virtual void changeViewInfoWithAppName(const std::string& appName,
                                           const std::string& viewInfoName,
                                           const std::string& viewName, bool dev) = 0;

    virtual void setVisible(bool visible, const std::string& viewName) = 0;
    virtual bool isVisible(const std::string& viewName) = 0;
    virtual bool isFocused(const std::string& viewName) = 0;

    /// Loads every layer again.
    virtual void forceRefresh(const std::string& viewName) = 0;

    /// Takes points. `view` gets `resizeCallback` afterwards.
    virtual void setViewport(const std::string& viewName, const maps::Rect& rect,
                             std::weak_ptr<ViewChangeDelegate> view) = 0;

    /// The virtual viewport is the viewport less the insets, which are in points. `view` gets
    /// `onMarginUpdated` afterwards.
    virtual void setVirtualViewport(const maps::EdgeInsets& insets,
                                    std::weak_ptr<ViewChangeDelegate> view,
                                    const std::string& viewName) = 0;

    /// These three answer in pixels.
    virtual base::toolkit::RectangleI getViewport(const std::string& viewName) = 0;
    virtual base::toolkit::RectangleI getVirtualViewport(const std::string& viewName) = 0;
    virtual math::Vector2d getVirtualViewportCenter(const std::string& viewName) = 0;

    virtual void showOverlay(const std::string& overlayName, const std::string& viewName) = 0;
    virtual void hideOverlay(const std::string& overlayName, const std::string& viewName) = 0;

    virtual std::int64_t getMinLevel(const std::string& viewName) = 0;
    virtual std::int64_t getMaxLevel(const std::string& viewName) = 0;
    virtual std::int64_t getCameraMinLevel(const std::string& viewName) = 0;

    /// Outlines the tiles, as an aid to development.
    virtual void setShowTileGrid(bool show, const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
