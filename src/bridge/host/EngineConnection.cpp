/*
 * Joins a started engine to the public view objects and keeps the two in step. `add` hands the
 * engine a creation request with two listeners. The first ready event sets up the camera or
 * panorama inside the engine, and only then does `add` make the public object and register it in
 * `_subViews`, the application module and the connector. Later events find that object by name,
 * and a map is told of them. Removal is tracked by name in `_leaving`, so that a farewell can add
 * a view of the same name without losing the new one.
 */
#include "bridge/host/EngineConnection.h"

#include <orvex/platform/Screen.h>

#include <functional>
#include <utility>

#include "app/IAppEngine.h"
#include "app/IViewManager.h"
#include "app/api/map/MapCameraManager.h"
#include "app/api/map/MapViewInfoManager.h"
#include "app/event/AppEventDispatchers.h"
#include "app/event/IAppEventManager.h"
#include "bridge/EngineInterface.h"
#include "bridge/MapAppModule.h"
#include "bridge/event/AppPlatformInterfaceIos.h"
#include "bridge/event/EventMediator.h"
#include "bridge/event/NativeConnector.h"
#include "bridge/managers/ViewCamera.h"
#include "common/Log.h"
#include "math/Truncate.h"
#include "panorama/app/api/PanoramaViewInfoManager.h"
#include "public_api/values/OXCoordConverter.h"
#include "public_api/views/LanInterface.h"
#include "view/IRenderView.h"

namespace orvex::bridge {

using base::toolkit::RectangleI;
using common::kApiTag;
using maps::ViewBase;
using math::truncateTo;

namespace {

/// In metres. It serves only until the configuration says how high the levels are.
constexpr double kProvisionalHeight = 1500.76;

// Fractions are cut off: at a scale of 3, a width of 100.5 points is 301.5 pixels and becomes 301.
RectangleI ToViewport(const maps::Size& points) {
    const double scale = platform::Screen::Main().scale;
    return {0, 0, truncateTo<int>(points.width * scale), truncateTo<int>(points.height * scale)};
}

// The division does not bring back what `ToViewport` cut off: 301 pixels at a scale of 3 are about
// 100.33 points, not 100.5.
maps::Rect ToPoints(const RectangleI& pixels) {
    const double scale = platform::Screen::Main().scale;
    return {pixels.x / scale, pixels.y / scale, pixels.width / scale, pixels.height / scale};
}

}  // namespace

// Both listeners share ownership of one request, so it outlives the call of `add` and still serves
// events that come much later.
struct EngineConnection::Request {
    explicit Request(const maps::ViewInfo& viewInfo) : info(viewInfo) {
        // `info` copies only the `ViewInfo` part, so the position and level of a map are taken out
        // here, while its full type can still be seen. For a panorama both stay 0.
        if (const auto* map = dynamic_cast<const maps::MapviewInfo*>(&viewInfo)) {
            position = {OXCoordConverter::to3857(map->defaultPosition()), kProvisionalHeight};
            level = map->defaultLevel();
        }
    }

