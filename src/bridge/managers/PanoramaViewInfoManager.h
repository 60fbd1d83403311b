/*
 * Declares the host-facing controls of a panorama view: visibility, refresh and size.
 */
#pragma once

#include "bridge/APIManager.h"
#include "public_api/values/protocols/PanoramaViewInfoManagerProtocol.h"

namespace orvex::bridge {

/// Drives the engine's manager of the same name, `app::api::PanoramaViewInfoManager`
/// (`panorama/app/api/PanoramaViewInfoManager.h`).
class PanoramaViewInfoManager final : public APIManager, public PanoramaViewInfoManagerProtocol {
public:
    using APIManager::APIManager;

    void setVisible(bool visible, const std::string& viewName) override;
    bool isVisible(const std::string& viewName) override;
    void forceRefresh(const std::string& viewName) override;
    // `view` is held weakly until the resize is done, so a host that has gone away is simply not
    // told.
    void setViewport(const std::string& viewName, const maps::Rect& rect,
                     std::weak_ptr<ViewChangeDelegate> view) override;
};

}  // namespace orvex::bridge
