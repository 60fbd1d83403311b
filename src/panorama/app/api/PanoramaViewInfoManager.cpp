/*
 * Creates panorama views and then manages one: its configuration, overlays, API managers and
 * viewport. Both creation and a later change build a configuration record and pass it to makeView,
 * which either configures the view or dispatches ViewInfoFailed. A change is posted as a command
 * held in _pending, so that it can be cancelled by a newer change or by release. Margins are
 * stored as ratios and turned back into pixels whenever the viewport changes.
 */
#include "panorama/app/api/PanoramaViewInfoManager.h"

#include <cmath>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/IConfig.h"
#include "app/IViewInfo.h"
#include "app/IViewManager.h"
#include "base/command/Command.h"
#include "base/toolkit/Timer.h"
#include "common/Log.h"
#include "scene/ISceneManager.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/TerrainOption.h"
#include "view/IRenderView.h"
#include "view/IRenderViewTouchManager.h"
#include "view/RenderViewEvent.h"
#include "view/Viewport.h"

namespace orvex::app::api {

namespace {

using view::RenderViewEventType;

/// The record of a view's configuration, or nothing for a kind of panorama that is not served.
std::optional<config::ViewInfoData> viewInfoData(std::int32_t viewKind, std::string viewInfoName,
                                                 std::string appName, bool service,
                                                 std::string variant) {
    // The empty result is not an error here; makeView turns it into a ViewInfoFailed event.
    if (viewKind != 0) {
        return std::nullopt;
    }
    // The names cross over: the viewInfoName argument fills the record's viewKind, and variant
    // fills its viewInfoName. The time is taken when the record is built, which for a posted
    // change is before the command runs.
    return config::ViewInfoData{.type = config::ViewType::Wayscape,
                                .viewKind = std::move(viewInfoName),
                                .appName = std::move(appName),
                                .createdTime = base::toolkit::WallTime::GetCurrentTime(),
                                .timeoutMilliseconds = PanoramaViewInfoManager::_Timeout,
                                .viewInfoName = std::move(variant),
                                .service = service};
}

/// Configures the view, or tells it that it can't be.
void makeView(IAppEngine& engine, view::IRenderView* view,
              const std::optional<config::ViewInfoData>& data) {
    // Both an unserved kind and a null result from createViewInfo end in the same failure event.
    const auto info = data ? engine.createViewInfo(*data) : nullptr;
    if (!info) {
        view->dispatch(base::event::Event(view, RenderViewEventType::ViewInfoFailed));
        return;
    }
    engine.makeView(view, info);
}

}  // namespace

std::shared_ptr<view::IRenderView> PanoramaViewInfoManager::CreatePanoramaView(
    IAppEngine* engine, const ViewCreateData& data) {
    const auto view = engine->createRenderView(data.name, data.viewport,
                                               GetPerformanceOption(engine->getAppInfo()));
    if (!view) {
        return nullptr;
    }
    // Listeners go on before makeView, because it can dispatch ViewInfoFailed before it returns
    // and a listener added later would miss that.
    for (const auto& [type, listener] :
         {std::pair(RenderViewEventType::ViewInfoChanged, data.viewInfoChanged),
          std::pair(RenderViewEventType::ViewInfoFailed, data.viewInfoFailed)}) {
        if (listener) {
            view->addEventListener(base::event::ToEventType(type), listener);
        }
    }
    makeView(*engine, view.get(),
             viewInfoData(static_cast<std::int32_t>(data.panoramaKind), data.panoramaAppName,
                          data.mapAppName, data.useServiceAddress, data.viewInfoName));
    // A listener may have removed the view again.
    if (const auto& scene = view->getSceneManager()) {
        scene->update();
    }
    return view;
}

// Chooses loading limits by system and performance level. Systems other than iOS and Android keep
// the option's defaults. A level that is neither High nor Normal is treated as low.
content::ContentManagerOption PanoramaViewInfoManager::GetPerformanceOption(AppInfo appInfo) {
    content::ContentManagerOption option;
    const OsType os = appInfo.systemInfo.osType;
    const PerformanceLevel level = appInfo.performanceLevel;
    if (os != OsType::Ios && os != OsType::Android) {
        return option;
    }
    option.readerWorkerCount = 2;
    const bool high = level == PerformanceLevel::High;
    const bool normal = level == PerformanceLevel::Normal;
    option.diskCacheSpec = high ? 2 : normal ? 1 : 0;
    if (os == OsType::Ios) {
        // On iOS both limits have three steps: a Normal device gets 6 downloads and a capacity of
        // 45.
        option.maxActiveDownloads = high ? 8 : normal ? 6 : 4;
        option.memoryCacheCapacity = high ? 60 : normal ? 45 : 30;
    } else {
        // On Android, Normal shares the download limit of High but the cache capacity of low: 8
        // and 60.
        option.maxActiveDownloads = high || normal ? 8 : 4;
        option.memoryCacheCapacity = high ? 80 : 60;
        common::log2Info(common::kCoreTag, "%s",
                         high     ? "android high"
                         : normal ? "android normal"
                                  : "android low");
    }
    return option;
}

void PanoramaViewInfoManager::changeViewInfo(const PanoramaViewData& data) {
    // The command clears _pending when it runs, so what is found here has not started yet.
    if (_pending) {
        _pending->cancel();
    }
    const auto record = viewInfoData(data.viewKind, data.viewInfoName, data.appName,
                                     data.service != 0, data.variantName);
    // Engine, view and record are captured by value, so that after the first line the command no
    // longer needs this manager's members. _pending is assigned before the command is handed to
    // the engine, so the command's own reset cannot be overwritten afterwards.
    _pending = base::command::MakeCommand([this, engine = _engine, view = _renderView, record] {
        // Must come before makeView: the manager may be gone when that returns.
        _pending.reset();
        // The host hears the outcome inside this call, and may remove the view and this manager.
        const auto keepView = engine->getRenderView(view->getName());
        makeView(*engine, view, record);
    });
    _engine->invoke(_pending);
}

void PanoramaViewInfoManager::resetAllLayers() {
    _renderView->getSceneManager()->resetAllLayer();
}

void PanoramaViewInfoManager::showOverlayMap(const std::string& name) {
    _switchOverlay(name, true);
}

void PanoramaViewInfoManager::hideOverlayMap(const std::string& name) {
    _switchOverlay(name, false);
}

// Overlays without a configuration are ignored and not remembered. For the others the choice is
// recorded, so that _doEnable can turn the shown ones on again.
void PanoramaViewInfoManager::_switchOverlay(const std::string& name, bool shown) {
    const auto manager = _engine->getViewManager(*_renderView);
    const auto config = manager ? manager->getOverlayConfig(name) : nullptr;
    if (!config) {
        return;
    }
    _overlayShown[name] = shown;
    if (shown) {
        config->enable();
    } else {
        config->disable();
    }
}

void PanoramaViewInfoManager::addApiManager(const std::shared_ptr<IApiManager>& manager) {
    if (const auto views = _engine->getViewManager(*_renderView)) {
        views->addApiManager(manager);
    }
}

std::shared_ptr<IApiManager> PanoramaViewInfoManager::getApiManager(std::string_view name) const {
    const auto views = _engine->getViewManager(*_renderView);
    // Null when the view has no view manager; adding and removing then do nothing.
    return views ? views->getApiManager(name) : nullptr;
}

void PanoramaViewInfoManager::removeApiManager(std::string_view name) {
    if (const auto views = _engine->getViewManager(*_renderView)) {
        views->removeApiManager(name);
    }
}

void PanoramaViewInfoManager::setViewport(const base::toolkit::RectangleI& rectangle) {
    _renderView->setViewport(rectangle);
}

base::toolkit::RectangleI PanoramaViewInfoManager::getViewport() const {
    return _renderView->getViewport().getRectangle();
}

void PanoramaViewInfoManager::setVirtualViewport(const base::toolkit::MarginF& margins) {
    const auto viewport = getViewport();
    // A side of 0 counts as 1, which keeps the divisions below defined.
    const auto width = static_cast<float>(std::max(viewport.width, 1));
    const auto height = static_cast<float>(std::max(viewport.height, 1));
    // Ratios let the margins scale with the view: 256 pixels on a width of 1024 is kept as 0.25
    // and becomes 128 when the width drops to 512.
    _marginRatio = {margins.left / width, margins.right / width, margins.top / height,
                    margins.bottom / height};
    _updateVirtualViewport();
}

void PanoramaViewInfoManager::_updateVirtualViewport() {
    const auto viewport = getViewport();
    const auto inset = [](float ratio, int side) {
        // Fractions of a pixel are dropped, so an inset of 33.7 becomes 33.
        return static_cast<int>(std::trunc(ratio * static_cast<float>(side)));
    };
    _marginInPixels = {
        inset(_marginRatio.left, viewport.width), inset(_marginRatio.right, viewport.width),
        inset(_marginRatio.top, viewport.height), inset(_marginRatio.bottom, viewport.height)};
    // The position is relative to the viewport's own corner, so left and top serve directly as x
    // and y. A viewport 1000 wide with insets of 100 and 50 leaves a width of 850.
    _renderView->setVirtualViewport(
        {_marginInPixels.left, _marginInPixels.top,
         viewport.width - _marginInPixels.left - _marginInPixels.right,
         viewport.height - _marginInPixels.top - _marginInPixels.bottom});
    _engine->needDrawing();
}

base::toolkit::RectangleI PanoramaViewInfoManager::getVirtualViewport() const {
    return _renderView->getVirtualViewport().getRectangle();
}

math::Vector2d PanoramaViewInfoManager::getVirtualViewportCenter() const {
    const auto centre = getVirtualViewport().getCenterPoint();
    return {centre.x, centre.y};
}

std::int32_t PanoramaViewInfoManager::getMinLevel() const {
    // Reads through the scene manager to its terrain, so both must exist when this is called. The
    // same holds for getMaxLevel.
    return _renderView->getSceneManager()->getTerrain()->getOption().min_level;
}

std::int32_t PanoramaViewInfoManager::getMaxLevel() const {
    return _renderView->getSceneManager()->getTerrain()->getOption().max_level;
}

void PanoramaViewInfoManager::setVisible(bool visible) {
    _renderView->setVisible(visible);
}

bool PanoramaViewInfoManager::isVisible() const {
    return _renderView->isValid();
}

bool PanoramaViewInfoManager::isFocused() const {
    const auto& touches = _renderView->getRenderViewTouchManager();
    // A view without a touch manager counts as not focused.
    return touches && touches->isFocused();
}

void PanoramaViewInfoManager::_doInitialize() {
    // Recomputes the pixel margins from the stored ratios on each viewport change, with no new
    // call from the host.
    _viewportChanged = _renderView->subscribe(RenderViewEventType::ViewportChanged, this,
                                              &PanoramaViewInfoManager::_updateVirtualViewport);
}

void PanoramaViewInfoManager::_doRelease() {
    // The command captures this manager, so a change still waiting is cancelled before the manager
    // goes away. _pending is emptied first.
    if (const auto pending = std::exchange(_pending, nullptr)) {
        pending->cancel();
    }
    _viewportChanged.reset();
}

void PanoramaViewInfoManager::_doEnable() {
    const auto manager = _engine->getViewManager(*_renderView);
    // Without a view manager the list is empty, so the loop that dereferences the manager does not
    // run.
    _overlayIds = manager ? manager->getOverlayIds() : std::vector<std::string>();
    for (const std::string& id : _overlayIds) {
        const auto shown = _overlayShown.find(id);
        const auto config = manager->getOverlayConfig(id);
        // Turns on just the overlays last asked to be shown. Those hidden, or not mentioned so
        // far, are left as they are.
        if (shown != _overlayShown.end() && shown->second && config) {
            config->enable();
        }
    }
}

void PanoramaViewInfoManager::_doDisable() {
    // _overlayShown is kept, since the next enable restores from it.
    _overlayIds.clear();
}

}  // namespace orvex::app::api
