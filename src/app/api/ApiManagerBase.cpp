/*
 * Keeps an API manager's initialized and enabled states and calls the subclass hooks when they
 * change. `initialize` subscribes to the view's visibility changes, which from then on lead to
 * `enable` or `disable`; `release` undoes both and drops the view and engine pointers.
 * `FindApiManager` looks a manager up by name through the view's manager.
 */
#include "app/api/ApiManagerBase.h"

#include <utility>

#include "app/IAppEngine.h"
#include "app/IViewManager.h"
#include "common/Log.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

template <class I>
ApiManagerBase<I>::ApiManagerBase(IAppEngine* engine, view::IRenderView* renderView,
                                  std::string_view name)
    : _renderView(renderView), _engine(engine), _name(name) {}

template <class I>
void ApiManagerBase<I>::initialize() {
    // A released manager has no view any more, so it cannot be initialized again.
    if (_initialized || !_renderView) {
        return;
    }
    _visibilityChanged = _renderView->subscribe(view::RenderViewEventType::VisibilityChanged, this,
                                                &ApiManagerBase::onChangedRenderViewVisible);
    // Initialized only once it is whole: where memory runs short, what it made goes and the next
    // call makes it again.
    try {
        _doInitialize();
    } catch (...) {
        // An error while cleaning up is caught and logged here, so that the `throw` below passes
        // on the one that made the initialization fail.
        try {
            _doRelease();
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag, "%s could not be released whole: %s", _name.c_str(),
                              error.what());
        }
        _visibilityChanged.reset();
        throw;
    }
    _initialized = true;
}

template <class I>
void ApiManagerBase<I>::release() {
    if (!_initialized) {
        return;
    }
    // The qualified call runs this class's `disable` even where a subclass overrides it. It comes
    // first so that `_doDisable` still has the view and engine.
    ApiManagerBase::disable();
    _initialized = false;
    _doRelease();
    _visibilityChanged.reset();
    _renderView = nullptr;
    _engine = nullptr;
}

template <class I>
void ApiManagerBase<I>::enable() {
    // The flag changes before the hook runs, so a repeated or nested call does nothing.
    if (!std::exchange(_enabled, true)) {
        _doEnable();
    }
}

template <class I>
void ApiManagerBase<I>::disable() {
    // Whoever hears that a camera move has ended may release this manager before it returns.
    if (std::exchange(_enabled, false)) {
        _doDisable();
    }
}

template <class I>
void ApiManagerBase<I>::onChangedRenderViewVisible(const base::event::Event& event) {
    if (!_renderView || event.sender != _renderView) {
        return;
    }
    if (_renderView->getVisible()) {
        enable();
    } else {
        disable();
    }
}

// The member bodies are visible only here, so another interface needs its own instantiation here.
template class ApiManagerBase<IApiManager>;
template class ApiManagerBase<ITouchEventListeningUi>;

std::shared_ptr<IApiManager> FindApiManager(const IAppEngine* engine, const view::IRenderView* view,
                                            std::string_view name) {
    if (!engine || !view) {
        return nullptr;
    }
    const auto& viewManager = engine->getViewManager(*view);
    return viewManager ? viewManager->getApiManager(name) : nullptr;
}

}  // namespace orvex::app::api
