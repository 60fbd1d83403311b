#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/IViewInfo.h"
#include "app/ProcessingRequest.h"
#include "base/event/EventDispatcherBase.h"
#include "base/invoke/AsyncInvokableWorker.h"
#include "base/invoke/IInvokable.h"
#include "base/toolkit/Allocator.h"
#include "graphics/GraphicsFwd.h"

namespace orvex::app {

/// What the surface shows where no view draws, as red, green, blue and alpha from 0 to 1.
inline constexpr std::array<float, 4> kNoViewColor{0.0f, 0.0f, 0.0f, 1.0f};

/// The engine, but for its graphics device. A back end owns the device, follows the lifecycle in
/// the hooks, and puts `render` together from the frame steps. Its destructor calls `stop`, so that
/// the views go before the device.
class AppEngineBase : public base::event::EventDispatcherBase<IAppEngine> {
public:
    explicit AppEngineBase(AppInfo appInfo, config::ViewInfoFactory viewInfoFactory = {});
    ~AppEngineBase() override;

    /// Frees what all engines share. For the host to call when none is left.
    static void ReleaseSingltonInstance();

    void initialize() override;
    void start() override;
    void resume() override;
    void pause() override;
    void stop() override;
    void release() override;
    bool isActive() const override { return !_stopped; }

    std::shared_ptr<view::IRenderView> createRenderView(
        const std::string& name, const base::toolkit::RectangleI& viewport,
        const content::ContentManagerOption& option) override;
    std::shared_ptr<config::IViewInfo> createViewInfo(
        const config::ViewInfoData& data) const override;
    std::shared_ptr<config::IViewManager> makeView(
        view::IRenderView* view, const std::shared_ptr<config::IViewInfo>& viewInfo) override;
    void resetRenderView(const std::string&) override {}
    const std::shared_ptr<config::IViewManager>& getViewManager(
        const view::IRenderView& view) const override;
    void removeRenderView(const std::string& name) override;
    std::shared_ptr<view::IRenderView> getRenderView(const std::string& name) const override;
    const RenderViews& getRenderViews() const override { return _renderViews; }

    void invoke(const std::shared_ptr<base::command::ICommand>& command) override;
    void invokeInputCommand(const std::shared_ptr<base::command::ICommand>& command) override;
    std::shared_ptr<base::command::ICommand> requestProcessing(base::command::Task task,
                                                               base::command::Task completion,
                                                               std::string_view name) override;
    /// Whether every request for processing has had its completion run, or has been cancelled.
    bool isProcessingIdle() const { return *_unfinishedProcessing == 0; }

    void needDrawing() override { _needDrawing = true; }
    std::uint32_t getElapsedTimeForCurrentFrame() const override { return _elapsedMilliseconds; }

    std::shared_ptr<input::touch::ITouchEventManager> getTouchEventManager(
        const view::IRenderView* view) const override;
    input::touch::ITouchEventReceiver* getTouchEventReceiver() const override {
        return _touchEventReceiver.get();
    }

    const std::shared_ptr<geometry::font::IFontManager>& getFontManager() const override {
        return _fontManager;
    }
    const std::shared_ptr<content::asset::AssetManager>& getAssetManager() const override {
        return _appInfo.assetManager;
    }
    const AppInfo& getAppInfo() const override { return _appInfo; }
    void setAppPlatformInterface(std::shared_ptr<IAppPlatformInterface> platform) override;
    std::shared_ptr<IAppPlatformInterface> getAppPlatformInterface() const override {
        return _platformInterface;
    }
    const base::toolkit::SizeU& getViewSize() const override { return _viewSize; }
    void setViewSize(const base::toolkit::SizeU& size) override;
    std::string getEngineState() const override;

protected:
    virtual std::shared_ptr<view::IRenderView> _createRenderView(
        const std::string& name, const base::toolkit::RectangleI& viewport,
        const content::ContentManagerOption& option);

    virtual void _doInitialize() {}
    virtual void _doRelease() {}

    /// Must call `_createTouchEventManager`.
    virtual void _doStart() = 0;

    /// Must call `_releaseAllView`.
    virtual void _doStop() = 0;
    virtual void _doPause() {}
    virtual void _doResume() {}
    virtual void _updateViewSize() = 0;
    virtual graphics::device::IGraphicsDevice* _getGraphicsDevice() const = 0;

