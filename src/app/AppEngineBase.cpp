#include "app/AppEngineBase.h"

#include <algorithm>
#include <ios>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "app/AppEngineGuard.h"
#include "app/EngineReport.h"
#include "app/IViewManager.h"
#include "app/ProcessingRequest.h"
#include "app/input/touch/TouchEventManager.h"
#include "app/input/touch/TouchEventReceiver.h"
#include "base/command/Command.h"
#include "base/invoke/AsyncInvokableWorker.h"
#include "base/invoke/InvokableWorker.h"
#include "base/toolkit/Allocator.h"
#include "base/toolkit/Timer.h"
#include "common/Log.h"
#include "content/asset/AssetManager.h"
#include "content/net/BodyMemory.h"
#include "geometry/font/FontFactory.h"
#include "graphics/buffer/MeshMemory.h"
#include "graphics/texture/MadeTextureMemory.h"
#include "image/LabelMemory.h"
#include "image/PictureMemory.h"
#include "scene/ISceneManager.h"
#include "view/factory/RenderViewFactory.h"

namespace orvex::app {

namespace {

using base::command::ICommand;
using base::invoke::Priority;
using base::toolkit::Clock;
using base::toolkit::RectangleI;
using common::kCoreTag;
using common::log2Error;
using common::log2Info;
using view::IRenderView;

/// How much of a frame the queued commands of each kind may take.
constexpr std::uint32_t kCommandMilliseconds = 1;
constexpr std::uint32_t kInputMilliseconds = 50;

constexpr const char* kStartFailure = "Error while start";

/// Runs a lifecycle step under the engine guard, and says whether it ran to its end. One that
/// throws stays as far as it got: the host calls these from its own lifecycle, where an exception
/// would have nowhere to go.
template <class Step>
bool runLifecycleStep(const char* failureText, Step step) noexcept {
    try {
        const auto engineGuard = AppEngineGuard::GetInstance();
        const std::lock_guard guard(*engineGuard);
        step();
        return true;
    } catch (const std::exception& error) {
        log2Error(kCoreTag, "%s: %s", failureText, error.what());
    } catch (...) {
        log2Error(kCoreTag, "%s", failureText);
    }
    return false;
}

}  // namespace

const std::shared_ptr<config::IViewManager> AppEngineBase::_NullViewManager;

AppEngineBase::AppEngineBase(AppInfo appInfo, config::ViewInfoFactory viewInfoFactory)
    : _appInfo(std::move(appInfo)),
      _viewInfoFactory(std::move(viewInfoFactory)),
      _viewSize(_appInfo.deviceInfo.renderer.viewSize),
      _frameTime(Clock::SteadyNow()) {
    log2Info(kCoreTag, "app diplay scale: %f", _appInfo.deviceInfo.display.displayScale);
}

AppEngineBase::~AppEngineBase() {
    log2Info(kCoreTag, "Engine{%ld} destroyed", _engineId);
}

void AppEngineBase::ReleaseSingltonInstance() {
    {
        const auto engineGuard = AppEngineGuard::GetInstance();
        const std::lock_guard guard(*engineGuard);
        content::asset::AssetManager::ReleaseInstance();
    }
    AppEngineGuard::ReleaseInstance();
}

// Lifecycle

void AppEngineBase::initialize() {
    runLifecycleStep(kStartFailure, [this] {
        if (_initialized) {
            return;
        }
        // Every way out before the end has said why.
        _initializationFailed = true;
        std::ios::sync_with_stdio(false);
        base::toolkit::KeepHeapsNearWhatTheyHold();
        _engineId = base::toolkit::WallTime::GetCurrentTimeT();
        _elapsedMilliseconds = 0;
        _frameTime = Clock::SteadyNow();
        _makeWorkers();
        if (!_giveAssetPaths()) {
            return;
        }
        _makeFontManager();
        _doInitialize();
        _initialized = true;
        _initializationFailed = false;
        log2Info(kCoreTag, ">>> Initialize appEngine[RELEASE]{%ld}", _engineId);
    });
}

void AppEngineBase::start() {
    const bool started = runLifecycleStep(kStartFailure, [this] {
        if (!_stopped) {
            return;
        }
        if (!_initialized) {
            // A failed start is one line: an initialization that failed has given that of the
            // start that follows it, and each later start gives its own.
            if (!std::exchange(_initializationFailed, false)) {
                log2Error(kCoreTag, "%s: the engine is not initialized", kStartFailure);
            }
            return;
        }
        const std::array<base::invoke::IInvokable*, 3> workers{
            _commandWorker.get(), _processingWorker.get(), _inputWorker.get()};
        for (auto* worker : workers) {
            worker->clear();
            worker->start();
        }
        _stopped = false;
        _doStart();
        log2Info(kCoreTag, ">>> Start appEngine[RELEASE]{%ld}", _engineId);
    });
    if (!started && !_stopped) {
        // What the start made goes again: the engine stays stopped, and can be started again.
        stop();
    }
}

void AppEngineBase::resume() {
    runLifecycleStep("Error while resume.", [this] {
        if (!std::exchange(_paused, false)) {
            return;
        }
        _resetTouches();
        if (_inputWorker) {
            _inputWorker->clear();
        }
        _doResume();
        log2Info(kCoreTag, "Engine{%ld} resumed.", _engineId);
    });
}

void AppEngineBase::pause() {
    runLifecycleStep("Error while pause", [this] {
        if (std::exchange(_paused, true)) {
            return;
        }
        if (_inputWorker) {
            _inputWorker->stop();
        }
        _resetTouches();
        _doPause();
        log2Info(kCoreTag, "Engine{%ld} paused", _engineId);
    });
}

void AppEngineBase::stop() {
    runLifecycleStep("Error while stop", [this] {
        if (_stopped.exchange(true)) {
            return;
        }
        _commandWorker->stop();
        // The builds still queued would be made only for their completions to be dropped below,
        // with the host waiting: they are cancelled unmade. The one that runs is waited for, as a
        // cancel waits for it.
        _processingWorker->cancelQueued();
        _processingWorker->stop();
        _inputWorker->stop();

        // Whatever is posted from here on is meant for views that are about to go. The last
        // builds' completions are dropped first, while the device can still take back their parts.
        _commandWorker->clear();
        _lateCompletions->drop();
        clear();
        _doStop();
        _commandWorker->clear();
        _lateCompletions->drop();
        log2Info(kCoreTag, "Engine{%ld} stopped.", _engineId);
    });
}

void AppEngineBase::release() {
    runLifecycleStep("Error while release", [this] {
        _initialized = false;
        _initializationFailed = false;
        if (_processingWorker) {
            _processingWorker->release();
            _commandWorker->release();
        }
        _doRelease();
        if (_fontManager) {
            _fontManager->release();
        }
        log2Info(kCoreTag, "Engine{%ld} released.", _engineId);
    });
}

void AppEngineBase::_makeWorkers() {
    _commandWorker = std::make_unique<base::invoke::InvokableWorker>();
    _commandWorker->setExcutionTime(kCommandMilliseconds);
    _inputWorker = std::make_unique<base::invoke::InvokableWorker>();
    _inputWorker->setExcutionTime(kInputMilliseconds);
    _processingWorker = std::make_unique<base::invoke::AsyncInvokableWorker>();
}

bool AppEngineBase::_giveAssetPaths() {
    AppPaths& paths = _appInfo.paths;
    if (paths.rootPath.empty() || !_appInfo.assetManager) {
        log2Error(kCoreTag, "%s: no resource bundle", kStartFailure);
        return false;
    }
    if (!paths.rootPath.ends_with('/')) {
        paths.rootPath += '/';
    }
    _appInfo.assetManager->setRootPath(paths.rootPath);
    _appInfo.assetManager->setDocumentDirectoryPath(paths.documentDirectoryPath);
    _appInfo.assetManager->setCacheDirectoryPath(paths.cacheDirectoryPath);
    return true;
}

void AppEngineBase::_makeFontManager() {
    // One that an earlier start made before it failed goes first.
    if (const auto previous = std::exchange(_fontManager, nullptr)) {
        previous->release();
    }
    auto fontManager = geometry::factory::FontFactory::CreateFontManager(
        {.assetManager = _appInfo.assetManager,
         .dispatcher = this,
         .updateEvent = base::event::ToEventType(AppEngineEventType::Update),
         .performanceLevel = static_cast<std::int32_t>(_appInfo.performanceLevel)},
        _appInfo.assetManager->getServiceSettings().fontEndpoint, {});
    try {
        fontManager->initialize();
    } catch (...) {
        // Whatever it made before it failed goes with it, and the start says that it failed.
        fontManager->release();
        throw;
    }
    _fontManager = std::move(fontManager);
}

void AppEngineBase::_createTouchEventManager() {
    if (!_touchEventReceiver) {
        _touchEventReceiver = std::make_shared<input::touch::TouchEventReceiver>(this);
    }
}

void AppEngineBase::_resetTouches() {
    if (_touchEventReceiver) {
        _touchEventReceiver->resetAll();
    }
}

// Frames

/// By index and with a share of each view, since the host's callbacks can add and remove views.
template <class Visit>
void AppEngineBase::_forEachView(Visit visit) {
    for (std::size_t i = 0; i < _renderViews.size(); ++i) {
        const std::shared_ptr<IRenderView> view = _renderViews[i];
        visit(*view);
    }
}

bool AppEngineBase::_preUpdate() {
    _measureFrame();
    if (_stopped || _paused) {
        return false;
    }
    _dispatch(AppEngineEventType::InputUpdate);
    _inputWorker->excute();
    _commandWorker->excute();
    _lateCompletions->runAll();
    _dispatch(AppEngineEventType::Update);
    _forEachView([this](IRenderView& view) {
        view.updateScene();
        _needDrawing |= view.getNeedDrawingAtNextFrame();
    });
    return true;
}

void AppEngineBase::_measureFrame() {
    const auto elapsed =
        std::chrono::floor<std::chrono::milliseconds>(Clock::SteadyNow() - _frameTime);
    _frameTime += elapsed;
    _elapsedMilliseconds = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(elapsed.count(), 0, std::numeric_limits<std::uint32_t>::max()));
    for (const auto& view : _renderViews) {
        view->setTickMilliseconds(_elapsedMilliseconds);
    }
}

