#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "app/AppFwd.h"
#include "base/event/Subscription.h"

namespace orvex::app::config {

/// Builds a view again where memory ran short as its configuration was put in place: on a later
/// frame, after the downloader's waits (1 s, doubling up to a minute), among the engine's
/// commands. What it needs to do so is made with it, so that the failure itself needs no memory.
/// Owned by a view manager; frame thread only.
class ViewBuildRetry {
public:
    /// Builds the view from `info` again, as `createView` does.
    using Build = std::function<void(const std::shared_ptr<IViewInfo>&)>;

    ViewBuildRetry(IAppEngine* engine, view::IRenderView* view) : _engine(engine), _view(view) {}

    ViewBuildRetry(const ViewBuildRetry&) = delete;
    ViewBuildRetry& operator=(const ViewBuildRetry&) = delete;

    /// Listens to the view's updates from now on; may throw `std::bad_alloc`.
    void start(Build build);
    /// Forgets what waits: nothing is built again.
    void stop() noexcept;

    /// From here on, a failure leaves the view to be built again from `info`.
    void begin(const std::shared_ptr<IViewInfo>& info) noexcept { _info = info; }
    /// The view was built: nothing waits.
    void built() noexcept;
    /// The build that began ran short: one error line, and it is built again after the next wait.
    void failed(const char* why) noexcept;
    /// Forgets the build of `info`, if it waits.
    void forget(const std::shared_ptr<IViewInfo>& info) noexcept;

private:
    void _onUpdate();
    void _buildNow();

    IAppEngine* _engine;
    view::IRenderView* _view;
    Build _build;
    std::shared_ptr<IViewInfo> _info;  ///< Null while none waits.
    std::chrono::steady_clock::time_point _at;
    std::size_t _failures = 0;
    bool _isPosted = false;
    /// Held by the command that builds; it builds only while this is the same.
    std::shared_ptr<const bool> _alive;
    base::event::Subscription _updates;
};

}  // namespace orvex::app::config
