/*
 * Runs panorama views against a test town with its own server, and checks the pictures, requests,
 * events and objects that result. PanoramaOfTown makes the engine and the view and records the
 * view's events. Tests on the fixture start from one that is ready, while others make their own to
 * choose a device, replace bundled files or set a server fault before the view is made. Tests that
 * draw usually ask the scene manager for a panorama, run frames until loading goes quiet, and then
 * sample pixels. Others hand a document straight to a reader and inspect its answer without
 * drawing a frame.
 */
#include "app/config/WayscapeViewManager.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <numbers>
#include <tuple>

#include "app/IAppEngine.h"
#include "app/IViewManager.h"
#include "app/api/gui/GuiLayers.h"
#include "app/api/gui/Logo.h"
#include "app/config/WayscapeConfig.h"
#include "app/config/builder/ViewResult.h"
#include "app/config/reader/JsonTypeReaderToPanoramaViewResult.h"
#include "base/container/ByteArray.h"
#include "content/AsyncContentManager.h"
#include "graphics/metal/MetalEffect.h"
#include "math/coords/GeoCoords2.h"
#include "panorama/app/api/DepthMapManager.h"
#include "panorama/app/api/PanoramaViewInfoManager.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "panorama/app/api/WayscapeSystemGuiManager.h"
#include "panorama/scene/shape/WayscapeArrowShape.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/node/camera/ICamera.h"
#include "service/panorama/PanoramaPictures.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/config/TownView.h"

namespace orvex::app::config {
namespace {

using api::PanoramaViewInfoManager;
using api::WayscapeLookAt;
using api::WayscapeSceneManager;
using view::RenderViewEventType;

// Pan and tilt are given in radians in these tests, so kPi / 2 is a quarter turn.
constexpr double kPi = std::numbers::pi;

/// Runs frames until nothing that `view` loads is under way, and returns the picture.
test::Picture settleView(test::TownView& town, const view::IRenderView& view) {
    // A cast to a reference throws if the view has another kind of content manager, so the test
    // fails here instead of waiting on something that cannot tell whether it is idle.
    const auto& contents =
        dynamic_cast<const content::AsyncContentManager&>(*view.getContentManager());
    int quiet = 0;
    // This has to be an EXPECT, since gtest's ASSERT macros need a function that returns void. On
    // a timeout the test is marked as failed, but the picture is still returned.
    EXPECT_TRUE(test::waitUntil([&] {
        // While something loads the frame is given a length of zero, so waiting for the server
        // does not add frame time. Normal steps are taken once the contents are idle.
        town.engine.frame(contents.isIdle() ? test::kFrameTime : std::chrono::milliseconds(0));
        // The question is asked again after the frame, because a frame can itself start new loads.
        // One busy answer starts the count over: idle, idle, busy, idle, idle, idle counts 1, 2,
        // 0, 1, 2, 3 and ends there.
        quiet = contents.isIdle() ? quiet + 1 : 0;
        return quiet >= 3;
    }));
    return town.engine.picture();
}

/// A panorama view of the town's service, as a host would make it.
struct PanoramaOfTown {
    // The view is made inside the constructor, so whatever must be in place before its document is
    // read has to come in through these parameters. A test that needs a server fault at that point
    // cannot use this struct and makes its own TownView.
    explicit PanoramaOfTown(test::TestDevice device = test::TestDevice::Default,
                            test::AssetFiles bundleOverrides = {})
        : town({.width = 160,
                .height = 120,
                .bundleOverrides = std::move(bundleOverrides),
                .panoramaTileSide = 64,
                .device = device}) {
        api::ViewCreateData data;
        data.name = "wayscape";
        data.viewport = {0, 0, 160, 120};
        // Both events go to one delegate, so outcomes keeps them in the order they came. The
        // delegate holds this, so the object must stay where it was built and not be copied or
        // moved.
        data.viewInfoChanged = data.viewInfoFailed =
            std::make_shared<base::event::EventDelegate>([this](const base::event::Event& event) {
                outcomes.push_back(static_cast<RenderViewEventType>(event.type));
            });
        // The events can arrive before this call returns. By then the members are already
        // constructed, so outcomes is ready to take them.
        view = PanoramaViewInfoManager::CreatePanoramaView(town.engine.get(), data);
    }