void AppEngineBase::_preRender() {
    _dispatch(AppEngineEventType::PreRender);
}

bool AppEngineBase::_drawViews() {
    bool drewAny = false;
    _forEachView([this, &drewAny](IRenderView& view) {
        const RectangleI& area = view.getViewport().getRectangle();
        if (area.width < 1 || area.height < 1) {
            return;
        }
        const bool clearsSurface = _prepareView(view, !std::exchange(drewAny, true));
        if (view.isValid()) {
            view.draw(clearsSurface);
        } else {
            view.clearArea(clearsSurface);
        }
    });
    // Or the picture of the last view removed would stay on the screen for good.
    if (!drewAny && std::exchange(_surfaceHoldsPicture, false)) {
        _clearSurface();
        return true;
    }
    _surfaceHoldsPicture = drewAny;
    return drewAny;
}

void AppEngineBase::_postRender() {
    _needDrawing = false;
    _dispatch(AppEngineEventType::PostRender);
    _needDrawing = std::ranges::any_of(
        _renderViews, [](const auto& view) { return view->getNeedDrawingAtNextFrame(); });
}

void AppEngineBase::_postUpdate() {
    _dispatch(AppEngineEventType::PostUpdate);
    _finishTouches();
    _giveBackFreedPages();
}

void AppEngineBase::_giveBackFreedPages() noexcept {
    const std::uint64_t held = graphics::buffer::MeshMemory::process().held() +
                               image::PictureMemory::process().held() +
                               image::LabelMemory::process().held() +
                               graphics::texture::MadeTextureMemory::process().held() +
                               content::net::BodyMemory::process().held();
    _giveBackOwed = _freedRoom.note(held) || _giveBackOwed;
    if (!_giveBackOwed) {
        return;
    }
    try {
        _processingWorker->invoke(
            base::command::MakeCommand([] { base::toolkit::GiveBackFreePages(); }),
            base::invoke::Priority::Low);
        _giveBackOwed = false;
        _giveBackDelayed = false;
    } catch (const std::exception& error) {
        // The frame is whole without it: the next frames queue it, and say nothing more of it.
        if (!std::exchange(_giveBackDelayed, true)) {
            log2Error(kCoreTag, "the heaps' free pages go back at a later frame: %s", error.what());
        }
    }
}

