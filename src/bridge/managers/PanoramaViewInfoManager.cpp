/*
 * Passes visibility, refresh and resize calls on to the engine's manager of a panorama view, found
 * by view name. Changes are posted and the visibility is queried, and nothing is stored on this
 * side.
 */
#include "bridge/managers/PanoramaViewInfoManager.h"

#include "bridge/managers/TellingResized.h"
#include "common/Log.h"
#include "panorama/app/api/PanoramaViewInfoManager.h"

namespace orvex::bridge {

namespace {

using ViewInfo = app::api::PanoramaViewInfoManager;

}  // namespace

void PanoramaViewInfoManager::setVisible(bool visible, const std::string& viewName) {
    _post<ViewInfo>(viewName, &ViewInfo::setVisible, visible);
}

bool PanoramaViewInfoManager::isVisible(const std::string& viewName) {
    return _query<ViewInfo>(viewName, &ViewInfo::isVisible);
}

void PanoramaViewInfoManager::forceRefresh(const std::string& viewName) {
    _post<ViewInfo>(viewName, &ViewInfo::resetAllLayers);
}

void PanoramaViewInfoManager::setViewport(const std::string& viewName, const maps::Rect& rect,
                                          std::weak_ptr<ViewChangeDelegate> view) {
    _post<ViewInfo>(viewName, [viewName, rect, view](ViewInfo& viewInfo, const HostedView& hosted) {
        // Worked out inside the task, because the conversion from the host's rectangle needs the
        // hosted view.
        const base::toolkit::RectangleI viewport = hosted.toViewport(rect);
        common::log2Info(common::kApiTag, "Resize[%s] : (%d, %d)", viewName.c_str(), viewport.width,
                         viewport.height);
        // The host is told after the engine has the rectangle, and also when `setViewport` fails
        // with `std::bad_alloc`, which then goes on to the caller.
        TellingResized(view, [&] { viewInfo.setViewport(viewport); });
    });
}

}  // namespace orvex::bridge
