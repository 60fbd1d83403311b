#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/GuiComponents.h>
#include <orvex/maps/Types.h>
#include <orvex/maps/WayscapeLookAt.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "public_api/values/protocols/GestureSwitchProtocol.h"
#include "public_api/values/protocols/MapCameraManagerProtocol.h"

namespace orvex::bridge {

/// Asks a panorama view for panoramas, links a map to it, places its logo and switches its
/// gestures. The outcome of a request reaches the view's `NativeEventDelegate`.
class PanoramaManagerProtocol : public GestureSwitchProtocol {
public:
    static constexpr std::string_view kName = kPanoramaName;

    /// The panorama `panoID` near `position`, or without an id the nearest one to it.
    virtual void requestWayscapeWithPanoViewName(
        const std::string& panoViewName, const std::optional<std::string>& panoID,
        const maps::MapPoint& position,
        const std::optional<std::vector<maps::PanoramaMarker>>& markers,
        const std::optional<maps::WayscapeLookAt>& lookAt) = 0;

    /// 0 goes back to the panorama that the last request found, n to its n-th newest past one.
    virtual void requestPrevWayscapeWithPanoViewName(const std::string& panoViewName,
                                                     std::int64_t index) = 0;

    /// The map view follows the panorama, and turning the map turns the panorama.
    virtual void bindMinimapWithMapViewName(const std::string& mapViewName,
                                            const std::string& panoViewName) = 0;
    virtual void unbindMinimap(const std::string& panoViewName) = 0;
    /// The name of the map view that follows the panorama now, as the last frame left it; empty
    /// when none does.
    virtual std::string getMinimapName(const std::string& panoViewName) = 0;

    /// `offset` is in points from the corner or edge that `origin` names.
    virtual void setLogoPosition(const maps::GuiAlignment& origin, const maps::Point& offset,
                                 const std::string& viewName) = 0;

    /// The direction through a point of the view, in points: x the pan, y the tilt, z 0, in the
    /// convention of `WayscapeLookAt`.
    virtual EulerAngle getPanoramaCameraOrientation(const maps::Point& point,
                                                    const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
