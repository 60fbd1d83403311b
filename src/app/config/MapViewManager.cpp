#include "app/config/MapViewManager.h"

#include "app/ReleaseStep.h"

#include <exception>
#include <set>
#include <utility>

#include "app/AppInfo.h"
#include "app/IApiManager.h"
#include "app/IAppEngine.h"
#include "app/api/animation/ConstraintorFunc.h"
#include "app/api/gui/Logo.h"
#include "app/api/gui/MapGuiManager.h"
#include "app/api/map/LayerOnOffAtTiltingManager.h"
#include "app/api/map/MapMultitouchNavigationManager.h"
#include "app/config/ManagerFactory.h"
#include "app/config/MapConfig.h"
#include "app/config/ViewInfo.h"
#include "app/config/builder/SceneInfoMaker.h"
#include "app/config/reader/JsonTypeReaderToViewResult.h"
#include "app/event/AppEventManager.h"
#include "app/input/touch/ITouchEventReceiver.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "graphics/effect/IEffectTechnique.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::config {

using event::AppEventCategory;
using view::RenderViewEventType;

namespace {

/// The camera then sees, along the view's longer side, two thirds of its own height.
constexpr float kFieldOfView = 0.6435011f;

}  // namespace

void MapViewManager::initialize() {
    try {
        _initialize();
    } catch (...) {
        _takeBackHalfMade();
        throw;
    }
}

// Whatever the step that ran short, the view is left as it was before. The touches that the
// managers listened to stop with them; the view keeps its own, for the next making.
void MapViewManager::_takeBackHalfMade() noexcept {
    _buildAgain.stop();
    releaseStep("a map's API managers", [this] {
        _apiManagers.releaseAll();
        _apiManagers.clear();
    });
    if (_viewReader) {
        releaseStep("a map's view reader", [this] {
            _view->getContentManager()->removeTypeReader(_viewReader->getContentType());
        });
    }
    if (_appEventManager) {
        releaseStep("a map's events",
                    [this] { std::exchange(_appEventManager, nullptr)->release(); });
    }
    _bareStage = {};
}

void MapViewManager::_initialize() {
    _bareStage = {_view->getSceneManager()->getTerrain(), _view->getEffectTechnique()};

    _viewReader = content::factory::MapReaderFactory::CreateJsonTypeReaderToViewResult(
        _view, "ViewManager_" + _view->getName());
    _view->getContentManager()->addTypeReader(_viewReader);

    _appEventManager = std::make_shared<event::MapAppEventManager>(_engine, _view);
    for (AppEventCategory category :
         {AppEventCategory::Camera, AppEventCategory::CameraTransform, AppEventCategory::RenderView,
          AppEventCategory::MapLabel, AppEventCategory::Shape, AppEventCategory::Gui}) {
        _appEventManager->addEventCategory(category);
    }
    _buildInteration();
    // Made with the view, so that a configuration that memory runs short for as it is put in
    // place needs no memory of its own to be made again.
    _buildAgain.start([this](const auto& info) { createView(info); });
}

void MapViewManager::release() {
    _viewDocument.cancel();
    _buildAgain.stop();
    if (!_appEventManager) {
        return;
    }
    // Each step is made whatever the one before it left.
    _apiManagers.releaseAll();
    releaseStep("a map's layers", [this] { _view->getSceneManager()->disableAllLayer(); });
    releaseStep("a map's content", [this] { _view->getContentManager()->release(); });
    releaseStep("a map's configuration", [this] { _removeViewInfo(); });
    releaseStep("a map's events", [this] { std::exchange(_appEventManager, nullptr)->release(); });

    const Stage bare = std::exchange(_bareStage, {});
    releaseStep("a map's technique", [&bare] { bare.technique->release(); });
    releaseStep("a map's terrain", [&bare] { bare.terrain->release(); });
    _apiManagers.clear();
}

