/*
 * Sets up a panorama view in two layers: managers and an event manager that `initialize` makes
 * once, and a configuration that `createView` may replace many times. `createView` loads the
 * document and passes the result to `_finishView`, which swaps the configuration through
 * `_rebuild` and dispatches the outcome; a document that arrives late enters at `_finishView` too.
 * `_appEventManager` doubles as the sign that the object is in use, being null before `initialize`
 * and after `release`. Calls that can run listeners may release the object midway, so it is tested
 * again after them. `initialize` has to precede `createView`, because the load needs
 * `_viewReader`.
 */
#include "app/config/WayscapeViewManager.h"

#include "app/ReleaseStep.h"

#include <exception>
#include <numbers>

#include "app/IApiManager.h"
#include "app/IAppEngine.h"
#include "app/api/GesturesManager.h"
#include "app/api/ObjectSelectionManager.h"
#include "app/api/TouchInteractionManager.h"
#include "app/api/gui/Logo.h"
#include "app/config/WayscapeConfig.h"
#include "app/config/builder/SceneInfoMaker.h"
#include "app/config/reader/JsonTypeReaderToPanoramaViewResult.h"
#include "app/config/uri/TileUri.h"
#include "app/event/AppEventManager.h"
#include "app/input/touch/ITouchEventReceiver.h"
#include "app/input/touch/TouchEventManager.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "content/reader/ITypeReader.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/effect/IEffectTechnique.h"
#include "panorama/app/api/DepthMapManager.h"
#include "panorama/app/api/PanoramaCameraManager.h"
#include "panorama/app/api/PanoramaGlobalAttributeManager.h"
#include "panorama/app/api/PanoramaMultitouchNavigationManager.h"
#include "panorama/app/api/PanoramaViewInfoManager.h"
#include "panorama/app/api/WayscapeMarkerManager.h"
#include "panorama/app/api/WayscapeMinimapCameraSyncManager.h"
#include "panorama/app/api/WayscapeRoadNameGuiManager.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "panorama/app/api/WayscapeSystemGuiManager.h"
#include "panorama/app/api/WayscapeTransitionGuiManager.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::config {

using event::AppEventCategory;
using view::RenderViewEventType;

namespace {

constexpr const char* kViewReaderType = "wayscape";
// 70 degrees in radians, about 1.2217.
constexpr float kFieldOfView = static_cast<float>(70 * std::numbers::pi / 180);
constexpr std::int32_t kViewDocumentTimeoutMs = 5000;

/// The templates of a request address, as its holder keeps them.
std::shared_ptr<const std::vector<std::string>> templatesOf(const uri::RequestUri& address) {
    const auto& data = address.getRequestUriFuncData();
    // The pointer shares ownership of the whole data object while pointing at one member of it, so
    // the templates stay alive for a holder even after the address is given other data.
    return {data, &data->templates};
}

// A role that the document does not name gives an empty `UriData`. Setting that on a holder
// overwrites the address of the previous configuration, which would otherwise linger.
uri::UriData addressOf(const builder::PanoramaViewResult& result, const std::string& role) {
    const auto found = result.uris.find(role);
    return found == result.uris.end() ? uri::UriData() : found->second;
}

}  // namespace

void WayscapeViewManager::initialize() {
    try {
        _initialize();
    } catch (...) {
        _takeBackHalfMade();
        throw;
    }
}

// Whatever the step that ran short, the view is left as it was before. The touches that the
// managers listened to stop with them; the view keeps its own, for the next making.
void WayscapeViewManager::_takeBackHalfMade() noexcept {
    // Stopped first, so that no repeated build calls `createView` while the parts it needs are
    // being taken away.
    _buildAgain.stop();
    releaseStep("a panorama's API managers", [this] {
        _apiManagers.releaseAll();
        _apiManagers.clear();
    });
    // `_initialize` stores the reader before it registers it, so this removal can also run for a
    // reader whose registration threw.
    if (_viewReader) {
        releaseStep("a panorama's view reader", [this] {
            _view->getContentManager()->removeTypeReader(_viewReader->getContentType());
        });
    }
    if (_appEventManager) {
        // The member is emptied before `release` runs, so whatever that call reaches already finds
        // no event manager here.
        releaseStep("a panorama's events",
                    [this] { std::exchange(_appEventManager, nullptr)->release(); });
    }
    // The references are dropped without releasing what they point to: the view still has this
    // terrain and technique in use. `release` differs, for there the bare stage goes for good.
    _bareStage = {};
    _infoUri.reset();
    _searchUri.reset();
    _depthMapUri.reset();
}