    /// Called by `_drawViews` before it draws or clears `view`; `first` holds once in a frame.
    /// Returns whether the view is to clear the whole surface itself.
    virtual bool _prepareView(view::IRenderView& view, bool first) = 0;

    /// Called by `_drawViews` in a frame that draws no view while the surface still shows what an
    /// earlier frame drew: clears all of it, to be presented as a frame that drew.
    virtual void _clearSurface() = 0;

    /// Measures the time, runs touches and commands and updates the scenes. If it returns false the
    /// engine is not running and the frame is over; otherwise the frame ends with `_postUpdate`.
    bool _preUpdate();
    void _postUpdate();
    /// Has the processing worker give the heaps' free pages back once the budgets together have
    /// let go of enough since they last went back. Where memory is too short to queue that, the
    /// frame ends all the same, with one error line, and each later frame tries again until it is
    /// queued.
    void _giveBackFreedPages() noexcept;

    /// A frame that draws calls these three between the two above.
    void _preRender();
    bool _drawViews();
    void _postRender();
    bool _isDrawingNeeded() const { return _needDrawing; }

    /// Ends a frame whose own work (no one input's) failed part of the way, with one error line:
    /// it is not presented, the touches that it read are let go, and the next frame draws again.
    void _giveUpFrame(const std::exception& error);

    void _createTouchEventManager();
    void _releaseAllView() noexcept;

private:
    void _makeWorkers();
    /// False, and logged, if there is no bundle to read.
    bool _giveAssetPaths();
    void _makeFontManager();
    void _measureFrame();
    void _resetTouches();
    void _finishTouches();
    void _dispatch(AppEngineEventType type);

    template <class Visit>
    void _forEachView(Visit visit);

    static const std::shared_ptr<config::IViewManager> _NullViewManager;

    AppInfo _appInfo;
    config::ViewInfoFactory _viewInfoFactory;
    base::toolkit::SizeU _viewSize;

    long _engineId = 0;
    bool _initialized = false;
    /// The last initialization ended short, and has said why; the next start then adds nothing of
    /// its own.
    bool _initializationFailed = false;
    std::atomic<bool> _stopped = true;
    bool _paused = true;
    bool _needDrawing = false;
    /// The surface shows what the views drew in the last frame that drew, which a frame without a
    /// view to draw must wipe.
    bool _surfaceHoldsPicture = false;

    /// Up to where time has been handed out as ticks.
    std::chrono::steady_clock::time_point _frameTime;
    std::uint32_t _elapsedMilliseconds = 0;
    /// What the memory budgets have let go of since the heaps' free pages last went back, which
    /// the processing worker gives back once it is `base::toolkit::kFreedBytesToGiveBack`.
    base::toolkit::FreedRoom _freedRoom;
    /// A give-back that `_freedRoom` called for and that is still to be queued.
    bool _giveBackOwed = false;
    /// Queuing it ran short of memory, and that has been said.
    bool _giveBackDelayed = false;

    std::shared_ptr<geometry::font::IFontManager> _fontManager;
    std::shared_ptr<IAppPlatformInterface> _platformInterface;
    std::shared_ptr<input::touch::ITouchEventReceiver> _touchEventReceiver;

    RenderViews _renderViews;
    std::unordered_map<const view::IRenderView*, std::shared_ptr<input::touch::ITouchEventManager>>
        _touchEventManagers;
    std::map<std::string, std::shared_ptr<config::IViewManager>> _viewManagers;

    std::unique_ptr<base::invoke::IInvokable> _commandWorker;
    /// Shared with the requests, which may outlive the engine.
    const std::shared_ptr<std::atomic<std::size_t>> _unfinishedProcessing =
        std::make_shared<std::atomic<std::size_t>>(0);
    /// Shared with the requests too: the completions that could not be posted, run by the frame.
    const std::shared_ptr<ProcessingRequest::LateCompletions> _lateCompletions =
        std::make_shared<ProcessingRequest::LateCompletions>();
    std::unique_ptr<base::invoke::IInvokable> _inputWorker;
    /// Last, so that its thread has ended before anything that it uses goes.
    std::unique_ptr<base::invoke::AsyncInvokableWorker> _processingWorker;
};

}  // namespace orvex::app
