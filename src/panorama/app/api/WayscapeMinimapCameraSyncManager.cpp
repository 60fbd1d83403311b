/*
 * Couples two cameras in both directions: an update of either one writes to the other, and two
 * flags keep that write from coming back as a new update. A change of the panorama's camera places
 * and turns the minimap's, while a change of the minimap's camera alters the panorama's heading
 * alone. A minimap may be bound while the manager is disabled, and is then listened to once it is
 * enabled. Neither handler acts before setSceneLoaded(true).
 */
#include "panorama/app/api/WayscapeMinimapCameraSyncManager.h"

#include "app/IAppEngine.h"
#include "app/api/controller/CameraOrientation.h"
#include "math/algebra/Matrix3.h"
#include "math/intersection/Intersection.h"
#include "math/intersection/Ray.h"
#include "math/primitive/Plane.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

using math::EulerAngled;
using math::Vector3d;
namespace Sphere = controller::CommonSphereNodeControlFunc;

namespace {

/// Sets a flag for as long as it lives.
class Guard {
public:
    // The flag falls to false when the scope ends, on an early return or an exception too. It does
    // not go back to its former value, so two guards on one flag must not be nested.
    explicit Guard(bool& flag) : _flag(flag) { _flag = true; }
    ~Guard() { _flag = false; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    bool& _flag;
};

}  // namespace

WayscapeMinimapCameraSyncManager::~WayscapeMinimapCameraSyncManager() = default;

EulerAngled WayscapeMinimapCameraSyncManager::getEulerAngleRollPitch(
    const std::shared_ptr<scene::INode>& node) {
    // The node's own roll is dropped. The heading goes in the third place, and both camera
    // handlers below treat `roll` as the heading.
    const EulerAngled angles =
        node->getAbsoluteOrientation().toMatrix3().toEulerAngleRollPitchYaw();
    return {0.0, angles.pitch, angles.yaw};
}

void WayscapeMinimapCameraSyncManager::_doInitialize() {
    // Both flags start raised and are lowered at the end of _doEnable, once the cameras are
    // subscribed to.
    _updatingMinimap = true;
    _updatingWayscape = true;
    _sceneLoaded = false;
    _minimap.reset();
    _minimapName.clear();
}

void WayscapeMinimapCameraSyncManager::_doRelease() {
    unbindMinimap();
    _wayscapeCamera.reset();
}

void WayscapeMinimapCameraSyncManager::bindMinimap(view::IRenderView* mapView) {
    if (!mapView || !_engine) {
        unbindMinimap();
        return;
    }
    // Held weakly, through the engine's own share, so that a removed view is noticed.
    auto shared = _engine->getRenderView(mapView->getName());
    // Another view that now bears the same name counts as no view at all, and the minimap bound
    // before goes too.
    if (shared.get() != mapView) {
        unbindMinimap();
        return;
    }
    // All that allocates comes before the minimap bound so far is let go, so that where memory
    // runs short it still follows.
    std::string name = mapView->getName();
    // Stays empty while the manager is disabled. _doEnable subscribes later, through
    // _listenToMinimap.
    base::event::Subscription listening;
    if (isEnable()) {
        listening = _listenTo(*shared);
    }
    _minimapCamera = std::move(listening);
    _minimap = shared;
    _minimapName = std::move(name);
}

void WayscapeMinimapCameraSyncManager::unbindMinimap() {
    _minimapCamera.reset();
    _minimap.reset();
    _minimapName.clear();
}

std::shared_ptr<view::IRenderView> WayscapeMinimapCameraSyncManager::getMinimap() const {
    auto view = _minimap.lock();
    // A live weak pointer is not enough, as some other holder may keep a view alive that the
    // engine has removed. So the engine is asked again, by the name kept at binding.
    if (!view || !_engine || _engine->getRenderView(_minimapName) != view) {
        return nullptr;
    }
    return view;
}

void WayscapeMinimapCameraSyncManager::_listenToMinimap() {
    if (const auto view = getMinimap()) {
        _minimapCamera = _listenTo(*view);
    }
}

base::event::Subscription WayscapeMinimapCameraSyncManager::_listenTo(view::IRenderView& minimap) {
    if (!minimap.getSceneManager()) {
        return {};
    }
    return minimap.getSceneManager()->getCamera()->subscribe(
        scene::node::camera::CameraEventType::TransformUpdated, this,
        &WayscapeMinimapCameraSyncManager::_onMinimapCameraUpdate);
}

void WayscapeMinimapCameraSyncManager::_doEnable() {
    _wayscapeCamera = _renderView->getSceneManager()->getCamera()->subscribe(
        scene::node::camera::CameraEventType::TransformUpdated, this,
        &WayscapeMinimapCameraSyncManager::_onWayscapeCameraUpdate);
    _listenToMinimap();
    _updatingMinimap = false;
    _updatingWayscape = false;
}

void WayscapeMinimapCameraSyncManager::_doDisable() {
    _wayscapeCamera.reset();
    _minimapCamera.reset();
}

void WayscapeMinimapCameraSyncManager::_onWayscapeCameraUpdate() {
    // An expired pointer also stands for no minimap bound, which spares the lookup by name on each
    // camera update.
    if (!_sceneLoaded || _updatingWayscape || _minimap.expired()) {
        return;
    }
    const auto minimap = getMinimap();
    if (!minimap || !minimap->getSceneManager()) {
        unbindMinimap();  // The map view has gone.
        return;
    }
    const Guard guard(_updatingMinimap);
    const std::shared_ptr<scene::ICamera>& camera = minimap->getSceneManager()->getCamera();
    const auto& viewport = minimap->getViewport().getRectangle();
    math::Rayd ray;
    // The ray through the middle of the minimap is cut with the ground plane. The cut is measured
    // in lengths of the direction: 300 along a direction of length 2 is a distance of 600. Where
    // the ray misses the plane, the minimap is left as it is.
    minimap->unproject(&ray, {viewport.width * 0.5, viewport.height * 0.5});
    double distance = 0.0;
    if (!math::Intersectiond::Intersect(&distance, ray, math::Planed::ZUpPlane())) {
        return;
    }
    distance *= ray.direction.length();

    const scene::ICamera& wayscape = *_renderView->getSceneManager()->getCamera();
    const Vector3d place(wayscape.getAbsolutePosition().xy(), 0.0);
    EulerAngled angles = getEulerAngleRollPitch(camera);
    angles.roll = Sphere::GetCameraPanTiltAngle(_renderView).yaw;
    const math::Quaterniond orientation = Sphere::GetQuaternion(angles);
    // A camera looks along its own -Z, so going back against that keeps the place in the middle.
    // Looking straight down from 500, backward is (0, 0, 1) and the camera stands 500 above the
    // place.
    const Vector3d backward = -(orientation * Vector3d(0, 0, -1));
    camera->setPosition(place + backward * distance);
    camera->setOrientation(orientation);
    camera->updateTransform();
}

void WayscapeMinimapCameraSyncManager::_onMinimapCameraUpdate() {
    if (!_sceneLoaded || _updatingMinimap) {
        return;
    }
    const auto minimap = getMinimap();
    if (!minimap || !minimap->getSceneManager()) {
        return;
    }
    // The panorama's camera reports the change made below to _onWayscapeCameraUpdate, which would
    // otherwise move the minimap while the user turns it.
    const Guard guard(_updatingWayscape);
    const EulerAngled map = getEulerAngleRollPitch(minimap->getSceneManager()->getCamera());
    const std::shared_ptr<scene::ICamera>& camera = _renderView->getSceneManager()->getCamera();
    EulerAngled angles = Sphere::GetEulerAngle(camera->getAbsoluteOrientation());
    angles.roll = map.roll;
    camera->setOrientation(Sphere::GetQuaternion(angles));
    camera->updateTransform();
}

}  // namespace orvex::app::api
