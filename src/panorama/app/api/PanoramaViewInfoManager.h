#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/api/ApiManagerBase.h"
#include "app/api/map/ViewData.h"
#include "base/event/Subscription.h"
#include "base/toolkit/Margin.h"
#include "base/toolkit/Rectangle.h"
#include "content/ContentFwd.h"
#include "content/ContentManagerOption.h"
#include "math/algebra/Vector2.h"

namespace orvex::app {
struct AppInfo;
}

namespace orvex::app::api {

/// Which configuration a panorama view asks the service for, when it changes.
struct PanoramaViewData {
    std::int32_t viewKind = 0;  ///< 0: street-level panoramas; no other kind is served.
    std::string viewInfoName = "orvex_wayscape";
    std::string appName = "orvexmap";
    std::int32_t service = 1;  ///< 0 asks the development endpoint.
    std::string variantName = "default";
};

/// Answers for a panorama view as a whole: makes it, changes its configuration, shows and hides
/// it, and keeps a virtual viewport inset by margins that follow its size. Frame thread only.
class PanoramaViewInfoManager final : public NamedApiManager<PanoramaViewInfoManager> {
public:
    static constexpr std::string_view _Name = "panorama_view_info_manager";
    static constexpr std::int32_t _Timeout = 5000;  ///< Milliseconds, for the view's document.

    using NamedApiManager::NamedApiManager;

    /// Makes the view and has its configuration loaded: `viewInfoChanged` or `viewInfoFailed`
    /// of `data` tells the outcome. The camera's place in `data` is not used.
    static std::shared_ptr<view::IRenderView> CreatePanoramaView(IAppEngine* engine,
                                                                 const ViewCreateData& data);
    static content::ContentManagerOption GetPerformanceOption(AppInfo appInfo);

    /// Posts the change; a later one in the same frame replaces it.
    void changeViewInfo(const PanoramaViewData& data);
    void resetAllLayers();
    void showOverlayMap(const std::string& name);
    void hideOverlayMap(const std::string& name);

    void addApiManager(const std::shared_ptr<IApiManager>& manager);
    std::shared_ptr<IApiManager> getApiManager(std::string_view name) const;
    void removeApiManager(std::string_view name);

    void setViewport(const base::toolkit::RectangleI& rectangle);
    base::toolkit::RectangleI getViewport() const;
    /// Pixels in from each edge, kept as fractions of the viewport's size.
    void setVirtualViewport(const base::toolkit::MarginF& margins);
    base::toolkit::RectangleI getVirtualViewport() const;
    math::Vector2d getVirtualViewportCenter() const;

    std::int32_t getMinLevel() const;
    std::int32_t getMaxLevel() const;
    void setVisible(bool visible);
    bool isVisible() const;
    bool isFocused() const;

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    void _updateVirtualViewport();
    void _switchOverlay(const std::string& name, bool shown);

    std::vector<std::string> _overlayIds;
    std::map<std::string, bool> _overlayShown;
    std::shared_ptr<content::ICommand> _pending;
    base::toolkit::MarginI _marginInPixels{0, 0, 0, 0};
    base::toolkit::MarginF _marginRatio{0, 0, 0, 0};
    base::event::Subscription _viewportChanged;
};

}  // namespace orvex::app::api
