#pragma once

#include <string>

#include "app/AppFwd.h"
#include "app/api/controller/INodeController.h"
#include "base/event/EventDispatcherBase.h"

namespace orvex::app::api::controller {

/// The lifecycle of a controller. Hiding the view disables it; showing the view does not enable it.
class NodeControllerUiBase : public base::event::EventDispatcherBase<INodeController> {
public:
    NodeControllerUiBase(IAppEngine* engine, view::IRenderView* renderView, std::string name);

    void initialize() override;
    void release() override;
    void enable() override;
    void disable() override;
    bool isEnable() const override { return _enabled; }
    bool isInitialize() const override { return _initialized; }
    const std::string& getName() const override { return _name; }
    const std::string& getId() const override { return _name; }

    void onChangedRenderViewVisible();

protected:
    virtual void _doInitialize() = 0;
    virtual void _doRelease() = 0;
    virtual void _doEnable() = 0;
    virtual void _doDisable() = 0;

    /// Neither is owned; both are null after `release`.
    view::IRenderView* _renderView;
    IAppEngine* _engine;

private:
    std::string _name;
    base::event::Subscription _visibilityChanged;
    bool _enabled = false;
    bool _initialized = false;
};

}  // namespace orvex::app::api::controller
