/*
 * Runs the preview, tile and mask layers of the panorama sphere against a local map service and
 * checks what they request, hold and draw. A test calls show() to move the terrain to a panorama,
 * lookAlong() to turn or narrow the camera, and settle() to run frames until loading stops. It
 * then reads the layers' tables and the requests that the service recorded. Faults set on the
 * server delay or fail the pictures, and failing allocations interrupt the adding of tiles. The
 * service and the terrain must be up before the layers are configured, since their tile addresses
 * come from both.
 */
#include "panorama/scene/layer/PanoramaSphereLayers.h"

#include <gmock/gmock.h>

#include <numbers>
#include <set>

#include "content/AsyncContentManager.h"
#include "content/asset/AssetManager.h"
#include "geometry/serialization/MeshParts.h"
#include "graphics/effect/EffectParameterType.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/ITexture.h"
#include "math/algebra/Vector4.h"
#include "panorama/content/reader/ImageTypeReaderToPanoramaTileShape.h"
#include "panorama/scene/layer/policy/PanoramaLayerPolicies.h"
#include "panorama/scene/panorama/PanoramaInfo.h"
#include "panorama/scene/panorama/PanoramaSphere.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "scene/ISceneManager.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileNode.h"
#include "scene/terrain/ITileSystem.h"
#include "service/MapService.h"
#include "service/data/SampleTown.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/base/TempDirectory.h"
#include "support/base/WaitUntil.h"
#include "support/content/Assets.h"
#include "support/content/TestServer.h"
#include "support/engine/TestEngine.h"

namespace orvex::scene::layer {
namespace {

using factory::PanoramaLayerFactory;
using factory::PanoramaLayerPolicyFactory;
using graphics::material::MaterialType;
using graphics::texture::TextureLayer;

// Radians in one degree: 45 * kDegree is about 0.785.
constexpr double kDegree = std::numbers::pi / 180;
// The camera and the panoramas share this place, so the viewer stands at the centre of the sphere.
const math::Vector3d kPlace(1000, 2000, 0);
// The names under which the readers are registered, and which a layer's content type must repeat
// to get its pictures read. Tiles and masks use the same reader.
constexpr const char* kTileReader = "tile_image_to_panorama_tile_shape";
constexpr const char* kPreviewReader = "preview_image_to_panorama_prev_shape";

/// The local service, and a view whose ground is the panorama sphere, with its three layers.
class SphereLayers : public testing::Test {
protected:
    SphereLayers()
        : service(service::makeSampleTown(), {.logRequests = true, .panoramaTileSide = 16}),
          engine({.assets = assets()}),
          view(engine.addBareView()),
          terrain(factory::PanoramaTerrainFactory::CreatePanoramaSphereTerrain(*view)) {
        // The terrain is set up before the layers, because configure() asks its tile system for
        // the function that makes the tile addresses.
        terrain->initialize();
        view->getSceneManager()->setTerrain(terrain);
        // A view wide enough that the tiles of level 1 do; tests that need level 2 narrow it to 40
        // degrees.
        lookAlong(0, 70);
        preview = PanoramaLayerFactory::CreatePanoramaSpherePreviewLayer(*view, "preview");
        tiles = PanoramaLayerFactory::CreatePanoramaSphereTileLayer(*view, "tile");
        masks = PanoramaLayerFactory::CreatePanoramaSphereMaskingLayer(*view, "mask");
        configure(*preview, kPreviewReader,
                  PanoramaLayerPolicyFactory::CreatePanoramaPreviewLayerPolicy({}));
        configure(*tiles, kTileReader,
                  PanoramaLayerPolicyFactory::CreatePanoramaTileLayerPolicy({}));
        configure(*masks, kTileReader,
                  PanoramaLayerPolicyFactory::CreatePanoramaMaskingLayerPolicy({}));
        // The list type is spelled out because the three pointers have different types, from which
        // none could be deduced.
        for (const auto& layer :
             std::initializer_list<std::shared_ptr<ILayer>>{preview, tiles, masks}) {
            view->getSceneManager()->addLayer(layer, false);
            layer->setVisible(true);
            layer->setEnable(true);
        }
    }

