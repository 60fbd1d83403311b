#pragma once

#include <memory>
#include <string>

#include "app/api/ApiManagerBase.h"
#include "base/event/Subscription.h"
#include "math/algebra/EulerAngle.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api {

/// Keeps a map view, the panorama's minimap, in step with a panorama view: when the panorama turns
/// or moves, the minimap centres on its place at its own viewing distance and turns to its
/// heading, keeping its tilt; when the minimap turns, the panorama takes its heading. Nothing is
/// kept in step before the first panorama is in place.
///
/// The minimap is not owned. It is forgotten when another is bound, when this manager is released
/// and when the engine no longer has that view. Frame thread only.
class WayscapeMinimapCameraSyncManager final
    : public NamedApiManager<WayscapeMinimapCameraSyncManager> {
public:
    static constexpr std::string_view _Name = "wayscape_minimap_camera_sync_manager";

    using NamedApiManager::NamedApiManager;
    ~WayscapeMinimapCameraSyncManager() override;

    /// Replaces the minimap. Null unbinds. Where memory runs short it throws `std::bad_alloc`,
    /// and the minimap bound before stays bound and followed.
    void bindMinimap(view::IRenderView* mapView);
    void unbindMinimap();

    /// The bound view, while the engine still has it. Null otherwise.
    std::shared_ptr<view::IRenderView> getMinimap() const;

    void setSceneLoaded(bool loaded) { _sceneLoaded = loaded; }

    /// (0, the tilt, the heading) of a map camera.
    static math::EulerAngled getEulerAngleRollPitch(const std::shared_ptr<scene::INode>& node);

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    void _listenToMinimap();
    /// Listens to that view's camera; nothing where it has no scene.
    base::event::Subscription _listenTo(view::IRenderView& minimap);
    void _onWayscapeCameraUpdate();
    void _onMinimapCameraUpdate();

    std::weak_ptr<view::IRenderView> _minimap;
    std::string _minimapName;
    base::event::Subscription _wayscapeCamera;
    base::event::Subscription _minimapCamera;
    bool _updatingMinimap = true;
    bool _updatingWayscape = true;
    bool _sceneLoaded = false;
};

}  // namespace orvex::app::api
