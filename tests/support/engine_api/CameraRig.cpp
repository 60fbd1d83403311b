/*
 * Gives camera tests a running engine with one bare view, and records what the camera does. The
 * constructor sets the lens, makes the view, adds the managers, jumps to the start height and only
 * then subscribes. Tests can drive the camera by touches or through `moves`, and read the result
 * from the camera's pose or from the recorded events.
 */
#include "support/engine_api/CameraRig.h"

#include "app/api/GesturesManager.h"
#include "app/api/ObjectSelectionManager.h"
#include "app/api/TouchInteractionManager.h"
#include "app/api/map/MapGlobalAttributeManager.h"
#include "app/event/IAppEventManager.h"
#include "app/input/touch/TouchEventManager.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/lense/ILense.h"
#include "support/engine/BareViewManager.h"

namespace orvex::test {

namespace api = app::api;

namespace {

// In milliseconds of the engine's clock, and so also in frames of 1 ms.
constexpr int kLongestMove = 10000;

}  // namespace

math::EulerAngled angles(double tilt, double turn) {
    return {0.0, tilt * math::DegToRad, turn * math::DegToRad};
}

CameraRig::CameraRig()
    : view(engine->createRenderView("map", {0, 0, 800, 600}, {})),
      camera(view->getSceneManager()->getCamera()) {
    // The ground seen along the longer side is two thirds of the camera's height.
    camera->getLense()->setFov(2 * std::atan(1.0 / 3));
    camera->updateTransform();
    engine->makeView(view.get(), makeBareViewInfo());

    engine.addManager<api::MapGlobalAttributeManager>(*view);
    engine.addManager<api::TouchInteractionManager>(*view);
    engine.addManager<api::GesturesManager>(
        *view, std::dynamic_pointer_cast<app::input::touch::TouchEventManager>(
                   engine->getTouchEventManager(view.get())));
    navigation = engine.addManager<api::MapMultitouchNavigationManager>(*view);
    engine.addManager<api::MapObjectSelectionManager>(*view);
    moves = engine.addManager<api::MapCameraManager>(*view, true);
    moves->jumpAt(math::Vector3d(0, 0, kStartHeight), false);
    // Runs before the subscriptions below, so events raised by the setup up to here are not
    // recorded.
    engine.frame();

    cameraEvents =
        app::event::FindEventDispatcher(*engine.get(), *view, app::event::AppEventCategory::Camera);
    // The position of a name is the event type it stands for: 0 for begin, 1 for end, 2 for
    // callback. Reordering the names would mislabel the events.
    for (int type = 0; const std::string name : {"begin", "end", "callback"}) {
        _subscriptions.push_back(
            cameraEvents->subscribe(type++, [this, name](const base::event::Event& event) {
                const bool byGesture = event.detail != static_cast<int>(app::GestureType::None);
                _events.push_back(byGesture ? name + " " + std::to_string(event.detail) : name);
                // Counted apart from `_events`, so `takeEvents` does not disturb
                // `millisecondsToEnd`.
                _endCount += name == "end";
            }));
    }
    _subscriptions.push_back(camera->subscribe(scene::node::NodeEventType::TransformUpdated,
                                               [this] { ++transformEvents; }));
}

math::Vector3d CameraRig::groundAt(const math::Vector2f& point) const {
    return view->getViewPosition({point.x, point.y});
}

math::Vector3d CameraRig::target() const {
    return {view->getViewPosition(view->getVirtualViewport().getCenter()).xy(), eye().z};
}

double CameraRig::tilt() const {
    return camera->getEulerOrientation().pitch * math::RadToDeg;
}

double CameraRig::turn() const {
    return camera->getEulerOrientation().roll * math::RadToDeg;
}

std::vector<std::string> CameraRig::takeEvents() {
    return std::exchange(_events, {});
}

// The frame that brings the end is counted: an end in the third frame gives 3. Ends before the
// call do not count, and if none comes the result is `kLongestMove`.
int CameraRig::millisecondsToEnd() {
    int time = 0;
    for (const int before = _endCount; _endCount == before && time < kLongestMove; ++time) {
        engine.frame(std::chrono::milliseconds(1));
    }
    return time;
}

}  // namespace orvex::test
