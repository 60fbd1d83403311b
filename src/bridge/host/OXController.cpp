/*
 * Lets a host run an engine inside a container and manage views in it by name. Calls to start and
 * stop go to the container, whose notifications come back here: a start makes the connection to
 * the engine and then asks the host for its views, and a stop disposes of the connection. These
 * handlers run inside the container's own call, so members may have changed when it returns. Views
 * are made and removed through the connection, while a separate record of names catches duplicates
 * and decides which removals are announced. Adding and removing hold their own reference to the
 * connection, since a handler may stop the engine meanwhile.
 */
#include <orvex/maps/OXController.h>

#include <orvex/maps/Exceptions.h>
#include <orvex/maps/Notifications.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "app/IAppEngine.h"
#include "bridge/EngineInterface.h"
#include "bridge/MapAppModule.h"
#include "bridge/host/EngineConnection.h"
#include "bridge/host/MapContainer.h"
#include "common/Log.h"
#include "platform/Md5.h"
#include "public_api/values/ShortOfMemory.h"

namespace orvex::bridge {

namespace notification = maps::notification;
using common::kApiTag;
using maps::ViewBase;
using maps::ViewInfo;

namespace {

// Handed to `setPreferredFPS` in place of a number of frames, and passed on from there to the
// display link.
constexpr std::int64_t kScreensOwnRate = 0;

/// What `failure` says of itself; empty for none, or for one that is no `std::exception`. Valid for
/// as long as `failure` holds it.
std::string_view WhatOf(const std::exception_ptr& failure) noexcept {
    // An `exception_ptr` can't be looked into directly; rethrowing it here is the way to reach its
    // text.
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return {};
    }
    return {};
}

}  // namespace

OXController::OXController(std::shared_ptr<OXViewContainer> container)
    : _container(std::move(container)) {
    // The other methods use `_container` without checking it, so a null one must not get past
    // construction.
    if (!_container) {
        throw std::invalid_argument("a controller needs a container");
    }
    _addObservers();
}

OXController::~OXController() {
    // True from the first attempt to add a view until `_dispose`. A controller that never had a
    // view, or whose engine has stopped since, leaves the container alone here.
    if (_hasCreatedView) {
        try {
            stopRendering();
            stopEngine();
            // Usually the second run: the container's stop notification has already called
            // `_dispose`, and this call finds no connection and only clears the records again. It
            // does the whole work where that notification did not arrive.
            _dispose();
        } catch (const std::exception& error) {
            common::log2Error(kApiTag, "the controller could not stop its engine: %s",
                              error.what());
        } catch (...) {
            // A host's handler may throw anything; a destructor passes nothing on.
            common::log2Error(kApiTag, "the controller could not stop its engine");
        }
        common::log2Debug(kApiTag, "OXController dealloc Engine Stopped.");
    }
    // The observers hold a bare `this`, so they have to be gone before the object is. Dropping
    // them only now lets the stop above still reach `_dispose`.
    _observations.clear();
    common::log2Debug(kApiTag, "OXController dealloc");
}

void OXController::setDelegate(const std::shared_ptr<MapControllerDelegate>& delegate) {
    _delegate = delegate;
}

// The engine

void OXController::setServiceSettings(const maps::ServiceSettings& settings) {
    maps::detail::DoOrDrop("setServiceSettings", [&] { _container->setServiceSettings(settings); });
}

void OXController::initEngine() {
    _container->initEngine();
}