    // Takes down what the constructor set up: the layers first, then the readers that they name,
    // and the terrain last.
    ~SphereLayers() override {
        for (const auto& layer :
             std::initializer_list<std::shared_ptr<ILayer>>{preview, tiles, masks}) {
            view->getSceneManager()->removeLayer(layer);
            layer->release();
        }
        for (const char* reader : {kTileReader, kPreviewReader}) {
            view->getContentManager()->removeTypeReader(reader);
        }
        view->getSceneManager()->setTerrain(nullptr);
    }

    // Runs while the engine member is being initialised, so it may use just the members declared
    // before it, here the directory and the service.
    std::shared_ptr<content::asset::AssetManager> assets() {
        test::exemptLoopbackFromProxy();
        // The certificate must be on disk before the settings below name it as the trust file.
        service.server().writeCertificate(directory.path("trust.pem"));
        auto assets = test::makeBundleAssets();
        // Each test gets an empty cache in its own directory, so no picture comes from an earlier
        // test and the request counts hold.
        assets->setCacheDirectoryPath(directory.path("cache"));
        assets->setServiceSettings({.trustFile = directory.path("trust.pem")});
        return assets;
    }

    void configure(ILayer& layer, const char* reader,
                   std::shared_ptr<policy::ILayerPolicy> policy) {
        // insert() reports true just for a new name. The mask layer comes with the name that the
        // tile layer already brought, and so does not add a second reader.
        if (registered.insert(reader).second) {
            view->getContentManager()->addTypeReader(
                content::factory::PanoramaReaderFactory::CreateImageTypeReaderToPanoramaTileShape(
                    view.get(), reader));
        }
        layer.setContentOption({.contentType = reader, .cacheGroup = layer.getId()});
        // Level 0 holds the preview's one tile, level 1 the coarse tiles and the masks, and level
        // 2 the finer tiles of a narrow view.
        layer.setMinLevel(0);
        layer.setMaxLevel(2);
        auto data = std::make_shared<terrain::TileUriFuncData>();
        data->templates = {service.panoramaAddress() + "/images/"};
        layer.setContentUriFunc(terrain->getTileSystem()->getTileUriFunc(data));
        layer.setLayerPolicy(std::move(policy));
    }

    // Both angles are in degrees. The azimuth runs clockwise from north: 0 looks along (0, 1, 0)
    // and 90 along (1, 0, 0). The target is one unit from the eye.
    void lookAlong(double azimuth, double fov) {
        ICamera& camera = *view->getSceneManager()->getCamera();
        camera.lookAt(
            kPlace,
            kPlace + math::Vector3d(std::sin(azimuth * kDegree), std::cos(azimuth * kDegree), 0),
            {0, 0, 1});
        camera.getLense()->setFov(fov * kDegree);
        camera.getLense()->setNear(1);
        camera.getLense()->setFar(100);
        camera.updateTransform();
        // The terrain is told last, when the camera already has its new transform.
        terrain->needUpdate();
    }

    // The north angle is in radians, unlike those of lookAlong(). The picture paths follow from
    // the id: 101 gives /2021/07/P101, from which the preview's P101.jpg and the tiles' P101/P101_
    // are made.
    void show(const std::string& id, double north = 0, const std::string& tool = "102") {
        auto info = std::make_shared<panorama::PanoramaInfo>();
        info->setPanoId(id);
        info->setImagePath("/2021/07/P" + id);
        info->setShotTool(tool);
        info->setPanoCoord(kPlace);
        info->setNodeCoord(kPlace);
        // The angle is stored under the id before the update is requested, so it is there when the
        // panorama is taken up.
        terrain->getPanoramaSphere()->setNorthAngle(id, static_cast<float>(north));
        terrain->requestPanoramaUpdate(info);
    }

    /// Runs frames until nothing loads.
    void settle() {
        // The cast to a reference throws if the view has another kind of content manager, instead
        // of leaving a null to trip over.
        const auto& contents =
            dynamic_cast<content::AsyncContentManager&>(*view->getContentManager());
        // One idle frame is not enough, as a later frame may still ask for more. Three in a row
        // are required, and a busy frame starts the count again.
        int quiet = 0;
        EXPECT_TRUE(test::waitUntil([&] {
            engine.frame();
            quiet = contents.isIdle() ? quiet + 1 : 0;
            return quiet >= 3;
        }));
    }