void MapViewManager::createView(const std::shared_ptr<IViewInfo>& viewInfo) {
    _finishView(viewInfo, _loadViewResult(viewInfo));
}

void MapViewManager::_finishView(const std::shared_ptr<IViewInfo>& viewInfo,
                                 const std::shared_ptr<ViewResult>& result) {
    if (result) {
        // From here on, memory that runs short leaves the view to be built again on a later
        // frame, from its document read afresh.
        _buildAgain.begin(viewInfo);
        try {
            _viewData = viewInfo->getViewInfoData();
            _styleKey = _viewData.viewInfoName;
            _rebuild(*result);
        } catch (const std::exception& error) {
            _waitToBuild(error.what());
            return;
        }
        _buildAgain.built();
    } else {
        // Its document failed as it was read again: the host hears so, and the document is asked
        // for again where that failure passes.
        _buildAgain.forget(viewInfo);
        if (!_baseConfig) {
            _viewData = viewInfo->getViewInfoData();
            _styleKey = _viewData.viewInfoName;
        }
    }
    if (!_appEventManager) {
        return;  // Released by a listener that heard of the old configuration's end.
    }
    // The host hears of the outcome here, so nothing may follow.
    _built = result != nullptr;
    _view->dispatch(base::event::Event(_view, _built ? RenderViewEventType::ViewInfoChanged
                                                     : RenderViewEventType::ViewInfoFailed));
}

std::shared_ptr<IConfig> MapViewManager::getConfig() const {
    return _baseConfig;
}

std::shared_ptr<IConfig> MapViewManager::getOverlayConfig(const std::string& name) const {
    const auto found = _overlayConfigs.find(name);
    return found != _overlayConfigs.end() ? found->second : nullptr;
}

void MapViewManager::addApiManager(const std::shared_ptr<api::IApiManager>& manager) {
    _apiManagers.add(manager);
}

std::shared_ptr<api::IApiManager> MapViewManager::getApiManager(std::string_view name) const {
    return _apiManagers.get(name);
}

void MapViewManager::removeApiManager(std::string_view name) {
    _apiManagers.remove(name);
}

// Each key is taken once every configuration has it, so that a change that memory ran short for
// is made by the same call.
void MapViewManager::changeStyle(const std::string& key) {
    if (_styleKey != key) {
        _view->getContentManager()->clearMemoryCache();
        for (const Config& config : _getConfigs()) {
            config->changeStyle(key);
        }
        _styleKey = key;
    }
}

void MapViewManager::changeLabelScale(const std::string& suffix) {
    if (_labelScale != suffix) {
        _view->getContentManager()->clearMemoryCache();
        for (const Config& config : _getConfigs()) {
            config->changeLabelScale(suffix);
        }
        _labelScale = suffix;
    }
}

// A manager may rely on those before it.
void MapViewManager::_buildInteration() {
    _addAndEnable(factory::CreateExternalResourceManager(_engine, _view));
    _addAndEnable(factory::CreateMapViewInfoManager(_engine, _view));
    _addAndEnable(factory::CreateMapGlobalAttributeManager(_engine, _view));
    _addAndEnable(factory::CreateMapLayerManager(_engine, _view));
    _addAndEnable(factory::CreateTouchInteractionManager(_engine, _view));
    _addAndEnable(factory::CreateGesturesManager(_engine, _view));
    _addAndEnable(factory::CreateMapMultitouchNavigationManager(_engine, _view));
    if (_engine->getAppInfo().systemInfo.deviceType == DeviceType::Watch) {
        api::MapMultitouchNavigationManager::Get(_engine, _view)->disableGesture(GestureType::Tilt);
    }
    _addAndEnable(factory::CreateMapObjectSelectionManager(_engine, _view));
    _addAndEnable(factory::CreateMapGuiManager(_engine, _view));
    _addAndEnable(factory::CreateMapCameraManager(_engine, _view));
    _addAndEnable(factory::CreateLayerOnOffAtTiltingManager(_engine, _view));
    _addAndEnable(factory::CreateMapVectorManager(_engine, _view));
    _addAndEnable(factory::CreateMapDimScreenManager(_engine, _view));
    _addAndEnable(factory::CreateMapRouteManager(_engine, _view));
    _addAndEnable(factory::CreateMapZoneManager(_engine, _view));
    _addAndEnable(factory::CreateMapLabelManager(_engine, _view));
    _addAndEnable(factory::CreateMapTrackingManager(_engine, _view));
}

