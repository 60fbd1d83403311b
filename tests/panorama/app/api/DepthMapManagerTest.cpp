/*
 * Runs the depth-map manager against a local map service, with a real engine, cache and downloads.
 * A test sets the service's address, asks for a map by path and id, and then draws frames until
 * the manager holds an entry for that id. The entry appears after a failed download too, so
 * hasDepthmap is what tells a usable map. Request counts show whether a map came from the service,
 * from memory or from another view. The service, engine, view and manager belong to the fixture
 * and are made anew for each test.
 */
#include "panorama/app/api/DepthMapManager.h"

#include <gmock/gmock.h>

#include <numbers>

#include "content/Bitmaps.h"
#include "content/asset/AssetManager.h"
#include "graphics/texture/ITexture.h"
#include "image/ImageData.h"
#include "image/PictureMemory.h"
#include "service/MapService.h"
#include "service/data/SampleTown.h"
#include "support/base/LogCapture.h"
#include "support/base/TempDirectory.h"
#include "support/base/WaitUntil.h"
#include "support/content/Assets.h"
#include "support/content/TestServer.h"
#include "support/engine/TestEngine.h"

namespace orvex::app::api {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

/// The local map service, an engine that trusts it, and a view with a depth-map manager.
class DepthMaps : public testing::Test {
protected:
    // Members are built in the order of their declaration, not of this list. assets() reads the
    // directory and the service while the engine is being made, so both must be declared before
    // it.
    DepthMaps()
        : service(service::makeSampleTown(), {.logRequests = true, .panoramaTileSide = 16}),
          engine({.assets = assets()}),
          view(engine.addBareView()),
          manager(engine.addManager<DepthMapManager>(*view)) {}

    std::shared_ptr<content::asset::AssetManager> assets() {
        test::exemptLoopbackFromProxy();
        // The certificate has to be on disk before the settings name it as the trust file.
        service.server().writeCertificate(directory.path("trust.pem"));
        auto assets = test::makeBundleAssets();
        // A cache inside the temporary directory starts out empty, so a map left by an earlier run
        // cannot stand in for a request.
        assets->setCacheDirectoryPath(directory.path("cache"));
        assets->setServiceSettings({.trustFile = directory.path("trust.pem")});
        return assets;
    }

    void useService() {
        auto data = std::make_shared<scene::terrain::TileUriFuncData>();
        // The address ends in the images folder; the manager appends the panorama's path and
        // _W.png, as the request counts below show.
        data->templates = {service.panoramaAddress() + "/images/"};
        manager->setUri(data);
    }

    /// Runs frames until the service has answered and the answer has been delivered.
    bool settle(const std::string& panoId) {
        return test::waitUntil([&] {
            engine.frame();
            // Any entry ends the wait, including that of a failed download, so a test that needs a
            // real map must also ask hasDepthmap.
            return manager->getDepthMap(panoId) != nullptr;
        });
    }

    // Matches a part of the path, so the text must be long enough to tell one panorama from
    // another.
    int requestsFor(const std::string& text) {
        return std::ranges::count_if(service.server().requests(), [&](const auto& request) {
            return request.path.find(text) != std::string::npos;
        });
    }