void AppEngineBase::_finishTouches() {
    for (const auto& [view, touches] : _touchEventManagers) {
        touches->finishRead();
        touches->clearSucceeded();
    }
}

void AppEngineBase::_giveUpFrame(const std::exception& error) {
    log2Error(kCoreTag, "a frame was given up: %s", error.what());
    _finishTouches();
    _needDrawing = true;
}

void AppEngineBase::_dispatch(AppEngineEventType type) {
    dispatch(base::event::Event(this, type));
}

// Posting

void AppEngineBase::invoke(const std::shared_ptr<ICommand>& command) {
    if (_commandWorker) {
        _commandWorker->invoke(command, Priority::Normal);
    }
}

void AppEngineBase::invokeInputCommand(const std::shared_ptr<ICommand>& command) {
    if (_inputWorker) {
        _inputWorker->invoke(command, Priority::Normal);
    }
}

std::shared_ptr<ICommand> AppEngineBase::requestProcessing(base::command::Task task,
                                                           base::command::Task completion,
                                                           std::string_view) {
    if (_stopped) {
        return std::make_shared<base::command::WaitingCancelCommand>();
    }
    auto request =
        std::make_shared<ProcessingRequest>(std::move(task), std::move(completion), *_commandWorker,
                                            _lateCompletions, _unfinishedProcessing);
    _processingWorker->invoke(request, Priority::Normal);
    return request;
}

