/*
 * Assembles a panorama view against a local map service and lets a test drive it. The constructor
 * sets up the service, the engine and the view, subscribes to panorama events, swaps in the sphere
 * terrain, registers the tile readers, and adds the layers and the two managers, with addresses
 * taken from the service. A test then works through the public members, calls settle() to run
 * frames until loading stops, and reads the recorded events or counts the requests that reached
 * the server. The view info and view manager classes give the engine the little it needs to make
 * the view.
 */
#include "support/panorama/PanoramaStage.h"

#include <gtest/gtest.h>

#include <numbers>

#include "app/ApiManagerRegistry.h"
#include "app/IViewInfo.h"
#include "app/IViewManager.h"
#include "app/event/AppEventManager.h"
#include "app/event/IAppEventManager.h"
#include "app/event/PanoramaEvent.h"
#include "content/AsyncContentManager.h"
#include "math/coords/GeoCoords2.h"
#include "panorama/app/api/DepthMapManager.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "panorama/content/reader/ImageTypeReaderToPanoramaTileShape.h"
#include "panorama/scene/layer/PanoramaSphereLayers.h"
#include "panorama/scene/layer/policy/PanoramaLayerPolicies.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/terrain/ITileSystem.h"
#include "service/data/SampleTown.h"
#include "support/base/WaitUntil.h"
#include "support/content/Assets.h"
#include "support/content/TestServer.h"

namespace orvex::test {

namespace {

using app::event::AppEventCategory;
using app::event::PanoramaEventType;
using scene::factory::PanoramaLayerFactory;
using scene::factory::PanoramaLayerPolicyFactory;

// Each reader name is used twice, when the reader is registered and as a layer's content type, and
// the two must agree for a layer's pictures to be read.
constexpr const char* kTileReader = "tile_image_to_panorama_tile_shape";
constexpr const char* kPreviewReader = "preview_image_to_panorama_prev_shape";
// In radians: 70 degrees is about 1.222.
constexpr double kStartFov = 70 * std::numbers::pi / 180;

// Gives a layer what differs between the three (reader, policy) and what they share: levels 0 to 2
// and a single address template. The cache group is the layer's own id, which keeps the groups of
// layers that load from the same address apart.
void configure(scene::ILayer& layer, const char* reader,
               std::shared_ptr<scene::layer::policy::ILayerPolicy> policy,
               const scene::ITileSystem& tiles, const std::string& pictures) {
    layer.setContentOption({.contentType = reader,
                            .cacheGroup = layer.getId(),
                            .diskCache = content::DiskCacheType::ShortTerm});
    layer.setMinLevel(0);
    layer.setMaxLevel(2);
    auto data = std::make_shared<scene::terrain::TileUriFuncData>();
    data->templates = {pictures};
    layer.setContentUriFunc(tiles.getTileUriFunc(data));
    layer.setLayerPolicy(std::move(policy));
}

/// The view manager of a panorama view without its configuration: a registry of managers, and
/// panorama events.
class StageViewManager final : public base::object::ObjectBase<app::config::IViewManager> {
public:
    StageViewManager(app::IAppEngine* engine, view::IRenderView* view)
        : _events(std::make_shared<app::event::PanoramaApplicationEventManager>(engine, view)) {}

