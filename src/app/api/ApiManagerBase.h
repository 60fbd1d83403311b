#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/IApiManager.h"
#include "app/ITouchEventListeningUi.h"
#include "base/event/EventDispatcherBase.h"

namespace orvex::app::api {

/// The lifecycle of an API manager; subclasses fill in the hooks that they need. Once initialized,
/// it is disabled and enabled as its view is hidden and shown.
template <class I = IApiManager>
class ApiManagerBase : public base::event::EventDispatcherBase<I> {
public:
    ApiManagerBase(IAppEngine* engine, view::IRenderView* renderView, std::string_view name);

    void initialize() override;
    void release() override;
    void enable() override;
    void disable() override;
    bool isEnable() const override { return _enabled; }
    const std::string& getName() const override { return _name; }

    void onChangedRenderViewVisible(const base::event::Event& event);

protected:
    virtual void _doInitialize() {}
    virtual void _doRelease() {}

    /// `isEnable` is true during both. `_doEnable` is where a new configuration is picked up.
    virtual void _doEnable() {}
    virtual void _doDisable() {}

    /// Neither is owned; both are null after `release`.
    view::IRenderView* _renderView;
    IAppEngine* _engine;

private:
    std::string _name;
    base::event::Subscription _visibilityChanged;
    bool _enabled = false;
    bool _initialized = false;
};

extern template class ApiManagerBase<IApiManager>;
extern template class ApiManagerBase<ITouchEventListeningUi>;

/// The manager that `view` has under `name`. Null if it has none, or no view manager, or if either
/// pointer is null.
std::shared_ptr<IApiManager> FindApiManager(const IAppEngine* engine, const view::IRenderView* view,
                                            std::string_view name);

/// The base of a manager class that has a fixed registry name, its public constant `_Name`.
///
///     class MapZoneManager final : public NamedApiManager<MapZoneManager> {
///     public:
///         static constexpr std::string_view _Name = "map_zone_manager";
///         using NamedApiManager::NamedApiManager;
template <class Manager, class I = IApiManager>
class NamedApiManager : public ApiManagerBase<I> {
public:
    NamedApiManager(IAppEngine* engine, view::IRenderView* renderView)
        : ApiManagerBase<I>(engine, renderView, GetName()) {}

    static constexpr std::string_view GetName() { return Manager::_Name; }

    /// The view's manager of this class, or null.
    static std::shared_ptr<Manager> Get(const IAppEngine* engine, const view::IRenderView* view) {
        return std::dynamic_pointer_cast<Manager>(FindApiManager(engine, view, GetName()));
    }
};

}  // namespace orvex::app::api
