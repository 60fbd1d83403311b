/*
 * Creates map views and passes later changes of configuration, style, overlays, margins and
 * visibility on to the render view and the engine's view manager. Configuration and style changes
 * are posted as commands, with one pending slot for each kind, so a newer request cancels the one
 * still waiting. The recorded view type decides whether a configuration change is needed, and is
 * read back from the view manager after a change has run or when the manager is enabled. Overlay
 * choices are kept here to be applied again on enabling, and margins to be applied again when the
 * viewport changes.
 */
#include "app/api/map/MapViewInfoManager.h"

#include <algorithm>
#include <utility>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/IConfig.h"
#include "app/IViewInfo.h"
#include "app/IViewManager.h"
#include "base/command/Command.h"
#include "base/toolkit/Timer.h"
#include "common/Log.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "math/Truncate.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/TerrainOption.h"
#include "view/IRenderView.h"
#include "view/IRenderViewTouchManager.h"
#include "view/RenderViewEvent.h"
#include "view/Viewport.h"

namespace orvex::app::api {

using base::toolkit::RectangleI;
using content::ContentManagerOption;
using view::RenderViewEventType;

namespace {

constexpr std::int32_t kRequestTimeoutMilliseconds = 5000;
constexpr double kLowestStartHeight = 10.0;
constexpr std::int32_t kWatchCacheCapacity = 30;

/// Far beyond any screen, and far enough from the limits of `int` to be added up.
constexpr float kWidestMargin = 1 << 24;

/// The loading sizes of one performance level.
struct Tuning {
    std::int32_t activeDownloads;
    std::int32_t networkThreads;
    std::int32_t iosCacheCapacity;
    std::int32_t androidCacheCapacity;
    // Written to the log on Android; the iOS path does not read it.
    const char* androidName;
};

/// By `PerformanceLevel`.
constexpr Tuning kTunings[] = {{6, 1, 30, 60, "android low"},
                               {8, 1, 45, 60, "android normal"},
                               {8, 2, 60, 80, "android high"}};
constexpr std::int32_t kTunedReaderWorkers = 2;

// Shared by the creation of a view and by a later change, so both ask with the same timeout and
// the same mapping of fields.
void MakeView(IAppEngine& engine, view::IRenderView* view, const MapViewData& data) {
    engine.makeView(view,
                    engine.createViewInfo({.type = config::ViewType::Map,
                                           .viewKind = data.viewType,
                                           .appName = data.appName,
                                           .createdTime = base::toolkit::WallTime::GetCurrentTime(),
                                           .timeoutMilliseconds = kRequestTimeoutMilliseconds,
                                           .viewInfoName = data.viewInfoName,
                                           .service = data.useServiceAddress}));
}

void Cancel(std::shared_ptr<base::command::ICommand>& pending) {
    // The slot is emptied before the cancel, so code that runs during the cancel already finds it
    // free. An empty slot is left as it is.
    if (const auto command = std::exchange(pending, nullptr)) {
        command->cancel();
    }
}

/// A viewport grows by its margins, so the host's insets are negated.
int ToGrowth(float inset) {
    // An inset of 20 gives -20. Values beyond 16777216 either way are held at that bound, which
    // keeps the conversion within the range of `int`.
    return math::truncateTo<int>(std::clamp(-inset, -kWidestMargin, kWidestMargin));
}

}  // namespace

std::shared_ptr<view::IRenderView> MapViewInfoManager::CreateMapView(IAppEngine* engine,
                                                                     const ViewData& data) {
    const auto view = engine->createRenderView(data.name, data.viewport,
                                               GetPerformanceOption(engine->getAppInfo()));
    if (!view) {
        return nullptr;
    }
    // Listeners are attached before `MakeView`, because the outcome is reported during that call
    // and a later listener would miss it.
    for (const auto& [type, listener] :
         {std::pair(RenderViewEventType::ViewInfoChanged, data.viewInfoChanged),
          std::pair(RenderViewEventType::ViewInfoFailed, data.viewInfoFailed)}) {
        if (listener) {
            view->addEventListener(base::event::ToEventType(type), listener);
        }
    }

    scene::ICamera& camera = *view->getSceneManager()->getCamera();
    // Only the height is bounded: a z of 0 starts at 10, while 1500 stays as it is.
    camera.setPosition(
        {data.cameraPosition.xy(), std::max(data.cameraPosition.z, kLowestStartHeight)});
    camera.updateTransform();

    MakeView(*engine, view.get(), data);
    // A listener may have removed the view again.
    if (const auto& scene = view->getSceneManager()) {
        scene->update();
    }
    return view;
}

ContentManagerOption MapViewInfoManager::GetPerformanceOption(const AppInfo& appInfo) {
    const SystemInfo& system = appInfo.systemInfo;
    ContentManagerOption option;
    if (system.deviceType == DeviceType::Watch) {
        option.memoryCacheCapacity = kWatchCacheCapacity;
        common::log2Info(common::kCoreTag, "watch");
    }

    const bool isAndroid =
        system.osType == OsType::Android && system.deviceType == DeviceType::Default;
    // An Android watch leaves here with only its memory cache changed; systems other than Android
    // and iOS leave with the other defaults untouched.
    if (!isAndroid && system.osType != OsType::Ios) {
        return option;
    }
    // The level is the index into `kTunings`, so one beyond High is taken as Low instead of
    // reading past the last entry.
    const auto level = static_cast<std::int32_t>(appInfo.performanceLevel <= PerformanceLevel::High
                                                     ? appInfo.performanceLevel
                                                     : PerformanceLevel::Low);
    const Tuning& tuning = kTunings[level];
    if (isAndroid) {
        common::log2Info(common::kCoreTag, "%s", tuning.androidName);
    }
    // On Android the High entry gives 8 downloads, 2 network threads, 2 reader workers and a
    // memory cache of 80; on iOS the same entry differs only in the cache, which is 60.
    return {
        .maxActiveDownloads = tuning.activeDownloads,
        .networkThreadCount = tuning.networkThreads,
        .readerWorkerCount = kTunedReaderWorkers,
        .memoryCacheCapacity = isAndroid ? tuning.androidCacheCapacity : tuning.iosCacheCapacity,
        .diskCacheSpec = level};
}

void MapViewInfoManager::changeViewInfo(const MapViewData& data) {
    // Only the view type is compared, so a request that differs just in app name or style key is
    // dropped here.
    if (_viewType == data.viewType) {
        return;
    }
    // The command captures the engine, the view and a copy of the data, but not `this`, since the
    // manager may be removed while the command runs.
    _post(_viewInfoChange, [engine = _engine, view = _renderView, data] {
        // The host hears the outcome inside this call, and may remove the view and this manager.
        const auto keepView = engine->getRenderView(view->getName());
        // Looked up before the call; the later tests of its `_engine` pass over a manager that was
        // released meanwhile.
        const auto self = Get(engine, view);
        try {
            MakeView(*engine, view, data);
        } catch (const std::exception&) {
            // Memory ran short before the view was changed: the same call makes it.
            if (self && self->_engine && !self->_viewInfoChange) {
                // Cleared only when no newer request waits, because the recorded type would then
                // belong to that request. Left in place, it would make a repeated call return
                // early.
                self->_viewType.clear();
            }
            throw;
        }
        if (self && self->_engine) {
            self->_noteShownViewType();
        }
    });
    // Taken once the change is under way, so that one that memory was too short to post is made
    // by the same call.
    _viewType = data.viewType;
}

void MapViewInfoManager::changeMapStyle(const std::string& style) {
    // Capturing `this` relies on `_doRelease`, which cancels a style change that still waits.
    _post(_styleChange, [this, style] { _getViewManager().changeStyle(style); });
}

void MapViewInfoManager::resetAllLayers() {
    _renderView->getSceneManager()->resetAllLayer();
}

void MapViewInfoManager::setEffectZOrder(const std::string& passName, int zOrder) {
    const auto& technique = _renderView->getEffectTechnique();
    for (const auto& pass : technique->getPasses(passName)) {
        pass->setZOrder(zOrder);
    }
    // Sorting is requested after the loop, once every matching pass has its new order. A name that
    // matches no pass still asks for a sort and a frame.
    technique->needSorting();
    _engine->needDrawing();
}

void MapViewInfoManager::setViewport(const RectangleI& rectangle) {
    _renderView->setViewport(rectangle);
}

RectangleI MapViewInfoManager::getViewport() const {
    return _renderView->getViewport().getRectangle();
}

void MapViewInfoManager::setVirtualViewport(const base::toolkit::MarginF& margins) {
    // Stored before use, because `_applyMargins` reads the member both here and at each change of
    // the viewport.
    _margins = margins;
    _applyMargins();
}

RectangleI MapViewInfoManager::getVirtualViewport() const {
    return _renderView->getVirtualViewport().getRectangle();
}

math::Vector2d MapViewInfoManager::getVirtualViewportCenter() const {
    const auto center = getVirtualViewport().getCenterPoint();
    return {center.x, center.y};
}

int MapViewInfoManager::getCameraMinLevel() const {
    return _renderView->getSceneManager()->getTerrain()->getOption().camera_min_level;
}

int MapViewInfoManager::getMinLevel() const {
    return _renderView->getSceneManager()->getTerrain()->getOption().min_level;
}

int MapViewInfoManager::getMaxLevel() const {
    return _renderView->getSceneManager()->getTerrain()->getOption().max_level;
}

void MapViewInfoManager::setVisible(bool visible) {
    _renderView->setVisible(visible);
}

bool MapViewInfoManager::isVisible() const {
    return _renderView->isValid();
}

bool MapViewInfoManager::isFocused() const {
    return _renderView->getRenderViewTouchManager()->isFocused();
}

void MapViewInfoManager::addApiManager(const std::shared_ptr<IApiManager>& manager) {
    _getViewManager().addApiManager(manager);
}

std::shared_ptr<IApiManager> MapViewInfoManager::getApiManager(std::string_view name) const {
    return _getViewManager().getApiManager(name);
}

void MapViewInfoManager::removeApiManager(std::string_view name) {
    _getViewManager().removeApiManager(name);
}

void MapViewInfoManager::_doInitialize() {
    // The virtual viewport is derived from the real one, so each change of the real one has to
    // derive it again.
    _viewportChanged = _renderView->subscribe(RenderViewEventType::ViewportChanged, this,
                                              &MapViewInfoManager::_applyMargins);
}

void MapViewInfoManager::_doRelease() {
    Cancel(_viewInfoChange);
    Cancel(_styleChange);
    _viewportChanged.reset();
}

void MapViewInfoManager::_doEnable() {
    _noteShownViewType();
    // The ids come from the present configuration. A choice for an overlay that it lacks stays in
    // `_overlayStates` for a later one, and an overlay without a recorded choice is not touched.
    for (const std::string& id : _getViewManager().getOverlayIds()) {
        if (const auto state = _overlayStates.find(id);
            state != _overlayStates.end() && state->second) {
            _switchOverlay(id, true);
        }
    }
}

config::IViewManager& MapViewInfoManager::_getViewManager() const {
    // The result is dereferenced at once, so the engine must hold a view manager for this view
    // whenever a caller gets here.
    return *_engine->getViewManager(*_renderView);
}

void MapViewInfoManager::_post(Pending& pending, base::command::Task task) {
    Cancel(pending);
    // The slot is captured by reference and so must be a member that outlives the command;
    // `_doRelease` cancels both slots for that reason.
    pending = base::command::MakeCommand([&pending, task = std::move(task)] {
        // Taking the command out of the slot first lets the task post to the same slot without
        // cancelling itself, and `running` keeps the command alive until the task returns.
        const Pending running = std::exchange(pending, nullptr);
        task();
    });
    _engine->invoke(pending);
}

void MapViewInfoManager::_noteShownViewType() {
    // While a change waits, `_viewType` names the requested type and must not be overwritten with
    // the one still shown.
    if (!_viewInfoChange) {
        const config::IViewManager& manager = _getViewManager();
        _viewType = manager.getConfig() ? manager.getViewData().viewKind : "";
    }
}

void MapViewInfoManager::_switchOverlay(const std::string& id, bool shown) {
    // Recorded before the lookup, so the choice is kept even if the present configuration has no
    // such overlay.
    _overlayStates[id] = shown;
    if (const auto overlay = _getViewManager().getOverlayConfig(id)) {
        shown ? overlay->enable() : overlay->disable();
        _engine->needDrawing();
    }
}

void MapViewInfoManager::_applyMargins() {
    const base::toolkit::MarginI growth(ToGrowth(_margins.left), ToGrowth(_margins.right),
                                        ToGrowth(_margins.top), ToGrowth(_margins.bottom));
    // Each call starts from the real viewport, not from the last virtual one, so repeated calls do
    // not add the margins up. A left inset of 100 arrives as a growth of -100 and takes that much
    // off the left side.
    _renderView->setVirtualViewport(_renderView->getViewport().getLocalMarginedViewport(growth));
    _engine->needDrawing();
}

}  // namespace orvex::app::api
