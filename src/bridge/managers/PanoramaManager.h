#pragma once

#include "bridge/APIManager.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "public_api/values/protocols/PanoramaManagerProtocol.h"

namespace orvex::bridge {

/// Drives the panorama managers of the engine's panorama views: requests, the minimap, the logo,
/// the gestures. A view or a manager that is missing makes a call do nothing, and a query answer
/// zero.
class PanoramaManager final : public APIManager, public PanoramaManagerProtocol {
public:
    using APIManager::APIManager;

    void requestWayscapeWithPanoViewName(
        const std::string& panoViewName, const std::optional<std::string>& panoID,
        const maps::MapPoint& position,
        const std::optional<std::vector<maps::PanoramaMarker>>& markers,
        const std::optional<maps::WayscapeLookAt>& lookAt) override;
    void requestPrevWayscapeWithPanoViewName(const std::string& panoViewName,
                                             std::int64_t index) override;
    void bindMinimapWithMapViewName(const std::string& mapViewName,
                                    const std::string& panoViewName) override;
    void unbindMinimap(const std::string& panoViewName) override;
    std::string getMinimapName(const std::string& panoViewName) override;
    void setLogoPosition(const maps::GuiAlignment& origin, const maps::Point& offset,
                         const std::string& viewName) override;
    void setGestureEnable(bool enable, maps::GestureType gestureType,
                          const std::string& viewName) override;
    EulerAngle getPanoramaCameraOrientation(const maps::Point& point,
                                            const std::string& viewName) override;

    /// The engine's look-at for a public one.
    static app::api::WayscapeLookAt getLookAt(const maps::WayscapeLookAt& lookAt);
};

}  // namespace orvex::bridge
