/*
 * Keeps one view's dispatchers by category beside a table of their listeners, so that listeners
 * can outlast a dispatcher. A rebuild calls `unapplyEventListener`, removes and adds categories,
 * then calls `applyEventListener`; `_applied` tells which side of this the manager is on.
 * Subclasses extend `_makeDispatcher` with the categories of maps or panoramas and leave the rest
 * to the base.
 */
#include "app/event/AppEventManager.h"

#include "app/IAppEngine.h"
#include "app/IViewManager.h"
#include "app/event/AppEventDispatchers.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::app::event {

using base::event::EventListener;
using base::event::EventType;
using base::event::IEventDispatcher;

std::shared_ptr<IEventDispatcher> FindEventDispatcher(const IAppEngine& engine,
                                                      const view::IRenderView& view,
                                                      AppEventCategory category) {
    // Asked afresh on each call, since a category that was removed and added again may have a new
    // dispatcher.
    const auto& viewManager = engine.getViewManager(view);
    if (!viewManager || !viewManager->getAppEventManager()) {
        return nullptr;
    }
    return viewManager->getAppEventManager()->getEventDispatcher(category);
}

void AppEventManagerBase::addEventCategory(AppEventCategory category) {
    // A dispatcher in place is kept, so replacing one takes a removal first.
    if (_dispatchers.contains(category)) {
        return;
    }
    // Null is not stored, so the loops over `_dispatchers` can dereference every entry.
    if (const Dispatcher dispatcher = _makeDispatcher(category)) {
        _dispatchers[category] = dispatcher;
        // A category that comes back after a rebuild, like the terrain's, gets its listeners back.
        if (_applied) {
            _attachListeners(category, *dispatcher);
        }
    }
}

void AppEventManagerBase::removeEventCategory(AppEventCategory category) {
    // `_listeners` keeps the category's entries for its return. Detaching has to come before this,
    // as `unapplyEventListener` visits only the categories still in the table.
    _dispatchers.erase(category);
}

void AppEventManagerBase::addEventListener(AppEventCategory category, EventType type,
                                           const EventListener& listener) {
    if (const Dispatcher dispatcher = getEventDispatcher(category)) {
        // A second listener for the same type takes the first one's place here, so only the second
        // is attached to a later dispatcher.
        _listeners[category][type] = listener;
        dispatcher->addEventListener(type, listener);
    }
}

void AppEventManagerBase::removeEventListener(AppEventCategory category, EventType type,
                                              const EventListener& listener) {
    // Forgotten even while its category is away, or it would come back with the category. Looked
    // up without adding a category, as a view's removal may have no memory to spare.
    if (const auto found = _listeners.find(category); found != _listeners.end()) {
        found->second.erase(type);
    }
    if (const Dispatcher dispatcher = getEventDispatcher(category)) {
        dispatcher->removeEventListener(type, listener);
    }
}

std::shared_ptr<IEventDispatcher> AppEventManagerBase::getEventDispatcher(
    AppEventCategory category) const {
    const auto found = _dispatchers.find(category);
    return found != _dispatchers.end() ? found->second : nullptr;
}

void AppEventManagerBase::applyEventListener() {
    if (std::exchange(_applied, true)) {
        return;
    }
    for (const auto& [category, dispatcher] : _dispatchers) {
        _attachListeners(category, *dispatcher);
    }
}

void AppEventManagerBase::unapplyEventListener() {
    if (!std::exchange(_applied, false)) {
        return;
    }
    for (const auto& [category, dispatcher] : _dispatchers) {
        for (const auto& [type, listener] : _listeners[category]) {
            dispatcher->removeEventListener(type, listener);
        }
    }
}

void AppEventManagerBase::release() {
    // Has to run before `_listeners` is cleared, as it reads from there what to detach.
    unapplyEventListener();
    _listeners.clear();
    // The table is emptied before the first `clear`, and the moved-out map holds the dispatchers
    // until the loop ends. If `_applied` was false, the call above detached nothing and `clear`
    // does all the work.
    for (const auto& [category, dispatcher] : std::exchange(_dispatchers, {})) {
        dispatcher->clear();
    }
}

void AppEventManagerBase::_attachListeners(AppEventCategory category,
                                           IEventDispatcher& dispatcher) {
    for (const auto& [type, listener] : _listeners[category]) {
        // One that was added since the last detachment is there already.
        dispatcher.removeEventListener(type, listener);
        dispatcher.addEventListener(type, listener);
    }
}

auto AppEventManagerBase::_makeDispatcher(AppEventCategory category) const -> Dispatcher {
    switch (category) {
        case AppEventCategory::Gui:
            return std::make_shared<GuiEventDispatcher>();
        case AppEventCategory::Camera:
            return std::make_shared<CameraEventDispatcher>();
        case AppEventCategory::RenderView: {
            // The manager has only a raw pointer, so the engine supplies the shared one by name;
            // the comparison rejects another view of the same name.
            const auto held = _engine->getRenderView(_renderView->getName());
            return held.get() == _renderView ? held : nullptr;
        }
        case AppEventCategory::CameraTransform:
            return _renderView->getSceneManager()->getCamera();
        default:
            return nullptr;
    }
}

void MapAppEventManager::addEventCategory(AppEventCategory category) {
    AppEventManagerBase::addEventCategory(category);
    if (category == AppEventCategory::MapZone) {
        // Runs even if the category was there already, so `setZoneLayers` followed by this call
        // switches the layers without a new dispatcher. The cast relies on `_makeDispatcher`
        // making this very type for `MapZone`.
        std::static_pointer_cast<MapZoneEventDispatcher>(getEventDispatcher(category))
            ->setZoneLayerSet(_zoneLayers);
    }
}

auto MapAppEventManager::_makeDispatcher(AppEventCategory category) const -> Dispatcher {
    switch (category) {
        case AppEventCategory::Shape:
            return std::make_shared<ShapeEventDispatcher>();
        case AppEventCategory::MapLabel:
            return std::make_shared<MapLabelEventDispatcher>(*_renderView);
        case AppEventCategory::MapTerrain:
            return std::make_shared<MapTerrainEventDispatcher>(*_renderView);
        case AppEventCategory::MapObject:
            return std::make_shared<MapObjectEventDispatcher>();
        case AppEventCategory::MapZone:
            // Keeps a reference to the view, which has to outlive it; the label and terrain
            // dispatchers use theirs only during construction.
            return std::make_shared<MapZoneEventDispatcher>(*_renderView);
        default:
            return AppEventManagerBase::_makeDispatcher(category);
    }
}

auto PanoramaApplicationEventManager::_makeDispatcher(AppEventCategory category) const
    -> Dispatcher {
    if (category == AppEventCategory::Panorama) {
        return std::make_shared<PanoramaEventDispatcher>();
    }
    // Map categories reach the base's default and give null, so they are not added.
    return AppEventManagerBase::_makeDispatcher(category);
}

}  // namespace orvex::app::event
