#include "app/config/ViewBuildRetry.h"

#include <exception>
#include <utility>

#include "app/IAppEngine.h"
#include "base/command/Command.h"
#include "base/toolkit/Clock.h"
#include "common/Log.h"
#include "content/RetryWait.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::config {

void ViewBuildRetry::start(Build build) {
    _alive = std::make_shared<const bool>(true);
    _updates =
        _view->subscribe(view::RenderViewEventType::SceneUpdated, this, &ViewBuildRetry::_onUpdate);
    _build = std::move(build);
}

void ViewBuildRetry::stop() noexcept {
    _updates.reset();
    _alive = nullptr;
    _info = nullptr;
}

void ViewBuildRetry::built() noexcept {
    _info = nullptr;
    _failures = 0;
}

void ViewBuildRetry::failed(const char* why) noexcept {
    const std::chrono::milliseconds wait = content::RetryWait(++_failures);
    _at = base::toolkit::Clock::SteadyNow() + wait;
    _isPosted = false;
    common::log2Error(common::kCoreTag,
                      "the configuration of the view %s could not be put in place: %s; it is made "
                      "again in %lld ms",
                      _view->getName().c_str(), why, static_cast<long long>(wait.count()));
}

void ViewBuildRetry::forget(const std::shared_ptr<IViewInfo>& info) noexcept {
    if (_info == info) {
        _info = nullptr;
    }
}

void ViewBuildRetry::_onUpdate() {
    if (!_info || _isPosted || base::toolkit::Clock::SteadyNow() < _at) {
        return;
    }
    // Built among the engine's commands, as a call of the host's would be, rather than inside the
    // view's update. Where memory is still too short to post it, the next update tries.
    try {
        _engine->invoke(base::command::MakeCommand([this, alive = std::weak_ptr(_alive)] {
            if (alive.lock()) {
                _isPosted = false;
                _buildNow();
            }
        }));
    } catch (const std::exception&) {
        return;
    }
    _isPosted = true;
}

void ViewBuildRetry::_buildNow() {
    const std::shared_ptr<IViewInfo> info = _info;
    if (!info) {
        return;
    }
    try {
        _build(info);
    } catch (const std::exception& error) {
        // Before its build began, as its document was read: nothing was changed.
        if (_info == info) {
            failed(error.what());
        }
    }
}

}  // namespace orvex::app::config