// The container announces the start while its `startEngine` runs, and `_onEngineStarted` makes the
// connection then. So once that call is back, a started engine without a connection means that
// making it failed.
bool OXController::startEngine() {
    const auto& view = _container->renderView();
    // A view without area is refused before the container is touched, so the host can simply call
    // again after layout.
    if (!view || view->frame().width == 0 || view->frame().height == 0) {
        return false;
    }
    // Forgets an earlier attempt, so that the error line below can't report an old reason.
    _connectionFailure = nullptr;
    _container->startEngine();
    if (_container->engineStarted() && !_connection) {
        // The engine started, but what the host reaches it through could not be made.
        const std::exception_ptr failure = std::exchange(_connectionFailure, nullptr);
        // `why` points into the exception that `failure` holds, so `failure` has to stay alive
        // until the line is logged.
        const std::string_view why = WhatOf(failure);
        common::log2Error(kApiTag, "the engine could not be started: it cannot be reached%s%.*s",
                          why.empty() ? "" : ": ", static_cast<int>(why.size()), why.data());
        // An engine that nobody can reach must not keep running. Stopping it also makes the return
        // value below false.
        _container->stopEngine();
    }
    return _container->engineStarted();
}

// The module is told while the connection still exists; the container's stop then posts the
// notification that makes `_dispose` take the connection away.
void OXController::stopEngine() {
    if (_connection) {
        _connection->appModule().onControllerDestroyed();
    }
    _container->stopEngine();
}

void OXController::startRendering() {
    _container->startRendering();
}

void OXController::stopRendering() {
    _container->stopRendering();
}

bool OXController::engineStarted() const {
    return _container->engineStarted();
}

bool OXController::rendering() const {
    return _container->rendering();
}

bool OXController::isInitialized() const {
    return _connection && _connection->appModule().isInitialized();
}

// Only a ProMotion display with support enabled gets the screen's own rate; the other cases get
// 60. `MapContainer` reads the rate when it next starts frames, so running ones don't change.
void OXController::enableProMotionSupport(bool enable) {
    _proMotionSupport = enable;
    _container->setPreferredFPS(enable && _container->proMotionDisplay()
                                    ? kScreensOwnRate
                                    : MapContainer::kDefaultFramesPerSecond);
}

// What the container announces

void OXController::_addObservers() {
    // Each observer is bound to this container's view as sender, so other containers in the
    // process don't trigger it. The returned handles are kept, and clearing them ends the
    // observing.
    const auto observe = [this](std::string_view name, void (OXController::*handler)()) {
        _observations.push_back(platform::NotificationCenter::Default().addObserver(
            name, _container->renderView().get(),
            [this, handler](const platform::Notification&) { (this->*handler)(); }));
    };
    // To the centre, no sender means every sender.
    if (_container->renderView()) {
        // The start is posted before the request for configs, so the connection is there by the
        // time the host adds its views.
        observe(notification::kEngineStarted, &OXController::_onEngineStarted);
        observe(notification::kEngineCreateConfigs, &OXController::_onCreateConfigs);
        observe(notification::kViewResized, &OXController::_onResize);
        observe(notification::kEngineStopped, &OXController::_dispose);
    }
}

void OXController::_onEngineStarted() {
    // A connection that cannot be made fails the start, which says so in its one line.
    try {
        _connection = std::make_shared<EngineConnection>(_container->getEngine());
    } catch (...) {
        // Kept instead of thrown, because the container's `_deliver` swallows what an observer
        // throws; `startEngine` would then have no reason to log.
        _connectionFailure = std::current_exception();
    }
}

void OXController::_onCreateConfigs() {
    if (const auto host = delegate()) {
        host->addViews();
    }
    // Pays the debt of a resize that came before there was a view. However many came, the host
    // gets one report, with the bounds as they are now.
    if (std::exchange(_needResize, false)) {
        _reportSize();
    }
}

void OXController::_onResize() {
    if (!_container->getEngine()) {
        return;
    }
    if (_hasCreatedView) {
        _reportSize();
    } else {
        common::log2Info(kApiTag, "OXController not initialized.");
        _needResize = true;
    }
}

void OXController::_reportSize() const {
    if (const auto host = delegate()) {
        // The size is in the view's own units; the engine gets pixels from the container
        // separately.
        host->containerDidResized(_container->bounds().size());
    }
}

