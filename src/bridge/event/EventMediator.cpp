/*
 * Subscribes to one view's events through its event manager and answers them by calling the
 * engine's platform interface with the view's name in front. `_listen` records each listener in
 * `_registrations` as well as adding it, and `release` walks that list to disarm and remove them,
 * so the two have to stay in step. Panorama events take another path, through subscriptions to a
 * dispatcher that is set after construction. The listeners capture a plain `this`, which is why
 * both the destructor and a failing constructor call `release`.
 */
#include "bridge/event/EventMediator.h"

#include <orvex/maps/Types.h>

#include <functional>
#include <utility>

#include "app/IAppEngine.h"
#include "app/IAppPlatformInterface.h"
#include "app/IViewManager.h"
#include "app/event/AppEventDispatchers.h"
#include "app/input/touch/GestureType.h"
#include "common/Log.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "scene/ISceneManager.h"
#include "view/IRenderView.h"
#include "view/IRenderViewTouchManager.h"

namespace orvex::app {

using base::event::Event;
using common::kApiTag;
using common::log2Debug;
using maps::ClickType;
using maps::MoveBy;
using Category = event::AppEventCategory;
using Host = IAppPlatformInterface;

namespace {

/// Of several things under a finger, the host hears of the nearest.
constexpr std::size_t kNearest = 0;

// Gestures without a click kind of their own become `Other`, a pan for example, and so does a
// number that names no gesture.
ClickType ToClickType(GestureType gesture) {
    switch (gesture) {
        case GestureType::OneFingerSingleTap:
            return ClickType::Tap;
        case GestureType::OneFingerDoubleTap:
            return ClickType::DoubleTap;
        case GestureType::LongTap:
            return ClickType::LongPress;
        default:
            return ClickType::Other;
    }
}

// `LongTap` and `OneFingerSingleTap` fall to `NoGesture`, while `LongTapAndDrag` has a value of
// its own. A move that no gesture caused ends there too, if its number matches none of these.
MoveBy ToMoveBy(GestureType gesture) {
    switch (gesture) {
        case GestureType::OneFingerDoubleTap:
            return MoveBy::OneFingerDoubleTap;
        case GestureType::TwoFingerSingleTap:
            return MoveBy::TwoFingerSingleTap;
        case GestureType::Pan:
            return MoveBy::Pan;
        case GestureType::Rotate:
            return MoveBy::Rotate;
        case GestureType::Zoom:
            return MoveBy::Zoom;
        case GestureType::Tilt:
            return MoveBy::Tilt;
        case GestureType::LongTapAndDrag:
            return MoveBy::LongTapAndDrag;
        case GestureType::RotateZoom:
            return MoveBy::RotateZoom;
        case GestureType::TapAndPan:
            return MoveBy::TapAndPan;
        default:
            return MoveBy::NoGesture;
    }
}

// A null at any step ends the chain with null. The constructor stores that as an expired pointer
// and then listens to nothing.
std::shared_ptr<event::IAppEventManager> FindEventManager(const IAppEngine& engine,
                                                          const std::string& viewName) {
    const auto view = engine.getRenderView(viewName);
    const auto viewManager = view ? engine.getViewManager(*view) : nullptr;
    return viewManager ? viewManager->getAppEventManager() : nullptr;
}

}  // namespace

// `E` is deduced from the handler, and the cast to it is not checked at run time. The category and
// type given must therefore be ones whose events really are of the handler's class.
template <class E>
void EventMediator::_listen(Category category, base::event::EventTypeName auto type,
                            void (EventMediator::*handler)(const E&)) {
    const auto listener = std::make_shared<base::event::EventDelegate>(
        [this, handler](const Event& event) { (this->*handler)(static_cast<const E&>(event)); });
    // Recorded before it is added. If the record fails, the manager has not seen the listener; if
    // the adding fails, `release` still finds the record. The other order could leave a listener
    // in the manager that nobody can take out.
    _registrations.push_back({category, base::event::ToEventType(type), listener});
    // The lock is not tested, so this may run only while the manager exists; the constructor
    // checks that before it starts to listen.
    _eventManager.lock()->addEventListener(category, base::event::ToEventType(type), listener);
}

template <class Operation, class... Arguments>
void EventMediator::_forward(Operation operation, const Arguments&... arguments) const {
    // The name is held for the call, since the host may remove the view and this mediator with
    // it; a share of it allocates nothing, so that no event is lost on its way for the name.
    if (const auto host = _engine->getAppPlatformInterface()) {
        const std::shared_ptr<const std::string> name = _sharedName;
        std::invoke(operation, *host, *name, arguments...);
    }
}

// Members are initialised in the order the class declares them, and that order matters:
// `_viewName` is a reference into the string of `_sharedName`, and the event manager is looked up
// by that name.
EventMediator::EventMediator(IAppEngine* engine, std::string viewName)
    : _engine(engine),
      _sharedName(std::make_shared<const std::string>(std::move(viewName))),
      _viewName(*_sharedName),
      _eventManager(FindEventManager(*engine, _viewName)) {
    if (_eventManager.expired()) {
        return;
    }
    // The destructor does not run for an object whose constructor throws, so the cleanup it would
    // do has to happen here before the exception goes on.
    try {
        _listenToTheView();
    } catch (...) {
        // Whole or not at all: a listener left armed would call this mediator once it is gone.
        release();
        throw;
    }
    log2Debug(kApiTag, "[%s]EventMediator created", _viewName.c_str());
}

void EventMediator::_listenToTheView() {
    using Camera = event::CameraApplicationEventType;
    using Gui = event::GuiApplicationEventType;
    using Pick = event::MapPickEventType;
    using View = view::RenderViewEventType;

    _listen(Category::MapLabel, Pick::Clicked, &EventMediator::onLabelClick);
    _listen(Category::MapTerrain, Pick::Clicked, &EventMediator::onTerrainClick);
    _listen(Category::Camera, Camera::MoveStarted, &EventMediator::onCameraMoveStart);
    _listen(Category::Camera, Camera::MoveEnded, &EventMediator::onCameraMoveEnd);
    _listen(Category::Camera, Camera::Callback, &EventMediator::onCameraCallback);
    _listen(Category::MapObject, Pick::Clicked, &EventMediator::onMapOjbectClick);
    _listen(Category::RenderView, View::FocusChanged, &EventMediator::onFocusChanged);
    // These five types share a handler that passes the type's number on, from which the connector
    // tells a click from a change of animation. Moves are registered apart, since they also carry
    // a position.
    for (const Gui type : {Gui::Clicked, Gui::AnimationStarted, Gui::AnimationStopped,
                           Gui::AnimationPaused, Gui::AnimationResumed}) {
        _listen(Category::Gui, type, &EventMediator::onGuiEvent);
    }
    _listen(Category::Gui, Gui::Moved, &EventMediator::onGuiMoveEvent);
    _listen(Category::RenderView, View::Tap, &EventMediator::onRenderViewSingleTapEvent);
}

EventMediator::~EventMediator() {
    log2Debug(kApiTag, "[%s]EventMediator dealloc", _viewName.c_str());
    release();
}

void EventMediator::setPanoramaEventDispatcher(
    const std::shared_ptr<event::PanoramaEventDispatcher>& dispatcher) {
    if (dispatcher) {
        // A second call overwrites the two subscriptions of the first; a null dispatcher leaves
        // them as they are.
        _panoramaParsed = dispatcher->subscribe(event::PanoramaEventType::RequestResult, this,
                                                &EventMediator::onPanoramaviewParsed);
        _panoramaUpdated = dispatcher->subscribe(event::PanoramaEventType::Updated, this,
                                                 &EventMediator::onPanoramaUpdated);
    }
}

void EventMediator::release() {
    // Both members are emptied before the work begins, so a further call, such as the destructor's
    // after an explicit release, finds no listeners and no manager and logs nothing.
    const auto eventManager = std::exchange(_eventManager, {}).lock();
    for (const auto& [category, type, listener] : std::exchange(_registrations, {})) {
        // Done even when the manager has gone, and before the removal: whoever still holds a share
        // of the listener can no longer reach this mediator through it.
        listener->disarm();
        if (eventManager) {
            eventManager->removeEventListener(category, type, listener);
        }
    }
    _panoramaParsed.reset();
    _panoramaUpdated.reset();
    if (eventManager) {
        log2Debug(kApiTag, "EventMediator released. %s", _viewName.c_str());
    }
}

// Events carry the gesture as a plain number in `detail`. The number of `LongTap`, for example,
// gives that of `ClickType::LongPress`.
int EventMediator::convertToClickType(std::uint32_t gesture) {
    return static_cast<int>(ToClickType(static_cast<GestureType>(gesture)));
}

int EventMediator::convertToMoveType(std::uint32_t gesture) {
    return static_cast<int>(ToMoveBy(static_cast<GestureType>(gesture)));
}

void EventMediator::onLabelClick(const event::MapLabelAppEvent& event) {
    // What the event calls its type becomes the host's `layerId`.
    _forward(&Host::onPOIClicked, event.getType(kNearest), /*reserved=*/0, event.getId(kNearest),
             event.getPosition(kNearest), convertToClickType(event.detail));
}

void EventMediator::onTerrainClick(const event::MapTerrainAppEvent& event) {
    _forward(&Host::onTerrainClicked, convertToClickType(event.detail),
             event.getImpactPosition(kNearest));
}

void EventMediator::onMapOjbectClick(const event::MapObjectAppEvent& event) {
    _forward(&Host::onMapObjectClicked, event.getLayerName(), event.getId(kNearest),
             convertToClickType(event.detail), event.getImpactPosition(kNearest));
}

void EventMediator::onCameraMoveStart(const Event& event) {
    _forward(&Host::onMapMoveStart, convertToMoveType(event.detail));
}

void EventMediator::onCameraMoveEnd(const Event& event) {
    _forward(&Host::onMapMoveEnd, convertToMoveType(event.detail));
}

void EventMediator::onCameraCallback(const Event&) {
    // The arrival of the event is itself the message, so the host never hears `false` from here.
    _forward(&Host::onCameraCallback, /*finished=*/true);
}

void EventMediator::onFocusChanged(const view::FocusChangedEvent& event) {
    // A sender that is null or no render view makes the cast give null, and the event is dropped.
    if (const auto* view = dynamic_cast<const view::IRenderView*>(event.sender)) {
        const math::Vector2f& point = event.getCenterPoint();
        // Whether the view has focus is read from its touch manager at this moment, not from the
        // event. The event supplies only the point from which the view works out the position.
        _forward(&Host::onFocusChanged, view->getRenderViewTouchManager()->isFocused(),
                 view->getViewPosition({point.x, point.y}));
    }
}

void EventMediator::onRenderViewSingleTapEvent(const view::RenderViewInteractionEvent& event) {
    _forward(&Host::onRenderViewClicked, static_cast<int>(ClickType::Tap), event.getCenterPoint());
}

void EventMediator::onGuiEvent(const event::GuiApplicationEvent& event) {
    // The connector casts this number back to `GuiApplicationEventType`, so it has to be the
    // event's type and not its `detail`.
    _forward(&Host::onGuiEvent, event.getGuiId(), event.getGuiComponentId(),
             static_cast<int>(event.type));
}

void EventMediator::onGuiMoveEvent(const event::GuiApplicationEvent& event) {
    _forward(&Host::onGuiMoveEvent, event.getGuiId(), static_cast<int>(event.type),
             event.getPosition());
}

void EventMediator::onPanoramaviewParsed(const event::PanoramaEvent& event) {
    // Answers for other kinds of panorama stop here. For a wayscape, `detail` holds the outcome of
    // the request, and the id, menus and addresses are passed on even when it failed; the receiver
    // decides what to read.
    if (event.getSpotType() == panorama::PanoramaType::Wayscape) {
        _forward(&Host::onWayscapeRequestResultReceived,
                 static_cast<event::PanoramaRequestEventActionType>(event.detail),
                 event.getPanoramaId(), event.getMenus(), event.getAddressList(),
                 event.getPosition());
    }
}

void EventMediator::onPanoramaUpdated() {
    // The notice brings no panorama id, so the id is read from the scene. The view is looked up by
    // name again because it may have gone since; a missing view or scene manager, or a terrain
    // that is no panorama sphere, means that nothing is sent.
    const auto view = _engine->getRenderView(_viewName);
    const auto* terrain = view && view->getSceneManager()
                              ? dynamic_cast<const scene::terrain::PanoramaSphereTerrain*>(
                                    view->getSceneManager()->getTerrain().get())
                              : nullptr;
    if (terrain) {
        _forward(&Host::onPanoramaUpdated, terrain->getPanoramaId());
    }
}

}  // namespace orvex::app
