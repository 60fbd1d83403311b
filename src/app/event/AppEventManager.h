#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/event/IAppEventManager.h"
#include "base/object/ObjectBase.h"

namespace orvex::app::event {

/// The tables, and the categories that every kind of view has.
class AppEventManagerBase : public base::object::ObjectBase<IAppEventManager> {
public:
    AppEventManagerBase(IAppEngine* engine, view::IRenderView* renderView)
        : _engine(engine), _renderView(renderView) {}

    void addEventCategory(AppEventCategory category) override;
    void removeEventCategory(AppEventCategory category) override;
    void addEventListener(AppEventCategory category, base::event::EventType type,
                          const base::event::EventListener& listener) override;
    void removeEventListener(AppEventCategory category, base::event::EventType type,
                             const base::event::EventListener& listener) override;
    std::shared_ptr<base::event::IEventDispatcher> getEventDispatcher(
        AppEventCategory category) const override;
    void applyEventListener() override;
    void unapplyEventListener() override;
    void release() override;

protected:
    using Dispatcher = std::shared_ptr<base::event::IEventDispatcher>;

    /// Null for a category that this kind of view cannot have.
    virtual Dispatcher _makeDispatcher(AppEventCategory category) const;

    IAppEngine* _engine;
    view::IRenderView* _renderView;

private:
    void _attachListeners(AppEventCategory category, base::event::IEventDispatcher& dispatcher);

    std::map<AppEventCategory, Dispatcher> _dispatchers;
    std::map<AppEventCategory, std::map<base::event::EventType, base::event::EventListener>>
        _listeners;
    bool _applied = false;
};

class MapAppEventManager final : public AppEventManagerBase {
public:
    using AppEventManagerBase::AppEventManagerBase;

    /// Adding `MapZone`, for the first time or again, connects it to the zone layers.
    void addEventCategory(AppEventCategory category) override;

    /// The ids of the layers whose zones are reported.
    void setZoneLayers(std::set<std::string> layerIds) { _zoneLayers = std::move(layerIds); }

private:
    Dispatcher _makeDispatcher(AppEventCategory category) const override;

    std::set<std::string> _zoneLayers;
};

class PanoramaApplicationEventManager final : public AppEventManagerBase {
public:
    using AppEventManagerBase::AppEventManagerBase;

private:
    Dispatcher _makeDispatcher(AppEventCategory category) const override;
};

}  // namespace orvex::app::event