// Views

namespace {

/// A release that fails is that view's failure alone: the others are released all the same.
template <class Release>
void releaseAlone(const std::string& name, const char* what, Release release) noexcept {
    try {
        release();
    } catch (const std::exception& error) {
        log2Error(kCoreTag, "the %s of view %s could not be released whole: %s", what, name.c_str(),
                  error.what());
    } catch (...) {
        log2Error(kCoreTag, "the %s of view %s could not be released whole", what, name.c_str());
    }
}

}  // namespace

std::shared_ptr<IRenderView> AppEngineBase::createRenderView(
    const std::string& name, const RectangleI& viewport,
    const content::ContentManagerOption& option) {
    if (auto existing = getRenderView(name)) {
        return existing;
    }
    if (!_getGraphicsDevice()) {
        common::log2Error(kCoreTag, "The view %s needs a started engine.", name.c_str());
        return nullptr;
    }
    return _createRenderView(name, viewport, option);
}

std::shared_ptr<IRenderView> AppEngineBase::_createRenderView(
    const std::string& name, const RectangleI& viewport,
    const content::ContentManagerOption& option) {
    auto view = view::factory::CreateRenderView(name, _getGraphicsDevice(), option, _fontManager,
                                                _appInfo.assetManager);
    view->initialize();
    view->setViewport(viewport);
    // Kept whole or not at all: a view that the frames walk without its touches would answer its
    // name to the next addition, half made.
    auto touches = std::make_shared<input::touch::TouchEventManager>(this, view.get());
    _renderViews.reserve(_renderViews.size() + 1);
    try {
        _touchEventManagers[view.get()] = std::move(touches);
        if (_touchEventReceiver) {
            _touchEventReceiver->addRenderView(view);
        }
    } catch (...) {
        _touchEventManagers.erase(view.get());
        releaseAlone(name, "scene", [&view] { view->release(); });
        throw;
    }
    _renderViews.push_back(view);
    view->getSceneManager()->update();
    return view;
}

std::shared_ptr<config::IViewInfo> AppEngineBase::createViewInfo(
    const config::ViewInfoData& data) const {
    return _viewInfoFactory ? _viewInfoFactory(data, _appInfo) : nullptr;
}