void WayscapeViewManager::_initialize() {
    // What the view has before any configuration. `_removeViewInfo` puts it back whenever a
    // configuration goes.
    _bareStage = {_view->getSceneManager()->getTerrain(), _view->getEffectTechnique()};
    _infoUri = std::make_shared<uri::RequestUri>();
    _searchUri = std::make_shared<uri::RequestUri>();
    _depthMapUri = std::make_shared<uri::TileUri>();

    namespace readers = content::factory::PanoramaViewReaderFactory;
    // The device type decides which reader turns the document into a result. Both are made with
    // the same `kViewReaderType`, and the rest of the class asks the reader for its content type,
    // so nothing else here depends on the choice.
    _viewReader =
        _view->getGraphicsDevice()->getInfo().renderer.deviceType ==
                graphics::device::GraphicsDeviceType::Metal
            ? readers::CreateJsonTypeReaderToMetalPanoramaViewResult(_view, kViewReaderType)
            : readers::CreateJsonTypeReaderToPanoramaViewResult(_view, kViewReaderType);
    _view->getContentManager()->addTypeReader(_viewReader);

    _appEventManager = std::make_shared<event::PanoramaApplicationEventManager>(_engine, _view);
    for (const AppEventCategory category :
         {AppEventCategory::Camera, AppEventCategory::CameraTransform, AppEventCategory::RenderView,
          AppEventCategory::Shape, AppEventCategory::Panorama, AppEventCategory::Gui}) {
        _appEventManager->addEventCategory(category);
    }
    _buildInteration();
    // Started last, since a repeated build runs the whole of `createView` and needs the reader,
    // the managers and the event manager in place.
    _buildAgain.start([this](const auto& info) { createView(info); });
}

// A manager may rely on those before it.
void WayscapeViewManager::_buildInteration() {
    _addAndEnable(std::make_shared<api::PanoramaGlobalAttributeManager>(_engine, _view));
    _addAndEnable(std::make_shared<api::WayscapeSceneManager>(_engine, _view));
    _addAndEnable(std::make_shared<api::DepthMapManager>(_engine, _view));
    _addAndEnable(std::make_shared<api::TouchInteractionManager>(_engine, _view));
    // The cast yields null where the engine's touch manager is of another type, and the gestures
    // manager is then constructed with null.
    _addAndEnable(std::make_shared<api::GesturesManager>(
        _engine, _view,
        std::dynamic_pointer_cast<input::touch::TouchEventManager>(
            _engine->getTouchEventManager(_view))));
    _addAndEnable(std::make_shared<api::PanoramaMultitouchNavigationManager>(
        _engine, _view, /*withDoubleTap=*/true));
    auto selection = std::make_shared<api::ObjectSelectionManager>(_engine, _view);
    // The gesture, its layers and their order are set before the manager is enabled below.
    selection->setGestureAndLayers(input::touch::GestureType::OneFingerSingleTap,
                                   {"preview", "tile"});
    selection->setGestureOrder({input::touch::GestureType::OneFingerSingleTap});
    _addAndEnable(selection);
    _addAndEnable(
        std::make_shared<api::PanoramaCameraManager>(_engine, _view, /*stopOnGesture=*/true));
    _addAndEnable(std::make_shared<api::WayscapeMinimapCameraSyncManager>(_engine, _view));
    _addAndEnable(std::make_shared<api::WayscapeTransitionGuiManager>(_engine, _view));
    _addAndEnable(std::make_shared<api::WayscapeRoadNameGuiManager>(_engine, _view));
    _addAndEnable(std::make_shared<api::WayscapeMarkerManager>(_engine, _view));
    _addAndEnable(std::make_shared<api::PanoramaViewInfoManager>(_engine, _view));
    _addAndEnable(std::make_shared<api::WayscapeSystemGuiManager>(_engine, _view));
}

