/*
 * Guards the lifecycle with two flags and calls a subclass hook only when a flag really changes,
 * so repeated calls do nothing and a controller can be enabled only between `initialize` and
 * `release`.
 */
#include "app/api/controller/NodeControllerUiBase.h"

#include <utility>

#include "view/IRenderView.h"

namespace orvex::app::api::controller {

NodeControllerUiBase::NodeControllerUiBase(IAppEngine* engine, view::IRenderView* renderView,
                                           std::string name)
    : _renderView(renderView), _engine(engine), _name(std::move(name)) {}

void NodeControllerUiBase::initialize() {
    if (_initialized || !_renderView) {
        return;
    }
    _visibilityChanged = _renderView->subscribe(view::RenderViewEventType::VisibilityChanged, this,
                                                &NodeControllerUiBase::onChangedRenderViewVisible);
    _initialized = true;
    _doInitialize();
}

void NodeControllerUiBase::release() {
    // The flag falls first, so an `enable` made during the steps below has no effect. The hooks
    // still find the view and the engine.
    if (!std::exchange(_initialized, false)) {
        return;
    }
    disable();
    _doRelease();
    _visibilityChanged.reset();
    // With the view null, a later `initialize` returns at once.
    _renderView = nullptr;
    _engine = nullptr;
}

void NodeControllerUiBase::enable() {
    if (_initialized && !std::exchange(_enabled, true)) {
        _doEnable();
    }
}

void NodeControllerUiBase::disable() {
    if (std::exchange(_enabled, false)) {
        _doDisable();
    }
}

void NodeControllerUiBase::onChangedRenderViewVisible() {
    if (!_renderView->getVisible()) {
        disable();
    }
}

}  // namespace orvex::app::api::controller
