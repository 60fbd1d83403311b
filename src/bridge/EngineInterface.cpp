/*
 * Makes managers by name from a table on first demand and keeps them, so repeated requests under
 * one name get the same object. Removing a view takes two stages: the module is told at once, and
 * a command queued with the engine does the releasing, unless `finishPendingRemoval` runs it
 * earlier. A weak entry in `_removals` ties the two together. Clearing caches and posting a
 * removal go through `_checkedModule` first, which throws after a stop and gives null when no
 * module is set.
 */
#include "bridge/EngineInterface.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/IAppEngine.h"
#include "base/command/Command.h"
#include "bridge/MapAppModule.h"
#include "bridge/event/NativeConnector.h"
#include "bridge/managers/MapCameraManager.h"
#include "bridge/managers/MapDimScreenManager.h"
#include "bridge/managers/MapGlobalAttributeManager.h"
#include "bridge/managers/MapGuiManager.h"
#include "bridge/managers/MapLabelManager.h"
#include "bridge/managers/MapMultitouchNavigationManager.h"
#include "bridge/managers/MapRouteManager.h"
#include "bridge/managers/MapSystemLayerManager.h"
#include "bridge/managers/MapTrackingManager.h"
#include "bridge/managers/MapVectorShapeManager.h"
#include "bridge/managers/MapViewInfoManager.h"
#include "bridge/managers/PanoramaManager.h"
#include "bridge/managers/PanoramaViewInfoManager.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "math/Scalar.h"
#include "view/IRenderView.h"