// The manager enters the registry before it is enabled. If `enable` throws, `_takeBackHalfMade`
// still finds it there and releases it.
void WayscapeViewManager::_addAndEnable(const std::shared_ptr<api::IApiManager>& manager) {
    addApiManager(manager);
    manager->enable();
    // Only managers that also implement `ITouchEventListeningUi` are put on the engine's touch
    // receiver, under the view's name.
    if (const auto ui = std::dynamic_pointer_cast<api::ITouchEventListeningUi>(manager)) {
        _engine->getTouchEventReceiver()->addListeningUi(_view->getName(), ui);
    }
}

void WayscapeViewManager::addApiManager(const std::shared_ptr<api::IApiManager>& manager) {
    _apiManagers.add(manager);
}

std::shared_ptr<api::IApiManager> WayscapeViewManager::getApiManager(std::string_view name) const {
    return _apiManagers.get(name);
}

void WayscapeViewManager::removeApiManager(std::string_view name) {
    _apiManagers.remove(name);
}

// Called by the host and by `_buildAgain`, so a repeated build fetches its document again instead
// of keeping the old result.
void WayscapeViewManager::createView(const std::shared_ptr<IViewInfo>& viewInfo) {
    _viewData = viewInfo->getViewInfoData();
    _finishView(viewInfo, _loadViewResult(viewInfo));
}

void WayscapeViewManager::_finishView(const std::shared_ptr<IViewInfo>& viewInfo,
                                      const std::shared_ptr<ViewResult>& result) {
    if (!result) {
        // Its document failed as it was read again: the host hears so.
        _buildAgain.forget(viewInfo);
    } else {
        // From here on, memory that runs short leaves the view to be built again on a later
        // frame, from its document read afresh.
        _buildAgain.begin(viewInfo);
        // `begin` above is matched by `failed` or `built` below, except where the view was
        // released in the meantime; `release` has then already stopped the repeats.
        try {
            _rebuild(*result);
        } catch (const std::exception& error) {
            // Without an event manager the object was released during the build. `_removeViewInfo`
            // would dereference null, and there is nothing left to build again.
            if (_appEventManager) {
                _built = false;
                // What the build made so far goes; the managers stay disabled until one ends.
                releaseStep("a panorama's configuration that memory ran short for",
                            [this] { _removeViewInfo(); });
                _buildAgain.failed(error.what());
            }
            return;
        }
        _buildAgain.built();
        if (!_appEventManager) {
            return;  // Released by a listener that heard of a camera move's end.
        }
    }
    // Set before the dispatch, so that a listener asking `getState` gets the outcome it is being
    // told of.
    _built = result != nullptr;
    _view->dispatch(base::event::Event(_view, _built ? RenderViewEventType::ViewInfoChanged
                                                     : RenderViewEventType::ViewInfoFailed));
}

// Swaps the configuration while the managers are disabled, so they do not work on a terrain or
// technique that is being replaced. A throw on the way leaves them disabled, and the handler in
// `_finishView` counts on that.
void WayscapeViewManager::_rebuild(const ViewResult& result) {
    _viewControlData.clickable = result.clickable;
    _viewControlData.displayLogo = result.displayLogo;
    _apiManagers.disableAll();
    // Disabling can end a camera move, and a listener that hears of it may release this object.
    // The steps below need the event manager, so they are skipped then.
    if (!_appEventManager) {
        return;
    }
    _removeViewInfo();
    _makeViewInfo(result);
    _engine->needDrawing();
    _apiManagers.enableAll();
}

