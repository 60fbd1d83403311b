/*
 * Connects a manager's three callbacks to the view's panorama updates, the view's pre-draw and the
 * engine's update. The subscriptions are kept as members, so the callbacks must stay callable for
 * as long as this object lives.
 */
#include "panorama/app/api/PanoramaFollower.h"

#include <utility>

#include "app/IAppEngine.h"
#include "app/event/IAppEventManager.h"
#include "app/event/PanoramaEvent.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::api {

PanoramaFollower::PanoramaFollower(IAppEngine& engine, view::IRenderView& renderView,
                                   std::function<void(std::int32_t)> onUpdate,
                                   std::function<void()> preDraw, std::function<void()> onFrame) {
    // Without a dispatcher onUpdate is never called and its subscription stays empty, while the
    // two below are still made.
    if (const auto dispatcher =
            event::FindEventDispatcher(engine, renderView, event::AppEventCategory::Panorama)) {
        _updated =
            dispatcher->subscribe(event::PanoramaEventType::Updated,
                                  [onUpdate = std::move(onUpdate)](
                                      const base::event::Event& event) { onUpdate(event.detail); });
    }
    _preDraw = renderView.subscribe(view::RenderViewEventType::PreDraw, std::move(preDraw));
    _frame = engine.subscribe(AppEngineEventType::Update, std::move(onFrame));
}

}  // namespace orvex::app::api