    // Converts the place of a panorama from the 5181 coordinates that the town keeps to the 3857
    // world coordinates that requestWayscape is given, at height zero. The id must be one of the
    // town's panoramas, since the result of find is used unchecked.
    math::Vector3d placeOf(const std::string& id) const {
        const service::Panorama& panorama = *town.service().panoramas().find(id);
        math::coords::GeoCoords2 place;
        place.from5181({panorama.place.x, panorama.place.y});
        const math::Vector2d world = place.to3857();
        return {world.x, world.y, 0};
    }

    /// Runs frames until nothing loads, and returns the picture.
    test::Picture settle() { return settleView(town, *view); }

    /// The view document's reader that the view manager takes for the device.
    std::shared_ptr<content::reader::ITypeReader> makeReader() const {
        namespace readers = content::factory::PanoramaViewReaderFactory;
        // The choice has to follow the device: the Metal reader answers with its null data on an
        // OpenGL ES device, as the last test shows.
        return town.engine.isMetal()
                   ? readers::CreateJsonTypeReaderToMetalPanoramaViewResult(view.get(), "view")
                   : readers::CreateJsonTypeReaderToPanoramaViewResult(view.get(), "view");
    }

    // Members are destroyed in reverse order, so this reference to the view is let go while the
    // town and its engine still exist. Keep town first and view last.
    test::TownView town;
    std::vector<RenderViewEventType> outcomes;
    std::shared_ptr<view::IRenderView> view;
};

// gtest makes a new fixture object for each test, so every test here starts with its own server,
// engine and view, and request counts begin afresh.
class WayscapeView : public testing::Test, public PanoramaOfTown {};

// No frame is run before the checks, so they also show that the document is fetched and the view
// is built while the view is being created.
TEST_F(WayscapeView, IsConfiguredByTheServicesDocument) {
    ASSERT_THAT(outcomes, testing::ElementsAre(RenderViewEventType::ViewInfoChanged));
    EXPECT_EQ(town.countRequests("/v1/view/ZELv2/orvexmap/orvex_wayscape"), 1);
    const auto manager = town.engine->getViewManager(*view);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->getType(), ViewType::Wayscape);
    EXPECT_TRUE(manager->getState());
    EXPECT_TRUE(manager->getOverlayIds().empty());
    // The pointer cast gives null both for a missing terrain and for one of another type, so one
    // check covers the two cases.
    EXPECT_NE(dynamic_cast<scene::terrain::PanoramaSphereTerrain*>(
                  view->getSceneManager()->getTerrain().get()),
              nullptr);
    for (const char* id : {"preview", "tile"}) {
        EXPECT_TRUE(view->getSceneManager()->getLayer(id)) << id;
    }
    EXPECT_TRUE(WayscapeSceneManager::Get(town.engine.get(), view.get()));
    EXPECT_TRUE(api::DepthMapManager::Get(town.engine.get(), view.get()));
    EXPECT_EQ(PanoramaViewInfoManager::Get(town.engine.get(), view.get())->getMaxLevel(), 2);
}

TEST_F(WayscapeView, ShowsTheStreetThatTheCameraIsTurnedTo) {
    const auto scenes = WayscapeSceneManager::Get(town.engine.get(), view.get());
    // Looking east, whatever the bearing of each picture's left edge.
    for (const std::string id : {"101", "102", "103"}) {
        scenes->requestWayscape(id, placeOf(id), {},
                                {.lookAtType = WayscapeLookAt::PanTilt, .pan = float(kPi / 2)});
        const test::Picture picture = settle();
        const image::Color centre = picture.at(picture.width() / 2, picture.height() / 2);
        // In the red check below, 255 / 4 is 63 in whole numbers, and the tolerance of 6 allows 57
        // to 69. As 255 stands for a full turn, that is about 8.5 degrees to either side of east.
        const int shade = town.service().panoramas().find(id)->shade;
        // Red is the bearing: 90 degrees is a quarter of 255. A tile of level 1 is drawn.
        EXPECT_NEAR(centre.getRed(), 255 / 4, 6) << id;
        // Green carries the shade of the panorama, which ties the pixel to the one just requested,
        // where red tells the direction and blue the level.
        EXPECT_NEAR(centre.getGreen(), shade, 6) << id;
        EXPECT_NEAR(centre.getBlue(), service::PanoramaPictures::BlueOfLevel(1), 8) << id;
    }
    EXPECT_EQ(town.countRequests("_HD1"), 0) << "not at a field of view of 70 degrees";
}

TEST_F(WayscapeView, LayersThatAskForTheSamePicturesShareThemAndFewAreMade) {
    const std::string root = town.service().panoramaAddress();
    std::string layers = R"({"name": "preview", "layer": "pano_preview", "effect": "panorama",
                             "tile": ")" +
                         root + R"(/images/", "min_level": 0, "max_level": 0})";
    // The twelve tile layers differ in name alone: effect, address and levels are the same, which
    // is what makes them candidates for sharing. With the preview the document lists 13 layers.
    for (int i = 0; i < 12; ++i) {
        layers += R"(, {"name": "tile)" + std::to_string(i) +
                  R"(", "layer": "pano_tile", "effect": "panorama", "tile": ")" + root +
                  R"(/images/", "min_level": 1, "max_level": 2})";
    }
    // The document must be on the server before the view is made, because panoramaAppName below
    // makes the view ask for it during creation.
    town.serveView("many_wayscape", R"({"terrain": {"system": "panorama"}, "technique": "panorama",
        "request_uris": [{"type": "wayscape_info", "uri": ")" +
                                        root + R"(/info/"},
                         {"type": "wayscape_search", "uri": ")" +
                                        root + R"(/search/"},
                         {"type": "depthmap", "uri": ")" +
                                        root + R"(/images/"}],
        "panorama": {"basepanorama": {"name": "basepanorama", "layers": [)" +
                                        layers + "]}}}");
    // The capture has to start before the view is made: both messages counted below are logged
    // while the view is being built.
    test::LogCapture log;
    api::ViewCreateData data;
    data.name = "many";
    data.viewport = {0, 0, 160, 120};
    data.panoramaAppName = "many_wayscape";
    // Takes the place of the fixture's view, so that settle() waits for the loads of this one. No
    // delegates are set in its data, so outcomes hears nothing of it.
    view = PanoramaViewInfoManager::CreatePanoramaView(town.engine.get(), data);
    ASSERT_TRUE(town.engine->getViewManager(*view));

    // The preview and seven tile layers are listed within the bound; the first tile layer serves
    // the other six.
    static_assert(PanoramaConfigBase::kMaxLayers == 8);
    const auto& scene = *view->getSceneManager();
    EXPECT_TRUE(scene.getLayer("preview"));
    EXPECT_TRUE(scene.getLayer("tile0"));
    // These are the ends of the two groups that get no layer of their own. The bound of 8 keeps
    // the preview and tile0 to tile6, of which tile1 to tile6 share with tile0, giving the 6
    // messages below. The remaining five, tile7 to tile11, are past the bound.
    for (const char* id : {"tile1", "tile6", "tile7", "tile11"}) {
        EXPECT_FALSE(scene.getLayer(id)) << id;
    }
    EXPECT_EQ(log.count("the panorama document lists 13 layers, past the 8"), 1u);
    EXPECT_EQ(log.count("shares the pictures of the layer tile0"), 6u);

    WayscapeSceneManager::Get(town.engine.get(), view.get())
        ->requestWayscape("101", placeOf("101"), {},
                          {.lookAtType = WayscapeLookAt::PanTilt, .pan = float(kPi / 2)});
    const test::Picture picture = settle();
    const image::Color centre = picture.at(picture.width() / 2, picture.height() / 2);
    EXPECT_NEAR(centre.getBlue(), service::PanoramaPictures::BlueOfLevel(1), 8);
    // Counts picture requests by path over the server's whole record. The fixture's first view was
    // not asked for a panorama in this test, so the pictures belong to the view with many layers.
    std::map<std::string, int> fetched;
    for (const service::Request& request : town.server().requests()) {
        if (request.path.ends_with(".jpg")) {
            ++fetched[request.path];
        }
    }
    // Without this check the loop below would pass on an empty map, when no picture was fetched at
    // all.
    EXPECT_FALSE(fetched.empty());
    for (const auto& [path, times] : fetched) {
        EXPECT_EQ(times, 1) << path;
    }
}

TEST_F(WayscapeView, DrawsAnArrowInTheShapePassOverTheSphere) {
    const auto scenes = WayscapeSceneManager::Get(town.engine.get(), view.get());
    scenes->requestWayscape(
        "101", placeOf("101"), {},
        {.lookAtType = WayscapeLookAt::PanTilt, .pan = 0, .tilt = float(kPi / 6)});
    // The picture without the arrow is the baseline. The camera has to keep this pan and tilt for
    // the rest of the test, or pixels far from the arrow would differ too.
    const test::Picture before = settle();

    const auto layer = scene::factory::LayerFactory::CreateOrderedLayer("arrows");
    view->getSceneManager()->addLayer(layer, false);
    layer->setEnable(true);
    // The pass is chosen by name. The Metal test below finds this pass at z order 200, and the one
    // called panorama at 100.
    api::EnableLayer(view.get(), layer.get(), "shape");
    const auto arrow = std::make_shared<scene::node::shape::WayscapeArrowShape>(view.get(), 0, 0);
    layer->addShape({0, 0, 0}, arrow);
    view->getSceneManager()->getCamera()->updateTransform();
    const test::Picture with = settle();
    // The arrow is small and far: its changes lie in the middle column of the view.
    int changed = 0;
    int outside = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            // Compared exactly, with no tolerance, so any change in the rest of the picture
            // between the two frames counts as well.
            const bool differs = with.at(x, y) != before.at(x, y);
            changed += differs;
            // The view is 160 wide, so its middle is column 80 and changes may lie in columns 68
            // to 92. A pixel that differs at column 93 counts as outside.
            outside += differs && std::abs(x - with.width() / 2) > 12;
        }
    }
    EXPECT_GT(changed, 10);
    EXPECT_EQ(outside, 0);

    arrow->setPressed(true);
    const test::Picture pressed = settle();
    // Compared with the picture that already has the arrow, not with the empty one, so that the
    // mere presence of the arrow cannot satisfy the check.
    EXPECT_GT(pressed.countDifferences(with), 0) << "the pressed icon differs";
}