// Runs on the container's stop notification and again from the destructor, so it has to bear a
// second call: the connection is taken out once, and later runs have nothing to announce.
void OXController::_dispose() {
    _hasCreatedView = false;
    // Taken out first, so that whatever the delegate calls finds a stopped controller.
    const auto connection = std::exchange(_connection, nullptr);
    // What is recorded goes whatever the announcements do, which may run short of memory: the
    // engine's views are gone, and their names are free for the next start.
    const auto forget = [this] {
        _closingConnection.reset();
        _mapConfigArray.clear();
    };
    try {
        if (connection) {
            // With `_connection` already null, this is how `_findView` still finds a view by name
            // while the host is being told of its end. The local `connection` keeps the object
            // alive for that time.
            _closingConnection = connection;
            connection->dispose();
            for (const auto& view : connection->all()) {
                _announceDestruction(view);
            }
        }
    } catch (...) {
        forget();
        throw;
    }
    forget();
}

// Views

AddViewResult OXController::addView(const ViewInfo& viewInfo, const maps::Size& viewSize) {
    if (_connection) {
        _connection->appModule().checkInitialized();
    }
    if (std::ranges::count(_mapConfigArray, viewInfo.viewName(), &ViewInfo::viewName) > 0) {
        common::log2Info(kApiTag, "Warning! - Already exist");
        return AddViewResult::Duplicate;
    }
    if (_connection && EngineConnection::CanCreate(viewInfo.viewInfoType())) {
        // A `push_back` that runs out of memory leaves the array as it was, so here the name is
        // not taken.
        try {
            _mapConfigArray.push_back(viewInfo);
        } catch (const std::exception& error) {
            common::log2Error(kApiTag, "the view %s could not be added: %s",
                              viewInfo.viewName().c_str(), error.what());
            return AddViewResult::NotReady;
        }
    }
    return addViewInfo(viewInfo, viewSize);
}

AddViewResult OXController::addView(const ViewInfo& viewInfo) {
    const auto& view = _container->renderView();
    const maps::Rect bounds = view ? view->bounds() : maps::Rect();
    // Cuts the view's bounds to whole units: 375.5 by 667.5 becomes 375 by 667.
    return addViewInfo(viewInfo, {std::trunc(bounds.width), std::trunc(bounds.height)});
}

AddViewResult OXController::addViewInfo(const ViewInfo& viewInfo, const maps::Size& viewSize) {
    // A handler that runs during the add may stop the engine, and `_dispose` then empties the
    // member; the copy keeps the connection alive until `add` returns.
    const std::shared_ptr<EngineConnection> connection = _connection;
    if (!connection || !EngineConnection::CanCreate(viewInfo.viewInfoType())) {
        return AddViewResult::NotReady;
    }
    // Set before the add, so that calls made from within it pass `_initCheck`, and the destructor
    // stops the engine even if the add fails.
    _hasCreatedView = true;
    // Stays false if the work throws, and also if there is no map container to run it.
    bool isReady = false;
    try {
        _runOnDevice([&] { isReady = connection->add(viewInfo, viewSize); });
    } catch (const maps::OXException&) {
        throw;
    } catch (const std::exception& error) {
        // No memory or no thread: the view is not ready, and keeps its name until it is removed.
        common::log2Error(kApiTag, "the view %s could not be added: %s",
                          viewInfo.viewName().c_str(), error.what());
    }
    return isReady ? AddViewResult::Ready : AddViewResult::NotReady;
}

void OXController::removeView(const std::string& viewName) {
    const std::shared_ptr<EngineConnection> connection = _connection;
    if (connection) {
        // Outside the try, so that what this check throws reaches the host instead of becoming a
        // log line.
        connection->appModule().checkInitialized();
    }
    try {
        _removeView(viewName, connection);
    } catch (const std::exception& error) {
        // Whatever was left of the view goes with the engine's stop.
        common::log2Error(kApiTag, "a view could not be removed whole: %s", error.what());
    }
}

