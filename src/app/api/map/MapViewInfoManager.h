#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/api/ApiManagerBase.h"
#include "app/api/map/ViewData.h"
#include "base/command/ICommand.h"
#include "base/toolkit/Margin.h"
#include "content/ContentManagerOption.h"
#include "math/algebra/Vector2.h"

namespace orvex::app::api {

/// Makes map views, and changes what one is: its configuration, style, overlays, area and
/// visibility.
/// The bridge's `MapViewInfoManager` (`bridge/managers/MapViewInfoManager.h`) turns the host's
/// calls into calls of this one.
class MapViewInfoManager final : public NamedApiManager<MapViewInfoManager> {
public:
    static constexpr std::string_view _Name = "map_view_info_manager";
    using NamedApiManager::NamedApiManager;

    /// Blocks until the configuration has been loaded or has failed, and returns the view either
    /// way. Null only while the engine is stopped.
    static std::shared_ptr<view::IRenderView> CreateMapView(IAppEngine* engine,
                                                            const ViewData& data);

    /// How much a view may spend on loading, on this device.
    static content::ContentManagerOption GetPerformanceOption(const AppInfo& appInfo);

    /// Both are carried out by a later command, and displace an earlier request that still waits.
    /// Asking for the view type that is shown, or was last asked for, does nothing.
    void changeViewInfo(const MapViewData& data);
    void changeMapStyle(const std::string& style);

    void resetAllLayers();

    /// The choice is remembered, and applies to every later configuration that has the overlay.
    void showOverlayMap(const std::string& id) { _switchOverlay(id, true); }
    void hideOverlayMap(const std::string& id) { _switchOverlay(id, false); }

    /// Moves the passes of that name within the technique.
    void setEffectZOrder(const std::string& passName, int zOrder);

    void setViewport(const base::toolkit::RectangleI& rectangle);
    base::toolkit::RectangleI getViewport() const;

    /// Margins in pixels, which stay when the viewport changes.
    void setVirtualViewport(const base::toolkit::MarginF& margins);
    base::toolkit::RectangleI getVirtualViewport() const;
    math::Vector2d getVirtualViewportCenter() const;

    int getCameraMinLevel() const;
    int getMinLevel() const;
    int getMaxLevel() const;

    void setVisible(bool visible);
    bool isVisible() const;
    bool isFocused() const;

    void addApiManager(const std::shared_ptr<IApiManager>& manager);
    std::shared_ptr<IApiManager> getApiManager(std::string_view name) const;
    void removeApiManager(std::string_view name);

private:
    using Pending = std::shared_ptr<base::command::ICommand>;

    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;

    config::IViewManager& _getViewManager() const;
    void _post(Pending& pending, base::command::Task task);
    void _noteShownViewType();
    void _switchOverlay(const std::string& id, bool shown);
    void _applyMargins();

    std::map<std::string, bool> _overlayStates;
    Pending _viewInfoChange;
    Pending _styleChange;
    base::toolkit::MarginF _margins = base::toolkit::MarginF::Zero();
    base::event::Subscription _viewportChanged;
    std::string _viewType;  ///< Empty while nothing is shown or asked for.
};

}  // namespace orvex::app::api