    /// A tile as the reader makes it, which has no geometry yet.
    std::shared_ptr<IShape> makeTile() const {
        auto shape = factory::ShapeFactory::CreateShape();
        const auto mesh = factory::ShapeFactory::CreateMesh();
        shape->addMesh(mesh);
        // The renderable is empty and wears the device's default texture, which lets
        // holdsPicture() tell this tile from one with a loaded picture.
        geometry::serialization::addRenderable(*mesh, graphics::PrimitiveType::Triangles, 0, 0)
            .getMaterial()
            ->addTexture(TextureLayer::Diffuse, view->getGraphicsDevice()->getDefaultTexture());
        return shape;
    }

    /// Whether `layer` holds for `key` a shape that wears the service's picture, opaque.
    bool holdsPicture(const ILayer& layer, const TileKey& key) const {
        // A key without a shape, or a shape without a mesh or renderable, counts as no picture.
        // These checks come first because front() on an empty list would be undefined.
        const auto found = layer.getContentTiles().find(key);
        if (found == layer.getContentTiles().end() || !found->second ||
            found->second->getMeshes().empty() ||
            found->second->getMeshes().front()->getRenderables().empty()) {
            return false;
        }
        const auto& material =
            *found->second->getMeshes().front()->getRenderables().front()->getMaterial();
        const auto& texture = material.getTexture(TextureLayer::Diffuse);
        return texture && texture != view->getGraphicsDevice()->getDefaultTexture() &&
               material.getParameter(MaterialType::DiffuseColor) == math::Vector4f(0, 0, 0, 1);
    }

    // Counts every recorded request whose path contains the text, since the service started. A
    // test that asks about a later step has to compare with a count taken before it.
    int requestsFor(const std::string& text) {
        return std::ranges::count_if(service.server().requests(), [&](const auto& request) {
            return request.path.find(text) != std::string::npos;
        });
    }

