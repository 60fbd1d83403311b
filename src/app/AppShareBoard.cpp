/*
 * Copies a camera's pose, its lens's unprojection and the viewport into one snapshot, and makes
 * pick rays from that copy alone. Viewport and camera events, and calls to `onPostRender`, lead to
 * the same save, which replaces the snapshot whole under a spinlock. Readers copy it out under
 * that lock and compute afterwards, so they touch neither the view nor the engine.
 */
#include "app/AppShareBoard.h"

#include <mutex>

#include "app/IAppEngine.h"
#include "app/IViewManager.h"
#include "app/event/IAppEventManager.h"
#include "graphics/device/IGraphicsDevice.h"
#include "math/intersection/Ray.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"
#include "view/ScreenPoint.h"

namespace orvex::app {

namespace {

using scene::node::camera::CameraEventType;
using scene::node::camera::lense::LenseType;

std::uint32_t levelAtHeight(const scene::ISceneManager& scene, double height) {
    const auto& terrain = scene.getTerrain();
    if (!terrain || !terrain->getTileSystem()) {
        // The same level as in a snapshot that was never saved, so a view without terrain reads 0
        // throughout.
        return 0;
    }
    return static_cast<std::uint32_t>(terrain->getTileSystem()->getLevelAtHeight(height));
}

}  // namespace

AppShareBoard::AppShareBoard(const std::shared_ptr<IAppEngine>& engine,
                             const std::shared_ptr<view::IRenderView>& renderView)
    : _engine(engine), _renderView(renderView) {
    initialize();
}

void AppShareBoard::initialize() {
    const auto engine = _engine.lock();
    const auto view = _renderView.lock();
    if (!engine || !view) {
        return;
    }
    // Comes before the subscriptions, so the getters have values even if no event ever follows.
    _saveCameraTransform();
    _resized = view->subscribe(view::RenderViewEventType::ViewportChanged, this,
                               &AppShareBoard::onRenderViewResized);

    // On the dispatcher itself: the event manager's own listeners are detached while the view is
    // configured anew, which is just when the lens and the levels change.
    const auto camera =
        event::FindEventDispatcher(*engine, *view, event::AppEventCategory::CameraTransform);
    // Without a dispatcher, only viewport changes and `onPostRender` renew the snapshot.
    if (camera) {
        _cameraMoved = camera->subscribe(CameraEventType::TransformUpdated, this,
                                         &AppShareBoard::onCameraTransformChanged);
    }
}

// Reads the snapshot once, so that viewport, orientation and transform belong to the same save
// even if the frame thread stores another meanwhile.
void AppShareBoard::unproject(math::Rayd* ray, const math::Vector2d& point) const {
    const Snapshot camera = _read();
    const math::Vector3d device = view::toDeviceCoordinates(point, camera.viewport);
    if (camera.orthogonal) {
        const math::Vector3d offset = orthogonalUnprojection(device, camera.unprojectionTransform);
        // Orthogonal rays are parallel: the point shifts the origin, while the direction is the
        // camera's negative z axis for every point.
        ray->origin = camera.position + camera.orientation * offset;
        ray->direction = -camera.orientation.getAxisZ();
    } else {
        const math::Vector3d offset = perspectiveUnprojection(device, camera.unprojectionTransform);
        ray->origin = camera.position;
        // Perspective rays all start at the camera, so the offset is only rotated, and its length
        // is dropped.
        ray->direction = (camera.orientation * offset).normalizedCopy();
    }
    ray->updateRayProperties();
    view::setPickArea(*ray, point, camera.displayScale);
}

math::Vector3d AppShareBoard::orthogonalUnprojection(const math::Vector3d& point,
                                                     const math::Matrix4d& transform) {
    // With w = 0 the fourth column, the translation, drops out. A diagonal transform that scales x
    // by 50 takes a device x of 0.5 to 25.
    return (transform * math::Vector4d(point, 0.0)).xyz();
}

math::Vector3d AppShareBoard::perspectiveUnprojection(const math::Vector3d& point,
                                                      const math::Matrix4d& transform) {
    const math::Vector4d unprojected = transform * math::Vector4d(point, 1.0);
    // The homogeneous divide, which needs a w other than zero: (2, 1, -4, 2) becomes (1, 0.5, -2).
    return unprojected.xyz() / unprojected.w;
}

AppShareBoard::Snapshot AppShareBoard::_read() const {
    const std::lock_guard guard(_lock);
    return _snapshot;
}

void AppShareBoard::_saveCameraTransform() {
    const auto view = _renderView.lock();
    // The last snapshot stays in place, so queries are still answered after the view is gone.
    if (!view || !view->getSceneManager()) {
        return;
    }
    const scene::ISceneManager& scene = *view->getSceneManager();
    const scene::ICamera& camera = *scene.getCamera();
    const Snapshot snapshot{
        .position = camera.getAbsolutePosition(),
        .orientation = camera.getAbsoluteOrientation(),
        .unprojectionTransform = camera.getLense()->getUnprojectionTransform(),
        .orthogonal = camera.getLense()->getType() == LenseType::Orthogonal,
        .viewport = view->getViewport().getRectangle(),
        .displayScale = view->getGraphicsDevice()->getInfo().display.displayScale,
        .level = levelAtHeight(scene, camera.getAbsolutePosition().z)};

    // The scene has been read by now. The lock covers just the assignment, so a reader spins no
    // longer than one copy takes.
    const std::lock_guard guard(_lock);
    _snapshot = snapshot;
}

}  // namespace orvex::app