    void initialize() override { _events->addEventCategory(AppEventCategory::Panorama); }
    // The managers are released while the event manager is still in working order, and the
    // registry drops them only after both are done.
    void release() override {
        _managers.releaseAll();
        _events->release();
        _managers.clear();
    }
    void createView(const std::shared_ptr<app::config::IViewInfo>&) override {}
    void addApiManager(const std::shared_ptr<app::api::IApiManager>& manager) override {
        _managers.add(manager);
    }
    std::shared_ptr<app::api::IApiManager> getApiManager(std::string_view name) const override {
        return _managers.get(name);
    }
    void removeApiManager(std::string_view name) override { _managers.remove(name); }
    const std::shared_ptr<app::event::IAppEventManager>& getAppEventManager() const override {
        return _events;
    }
    const app::config::ViewInfoData& getViewData() const override { return _viewData; }
    const app::config::ViewControlData& getViewControlData() const override { return _control; }
    app::config::ViewType getType() const override { return app::config::ViewType::Wayscape; }
    bool getState() const override { return true; }
    void removeConfig(const std::string&) override {}
    std::shared_ptr<app::config::IConfig> getConfig() const override { return nullptr; }
    std::shared_ptr<app::config::IConfig> getOverlayConfig(const std::string&) const override {
        return nullptr;
    }
    // Returned by reference, so the empty list has to be a member; a local one would dangle.
    const std::vector<std::string>& getOverlayIds() const override { return _noIds; }
    const std::vector<std::string>& getAvailableStyleIds() const override { return _noIds; }
    void changeStyle(const std::string&) override {}
    void changeLabelScale(const std::string&) override {}

private:
    std::shared_ptr<app::event::IAppEventManager> _events;
    app::api::ApiManagerRegistry _managers;
    app::config::ViewInfoData _viewData;
    app::config::ViewControlData _control;
    std::vector<std::string> _noIds;
};

// The engine is given this object and gets the view manager from it. Its address and data stay at
// their defaults.
class StageViewInfo final : public base::object::ObjectBase<app::config::IViewInfo> {
public:
    std::shared_ptr<app::config::IViewManager> createViewManager(app::IAppEngine* engine,
                                                                 view::IRenderView* view) override {
        return std::make_shared<StageViewManager>(engine, view);
    }
    base::io::Uri getUri() const override { return {}; }
    const app::config::ViewInfoData& getViewInfoData() const override { return _data; }

private:
    app::config::ViewInfoData _data;
};

}  // namespace

// Members are initialised in the order the class declares them, whatever the order written here.
// The directory and the service come before the engine because _assets(), called for the engine,
// uses both, and the view comes after the engine that creates it.
PanoramaStage::PanoramaStage(Options options)
    : service(service::makeSampleTown(),
              {.logRequests = true, .panoramaTileSide = options.tileSide}),
      engine({.width = options.width, .height = options.height, .assets = _assets()}),
      view(engine->createRenderView("wayscape", {0, 0, options.width, options.height}, {})) {
    // Comes before the dispatcher lookup, since the Panorama category looked up there is added by
    // the view manager made here.
    engine->makeView(view.get(), std::make_shared<StageViewInfo>());
    const auto dispatcher =
        app::event::FindEventDispatcher(*engine.get(), *view, AppEventCategory::Panorama);
    for (const auto type : {PanoramaEventType::RequestResult, PanoramaEventType::SearchResult,
                            PanoramaEventType::Updated}) {
        // A search's answer comes with its list, and reaches only listeners that take one.
        _listening.push_back(dispatcher->subscribe(
            type, [this, type](const base::event::Event& e,
                               const std::shared_ptr<base::object::IObject>& payload) {
                // Every type has two listeners, one taking a payload and one not. An event without
                // a payload is left to the second, which keeps it from being recorded twice.
                if (payload) {
                    events.emplace_back(static_cast<int>(type), e.detail);
                }
            }));
        _listening.push_back(dispatcher->subscribe(type, [this, type](const base::event::Event& e) {
            events.emplace_back(static_cast<int>(type), e.detail);
        }));
    }

    terrain = scene::factory::PanoramaTerrainFactory::CreatePanoramaSphereTerrain(*view);
    scene::ISceneManager& scene = *view->getSceneManager();
    // The terrain the view came with is kept in hand until the new one has taken its place, so the
    // scene is not left with a released terrain.
    const auto bare = scene.getTerrain();
    scene.setTerrain(terrain);
    bare->release();
    terrain->initialize();
    scene::ICamera& camera = *scene.getCamera();
    camera.getLense()->setFov(kStartFov);
    camera.getLense()->setNear(1);
    camera.getLense()->setFar(200);

    // Both readers are the same kind and differ only by name; they are in place before any layer
    // that names them is added.
    const auto& contents = view->getContentManager();
    for (const char* reader : {kTileReader, kPreviewReader}) {
        contents->addTypeReader(
            content::factory::PanoramaReaderFactory::CreateImageTypeReaderToPanoramaTileShape(
                view.get(), reader));
    }
    const std::string address = service.panoramaAddress();
    const scene::ITileSystem& tileSystem = *terrain->getTileSystem();
    tiles = PanoramaLayerFactory::CreatePanoramaSphereTileLayer(*view, "tile");
    configure(*tiles, kTileReader, PanoramaLayerPolicyFactory::CreatePanoramaTileLayerPolicy({}),
              tileSystem, address + "/images/");
    // The order in this list is the order in which the layers join the scene: preview, tiles,
    // masks with both options on, and tiles alone with both off. The preview is created after the
    // tiles, hence the insertion at the front.
    std::vector<std::shared_ptr<scene::ILayer>> layers{tiles};
    if (options.withPreview) {
        preview = PanoramaLayerFactory::CreatePanoramaSpherePreviewLayer(*view, "preview");
        configure(*preview, kPreviewReader,
                  PanoramaLayerPolicyFactory::CreatePanoramaPreviewLayerPolicy({}), tileSystem,
                  address + "/images/");
        layers.insert(layers.begin(), preview);
    }
    if (options.withMasks) {
        masks = PanoramaLayerFactory::CreatePanoramaSphereMaskingLayer(*view, "mask");
        configure(*masks, kTileReader,
                  PanoramaLayerPolicyFactory::CreatePanoramaMaskingLayerPolicy({}), tileSystem,
                  address + "/images/");
        layers.push_back(masks);
    }
    for (const auto& layer : layers) {
        scene.addLayer(layer, false);
        layer->setVisible(true);
        layer->setEnable(true);
    }

    // Depth maps are fetched from the same address as the pictures, so a count of requests for
    // "/images/" alone takes in both.
    depthMaps = engine.addManager<app::api::DepthMapManager>(*view);
    auto depthData = std::make_shared<scene::terrain::TileUriFuncData>();
    depthData->templates = {address + "/images/"};
    depthMaps->setUri(depthData);
    scenes = engine.addManager<app::api::WayscapeSceneManager>(*view);
    scenes->setUri(
        std::make_shared<const std::vector<std::string>>(std::vector{address + "/info/"}),
        std::make_shared<const std::vector<std::string>>(std::vector{address + "/search/"}));
}

// Members go in reverse order of declaration: the subscriptions first, then the managers, layers
// and view, then the engine, the service and the directory with its cache. The event list goes
// last, so a listener called during teardown still has somewhere to write.
PanoramaStage::~PanoramaStage() = default;

// Runs while the engine member is being initialised, so it may touch only the members declared
// before it. The certificate is written first, then named as the trust file; the cache goes into
// the temporary directory, so that one stage does not find another's downloads.
std::shared_ptr<content::asset::AssetManager> PanoramaStage::_assets() {
    exemptLoopbackFromProxy();
    service.server().writeCertificate(directory.path("trust.pem"));
    auto assets = makeBundleAssets();
    assets->setCacheDirectoryPath(directory.path("cache"));
    assets->setServiceSettings({.trustFile = directory.path("trust.pem")});
    return assets;
}

// The cast is to a reference, so a content manager of another type throws std::bad_cast instead of
// passing for idle.
bool PanoramaStage::_isIdle() const {
    return dynamic_cast<const content::AsyncContentManager&>(*view->getContentManager()).isIdle();
}

void PanoramaStage::settle() {
    // Counts idle frames in a row, as one idle frame may be followed by new loads. The sequence
    // idle, idle, busy, idle, idle, idle gives 1, 2, 0, 1, 2, 3 and stops there. Idleness is asked
    // twice a frame: before it to choose the time step, after it to count. A timeout is recorded
    // as a failure, yet the test goes on.
    int quiet = 0;
    EXPECT_TRUE(waitUntil([&] {
        // Time stands still while anything loads, so that no move times out on a slow machine.
        engine.frame(_isIdle() ? kFrameTime : std::chrono::milliseconds(0));
        quiet = _isIdle() ? quiet + 1 : 0;
        return quiet >= 3;
    })) << "the panorama never came to rest";
}

// Converts from EPSG:5181, in which the service keeps its places, to EPSG:3857, with height 0.
math::Vector3d PanoramaStage::fromGrid(double x, double y) {
    math::coords::GeoCoords2 place;
    place.from5181({x, y});
    const math::Vector2d world = place.to3857();
    return {world.x, world.y, 0};
}

// An id the service does not know gives a default-constructed vector, not an error.
math::Vector3d PanoramaStage::placeOf(const std::string& id) const {
    const service::Panorama* panorama = service.panoramas().find(id);
    return panorama ? fromGrid(panorama->place.x, panorama->place.y) : math::Vector3d();
}

// Each request is tested as path, "?" and query joined, so a text may span both: "/images/?a=1" is
// found for path "/images/" and query "a=1". The "?" is there even without a query. A request
// counts once however often the text occurs in it.
int PanoramaStage::countRequests(const std::string& text) const {
    auto& server = const_cast<service::MapService&>(service).server();
    return static_cast<int>(std::ranges::count_if(server.requests(), [&](const auto& request) {
        return (request.path + "?" + request.query).find(text) != std::string::npos;
    }));
}

}  // namespace orvex::test