void OXController::_removeView(const std::string& viewName,
                               const std::shared_ptr<EngineConnection>& connection) {
    // A copy, since the caller's may be the view's own.
    const std::string name = viewName;
    const auto record = std::ranges::find(_mapConfigArray, name, &ViewInfo::viewName);
    const bool wasRecorded = record != _mapConfigArray.end();
    if (wasRecorded) {
        // Erased before the connection is asked, so a second removal of the same name finds no
        // record and announces nothing.
        _mapConfigArray.erase(record);
    }
    if (connection) {
        connection->remove(name, [&] {
            if (wasRecorded) {
                // Looks the view up from inside `remove`, while its name can still lead to it. If
                // it doesn't, `_announceDestruction` gets null and does nothing.
                _announceDestruction(connection->find(name));
            }
        });
    }
}

void OXController::resizeSubView(const std::shared_ptr<ViewBase>& view, const maps::Rect& rect) {
    // Throws unless `_hasCreatedView` is set, and that flag is set only with a connection in hand
    // and cleared by `_dispose` together with it. This is why `_connection` is used below without
    // a check.
    _initCheck();
    if (!view) {
        return;
    }
    // The view takes the rectangle only once the engine's view was sent it, so that the two agree.
    if (maps::detail::Passed("resizeSubView", [&] {
            _connection->appModule().resizeSubView(view->viewName(), rect);
        })) {
        // A side of 0 is stored as 1: a rectangle at 10, 20 sized 0 by 200 is kept as 1 by 200.
        view->setViewRect(
            {rect.x, rect.y, rect.width == 0 ? 1 : rect.width, rect.height == 0 ? 1 : rect.height});
    }
}

// Replaces the whole record without making or removing a view. From then on, `addView` answers
// Duplicate for the names in it.
void OXController::setMapConfigs(std::vector<ViewInfo> viewInfos) {
    _mapConfigArray = std::move(viewInfos);
}

void OXController::_initCheck() const {
    if (!_hasCreatedView) {
        common::log2Info(kApiTag, "API not initialized");
        throw maps::OXInitializeException("Not initialized");
    }
}

std::shared_ptr<ViewBase> OXController::_findView(const std::string& viewName) const {
    const auto connection = _connection ? _connection : _closingConnection.lock();
    return connection ? connection->find(viewName) : nullptr;
}

void OXController::_announceDestruction(const std::shared_ptr<ViewBase>& view) const {
    if (!view) {
        return;
    }
    // The host is told before `clear`, so its handler still gets the view as it was.
    if (const auto host = delegate()) {
        host->viewWillDestroyed(*view);
    }
    view->clear();
}

void OXController::_runOnDevice(const std::function<void()>& work) const {
    // Without a map container the work isn't run at all, so a caller must not take it as done.
    if (const auto container = _container->_mapContainer()) {
        container->runOnDevice(work);
    }
}

// Caches and the rest

void OXController::clearDiskCache() {
    if (_connection) {
        maps::detail::DoOrDrop("clearDiskCache",
                               [&] { _connection->engineInterface().clearDiskCache(); });
    }
}

void OXController::clearMemoryCache(const std::string& viewName) {
    if (_connection) {
        // Goes through the device, as freeing graphics objects outside a frame needs on OpenGL ES,
        // where the container makes its context current first.
        _runOnDevice([&] { _connection->engineInterface().clearMemoryCache(viewName); });
    }
}

void OXController::clearViewInfoCaches() {
    if (_connection) {
        _connection->engineInterface().clearViewInfoCaches();
    }
}

std::string OXController::getStateDescMessage() const {
    const char* mode = _container->renderMode() == RenderMode::OpenGLES ? "RenderMode : GL\n"
                                                                        : "RenderMode : Metal\n";
    // Fetched once, so the check and the call inside the lambda see the same engine. Before
    // `initEngine` the container has none, and the fixed sentence stands in for the state.
    const auto engine = _container->getEngine();
    return maps::detail::AnswerOr(
        "getStateDescMessage",
        [&] { return mode + (engine ? engine->getEngineState() : "Engine has not created."); },
        std::string());
}

std::string OXController::createMD5(std::string_view text) {
    return maps::detail::AnswerOr(
        "createMD5", [&] { return platform::Md5Hex(text); }, std::string());
}

}  // namespace orvex::bridge