std::shared_ptr<config::IViewManager> AppEngineBase::makeView(
    IRenderView* view, const std::shared_ptr<config::IViewInfo>& viewInfo) {
    if (!view || !viewInfo) {
        return nullptr;
    }
    _resetTouches();

    // Both are held, since the host hears of the outcome and may remove the view at once.
    const auto heldView = getRenderView(view->getName());
    auto manager = getViewManager(*view);
    if (!manager) {
        manager = viewInfo->createViewManager(this, view);
        _viewManagers[view->getName()] = manager;
        try {
            manager->initialize();
        } catch (...) {
            // One that memory ran short for is not kept: the next call makes it again.
            _viewManagers.erase(view->getName());
            throw;
        }
    }
    manager->createView(viewInfo);
    return manager;
}

const std::shared_ptr<config::IViewManager>& AppEngineBase::getViewManager(
    const IRenderView& view) const {
    const auto found = _viewManagers.find(view.getName());
    return found != _viewManagers.end() ? found->second : _NullViewManager;
}

void AppEngineBase::removeRenderView(const std::string& name) {
    const auto view = getRenderView(name);
    if (!view) {
        log2Info(kCoreTag, "없는 render view를 지우려 함. %s", name.c_str());
        return;
    }
    // Each step is made whatever the one before it left, and the view is forgotten.
    if (_touchEventReceiver) {
        releaseAlone(name, "touches",
                     [this, &view] { _touchEventReceiver->removeReceiverInfo(view->getName()); });
    }
    const auto found = _viewManagers.find(view->getName());
    if (found != _viewManagers.end()) {
        const std::shared_ptr<config::IViewManager> manager = found->second;
        releaseAlone(name, "manager", [&manager] { manager->release(); });
        _viewManagers.erase(view->getName());
    }
    releaseAlone(name, "scene", [&view] { view->release(); });
    _touchEventManagers.erase(view.get());
    std::erase(_renderViews, view);
    // Or its last picture would stay beside the other views.
    needDrawing();
}

std::shared_ptr<IRenderView> AppEngineBase::getRenderView(const std::string& name) const {
    const auto found = std::ranges::find_if(
        _renderViews, [&name](const auto& view) { return view->getName() == name; });
    return found != _renderViews.end() ? *found : nullptr;
}

void AppEngineBase::_releaseAllView() noexcept {
    // The host hears nothing of this. Whatever its handlers asked of a stopping engine would throw,
    // and leave the views half released.
    _platformInterface.reset();

    // By index and without copies, which a stop could lack the memory for. The tables stay filled
    // meanwhile: what is being released still looks its neighbours up. Each view and its manager
    // is released once, whatever another's release does, and then forgotten.
    for (std::size_t i = 0; i < _renderViews.size(); ++i) {
        const std::shared_ptr<IRenderView> view = _renderViews[i];
        const auto found = _viewManagers.find(view->getName());
        if (found != _viewManagers.end()) {
            const std::shared_ptr<config::IViewManager> manager = found->second;
            releaseAlone(view->getName(), "manager", [&manager] { manager->release(); });
        }
    }
    _touchEventManagers.clear();
    for (std::size_t i = 0; i < _renderViews.size(); ++i) {
        const std::shared_ptr<IRenderView> view = _renderViews[i];
        releaseAlone(view->getName(), "scene", [&view] { view->release(); });
    }
    _touchEventReceiver.reset();
    _viewManagers.clear();
    _renderViews.clear();
}

std::shared_ptr<input::touch::ITouchEventManager> AppEngineBase::getTouchEventManager(
    const IRenderView* view) const {
    if (!view) {
        return nullptr;
    }
    const auto found = _touchEventManagers.find(view);
    if (found == _touchEventManagers.end()) {
        throw std::logic_error("invalid render view");
    }
    return found->second;
}

// The host

void AppEngineBase::setAppPlatformInterface(std::shared_ptr<IAppPlatformInterface> platform) {
    _platformInterface = std::move(platform);
}

void AppEngineBase::setViewSize(const base::toolkit::SizeU& size) {
    _viewSize = size;
    _updateViewSize();
}

std::string AppEngineBase::getEngineState() const {
    return makeEngineReport(*this, _stopped ? "stopped" : _paused ? "paused" : "running");
}

}  // namespace orvex::app