TEST_F(WayscapeView, RemovingTheViewWithLoadsInFlightIsClean) {
    const auto scenes = WayscapeSceneManager::Get(town.engine.get(), view.get());
    scenes->requestWayscape("101", placeOf("101"), {}, {});
    // The first panorama is loaded completely, so that the view is in normal use when the second
    // request is cut short.
    settle();
    // From here on the server holds its answers back, which keeps the loads for 103 under way
    // until the fault is cleared.
    town.server().setFault("/", {.hold = true});
    scenes->requestWayscape("103", placeOf("103"), {}, {});
    // A few plain frames let the requests start. settle() would not do here, since it waits for
    // loads that cannot finish while the answers are held.
    for (int frame = 0; frame < 5; ++frame) {
        town.engine.frame();
    }
    // The order matters: the name is read while the view still exists, the engine drops the view,
    // and then the test gives up its own reference. Only after that are the held answers released,
    // so they arrive when the view has been removed, and the frames that follow give the engine
    // time to deal with them.
    town.engine->removeRenderView(view->getName());
    view.reset();
    town.server().clearFaults();
    town.engine.runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(town.engine->getRenderView("wayscape"), nullptr);
}

TEST_F(WayscapeView, AKindOfPanoramaThatIsNotServedFailsAtOnce) {
    api::ViewCreateData data;
    data.name = "other";
    data.viewport = {0, 0, 10, 10};
    data.panoramaKind = api::ViewCreateData::PanoramaKind::Other;
    std::vector<RenderViewEventType> failed;
    // The delegate is set for failure alone. As no frame is run before the check, the event has to
    // come from within the call that creates the view.
    data.viewInfoFailed =
        std::make_shared<base::event::EventDelegate>([&](const base::event::Event& event) {
            failed.push_back(static_cast<RenderViewEventType>(event.type));
        });
    // A view object comes back even on failure. What shows the failure is the event, and that the
    // engine has no view manager for the view.
    const auto other = PanoramaViewInfoManager::CreatePanoramaView(town.engine.get(), data);
    EXPECT_THAT(failed, testing::ElementsAre(RenderViewEventType::ViewInfoFailed));
    EXPECT_EQ(town.engine->getViewManager(*other), nullptr);
}

