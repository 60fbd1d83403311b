/*
 * Declares the host-facing controls of map views, each call naming the view it is meant for. The
 * one state held here is the map of view info names, which posted changes write and
 * `getViewInfoName` reads.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "bridge/APIManager.h"
#include "public_api/values/protocols/MapViewInfoManagerProtocol.h"

namespace orvex::bridge {

/// Drives the engine's manager of the same name, and its tile grid.
/// Its namesake in the engine is `app::api::MapViewInfoManager`
/// (`app/api/map/MapViewInfoManager.h`).
class MapViewInfoManager final : public APIManager, public MapViewInfoManagerProtocol {
public:
    using APIManager::APIManager;

    // Empty for a view whose info was never changed through this object, whatever the engine
    // itself may show there.
    std::optional<std::string> getViewInfoName(const std::string& viewName) override;
    void changeViewInfoWithAppName(const std::string& appName, const std::string& viewInfoName,
                                   const std::string& viewName, bool dev) override;
    void setVisible(bool visible, const std::string& viewName) override;
    bool isVisible(const std::string& viewName) override;
    bool isFocused(const std::string& viewName) override;
    void forceRefresh(const std::string& viewName) override;
    // The rectangle is in the host's units. `view` is told once the engine has taken it, if it
    // still exists then.
    void setViewport(const std::string& viewName, const maps::Rect& rect,
                     std::weak_ptr<ViewChangeDelegate> view) override;
    // The insets are in the host's units too, and are scaled by the view's screen scale before the
    // engine gets them.
    void setVirtualViewport(const maps::EdgeInsets& insets, std::weak_ptr<ViewChangeDelegate> view,
                            const std::string& viewName) override;
    // In the engine's terms, not as the rectangle given to `setViewport`; zero where there is no
    // answer.
    base::toolkit::RectangleI getViewport(const std::string& viewName) override;
    base::toolkit::RectangleI getVirtualViewport(const std::string& viewName) override;
    math::Vector2d getVirtualViewportCenter(const std::string& viewName) override;
    void showOverlay(const std::string& overlayName, const std::string& viewName) override;
    void hideOverlay(const std::string& overlayName, const std::string& viewName) override;
    std::int64_t getMinLevel(const std::string& viewName) override;
    std::int64_t getMaxLevel(const std::string& viewName) override;
    std::int64_t getCameraMinLevel(const std::string& viewName) override;
    void setShowTileGrid(bool show, const std::string& viewName) override;

private:
    using Names = std::map<std::string, std::string>;

    /// By view name. Shared with the tasks, which write it.
    const std::shared_ptr<Names> _viewInfoNames = std::make_shared<Names>();
};

}  // namespace orvex::bridge
