#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/event/PanoramaEvent.h"
#include "base/object/IObject.h"
#include "math/Fwd.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::app {

/// The way from the engine's side up to the host. The engine only keeps the object while it runs;
/// the bridge implements it, and its event mediators call it. Frame thread only.
///
/// Positions are Web Mercator metres. Click and move types are the numbers of the public API.
class IAppPlatformInterface : public base::object::IObject {
public:
    using Strings = std::vector<std::string>;

    virtual void onPOIClicked(const std::string& viewName, const std::string& layerId, int reserved,
                              const std::string& labelId, const math::Vector3d& position,
                              int clickType) = 0;
    virtual void onTerrainClicked(const std::string& viewName, int clickType,
                                  const math::Vector3d& position) = 0;
    virtual void onMapObjectClicked(const std::string& viewName, const std::string& layerName,
                                    const std::string& objectId, int clickType,
                                    const math::Vector3d& position) = 0;

    virtual void onMapMoveStart(const std::string& viewName, int moveType) = 0;
    virtual void onMapMoveEnd(const std::string& viewName, int moveType) = 0;
    virtual void onCameraCallback(const std::string& viewName, bool finished) = 0;

    virtual void onFocusChanged(const std::string& viewName, bool focused,
                                const math::Vector3d& position) = 0;

    /// `point` is in the view's pixels.
    virtual void onRenderViewClicked(const std::string& viewName, int tapKind,
                                     const math::Vector2f& point) = 0;

    virtual void onWayscapeRequestResultReceived(const std::string& viewName,
                                                 event::PanoramaRequestEventActionType action,
                                                 const std::string& panoramaId,
                                                 const Strings& menus, const Strings& addresses,
                                                 const math::Vector3d& position) = 0;
    virtual void onVendscapeRequestResultReceived(
        const std::string& viewName, event::PanoramaRequestEventActionType action,
        const std::string& panoramaId, const std::string& storeId, const std::string& spotId,
        const Strings& menus, const std::string& address, const math::Vector3d& position) = 0;
    virtual void onPanoramaUpdated(const std::string& viewName, const std::string& panoramaId) = 0;

    virtual void onGuiEvent(const std::string& viewName, const std::string& guiId,
                            const std::string& componentId, int eventType) = 0;
    virtual void onGuiMoveEvent(const std::string& viewName, const std::string& guiId,
                                int eventType, const math::Vector3d& position) = 0;

    /// One of the host's images; with `packed`, at 16 bits a pixel.
    virtual std::shared_ptr<image::ImageData> getBitmapResource(const std::string& name,
                                                                bool packed) = 0;
    virtual std::shared_ptr<image::ImageData> getBitmapResource(std::int32_t id, bool packed) = 0;
};

}  // namespace orvex::app