TEST(WayscapeViewDocument, OneThatFailsForAWhileIsAskedForAgainAndBuildsTheViewOnceItComes) {
    // The host hears of the first failure, and then of the view.
    const std::string document = "/v1/view/ZELv2/orvexmap/orvex_wayscape";
    test::TownView town({.width = 160, .height = 120, .panoramaTileSide = 64});
    // Has to be set before the view is made, since the first request goes out during creation. The
    // first two requests get a 503 and the third gets the document, hence the 3 requests expected
    // below.
    town.server().setFault(document, {.status = 503, .times = 2});
    api::ViewCreateData data;
    data.name = "wayscape";
    data.viewport = {0, 0, 160, 120};
    std::vector<RenderViewEventType> outcomes;
    data.viewInfoChanged = data.viewInfoFailed =
        std::make_shared<base::event::EventDelegate>([&](const base::event::Event& event) {
            outcomes.push_back(static_cast<RenderViewEventType>(event.type));
        });
    const auto view = PanoramaViewInfoManager::CreatePanoramaView(town.engine.get(), data);
    EXPECT_THAT(outcomes, testing::ElementsAre(RenderViewEventType::ViewInfoFailed));
    // Nine rounds of ten seconds give the retries 90 seconds of engine running time. Settling
    // after each round lets an answer under way arrive before the next one. Rounds left over after
    // the document has come would also reveal a needless further request.
    for (int round = 0; round < 9; ++round) {
        town.engine.runFor(std::chrono::seconds(10));
        settleView(town, *view);
    }
    // Two requests fail but one failure is reported: the second 503 must not reach the host as
    // another event.
    EXPECT_THAT(outcomes, testing::ElementsAre(RenderViewEventType::ViewInfoFailed,
                                               RenderViewEventType::ViewInfoChanged));
    EXPECT_EQ(town.countRequests(document), 3);
    const auto manager = town.engine->getViewManager(*view);
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->getState());
    EXPECT_NE(dynamic_cast<scene::terrain::PanoramaSphereTerrain*>(
                  view->getSceneManager()->getTerrain().get()),
              nullptr);
}