    // Destruction runs upwards from the manager, so the service and the directory outlast the
    // engine that uses them.
    test::TempDirectory directory;
    service::MapService service;
    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view;
    std::shared_ptr<DepthMapManager> manager;
};

TEST_F(DepthMaps, KeepsTheServedMapWithItsDepthRowsAsATexture) {
    useService();
    manager->downloadDepthMap("/2021/07/P101", "101");
    // Nothing is delivered unless frames run, which is why the wait draws them instead of
    // sleeping.
    ASSERT_TRUE(settle("101"));
    EXPECT_EQ(requestsFor("/images/2021/07/P101_W.png"), 1);
    ASSERT_TRUE(manager->hasDepthmap("101"));
    const auto map = manager->getDepthMap("101");
    ASSERT_TRUE(map->getDepthTexture());
    EXPECT_EQ(map->getDepthTexture()->getWidth(), 512u);
    EXPECT_EQ(map->getDepthTexture()->getHeight(), 255u);
    content::data::DepthInfo info;
    // The angle of -45 degrees looks down at the ground, where the height and the slope fix the
    // distance.
    ASSERT_TRUE(map->getDepthInfo(0.0, &info, {0, -45 * kDegree}));
    EXPECT_EQ(info.distance, 3) << "2.5 m / sin 45 degrees, as the codes round it";
    EXPECT_FALSE(map->getDepthInfo(*view, &info, {0, -45 * kDegree}))
        << "the view's ground is no panorama sphere";
}

TEST_F(DepthMaps, KeepsOnlyTheLastOfTwoDownloads) {
    useService();
    // This path lacks the leading slash that the others have.
    manager->downloadDepthMap("2021/07/P102", "102");
    manager->downloadDepthMap("/2021/07/P103", "103");
    ASSERT_TRUE(settle("103"));
    // The wait ended with the second map, so the extra frames give a late answer for the first one
    // time to show up.
    engine.runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(manager->getDepthMap("102"), nullptr);
    EXPECT_TRUE(manager->hasDepthmap("103"));

    manager->removeDepthMap("103");
    EXPECT_FALSE(manager->hasDepthmap("103"));
    // A map that was never asked for has no entry at all, unlike one whose download failed.
    EXPECT_EQ(manager->getDepthMap("101"), nullptr);
}

TEST_F(DepthMaps, TheMemoryCacheKeepsTheMapShownAloneSoThatMapsLeftBehindTakeNoPicturesRoom) {
    // Maps as large as they may be: 2048 pixels a side in RGBA, 16 MiB of bitmap each and as much
    // again for the texture that it may become, so that 16 of them would take all the pictures'
    // room. A walk along a street of 20 panoramas, each with a map of its own.
    constexpr std::uint32_t kSide = content::kMaxDepthMapSide;
    // 2048 * 2048 * 4 is 16 MiB; doubled for the texture it makes 32 MiB a map.
    constexpr std::uint64_t kShare = std::uint64_t{kSide} * kSide * 4 * 2;
    // Guards the test itself: if the budget grew past 20 such maps, holding on to them all would
    // go unnoticed.
    static_assert(20 * kShare > image::PictureMemory::kBudget);
    const std::string large = test::makePng(kSide, kSide, image::PixelFormat::RGBA, 0x204060FF);
    // Routes are set by path, so the server's base address is cut off the front and the rest
    // stays.
    const std::string root =
        service.panoramaAddress().substr(service.server().baseAddress().size());
    // The route holds the picture by reference, so it must not be asked after this test's body has
    // ended.
    service.server().route(root + "/images/walk", [&large](const service::Request&) {
        return service::Response{.body = large};
    });
    useService();
    // The tally belongs to the whole process and may include other pictures, so only the growth
    // since here is judged.
    const std::uint64_t held = image::PictureMemory::process().held();
    // Must exist before the walk, or a refusal during it would be missed.
    const test::LogCapture log;
    const auto show = [&](int panorama) {
        const std::string id = "walk" + std::to_string(panorama);
        manager->downloadDepthMap("/" + id + "/P", id);
        EXPECT_TRUE(settle(id)) << id;
        const auto map = manager->getDepthMap(id);
        // The full width tells the served map from the empty entry that a failed download leaves.
        return map && map->getImage() && map->getImage()->getWidth() == kSide;
    };
    for (int panorama = 0; panorama < 20; ++panorama) {
        ASSERT_TRUE(show(panorama)) << "panorama " << panorama;
    }
    EXPECT_FALSE(log.contains("would take the pictures past"));
    // After 20 maps no more than one map's share may be added, bitmap and texture together.
    EXPECT_LE(image::PictureMemory::process().held() - held, kShare);

    // The map shown is answered by the memory cache; one left behind is asked for again.
    EXPECT_TRUE(show(19));
    // The closing slash ends the id, so that a shorter number cannot match a longer one.
    EXPECT_EQ(requestsFor("/images/walk19/"), 1);
    EXPECT_TRUE(show(18));
    EXPECT_EQ(requestsFor("/images/walk18/"), 2);
}

TEST_F(DepthMaps, AMapThatAnotherViewHoldsIsTakenFromItAndOneThatNoneHoldsIsAskedForAgain) {
    useService();
    // A second view needs its own manager and address; the two managers have only the engine and
    // its assets in common.
    const auto otherView = engine.addBareView("other");
    const auto other = engine.addManager<DepthMapManager>(*otherView);
    auto data = std::make_shared<scene::terrain::TileUriFuncData>();
    data->templates = {service.panoramaAddress() + "/images/"};
    other->setUri(data);
    // Takes the manager as an argument because settle watches the first one alone.
    const auto show = [&](DepthMapManager& each, const std::string& path, const std::string& id) {
        each.downloadDepthMap(path, id);
        return test::waitUntil([&] {
            engine.frame();
            return each.getDepthMap(id) != nullptr;
        });
    };

    ASSERT_TRUE(show(*manager, "/2021/07/P101", "101"));
    other->downloadDepthMap("/2021/07/P101", "101");
    // No frame runs between the request and this check, so the map cannot have come by way of the
    // service.
    ASSERT_TRUE(other->hasDepthmap("101")) << "at once, from the first view";
    // The image is one shared object, while the texture compared below is made for each view.
    EXPECT_EQ(other->getDepthMap("101")->getImage(), manager->getDepthMap("101")->getImage());
    const auto& texture = other->getDepthMap("101")->getDepthTexture();
    ASSERT_TRUE(texture);
    EXPECT_NE(texture, manager->getDepthMap("101")->getDepthTexture()) << "each view's own";
    EXPECT_EQ(requestsFor("/images/2021/07/P101_W.png"), 1);

    // Once neither view holds it, nothing does.
    ASSERT_TRUE(show(*manager, "/2021/07/P102", "102"));
    ASSERT_TRUE(show(*other, "/2021/07/P103", "103"));
    ASSERT_TRUE(show(*manager, "/2021/07/P101", "101"));
    EXPECT_TRUE(manager->hasDepthmap("101"));
    EXPECT_EQ(requestsFor("/images/2021/07/P101_W.png"), 2);

    // A map whose download failed is not handed on: each view asks for it.
    ASSERT_TRUE(show(*manager, "/2019/05/P91", "91"));
    ASSERT_TRUE(show(*other, "/2019/05/P91", "91"));
    // The second view does not inherit the first one's failure, which may have been a passing one.
    EXPECT_EQ(requestsFor("/images/2019/05/P91_W.png"), 2);
}

TEST_F(DepthMaps, AFailedDownloadKeepsAMapThatAnswersNothing) {
    useService();
    manager->downloadDepthMap("/2019/05/P91", "91");  // past panoramas have none
    // The wait succeeds because the failure itself is recorded as an entry.
    ASSERT_TRUE(settle("91"));
    EXPECT_FALSE(manager->hasDepthmap("91"));
    // The entry can be asked without a check for null, but it has no texture to give.
    EXPECT_EQ(manager->getDepthMap("91")->getDepthTexture(), nullptr);
}

TEST_F(DepthMaps, AskNothingWithoutAnAddress) {
    const test::LogCapture log;
    // With no address set, the manager logs a line and returns; waiting here would be in vain.
    manager->downloadDepthMap("/2021/07/P101", "101");
    EXPECT_TRUE(log.contains("[I][ZelCore] Depthmap uri not set."));

    // An address without templates is a different case from none: a download is tried, fails and
    // leaves an entry.
    manager->setUri(std::make_shared<scene::terrain::TileUriFuncData>());
    manager->downloadDepthMap("/2021/07/P101", "101");
    ASSERT_TRUE(settle("101"));
    EXPECT_FALSE(manager->hasDepthmap("101")) << "the placeholder address serves nothing";
}

TEST_F(DepthMaps, ReleasingWithADownloadInFlightDeliversNothing) {
    useService();
    // The hold covers all paths and is set before the download, so the answer cannot arrive ahead
    // of release.
    service.server().setFault("/", {.hold = true});
    manager->downloadDepthMap("/2021/07/P101", "101");
    engine.frame();
    manager->release();
    // Lifting the hold lets the answer go out after the release, which is the moment under test.
    service.server().clearFaults();
    // Frames go on for a while, as a late delivery would only show up in one of them.
    engine.runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(manager->getDepthMap("101"), nullptr);
}

}  // namespace
}  // namespace orvex::app::api