void MapViewManager::_addAndEnable(const std::shared_ptr<api::IApiManager>& manager) {
    addApiManager(manager);
    manager->enable();
    if (const auto ui = std::dynamic_pointer_cast<api::ITouchEventListeningUi>(manager)) {
        _engine->getTouchEventReceiver()->addListeningUi(_view->getName(), ui);
    }
}

std::shared_ptr<builder::ViewResult> MapViewManager::_loadViewResult(
    const std::shared_ptr<IViewInfo>& viewInfo) {
    _viewDocument.cancel();
    const content::LoadingOption request{
        .uri = viewInfo->getUri(),
        .contentType = _viewReader->getContentType(),
        .priority = content::LoadingPriority::High,
        .timeoutMs = static_cast<std::uint32_t>(viewInfo->getViewInfoData().timeoutMilliseconds),
        .diskCacheType = content::DiskCacheType::LongTerm};
    if (request.uri.text.empty()) {
        return nullptr;
    }
    // The host hears of the first failure alone; a document that comes later builds the view
    // as the host's own call would have.
    const auto answer = _viewDocument.load(
        request, [this](const auto& object) { return !_usable(object); },
        [this, viewInfo](const auto& object) {
            if (const auto result = _usable(object)) {
                _finishView(viewInfo, result);
            }
        });
    return _usable(answer);
}

std::shared_ptr<builder::ViewResult> MapViewManager::_usable(
    const std::shared_ptr<content::IObject>& answer) const {
    const auto result = ViewResult::ToViewResult(answer);
    return result != _viewReader->getNullData() ? result : nullptr;
}

void MapViewManager::_rebuild(const ViewResult& result) {
    _viewControlData = {result.languages, result.clickable, result.displayLogo};
    // Disabling ends a running camera move, and whoever hears of that may remove the view.
    _apiManagers.disableAll();
    if (!_appEventManager) {
        return;
    }
    _appEventManager->removeEventCategory(AppEventCategory::MapTerrain);
    _removeViewInfo();

    // A cached tile has the styles of the configuration that it was read for.
    _view->getContentManager()->reset();
    _view->getContentManager()->clearMemoryCache();

    _makeViewInfo(result);
    if (result.clickable) {
        _appEventManager->addEventCategory(AppEventCategory::MapTerrain);
    }
    _engine->needDrawing();
    _view->updateScene();
    _apiManagers.enableAll();
}

void MapViewManager::_waitToBuild(const char* why) noexcept {
    if (!_appEventManager) {
        return;  // Released by a listener while it was built.
    }
    _built = false;
    // The view stands on its own terrain again at once, since what it was given may be half made;
    // what the build made so far stays, its managers disabled, until the next build takes it away
    // with the memory that that needs.
    if (_configuredStage.terrain) {
        releaseStep("a map's terrain that memory ran short for", [this] {
            _view->setEffectTechnique(_bareStage.technique);
            _view->getSceneManager()->setTerrain(_bareStage.terrain);
        });
    }
    _buildAgain.failed(why);
}