std::shared_ptr<WayscapeViewManager::ViewResult> WayscapeViewManager::_loadViewResult(
    const std::shared_ptr<IViewInfo>& viewInfo) {
    // Drops an earlier request that is still open, even where the new address is empty. A late
    // answer to it would otherwise replace the newer view.
    _viewDocument.cancel();
    const content::LoadingOption request{.uri = viewInfo->getUri(),
                                         .contentType = _viewReader->getContentType(),
                                         .priority = content::LoadingPriority::High,
                                         .timeoutMs = kViewDocumentTimeoutMs,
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
    // The answer may itself be a failed one, so it is checked here as well.
    return _usable(answer);
}

// The reader's null data is recognised by identity. A null result stays null whichever way the
// comparison goes.
std::shared_ptr<WayscapeViewManager::ViewResult> WayscapeViewManager::_usable(
    const std::shared_ptr<content::IObject>& answer) const {
    const auto result = ViewResult::ToViewResult(answer);
    return result != _viewReader->getNullData() ? result : nullptr;
}

void WayscapeViewManager::_makeViewInfo(const ViewResult& result) {
    // Recorded before anything is installed, so that `_removeViewInfo` can undo a build that threw
    // at a later step.
    _configuredStage = {result.terrain, result.technique};
    _view->getSceneManager()->setTerrain(result.terrain);
    _makeCamera();
    result.terrain->initialize();
    _view->setEffectTechnique(result.technique);

    // The three holders last as long as the managers and only their data changes. They are filled
    // before `templatesOf` and `getTileUriFuncData` read them below.
    _infoUri->setData(addressOf(result, "wayscape_info"));
    _searchUri->setData(addressOf(result, "wayscape_search"));
    _depthMapUri->setData(addressOf(result, "depthmap"));
    // `removeApiManager` lets a manager be taken out, so this one is looked up at each build and
    // skipped if absent.
    if (const auto scenes = api::WayscapeSceneManager::Get(_engine, _view)) {
        scenes->setUri(templatesOf(*_infoUri), templatesOf(*_searchUri));
        scenes->setSearchRange(result.defaultSearchRange, result.extendedSearchRange);
    }
    if (const auto depthMaps = api::DepthMapManager::Get(_engine, _view)) {
        depthMaps->setUri(_depthMapUri->getTileUriFuncData());
    }
    // Held before it is made, so that one that memory ran short for is released.
    _config = std::make_shared<WayscapeConfig>(_engine, _view);
    _config->initialize(result.baseConfig);
    _config->enable();
    // Undone by `unapplyEventListener` in `_removeViewInfo`, so the two stay paired across
    // rebuilds.
    _appEventManager->applyEventListener();
    if (_viewControlData.displayLogo) {
        if (const auto system = api::WayscapeSystemGuiManager::Get(_engine, _view)) {
            system->showLogo();
        }
    }
}

void WayscapeViewManager::_makeCamera() const {
    builder::SceneInfoMaker::FillCameraOption(
        *_view, {.type = builder::LensOption::Type::Panorama, .fov = kFieldOfView});
    _view->getSceneManager()->getCamera()->updateTransform();
}

// Undoes `_makeViewInfo`, also one that stopped halfway. The fields are emptied before their
// contents are released, so a second call finds no configuration and only unapplies the listeners.
// `_appEventManager` must not be null.
void WayscapeViewManager::_removeViewInfo() {
    if (const auto config = std::exchange(_config, nullptr)) {
        config->release();
    }
    if (const Stage configured = std::exchange(_configuredStage, {}); configured.terrain) {
        // The bare technique and terrain go back in before the configured ones are released, so
        // the view is not left holding a released object.
        _view->setEffectTechnique(_bareStage.technique);
        if (configured.technique) {
            configured.technique->release();
        }
        _view->getSceneManager()->setTerrain(_bareStage.terrain);
        configured.terrain->release();
    }
    _appEventManager->unapplyEventListener();
}

// The two stops run even if `initialize` never did. A second call ends at the null event manager.
void WayscapeViewManager::release() {
    _viewDocument.cancel();
    _buildAgain.stop();
    if (!_appEventManager) {
        return;
    }
    // Each step is made whatever the one before it left.
    releaseStep("a panorama's API managers", [this] { _apiManagers.disableAll(); });
    // Has to come before the event manager goes, which it uses, and before the bare stage goes,
    // which it puts back into the view.
    releaseStep("a panorama's configuration", [this] { _removeViewInfo(); });
    _apiManagers.releaseAll();
    releaseStep("a panorama's events",
                [this] { std::exchange(_appEventManager, nullptr)->release(); });
    // Taken out of the member first, then released last of the stages, now that no configuration
    // can need it again.
    const Stage bare = std::exchange(_bareStage, {});
    if (bare.technique) {
        releaseStep("a panorama's technique", [&bare] { bare.technique->release(); });
    }
    if (bare.terrain) {
        releaseStep("a panorama's terrain", [&bare] { bare.terrain->release(); });
    }
    _apiManagers.clear();
    _infoUri.reset();
    _searchUri.reset();
    _depthMapUri.reset();
}

}  // namespace orvex::app::config
