#pragma once

// How whatever moves a view's camera tells the host, and the other movers. Frame thread only.

#include <functional>

#include "app/AppFwd.h"
#include "app/event/ApplicationEvents.h"
#include "app/input/touch/GestureType.h"
#include "base/event/Subscription.h"

namespace orvex::app::api {

/// Dispatches a camera event of `view`; all but a `Callback` say where the camera is. `gesture` is
/// `None` for a move that the host asked for.
///
/// The host may do anything when it hears, even remove the view. A sender that goes on afterwards
/// holds a share of itself, and checks that it has not been released.
void DispatchCameraEvent(const IAppEngine& engine, const view::IRenderView& view,
                         base::object::IObject* sender, event::CameraApplicationEventType type,
                         GestureType gesture);

/// Calls `listener` with the cause whenever a move of the view's camera begins.
base::event::Subscription SubscribeToCameraBegin(const IAppEngine& engine,
                                                 const view::IRenderView& view,
                                                 std::function<void(GestureType)> listener);

}  // namespace orvex::app::api
