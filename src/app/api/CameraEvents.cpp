/*
 * Carries camera moves through the dispatcher that the engine has for the view's `Camera`
 * category. One function builds an event and sends it at once; the other subscribes to the start
 * of a move. The cause crosses between them as an integer and is cast back for the listener.
 * Without a dispatcher, neither has any effect.
 */
#include "app/api/CameraEvents.h"

#include <utility>

#include "app/event/IAppEventManager.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

using event::AppEventCategory;
using event::CameraApplicationEventType;

void DispatchCameraEvent(const IAppEngine& engine, const view::IRenderView& view,
                         base::object::IObject* sender, CameraApplicationEventType type,
                         GestureType gesture) {
    const auto dispatcher = event::FindEventDispatcher(engine, view, AppEventCategory::Camera);
    if (!dispatcher) {
        return;
    }
    event::CameraApplicationEvent event(sender, type, static_cast<std::int32_t>(gesture));
    // A `Callback` keeps the event's initial position and orientation. Any other type needs the
    // view to have a scene manager with a camera.
    if (type != CameraApplicationEventType::Callback) {
        const scene::ICamera& camera = *view.getSceneManager()->getCamera();
        event.setPosition(camera.getAbsolutePosition());
        event.setOrientation(camera.getAbsoluteOrientation());
    }
    dispatcher->dispatch(event);
}

base::event::Subscription SubscribeToCameraBegin(const IAppEngine& engine,
                                                 const view::IRenderView& view,
                                                 std::function<void(GestureType)> listener) {
    const auto dispatcher = event::FindEventDispatcher(engine, view, AppEventCategory::Camera);
    if (!dispatcher) {
        // The subscription is empty, and the listener will not be called.
        return {};
    }
    return dispatcher->subscribe(CameraApplicationEventType::MoveStarted,
                                 [listener = std::move(listener)](const base::event::Event& event) {
                                     listener(static_cast<GestureType>(event.detail));
                                 });
}

}  // namespace orvex::app::api
