/*
 * Declares the adapter between the engine's platform interface and a connector that it knows by
 * weak pointer. Apart from one that does nothing, the event overrides take the view's name first
 * and forward through the private `_send`; image requests by path lock the pointer themselves.
 * That pointer is the only state, set at construction and never replaced, so the adapter falls
 * silent for good once the connector is destroyed.
 */
#pragma once

#include <memory>
#include <utility>

#include "app/IAppPlatformInterface.h"
#include "base/object/ObjectBase.h"

namespace orvex::bridge {
class NativeConnector;
}

namespace orvex::app {

/// Turns the engine's calls to its host into the messages of a connector, for as long as that
/// exists. Owned by the engine. Frame thread only.
class AppPlatformInterfaceIos final : public base::object::ObjectBase<IAppPlatformInterface> {
public:
    // An empty pointer is accepted: locking it gives null, and calls are then dropped just as they
    // are after the connector's end.
    explicit AppPlatformInterfaceIos(std::weak_ptr<bridge::NativeConnector> connector)
        : _connector(std::move(connector)) {}

    // `reserved` is ignored. `position` is turned into degrees before it is passed on, and
    // `clickType` is the number of a public `ClickType`.
    void onPOIClicked(const std::string& viewName, const std::string& layerId, int reserved,
                      const std::string& labelId, const math::Vector3d& position,
                      int clickType) override;
    void onTerrainClicked(const std::string& viewName, int clickType,
                          const math::Vector3d& position) override;
    void onMapObjectClicked(const std::string& viewName, const std::string& layerName,
                            const std::string& objectId, int clickType,
                            const math::Vector3d& position) override;

    void onMapMoveStart(const std::string& viewName, int moveType) override;
    void onMapMoveEnd(const std::string& viewName, int moveType) override;
    void onCameraCallback(const std::string& viewName, bool finished) override;
    void onFocusChanged(const std::string& viewName, bool focused,
                        const math::Vector3d& position) override;
    // `tapKind` is the number of a `ClickType`, and `point` loses its fractions on the way.
    void onRenderViewClicked(const std::string& viewName, int tapKind,
                             const math::Vector2f& point) override;

    // The id, menus, addresses and position are read only when `action` is `Succeeded`.
    void onWayscapeRequestResultReceived(const std::string& viewName,
                                         event::PanoramaRequestEventActionType action,
                                         const std::string& panoramaId, const Strings& menus,
                                         const Strings& addresses,
                                         const math::Vector3d& position) override;

    /// No public view shows panoramas of this kind.
    void onVendscapeRequestResultReceived(const std::string&, event::PanoramaRequestEventActionType,
                                          const std::string&, const std::string&,
                                          const std::string&, const Strings&, const std::string&,
                                          const math::Vector3d&) override {}
    void onPanoramaUpdated(const std::string& viewName, const std::string& panoramaId) override;

    void onGuiEvent(const std::string& viewName, const std::string& guiId,
                    const std::string& componentId, int eventType) override;
    void onGuiMoveEvent(const std::string& viewName, const std::string& guiId, int eventType,
                        const math::Vector3d& position) override;

    /// `name` is the path of a file. This platform has no images by id. Null for no image.
    std::shared_ptr<image::ImageData> getBitmapResource(const std::string& name,
                                                        bool packed) override;
    std::shared_ptr<image::ImageData> getBitmapResource(std::int32_t, bool) override {
        return nullptr;
    }

private:
    // Defined in the .cpp file, so it can be instantiated only there; a call from another source
    // file would not link.
    template <class Message, class... Arguments>
    void _send(Message message, const Arguments&... arguments) const;

    // Weak, so that the engine, which owns this adapter, does not keep the connector alive with
    // it. The connector tells its delegates of the disconnection from its destructor, and a share
    // held here would put that off.
    const std::weak_ptr<bridge::NativeConnector> _connector;
};

}  // namespace orvex::app