namespace orvex::bridge {

namespace {

constexpr double kFullTurn = 2 * math::PI;

/// A protocol has the name of the class that implements it, followed by this.
constexpr std::string_view kProtocolSuffix = "Protocol";

struct ManagerClass {
    std::string_view protocolName;
    std::shared_ptr<ManagerProtocol> (*make)(const std::shared_ptr<MapAppModule>&);
};

// The lambda captures nothing, so it converts to the plain function pointer of `ManagerClass`; its
// spelled-out return type lets different manager classes fit one table.
template <class Manager>
constexpr ManagerClass ClassOf() {
    return {Manager::kName,
            [](const std::shared_ptr<MapAppModule>& appModule) -> std::shared_ptr<ManagerProtocol> {
                return std::make_shared<Manager>(appModule);
            }};
}

constexpr ManagerClass kManagerClasses[] = {
    ClassOf<MapCameraManager>(),      ClassOf<MapMultitouchNavigationManager>(),
    ClassOf<MapViewInfoManager>(),    ClassOf<MapGlobalAttributeManager>(),
    ClassOf<MapSystemLayerManager>(), ClassOf<MapLabelManager>(),
    ClassOf<MapRouteManager>(),       ClassOf<MapVectorShapeManager>(),
    ClassOf<MapDimScreenManager>(),   ClassOf<MapGuiManager>(),
    ClassOf<PanoramaManager>(),       ClassOf<PanoramaViewInfoManager>(),
    ClassOf<MapTrackingManager>(),
};

/// Null for an unknown protocol.
std::shared_ptr<ManagerProtocol> MakeManager(std::string_view protocolName,
                                             const std::shared_ptr<MapAppModule>& appModule) {
    const auto found =
        std::ranges::find(kManagerClasses, protocolName, &ManagerClass::protocolName);
    return found != std::end(kManagerClasses) ? found->make(appModule) : nullptr;
}

// Runs inside the removal command, whether the engine or `finishPendingRemoval` starts it. A null
// connector only skips the last step.
void RemoveView(MapAppModule& appModule, const std::string& viewName, NativeConnector* connector) {
    // The mediator goes first. Releasing a view cuts its animations short, and a handler that heard
    // of it could stop the engine, or add the name again, in the middle of that.
    appModule.removeEventMediator(viewName);
    appModule.engine()->removeRenderView(viewName);
    appModule.onViewReleased(viewName);
    appModule.removeAppShareBoard(viewName);
    if (connector) {
        connector->removeDelegateForView(viewName);
    }
}

// A NaN fails the comparison and becomes 0, as negative values do; 1.5 becomes 1 and 0.25 stays.
float ToChannel(double value) {
    return value > 0 ? static_cast<float>(std::min(value, 1.0)) : 0.0f;
}

}  // namespace

EngineInterface::~EngineInterface() {
    common::log2Debug(common::kApiTag, "EngineInterface dealloc");
}

// `_managers` is not cleared, so a manager made earlier is still handed out, with the module it
// was given when it was made.
void EngineInterface::setAppModule(std::shared_ptr<MapAppModule> appModule) {
    _appModule = std::move(appModule);
}

std::shared_ptr<ManagerProtocol> EngineInterface::getManagerProtocol(std::string_view name) {
    if (const auto found = _managers.find(name); found != _managers.end()) {
        return found->second;
    }
    const auto manager = MakeManager(name, _appModule);
    if (!manager) {
        // Thrown before anything is stored, so an unknown name leaves no entry behind.
        throw OXUnavailableException("-No matching manager found");
    }
    _managers.emplace(name, manager);
    return manager;
}

std::shared_ptr<ManagerProtocol> EngineInterface::getManager(std::string_view className) {
    if (const auto found = _managers.find(className); found != _managers.end()) {
        return found->second;
    }
    // For "MapCameraManager" the table is searched for "MapCameraManagerProtocol", but the result
    // is stored under the short name. Asking for the same class through `getManagerProtocol`
    // therefore gives a second, separate object.
    const auto manager = MakeManager(std::string(className).append(kProtocolSuffix), _appModule);
    if (manager) {
        _managers.emplace(className, manager);
    }
    return manager;
}

void EngineInterface::clearDiskCache() {
    // All views share one disk cache.
    const MapAppModule* appModule = _checkedModule();
    if (appModule && !appModule->engine()->getRenderViews().empty()) {
        appModule->engine()->getRenderViews().front()->getContentManager()->clearDiskCache();
    }
}

void EngineInterface::clearMemoryCache(const std::string& viewName) {
    const MapAppModule* appModule = _checkedModule();
    if (const auto view = appModule ? appModule->getRenderView(viewName) : nullptr) {
        view->getContentManager()->clearMemoryCache();
    }
}

void EngineInterface::clearViewInfoCaches() {
    _checkedModule();
}

void EngineInterface::removeRenderView(const std::string& viewName,
                                       std::shared_ptr<NativeConnector> connector) {
    if (!_checkedModule()) {
        return;
    }
    // From now on the host hears nothing more of the view, though the engine releases it only when
    // the command runs, after whatever it had queued for the view before.
    _appModule->onViewLeaving(viewName);
    // Commands that are gone leave expired entries. They are swept first so that an old removal of
    // this name does not block a new one.
    std::erase_if(_removals, [](const auto& entry) { return entry.second.expired(); });
    // While a command for this name still exists, no second one is posted, and the connector
    // passed to this call is let go.
    if (_removals.contains(viewName)) {
        return;
    }
    // The command holds the module weakly, so waiting in the queue does not keep the module alive,
    // and it does not refer to this object.
    const auto removal = base::command::MakeCommand(
        [module = std::weak_ptr(_appModule), viewName, connector = std::move(connector)] {
            // An engine that is being stopped is about to release all its views.
            if (const auto appModule = module.lock(); appModule && appModule->isInitialized()) {
                RemoveView(*appModule, viewName, connector.get());
            }
        });
    _removals.emplace(viewName, removal);
    _appModule->engine()->invoke(removal);
}

void EngineInterface::finishPendingRemoval(const std::string& viewName) {
    // A command runs only once, so the engine will pass over this one.
    if (const auto entry = _removals.extract(viewName)) {
        if (const auto removal = entry.mapped().lock()) {
            removal->excute();
        }
    }
}

bool EngineInterface::catchException(const std::function<void()>& block,
                                     std::optional<Error>* error) {
    try {
        // Exceptions of other types pass through to the caller. When nothing is caught, `error`
        // keeps whatever it held.
        block();
    } catch (const OXException& exception) {
        if (error) {
            *error = Error{.domain = exception.name(), .reason = exception.what()};
        }
    }
    return true;
}

double EngineInterface::normalizeAngle(double angle) {
    // `fmod` keeps the sign, so -7 becomes about -0.717, and the next line lifts it to about
    // 5.566. The comparison is strict: exactly one full turn stays as it is instead of becoming 0.
    const double withinOneTurn = std::abs(angle) > kFullTurn ? std::fmod(angle, kFullTurn) : angle;
    return withinOneTurn < 0 ? withinOneTurn + kFullTurn : withinOneTurn;
}

image::Color EngineInterface::uiColorToNative(const platform::Color& color) {
    return {ToChannel(color.red), ToChannel(color.green), ToChannel(color.blue),
            ToChannel(color.alpha)};
}

MapAppModule* EngineInterface::_checkedModule() const {
    if (_appModule) {
        _appModule->checkInitialized();
    }
    return _appModule.get();
}

}  // namespace orvex::bridge