TEST_F(WayscapeView, AMemberOfTheWrongTypeOrTooLargeCountsAsAbsent) {
    const auto readerOfDevice = makeReader();
    content::reader::ITypeReader& reader = *readerOfDevice;
    // Each odd member is well-formed JSON, so the document as a whole can be read and the members
    // are judged one by one. 1e12 and 99999999999 are numbers, but far past the 2147483647 that a
    // 32-bit integer holds, while the tile layer has members of the wrong type.
    const std::string document = R"({
        "terrain": {"system": "panorama", "max_level": 1e12, "tile_resolution": -1e15},
        "technique": "panorama",
        "default_search_range": 1e12, "extended_search_range": 99999999999,
        "panorama": {"basepanorama": {"name": "basepanorama", "layers": [
            {"name": "preview", "layer": "pano_preview", "effect": "panorama",
             "min_level": 0, "max_level": 0},
            {"name": "tile", "layer": "pano_tile", "effect": "panorama", "tile": 5,
             "min_level": "1", "max_level": [2], "terrain": "yes"}]}}})";
    // The answer is examined straight after read, with no frame in between, so the reader must
    // call back before read returns.
    std::shared_ptr<base::object::IObject> answer;
    reader.read(base::container::ByteArray::CopyOf(document), nullptr,
                [&](const std::shared_ptr<base::object::IObject>& object) { answer = object; });
    ASSERT_NE(answer, reader.getNullData());
    const auto& result = dynamic_cast<const builder::PanoramaViewResult&>(*answer);
    // The values expected from here on are the ones used when a member is absent. An oversized
    // number is not clamped to some largest value: 1e12 gives 100, not a large range.
    EXPECT_EQ(result.defaultSearchRange, 100);
    EXPECT_EQ(result.extendedSearchRange, 400);
    EXPECT_EQ(result.terrain->getOption().max_level, 2);
    // A layer with bad members stays in the list. Only the members fall back, as the checks on the
    // second layer show.
    ASSERT_EQ(result.baseConfig.layers.size(), 2u);
    const LayerData& tiles = result.baseConfig.layers[1];
    EXPECT_EQ(tiles.id, "tile");
    // The string "1" is not converted to the number 1. It counts as absent, which leaves the level
    // at 0.
    EXPECT_EQ(tiles.minLevel, 0);
    EXPECT_EQ(tiles.maxLevel, 0);
    EXPECT_FALSE(tiles.terrain);
}