void MapViewManager::_makeViewInfo(const ViewResult& result) {
    _configuredStage = {result.terrain, result.technique};
    _view->getSceneManager()->setTerrain(result.terrain);
    _makeCamera();
    result.terrain->initialize();
    _view->setEffectTechnique(result.technique);

    _makeConfigs(result);
    const auto& camera = _view->getSceneManager()->getCamera();
    api::animation::ConstraintorFunc::ConstraintCameraNearFar(_view, camera);
    camera->updateTransform();
    _baseConfig->enable();

    _connectZones();
    _appEventManager->applyEventListener();
    if (_viewControlData.displayLogo) {
        // None where memory was too short to make it; the next start makes it again.
        const auto gui = api::MapGuiManager::Get(_engine, _view);
        if (const auto logo = gui ? gui->getSystemGuiLayer()->getLogo() : nullptr) {
            logo->show();
        }
    }
}

void MapViewManager::_makeCamera() const {
    builder::SceneInfoMaker::FillCameraOption(*_view, {.fov = kFieldOfView});
}

void MapViewManager::_makeConfigs(const ViewResult& result) {
    const std::string appInfo =
        MakeAppInfoItem(_engine->getAppInfo(), "&view=" + _viewData.viewKind);
    std::set<std::string> styleKeys;
    // Each is held before it is made, so that one that memory ran short for is released.
    const auto prepare = [&](const Config& config, const ConfigData& data) {
        config->changeLabelScale(_labelScale);
        config->setAppInfo(appInfo);
        config->initialize(data);
        styleKeys.merge(config->getStyleKeys());
    };

    _baseConfig = std::make_shared<BaseMapConfig>(_engine, _view, _viewControlData, _styleKey);
    prepare(_baseConfig, result.baseConfig);
    for (const ConfigData& overlay : result.overlayConfigs) {
        if (_overlayConfigs.contains(overlay.name)) {
            common::log2Error(common::kCoreTag, "a second overlay is named %s",
                              overlay.name.c_str());
            continue;
        }
        const Config config =
            std::make_shared<OverlayMapConfig>(_engine, _view, _viewControlData, _styleKey);
        _overlayConfigs[overlay.name] = config;
        _overlayIds.push_back(overlay.name);
        prepare(config, overlay);
    }
    _styleKeys.assign(styleKeys.begin(), styleKeys.end());
}

// Only the overlays' zones reach the host.
void MapViewManager::_connectZones() {
    ZoneGroups groups;
    std::set<std::string> layerIds;
    for (const std::string& id : _overlayIds) {
        for (const auto& [layerId, group] : _overlayConfigs.at(id)->getZoneGroups()) {
            groups.emplace(layerId, group);
            layerIds.insert(layerId);
        }
    }
    static_cast<event::MapAppEventManager&>(*_appEventManager).setZoneLayers(std::move(layerIds));
    if (groups.empty()) {
        return;
    }
    if (const auto zones = api::MapZoneManager::Get(_engine, _view)) {
        zones->setZoneGroups(std::move(groups));
    }
    _appEventManager->addEventCategory(AppEventCategory::MapZone);
}

void MapViewManager::_removeViewInfo() {
    if (const auto zones = api::MapZoneManager::Get(_engine, _view)) {
        zones->setZoneGroups({});
    }
    for (const auto& [name, overlay] : std::exchange(_overlayConfigs, {})) {
        overlay->release();
    }
    _overlayIds.clear();
    if (const Config base = std::exchange(_baseConfig, nullptr)) {
        base->release();
    }
    if (const auto tilting = api::LayerOnOffAtTiltingManager::Get(_engine, _view)) {
        tilting->clearAll();
    }

    if (const Stage configured = std::exchange(_configuredStage, {}); configured.terrain) {
        _view->setEffectTechnique(_bareStage.technique);
        configured.technique->release();
        _view->getSceneManager()->setTerrain(_bareStage.terrain);
        configured.terrain->release();
    }
    _appEventManager->unapplyEventListener();
}

std::vector<MapViewManager::Config> MapViewManager::_getConfigs() const {
    std::vector<Config> configs;
    if (_baseConfig) {
        configs.push_back(_baseConfig);
    }
    for (const auto& [name, overlay] : _overlayConfigs) {
        configs.push_back(overlay);
    }
    return configs;
}

}  // namespace orvex::app::config
