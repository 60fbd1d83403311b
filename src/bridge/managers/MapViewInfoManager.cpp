/*
 * Passes the host's calls about a map view on to engine managers looked up by view name. Changes
 * go through `_post` and reads through `_query` or `_tryQuery`; `getViewInfoName` alone answers
 * from a map kept on this side. That map is filled by the task that `changeViewInfoWithAppName`
 * posts, so the two work as a pair. Sizes arrive in the host's units and are turned into pixels
 * inside the task, where the hosted view and its screen scale are at hand.
 */
#include "bridge/managers/MapViewInfoManager.h"

#include "app/api/dev/MapTileGridManager.h"
#include "app/api/map/MapViewInfoManager.h"
#include "bridge/managers/TellingResized.h"
#include "common/Log.h"

namespace orvex::bridge {

using base::toolkit::RectangleI;

namespace {

using ViewInfo = app::api::MapViewInfoManager;
using TileGrid = app::api::dev::MapTileGridManager;

// Multiplies in double and narrows to float last: an inset of 10 at scale 2 gives 20 pixels. The
// result is filled by position, in the order left, right, top, bottom.
base::toolkit::MarginF ToPixels(const maps::EdgeInsets& insets, float screenScale) {
    const auto pixels = [=](double points) { return static_cast<float>(points * screenScale); };
    return {pixels(insets.left), pixels(insets.right), pixels(insets.top), pixels(insets.bottom)};
}

}  // namespace

// Gives a copy of the last name recorded for the view, or nothing where no change has been
// recorded for it. A change that is posted but has not run yet does not show here.
std::optional<std::string> MapViewInfoManager::getViewInfoName(const std::string& viewName) {
    const auto found = _viewInfoNames->find(viewName);
    return found != _viewInfoNames->end() ? std::optional(found->second) : std::nullopt;
}

void MapViewInfoManager::changeViewInfoWithAppName(const std::string& appName,
                                                   const std::string& viewInfoName,
                                                   const std::string& viewName, bool dev) {
    // With `dev` true, `useServiceAddress` is false, and the other way round.
    const app::api::MapViewData data{
        .viewType = viewInfoName, .appName = appName, .useServiceAddress = !dev};
    // The task holds its own reference to the map, so the map stays alive even if this manager
    // goes first. The name is recorded after the engine call, so a change that throws leaves the
    // earlier name in place.
    _post<ViewInfo>(viewName, [data, viewName, names = _viewInfoNames](ViewInfo& viewInfo) {
        viewInfo.changeViewInfo(data);
        (*names)[viewName] = data.viewType;
    });
}

void MapViewInfoManager::setVisible(bool visible, const std::string& viewName) {
    _post<ViewInfo>(viewName, &ViewInfo::setVisible, visible);
}

bool MapViewInfoManager::isVisible(const std::string& viewName) {
    return _query<ViewInfo>(viewName, &ViewInfo::isVisible);
}

bool MapViewInfoManager::isFocused(const std::string& viewName) {
    return _query<ViewInfo>(viewName, &ViewInfo::isFocused);
}

void MapViewInfoManager::forceRefresh(const std::string& viewName) {
    _post<ViewInfo>(viewName, &ViewInfo::resetAllLayers);
}

void MapViewInfoManager::setViewport(const std::string& viewName, const maps::Rect& rect,
                                     std::weak_ptr<ViewChangeDelegate> view) {
    _post<ViewInfo>(viewName, [viewName, rect, view](ViewInfo& viewInfo, const HostedView& hosted) {
        const RectangleI viewport = hosted.toViewport(rect);
        common::log2Info(common::kApiTag, "Resize[%s] : (%d, %d)", viewName.c_str(), viewport.width,
                         viewport.height);
        // Capturing by reference is fine here, since `TellingResized` runs the lambda before it
        // returns. The host hears of the resize after the engine has the new rectangle.
        TellingResized(view, [&] { viewInfo.setViewport(viewport); });
    });
}

void MapViewInfoManager::setVirtualViewport(const maps::EdgeInsets& insets,
                                            std::weak_ptr<ViewChangeDelegate> view,
                                            const std::string& viewName) {
    _post<ViewInfo>(viewName, [insets, view](ViewInfo& viewInfo, const HostedView& hosted) {
        viewInfo.setVirtualViewport(ToPixels(insets, hosted.screenScale()));
        // The host's delegate is held weakly: if it is gone by now, the margins still apply and
        // nobody is told.
        if (const auto delegate = view.lock()) {
            delegate->onMarginUpdated();
        }
    });
}

RectangleI MapViewInfoManager::getViewport(const std::string& viewName) {
    // Without an answer from the view this is the zero rectangle, which a caller cannot tell from
    // a viewport that is really empty.
    return _tryQuery<ViewInfo>(viewName, &ViewInfo::getViewport).value_or(RectangleI::Zero());
}

RectangleI MapViewInfoManager::getVirtualViewport(const std::string& viewName) {
    return _tryQuery<ViewInfo>(viewName, &ViewInfo::getVirtualViewport)
        .value_or(RectangleI::Zero());
}

math::Vector2d MapViewInfoManager::getVirtualViewportCenter(const std::string& viewName) {
    return _query<ViewInfo>(viewName, &ViewInfo::getVirtualViewportCenter);
}

void MapViewInfoManager::showOverlay(const std::string& overlayName, const std::string& viewName) {
    _post<ViewInfo>(viewName, &ViewInfo::showOverlayMap, overlayName);
}

void MapViewInfoManager::hideOverlay(const std::string& overlayName, const std::string& viewName) {
    _post<ViewInfo>(viewName, &ViewInfo::hideOverlayMap, overlayName);
}

std::int64_t MapViewInfoManager::getMinLevel(const std::string& viewName) {
    return _query<ViewInfo>(viewName, &ViewInfo::getMinLevel);
}

std::int64_t MapViewInfoManager::getMaxLevel(const std::string& viewName) {
    return _query<ViewInfo>(viewName, &ViewInfo::getMaxLevel);
}

std::int64_t MapViewInfoManager::getCameraMinLevel(const std::string& viewName) {
    return _query<ViewInfo>(viewName, &ViewInfo::getCameraMinLevel);
}

void MapViewInfoManager::setShowTileGrid(bool show, const std::string& viewName) {
    // This goes to the tile grid's manager, not to the view info. Hiding mirrors showing in
    // reverse order, so that both grid calls are made while the grid is enabled.
    _post<TileGrid>(viewName, [show](TileGrid& grid) {
        if (show) {
            grid.enable();
            grid.showGrid();
        } else {
            grid.hideGrid();
            grid.disable();
        }
    });
}

}  // namespace orvex::bridge