    maps::ViewInfo info;
    math::Vector3d position{0, 0, 0};
    std::int64_t level = 0;
    // Set by the first ready event and never cleared. `add` reads it as success, and `_onReady`
    // uses it to tell the first configuration from later ones.
    bool hasBeenReady = false;
};

EngineConnection::EngineConnection(std::shared_ptr<app::IAppEngine> engine)
    : _engine(std::move(engine)),
      _appModule(std::make_shared<MapAppModule>(_engine)),
      _engineInterface(std::make_shared<EngineInterface>()),
      _connector(std::make_shared<NativeConnector>()) {
    _engineInterface->setAppModule(_appModule);
    // This is the same connector that `_addViewBase` registers the public objects with.
    _engine->setAppPlatformInterface(std::make_shared<app::AppPlatformInterfaceIos>(_connector));
    _appModule->onControllerInitialized();
}

EngineConnection::~EngineConnection() = default;

bool EngineConnection::CanCreate(maps::ViewInfoType type) {
    return type == maps::ViewInfoType::Map || type == maps::ViewInfoType::Wayscape;
}

bool EngineConnection::add(const maps::ViewInfo& viewInfo, const maps::Size& viewSize) {
    const auto request = std::make_shared<Request>(viewInfo);
    const std::string& viewName = request->info.viewName();
    // A farewell that adds a view of the same name gets here while the name is still in
    // `_leaving`. The old view must go first; as its name is then erased, the check at the end of
    // `remove` leaves the new view alone.
    _removeIfLeaving(viewName);
    // The engine's view otherwise lasts until the next frame, and would still hold the name that
    // the new one needs.
    _engineInterface->finishPendingRemoval(viewName);

    // The listeners stay with the view, and hear of every later change of its configuration too.
    const auto listener = [&](auto handler) {
        // The engine keeps the listeners and the connection keeps the engine, so a strong pointer
        // here would be a cycle. The connection must itself be held by a shared pointer, or `lock`
        // yields null and no event is handled.
        return std::make_shared<base::event::EventDelegate>(
            [owner = weak_from_this(), request, handler](const base::event::Event&) {
                if (const auto connection = owner.lock()) {
                    std::invoke(handler, *connection, *request);
                }
            });
    };
    const auto fill = [&](app::api::RenderViewData& data) {
        data.name = viewName;
        data.viewport = ToViewport(viewSize);
        data.cameraPosition = request->position;
        data.viewInfoChanged = listener(&EngineConnection::_onReady);
        data.viewInfoFailed = listener(&EngineConnection::_onFailed);
    };
    if (viewInfo.viewInfoType() == maps::ViewInfoType::Map) {
        app::api::ViewData data;
        fill(data);
        data.viewType = viewInfo.viewInfoName();
        data.appName = viewInfo.appName();
        app::api::MapViewInfoManager::CreateMapView(_engine.get(), data);
    } else {
        app::api::ViewCreateData data;
        fill(data);
        data.panoramaAppName = viewInfo.viewInfoName();
        app::api::PanoramaViewInfoManager::CreatePanoramaView(_engine.get(), data);
    }

    // Loading blocks, so the ready event has come by now if it comes for this request. Without it
    // no public object is made.
    return request->hasBeenReady && _addViewBase(viewName, viewInfo.viewInfoType());
}

void EngineConnection::remove(const std::string& viewName, const std::function<void()>& farewell) {
    _leaving.insert(viewName);
    try {
        farewell();
    } catch (...) {
        // The view goes all the same.
        _removeIfLeaving(viewName);
        throw;
    }
    _removeIfLeaving(viewName);
}

void EngineConnection::_removeIfLeaving(const std::string& viewName) {
    // The erased name works as a ticket: for each `remove`, just one call gets past this test,
    // whether it comes from `add` or from `remove` itself.
    if (_leaving.erase(viewName) > 0 && _appModule->isInitialized()) {
        // Forgotten here whatever the engine's removal does.
        struct Forget {
            EngineConnection& connection;
            const std::string& name;
            // Runs after `removeRenderView` has returned or thrown, so `find` still yields the
            // public object during that call.
            ~Forget() { connection._subViews.erase(name); }
        } forget{*this, viewName};
        _engineInterface->removeRenderView(viewName, _connector);
    }
}

std::shared_ptr<ViewBase> EngineConnection::find(const std::string& viewName) const {
    const auto found = _subViews.find(viewName);
    return found == _subViews.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<ViewBase>> EngineConnection::all() const {
    // A copy that shares ownership, so a caller may remove views while going through it.
    std::vector<std::shared_ptr<ViewBase>> views;
    for (const auto& [name, view] : _subViews) {
        views.push_back(view);
    }
    return views;
}

void EngineConnection::dispose() {
    // The container can be stopped without its controller, which then has not said this.
    _appModule->onControllerDestroyed();
    _appModule->dispose();
    _engine->setAppPlatformInterface(nullptr);
}

void EngineConnection::_onReady(Request& request) {
    // Exchanged before anything else, since the branches below need the old value and `add` the
    // new one.
    const bool wasReady = std::exchange(request.hasBeenReady, true);
    const std::string& viewName = request.info.viewName();
    if (const auto view = find(viewName)) {
        if (view->mapType() == maps::MapType::Map) {
            // The new configuration has new layers to listen to.
            _appModule->renewEventMediator(viewName);
            view->onViewInfoChanged();
        }
    } else if (!wasReady) {
        common::log2Info(kApiTag, "Initialize Map");
        _initializeMap(request);
    }
    // Otherwise the host removed the view while its new configuration was being made.
}

// If the first configuration fails there is no public object to tell, so it is only logged;
// `hasBeenReady` stays false and `add` returns false.
void EngineConnection::_onFailed(const Request& request) const {
    if (const auto view = find(request.info.viewName())) {
        if (view->mapType() == maps::MapType::Map) {
            view->onViewInfoChangeFailure();
        }
    } else {
        common::log2Info(kApiTag, "Failed to create RenderView(%s) viewInfo(%s)",
                         request.info.viewName().c_str(), request.info.viewInfoName().c_str());
    }
}

void EngineConnection::_initializeMap(const Request& request) const {
    const auto view = _engine->getRenderView(request.info.viewName());
    if (request.info.viewInfoType() == maps::ViewInfoType::Wayscape) {
        if (const auto panorama =
                app::api::PanoramaViewInfoManager::Get(_engine.get(), view.get())) {
            panorama->setVisible(request.info.enabledInitially());
        }
        return;
    }
    const auto viewInfo = app::api::MapViewInfoManager::Get(_engine.get(), view.get());
    const auto camera = app::api::MapCameraManager::Get(_engine.get(), view.get());
    if (!viewInfo || !camera) {
        return;
    }
    viewInfo->setVisible(request.info.enabledInitially());

    // Only now can the level be turned into a height, which replaces the provisional one; x and y
    // stay as requested.
    const double height = HeightAtLevel(*viewInfo, *camera, request.level, /*middle=*/true);
    // Made without notice, as `add` has not yet created the public object.
    camera->jumpAt(math::Vector3d(request.position.xy(), height), /*notify=*/false);
}

bool EngineConnection::_addViewBase(const std::string& viewName, maps::ViewInfoType type) {
    const auto renderView = _engine->getRenderView(viewName);
    if (!renderView) {
        return false;
    }
    // Must come before the panorama branch, which asks for this mediator by name.
    _appModule->addEventMediator(viewName);
    const maps::Rect rect = ToPoints(renderView->getViewport().getRectangle());
    std::shared_ptr<ViewBase> view;
    if (type == maps::ViewInfoType::Wayscape) {
        view = maps::LanInterface::createWayscapeWithName(viewName, rect, _engineInterface);
        if (const auto mediator = _appModule->getEventMediator(viewName)) {
            const auto manager = _engine->getViewManager(*renderView);
            const auto& events = manager ? manager->getAppEventManager() : nullptr;
            // With no view manager, no event manager or a dispatcher of another type, the mediator
            // is given null.
            mediator->setPanoramaEventDispatcher(
                std::dynamic_pointer_cast<app::event::PanoramaEventDispatcher>(
                    events ? events->getEventDispatcher(app::event::AppEventCategory::Panorama)
                           : nullptr));
        }
    } else {
        view = maps::LanInterface::createMapviewWithName(viewName, rect, _engineInterface);
    }
    // The connector holds only a weak pointer, so this entry is what keeps the public object alive
    // here.
    _subViews[viewName] = view;
    _appModule->addAppShareBoard(viewName);
    _connector->setDelegate(view, viewName);
    return true;
}

}  // namespace orvex::bridge