TEST(WayscapeLayers, ALayerDocumentMayGiveItsLayersAsTheMembersOfAnObject) {
    // The override has to go in through the constructor, because the layer documents are read
    // while the view is made. In it, tiles is the name of a member of an object, where a list
    // would have no name for its entry.
    const PanoramaOfTown panorama(test::TestDevice::Default,
                                  {{"svc/config/layers/pano_tile", R"({"tiles": {
                                      "type": "panorama_tile", "min_level": 1, "max_level": 2,
                                      "content": {"reader": "tile_image_to_panorama_tile_shape"},
                                      "policy": {"type": "panorama_tile"}}})"}});
    const auto& scene = *panorama.view->getSceneManager();
    EXPECT_TRUE(scene.getLayer("preview"));
    // The layer is found under the name that the view's document gives it, not under tiles, the
    // member name in the layer document.
    const auto tiles = scene.getLayer("tile");
    ASSERT_TRUE(tiles);
    EXPECT_EQ(tiles->getContentOption().cacheGroup, "tile") << "its content comes from its reader";
}

TEST_F(WayscapeView, ShowsTheLogoWhenItsDocumentAsksForIt) {
    const auto logoOf = [&](const view::IRenderView& panorama) {
        return api::WayscapeSystemGuiManager::Get(town.engine.get(), &panorama)->getLogoGui();
    };
    EXPECT_FALSE(logoOf(*view)->isShow()) << "the service's document does not ask";

    // The flag is pasted into the text as it stands, so the caller decides its JSON type: true
    // gives a boolean, while "yes" with its quotes gives a string.
    const auto document = [](const std::string& flag) {
        return R"({"terrain": {"system": "panorama"}, "technique": "panorama", "display_logo": )" +
               flag + R"(, "panorama": {"basepanorama": {"name": "basepanorama", "layers": [
                   {"name": "preview", "layer": "pano_preview", "effect": "panorama",
                    "min_level": 0, "max_level": 0}]}}})";
    };
    town.serveView("logo_wayscape", document("true"));
    api::ViewCreateData data;
    data.name = "with_logo";
    data.viewport = {0, 0, 160, 120};
    data.panoramaAppName = "logo_wayscape";
    const auto withLogo = PanoramaViewInfoManager::CreatePanoramaView(town.engine.get(), data);
    // Checks the flag that was read before the logo itself, so a failure tells whether the reading
    // of the document or the display went wrong.
    ASSERT_TRUE(town.engine->getViewManager(*withLogo)->getViewControlData().displayLogo);
    EXPECT_TRUE(logoOf(*withLogo)->isShow());

    // A flag of another kind counts as absent.
    const auto readerOfDevice = makeReader();
    content::reader::ITypeReader& reader = *readerOfDevice;
    // Numbers count as flags, with 1 as true and 0 as false. A string or a list counts as absent,
    // and an absent flag means no logo, so "yes" is not taken for true.
    const struct {
        const char* flag;
        bool shown;
    } cases[] = {{"true", true}, {"1", true}, {"0", false}, {"\"yes\"", false}, {"[1]", false}};
    for (const auto& c : cases) {
        // Declared inside the loop, so that an answer from the case before cannot stand in for one
        // that did not come.
        std::shared_ptr<base::object::IObject> answer;
        reader.read(base::container::ByteArray::CopyOf(document(c.flag)), nullptr,
                    [&](const std::shared_ptr<base::object::IObject>& object) { answer = object; });
        ASSERT_NE(answer, reader.getNullData()) << c.flag;
        EXPECT_EQ(dynamic_cast<const builder::PanoramaViewResult&>(*answer).displayLogo, c.shown)
            << c.flag;
    }
}

}  // namespace
}  // namespace orvex::app::config

