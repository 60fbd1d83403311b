#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppFwd.h"
#include "app/event/ApplicationEvents.h"
#include "app/event/IAppEventManager.h"
#include "app/event/MapAppEvents.h"
#include "app/event/PanoramaEvent.h"
#include "base/object/ObjectBase.h"
#include "view/RenderViewEvent.h"

namespace orvex::app {

namespace event {
class PanoramaEventDispatcher;
}

/// Listens to the events of one view, and passes each to the engine's platform interface as plain
/// arguments. While the engine has no platform interface, events are dropped. Owned by the
/// application module. Frame thread only.
class EventMediator final : public base::object::ObjectBase<base::object::IObject> {
public:
    /// `engine` outlives the mediator. For a view that it does not have, nothing is heard. Where
    /// memory is too short for its listeners, it throws `std::bad_alloc` having left none of them.
    EventMediator(IAppEngine* engine, std::string viewName);
    EventMediator(const EventMediator&) = delete;
    EventMediator& operator=(const EventMediator&) = delete;
    ~EventMediator() override;

    /// For a panorama view. `dispatcher` may be null.
    void setPanoramaEventDispatcher(
        const std::shared_ptr<event::PanoramaEventDispatcher>& dispatcher);

    /// Stops listening, for good. The view may have gone already.
    void release();

    /// From the number of a `GestureType` to that of the public `ClickType`, and `MoveBy`.
    static int convertToClickType(std::uint32_t gesture);
    static int convertToMoveType(std::uint32_t gesture);

    void onLabelClick(const event::MapLabelAppEvent& event);
    void onTerrainClick(const event::MapTerrainAppEvent& event);
    void onMapOjbectClick(const event::MapObjectAppEvent& event);
    void onCameraMoveStart(const base::event::Event& event);
    void onCameraMoveEnd(const base::event::Event& event);
    void onCameraCallback(const base::event::Event& event);
    void onFocusChanged(const view::FocusChangedEvent& event);
    void onRenderViewSingleTapEvent(const view::RenderViewInteractionEvent& event);
    void onGuiEvent(const event::GuiApplicationEvent& event);
    /// The end of a GUI's move, with where it stands.
    void onGuiMoveEvent(const event::GuiApplicationEvent& event);
    void onPanoramaviewParsed(const event::PanoramaEvent& event);
    /// Tells the host which panorama the view shows, if the view is still there.
    void onPanoramaUpdated();

private:
    /// A listener goes through the view's event manager, which keeps it across configurations.
    struct Registration {
        event::AppEventCategory category;
        base::event::EventType type;
        base::event::EventListener listener;
    };

    template <class E>
    void _listen(event::AppEventCategory category, base::event::EventTypeName auto type,
                 void (EventMediator::*handler)(const E&));
    /// Adds every listener of the view, one by one; what throws leaves those made before it.
    void _listenToTheView();

    /// Calls an operation of the platform interface with the view's name and these arguments.
    template <class Operation, class... Arguments>
    void _forward(Operation operation, const Arguments&... arguments) const;

    IAppEngine* const _engine;
    const std::shared_ptr<const std::string> _sharedName;
    const std::string& _viewName;
    std::weak_ptr<event::IAppEventManager> _eventManager;
    std::vector<Registration> _registrations;
    base::event::Subscription _panoramaParsed;
    base::event::Subscription _panoramaUpdated;
};

}  // namespace orvex::app