    // The order of these members matters. The engine's initialiser calls assets(), which needs the
    // directory and the service, and the view and the terrain come from the engine. Destruction
    // runs the other way, so the service and the directory outlast their users.
    test::TempDirectory directory;
    std::set<std::string> registered;
    service::MapService service;
    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view;
    std::shared_ptr<terrain::PanoramaSphereTerrain> terrain;
    std::shared_ptr<PanoramaSpherePreviewLayer> preview;
    std::shared_ptr<PanoramaSphereTileLayer> tiles;
    std::shared_ptr<PanoramaSphereMaskingLayer> masks;
};

TEST_F(SphereLayers, AWideViewAsksForThePreviewTheTilesAndTheMasksOnce) {
    show("101");
    settle();
    EXPECT_EQ(requestsFor("/images/2021/07/P101.jpg"), 1);
    EXPECT_EQ(requestsFor("/images/2021/07/P101/P101_"), 32);
    // The wide view is content with level 1 and must not ask for the finer pictures.
    EXPECT_EQ(requestsFor("_HD1"), 0);
    EXPECT_EQ(requestsFor("/images/WsBottom_"), 16);
    EXPECT_EQ(preview->getContentTiles().size(), 1u);
    EXPECT_EQ(tiles->getContentTiles().size(), 32u);
    // The current shapes are indexed by level, and each level maps keys to shapes.
    EXPECT_EQ(tiles->getCurrentShapes()[1].size(), 32u);
    EXPECT_EQ(masks->getShapes().size(), 16u);

    // A key is level, row and column, so this is the tile of level 1 in row 2 and column 5.
    const IShape& tile = *tiles->getContentTiles().at({1, 2, 5});
    EXPECT_EQ(tile.getName(), "101");
    EXPECT_EQ(tile.getZOrder(), 125);
    EXPECT_EQ(tile.getAbsolutePosition(), kPlace);
    const auto& renderable = *tile.getMeshes().front()->getRenderables().front();
    EXPECT_EQ(renderable.getIndexLength(), 24576u);
    EXPECT_EQ(renderable.getMaterial()->getParameter(MaterialType::DiffuseColor),
              math::Vector4f(0, 0, 0, 1));
    // 16 is the tile side given to the service in the constructor, so the texture is a picture
    // that it drew.
    EXPECT_EQ(renderable.getMaterial()->getTexture(TextureLayer::Diffuse)->getWidth(), 16u);
    EXPECT_EQ(renderable.getMaterial()->getTexture(TextureLayer::Depth),
              terrain->getPanoramaSphere()->getDefaultDepthMapTexture());
    EXPECT_EQ(renderable.getParameter(graphics::effect::EffectParameterType::DistanceMax),
              math::Vector4f(300, 0, 0, 0));

    lookAlong(0, 40);
    settle();
    // Counts the level 1 tiles in view, the ones that the narrower view splits into four finer
    // tiles each.
    const int roots = std::ranges::count_if(tiles->getCurrentShapes()[1], [&](const auto& entry) {
        return terrain->getTileSystem()->findNode(entry.first)->isInFrustum();
    });
    // With no tile in view the checks that follow would compare 0 with 0 and prove nothing.
    EXPECT_GT(roots, 0);
    EXPECT_EQ(requestsFor("_HD1"), 4 * roots);
    EXPECT_EQ(tiles->getCurrentShapes()[2].size(), static_cast<std::size_t>(4 * roots));
    EXPECT_EQ(requestsFor("/images/2021/07/P101/P101_"), 32) << "asked for once";
}

TEST_F(SphereLayers, ANewPanoramaKeepsTheOldTilesUntilTheyAreLetGo) {
    show("101");
    settle();
    ASSERT_EQ(tiles->getContentTiles().size(), 32u);
    // As the scene manager does: before the new panorama's tiles are made.
    const auto moving = terrain->subscribe(terrain::PanoramaTerrainEventType::PanoramaChanged,
                                           [this] { tiles->moveSpot(); });
    show("102", 45 * kDegree, "100");
    // One frame is enough to hand the old tiles over, but the new ones have not arrived yet. Hence
    // 32 previous tiles and no current one.
    engine.frame();
    EXPECT_EQ(tiles->getPrevContentTiles().size(), 32u);
    EXPECT_TRUE(tiles->getContentTiles().empty());
    settle();
    // The old tiles stay even when the new ones are complete. They go when removePrevShapes() is
    // called or at a further move.
    EXPECT_EQ(tiles->getContentTiles().size(), 32u);
    EXPECT_EQ(tiles->getPrevContentTiles().size(), 32u);
    EXPECT_EQ(preview->getContentTiles().size(), 1u);
    EXPECT_EQ(preview->getContentTiles().begin()->second->getName(), "102");
    EXPECT_EQ(requestsFor("/images/WsBottom_"), 16) << "masks are loaded once";
    EXPECT_EQ(masks->getShapes().size(), 16u);

    // Both panoramas' tiles are drawn, in z order.
    IShapeCollector* collector = tiles->getShapeCollector();
    // The collector is emptied first, so that shapes gathered by earlier frames do not mix with
    // those extracted here.
    collector->reset();
    tiles->extractVisibleShape(collector);
    const auto shapes = collector->getShapes();
    // An empty list would pass for sorted, so it is ruled out first.
    EXPECT_GT(shapes.size(), 0u);
    EXPECT_TRUE(std::ranges::is_sorted(shapes, {}, [](const auto& s) { return s->getZOrder(); }));

    tiles->removePrevShapes();
    EXPECT_TRUE(tiles->getPrevContentTiles().empty());
    // The first move turns the 32 current tiles into previous ones. The second replaces those with
    // the current tiles, of which there are none by then.
    tiles->moveSpot();
    tiles->moveSpot();
    EXPECT_TRUE(tiles->getPrevContentTiles().empty()) << "a second move lets the first's tiles go";
    EXPECT_TRUE(tiles->getCurrentShapes()[1].empty());
}

TEST_F(SphereLayers, TilesOfAPanoramaThatWasLeftAreDropped) {
    // Holding the answers keeps the requests for 101 under way while the view moves on to 103.
    service.server().setFault("/", {.hold = true});
    show("101");
    engine.frame();
    show("103");
    engine.frame();
    service.server().clearFaults();
    settle();
    for (const auto& [key, shape] : tiles->getContentTiles()) {
        // A tile carries the id of its panorama as its name, so an answer for 101 that came late
        // would show here.
        EXPECT_EQ(shape->getName(), "103");
    }
    EXPECT_EQ(preview->getContentTiles().begin()->second->getName(), "103");
}

TEST_F(SphereLayers, AMissingPictureLeavesATransparentTileThatNoCacheKeeps) {
    tiles->setContentOption({.contentType = kTileReader,
                             .cacheGroup = "tile",
                             .diskCache = content::DiskCacheType::ShortTerm,
                             .memoryCache = true});
    service.server().setFault("/", {.status = 404});
    show("101", 0, "100");
    settle();
    ASSERT_EQ(tiles->getContentTiles().size(), 32u) << "stand-ins take the tiles' places";
    const IShape& tile = *tiles->getContentTiles().begin()->second;
    const auto& material = *tile.getMeshes().front()->getRenderables().front()->getMaterial();
    EXPECT_EQ(material.getParameter(MaterialType::DiffuseColor), math::Vector4f(0, 0, 0, 0));
    EXPECT_EQ(material.getTexture(TextureLayer::Diffuse),
              view->getGraphicsDevice()->getDefaultTexture());

    service.server().clearFaults();
    // Disabling empties the layer, so the tiles checked at the end must have been loaded again.
    tiles->setEnable(false);
    tiles->setEnable(true);
    show("102", 0, "100");
    engine.frame();
    show("101", 0, "100");
    settle();
    const IShape& again = *tiles->getContentTiles().begin()->second;
    EXPECT_EQ(again.getMeshes().front()->getRenderables().front()->getMaterial()->getParameter(
                  MaterialType::DiffuseColor),
              math::Vector4f(0, 0, 0, 1));
}

TEST_F(SphereLayers, PicturesThatTheServerFailsForAWhileAreAskedForAgainAndShown) {
    // Unlike the 404 of the previous test, a 503 with a retry-after header promises that the
    // picture will come, here after 2 seconds.
    service.server().setFault("/", {.status = 503, .headers = {{"retry-after", "2"}}});
    show("101", 0, "100");
    settle();
    EXPECT_TRUE(tiles->getContentTiles().empty()) << "no stand-in takes a tile's place for good";

    service.server().clearFaults();
    // The settle() above returned with the pictures still outstanding, so waiting for a retry does
    // not count as loading. The 2 seconds have to be run through before settle() can help.
    engine.runFor(std::chrono::milliseconds(2000));
    settle();
    ASSERT_EQ(tiles->getContentTiles().size(), 32u);
    for (const auto& [key, shape] : tiles->getContentTiles()) {
        EXPECT_EQ(shape->getName(), "101");
        EXPECT_EQ(shape->getMeshes().front()->getRenderables().front()->getMaterial()->getParameter(
                      MaterialType::DiffuseColor),
                  math::Vector4f(0, 0, 0, 1));
    }
    EXPECT_FALSE(preview->getContentTiles().empty());
}

TEST_F(SphereLayers, DisablingCancelsWhatIsPendingAndEmptiesTheLayer) {
    show("101");
    settle();
    // The fault is set after 101 has loaded, so the layers hold shapes and also have requests for
    // 102 pending when they are disabled.
    service.server().setFault("/", {.hold = true});
    show("102");
    engine.frame();
    for (const auto& layer :
         std::initializer_list<std::shared_ptr<ILayer>>{preview, tiles, masks}) {
        layer->setEnable(false);
        // The tables are empty at once, without a frame in between.
        EXPECT_TRUE(layer->getContentTiles().empty());
    }
    EXPECT_TRUE(masks->getShapes().empty());
    service.server().clearFaults();
    // Runs for a fixed time, since settle() could return after three quiet frames, before a late
    // answer had its chance to arrive.
    engine.runFor(std::chrono::milliseconds(300));
    for (const auto& layer :
         std::initializer_list<std::shared_ptr<ILayer>>{preview, tiles, masks}) {
        EXPECT_TRUE(layer->getContentTiles().empty());
    }
}

TEST_F(SphereLayers, APreviewOfAPanoramaShownAgainIsKeptInBothTables) {
    // The panorama before is then the one shown, whose previews go as the new one arrives.
    show("101");
    settle();
    show("101");
    settle();
    const auto shape = factory::ShapeFactory::CreateShape();
    shape->addMesh(factory::ShapeFactory::CreateMesh());
    geometry::serialization::addRenderable(*shape->getMeshes().front(),
                                           graphics::PrimitiveType::Triangles, 0, 0)
        .getMaterial()
        ->addTexture(TextureLayer::Diffuse, view->getGraphicsDevice()->getDefaultTexture());
    // Takes the place of the preview that was loaded for the same key.
    preview->addShape({0, 0, 0}, shape);
    const auto found = preview->getContentTiles().find({0, 0, 0});
    ASSERT_NE(found, preview->getContentTiles().end());
    EXPECT_EQ(found->second, shape);
    const PanoramaSpherePreviewLayer::NodeShapes& shapes = preview->getShapes("101");
    // A size of 1 means that the loaded preview was replaced and not left beside the new one.
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes.begin()->second, shape);
}

TEST_F(SphereLayers, ATileThatMemoryRunsOutForWhileItIsAddedIsLeftOutWhole) {
    show("101");
    settle();
    // A tile as the reader makes it, which has no geometry yet.
    const auto makeTile = [this] {
        auto shape = factory::ShapeFactory::CreateShape();
        const auto mesh = factory::ShapeFactory::CreateMesh();
        shape->addMesh(mesh);
        geometry::serialization::addRenderable(*mesh, graphics::PrimitiveType::Triangles, 0, 0)
            .getMaterial()
            ->addTexture(TextureLayer::Diffuse, view->getGraphicsDevice()->getDefaultTexture());
        return shape;
    };
    // Each layer keeps its tiles in a second table, which must agree with the first.
    const struct {
        const char* kind;
        ILayer* layer;
        TileKey key;
        // Looks the key up in the layer's own table and gives null if it is not there, for
        // comparison with getContentTiles().
        std::function<std::shared_ptr<IShape>()> second;
    } cases[] = {
        {"preview",
         preview.get(),
         {0, 0, 0},
         [&]() -> std::shared_ptr<IShape> {
             // This table is keyed by node and not by tile key, so the entry is found by walking
             // through it.
             for (const auto& [node, shape] : preview->getShapes("101")) {
                 if (node->getKey() == TileKey{0, 0, 0}) {
                     return shape;
                 }
             }
             return nullptr;
         }},
        {"tile",
         tiles.get(),
         {1, 2, 5},
         [&]() -> std::shared_ptr<IShape> {
             const auto& level = tiles->getCurrentShapes()[1];
             const auto found = level.find({1, 2, 5});
             return found == level.end() ? nullptr : found->second;
         }},
        {"mask",
         masks.get(),
         {1, 0, 3},
         [&]() -> std::shared_ptr<IShape> {
             const auto found = masks->getShapes().find({1, 0, 3});
             return found == masks->getShapes().end() ? nullptr : found->second;
         }},
    };
    test::LogCapture log;
    for (const auto& [kind, layer, key, second] : cases) {
        bool failed = true;
        // Each pass lets one more allocation succeed than the last, so every allocation that
        // addShape() makes fails once. The loop ends with the first pass in which none failed.
        for (long allowed = 0; failed; ++allowed) {
            if (layer == masks.get()) {
                masks->removeShapes();
            }
            // A new tile in each pass lets a pointer comparison show whether this pass added it.
            // It is made before allocations begin to fail, so that they fail inside addShape() and
            // not here.
            const auto tile = makeTile();
            log.clear();
            {
                const test::FailingAllocation failing(allowed);
                EXPECT_NO_THROW(layer->addShape(key, tile)) << kind << " " << allowed;
                // Read inside the block because the object ends with it. From then on allocations
                // work again, which the checks below need.
                failed = failing.hasFailed();
            }
            const auto found = layer->getContentTiles().find(key);
            const bool added = found != layer->getContentTiles().end() && found->second == tile;
            // Both tables have the tile or neither has it. One without the other would be a tile
            // half added.
            EXPECT_EQ(second() == tile, added) << kind << " " << allowed;
            // A failed allocation may be survived, so a pass may both fail and add. Leaving the
            // tile out without a failure is what must not happen.
            EXPECT_TRUE(added || failed) << kind << " " << allowed;
            EXPECT_EQ(log.count("could not be shown"), added ? 0u : 1u) << kind << " " << allowed;
        }
    }
}

TEST_F(SphereLayers, APictureThatMemoryRanShortForAsItWasAddedIsAskedForAgainWhileTheCameraRests) {
    show("101");
    settle();
    const struct {
        const char* kind;
        ILayer* layer;
        TileKey key;
        const char* path;  ///< Of its picture.
        // Removes the shape that the layer holds, so that each pass starts with the key missing.
        std::function<void()> takeOut;
    } cases[] = {
        {"preview",
         preview.get(),
         {0, 0, 0},
         "/images/2021/07/P101.jpg",
         [&] { preview->removeShapes("101"); }},
        {"tile",
         tiles.get(),
         {1, 2, 5},
         "/P101_14.jpg",
         [&] {
             tiles->removeShape({1, 2, 5});
         }},
        {"mask",
         masks.get(),
         {1, 0, 3},
         "/images/WsBottom_3_3.png",
         [&] { masks->removeShapes(); }},
    };
    // One allocation failing, or every one from it on, so that the layer's and the policy's marks
    // of the tile fail too.
    for (const long burst : {1L, 1L << 20}) {
        // The bursts are 1 and 1048576 failures in a row. The second is far more than adding one
        // tile needs, so nothing after the first failure succeeds.
        for (const auto& [kind, layer, key, path, takeOut] : cases) {
            bool failed = true;
            for (long allowed = 0; failed; ++allowed) {
                takeOut();
                // Taken before the attempt, as the service's record of requests grows through all
                // the passes.
                const int asked = requestsFor(path);
                const auto tile = makeTile();
                {
                    const test::FailingAllocation failing(allowed, burst);
                    layer->addShape(key, tile);
                    failed = failing.hasFailed();
                }
                const auto held = layer->getContentTiles().find(key);
                if (held != layer->getContentTiles().end() && held->second == tile) {
                    continue;  // What failed was not needed to add it.
                }
                // The camera rests: only the frames run.
                settle();
                // The tile made here would not pass, since it has the default texture; the picture
                // must have come from the service.
                EXPECT_TRUE(holdsPicture(*layer, key)) << kind << " " << burst << " " << allowed;
                // Exactly one more request: the tile is asked for again, but not in every frame
                // that settle() runs.
                EXPECT_EQ(requestsFor(path), asked + 1) << kind << " " << burst << " " << allowed;
            }
        }
    }
}

TEST_F(SphereLayers, TilesThatMemoryRanShortForAsTheViewNarrowedAreAskedForWhileTheCameraRests) {
    show("101");
    settle();
    // Every allocation of the sphere's update failing from the N-th on: making the finer tiles,
    // or asking for them.
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        // Widens the view again, so that narrowing it below is a real change in every pass.
        lookAlong(0, 70);
        settle();
        // The keys are gathered first, because removing a tile inside the loop would change the
        // table that is being walked through.
        std::vector<TileKey> finer;
        for (const auto& [key, shape] : tiles->getContentTiles()) {
            if (key.level == 2) {
                finer.push_back(key);
            }
        }
        for (const TileKey& key : finer) {
            tiles->removeShape(key);
        }
        // The camera moves while memory is still available, which leaves the failures to the
        // terrain's update.
        lookAlong(0, 40);
        {
            const test::FailingAllocation failing(allowed, 1L << 20);
            try {
                // Called directly and not through a frame, so that nothing but the sphere's own
                // work runs short.
                terrain->update();
            } catch (const std::bad_alloc&) {
                // As a frame gives up.
            }
            failed = failing.hasFailed();
        }
        settle();
        int inView = 0;
        for (const auto& [key, shape] : tiles->getCurrentShapes()[1]) {
            if (!terrain->getTileSystem()->findNode(key)->isInFrustum()) {
                continue;
            }
            ++inView;
            for (int child = 0; child < 4; ++child) {
                // Child tiles double the row and the column: {1, 2, 5} has {2, 4, 10}, {2, 4, 11},
                // {2, 5, 10} and {2, 5, 11}. The half of child picks the row and its remainder the
                // column.
                const TileKey finerKey{2, 2 * key.row + child / 2, 2 * key.column + child % 2};
                EXPECT_TRUE(holdsPicture(*tiles, finerKey))
                    << allowed << ": " << finerKey.row << "/" << finerKey.column;
            }
        }
        // Without a tile in view the loop above would have checked nothing.
        EXPECT_GT(inView, 0) << allowed;
    }
}

}  // namespace
}  // namespace orvex::scene::layer