namespace orvex::app::config {
namespace {

TEST(WayscapeOnMetal, LooksAsOnOpenGLES) {
    // Each call makes a town and a view of its own and ends them before returning, so the two
    // devices share no state. The pan is 60 degrees and the tilt 22.5, so the comparison is not
    // limited to a level view straight along an axis.
    const auto draw = [](test::TestDevice device, const std::string& name) {
        PanoramaOfTown panorama(device);
        WayscapeSceneManager::Get(panorama.town.engine.get(), panorama.view.get())
            ->requestWayscape("102", panorama.placeOf("102"), {},
                              {.lookAtType = WayscapeLookAt::PanTilt,
                               .pan = float(kPi / 3),
                               .tilt = float(kPi / 8)});
        test::Picture picture = panorama.settle();
        // Saving the pictures is optional: getenv gives null when the variable is not set, and
        // then nothing is written.
        if (const char* folder = std::getenv("ORVEX_PICTURES")) {
            picture.writePng(std::string(folder) + "/" + name + ".png");
        }
        return picture;
    };
    const test::Picture gles = draw(test::TestDevice::OpenGLES, "wayscape-gles");
    const test::Picture metal = draw(test::TestDevice::Metal, "wayscape-metal");
    // Equal sizes are required before the loop, which reads both pictures with the bounds of the
    // first.
    ASSERT_EQ(metal.width(), gles.width());
    ASSERT_EQ(metal.height(), gles.height());
    int differing = 0;
    for (int y = 0; y < gles.height(); ++y) {
        for (int x = 0; x < gles.width(); ++x) {
            const image::Color p = gles.at(x, y), q = metal.at(x, y);
            // A pixel differs when its worst channel is off by more than 24. For (100, 50, 20)
            // against (110, 80, 20) the largest difference is 30, so it counts, although red and
            // blue are close.
            differing +=
                std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                          std::abs(p.getBlue() - q.getBlue())}) > 24;
        }
    }
    // One percent of 160 by 120 is 192, so at most 191 of the 19200 pixels may differ, which
    // leaves room for small differences along edges.
    EXPECT_LT(differing, gles.width() * gles.height() / 100);
    // Two black pictures would also agree with each other, so the agreement means something only
    // if the panorama has been drawn.
    const image::Color centre = metal.at(metal.width() / 2, metal.height() / 2);
    EXPECT_GT(centre.getGreen(), 0) << "the picture itself shows";
}

TEST(WayscapeOnMetal, TheMetalReaderGivesEveryDrawPassAPipeline) {
    PanoramaOfTown panorama(test::TestDevice::Metal);
    ASSERT_THAT(panorama.outcomes, testing::ElementsAre(RenderViewEventType::ViewInfoChanged));
    const auto* technique = dynamic_cast<graphics::effect::MetalEffectTechnique*>(
        panorama.view->getEffectTechnique().get());
    ASSERT_NE(technique, nullptr);
    EXPECT_NE(technique->getClearCommand(), nullptr);
    ASSERT_EQ(technique->getRenderPassCount(), 1u);
    const auto& renderPass = *technique->getRenderPass(0);
    const platform::metal::ClearColor clear = renderPass.getClearColor();
    // The clear colour is opaque black.
    EXPECT_EQ(std::tuple(clear.red, clear.green, clear.blue, clear.alpha), std::tuple(0, 0, 0, 1));
    // The z orders rise from the panorama to shapes to sprites, and each name must lead to exactly
    // one pass.
    for (const auto& [name, zOrder] :
         {std::pair("panorama", 100), std::pair("shape", 200), std::pair("sprite", 5000)}) {
        const auto& passes = renderPass.getPasses(name);
        // Stops the test unless there is one pass, since the next line reads the first entry.
        ASSERT_EQ(passes.size(), 1u) << name;
        const auto* pass = dynamic_cast<graphics::effect::MetalPassBase*>(passes[0].get());
        ASSERT_NE(pass, nullptr) << name;
        EXPECT_EQ(pass->getZOrder(), zOrder) << name;
        ASSERT_NE(pass->getPipeline(), nullptr) << name;
        EXPECT_TRUE(pass->getPipeline()->isValid()) << name;
    }

    // On another device the Metal reader has no technique to make, so no view.
    PanoramaOfTown gles(test::TestDevice::OpenGLES);
    // Named directly, because makeReader would choose the other reader on this device.
    const auto reader =
        content::factory::PanoramaViewReaderFactory::CreateJsonTypeReaderToMetalPanoramaViewResult(
            gles.view.get(), "view");
    std::shared_ptr<base::object::IObject> answer;
    // The logo test has the same layers and terrain in a document that does give a result, so the
    // null answer below comes from the device and not from the text.
    const std::string document = R"({"terrain": {"system": "panorama"}, "technique": "panorama",
        "panorama": {"basepanorama": {"name": "basepanorama", "layers": [
            {"name": "preview", "layer": "pano_preview", "effect": "panorama",
             "min_level": 0, "max_level": 0}]}}})";
    reader->read(base::container::ByteArray::CopyOf(document), nullptr,
                 [&](const auto& object) { answer = object; });
    EXPECT_EQ(answer, reader->getNullData());
}

}  // namespace
}  // namespace orvex::app::config
