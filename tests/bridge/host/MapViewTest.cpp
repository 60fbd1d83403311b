/*
 * Runs maps in a hosted engine over a lakeside world with its own service and checks them from
 * outside: by the colours in the window's picture, by the values the map reports, and by what
 * handlers and the delegate hear. Changes to a map take effect over later frames, so tests let the
 * host settle before they tap or read a pixel. Most tests share a fixture that has started the
 * host but added no map yet; the railway and the dense screen build worlds of their own, as they
 * need other features or another scale.
 */
#include <algorithm>
#include <filesystem>
#include <limits>

#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/host/Lakeside.h"
#include "support/platform/Pixels.h"

namespace orvex::test {
namespace {

using maps::AddViewResult;
using maps::MapPoint;
using maps::OrvexMap;
using testing::ElementsAre;
using testing::IsEmpty;
using Texts = std::vector<std::string>;

/// Writes down what a map tells its delegate.
struct Diary : maps::OrvexMapEventDelegate {
    void orvexMapDidTappedWithOrvexMap(OrvexMap&, const maps::Point&) override {
        entries.push_back("delegate");
    }
    void onViewInfoChangedWithOrvexMap(OrvexMap&, const std::string& name) override {
        entries.push_back("changed to " + name);
    }
    void onViewInfoChangeFailureWithOrvexMap(OrvexMap&, const std::string& name) override {
        entries.push_back("no " + name);
    }

    Texts entries;
};

class HostedMap : public testing::Test {
protected:
    HostedMap() { host.start(); }

    /// How many pixels are not bare ground.
    int countMarkedPixels() {
        // Settling first matters: a change such as setPoiScale has to be drawn before the picture
        // is taken, or the count would describe the frame before it.
        host.settle();
        const auto picture = world.window.snapshot();
        int count = 0;
        for (std::uint32_t y = 0; y < picture->height(); ++y) {
            for (std::uint32_t x = 0; x < picture->width(); ++x) {
                count += pixelAt(*picture, x, y) != kGroundColor;
            }
        }
        return count;
    }

    /// Whether the disk cache keeps no body, only its index.
    bool cacheHoldsNoBody() const {
        namespace fs = std::filesystem;
        const fs::path cache = world.isolated.home().path("cache");
        std::error_code error;
        // With an error code, opening the walk does not throw: a cache directory that does not
        // exist gives the end iterator at once and so counts as empty.
        for (fs::recursive_directory_iterator entry(cache, error), end; entry != end;
             entry.increment(error)) {
            const auto& path = entry->path();
            if (entry->is_regular_file() && path.parent_path().filename() != "db" &&
                path.filename() != "CACHEDIR.TAG") {
                return false;
            }
        }
        return true;
    }

    Lakeside world;
    TestHost host{world};
    // Handlers are tied to the life of the object they are added with; the fixture holds this one,
    // so those added with it stay active for the whole test.
    const std::shared_ptr<Diary> diary = std::make_shared<Diary>();
};

// A failed view still occupies its name: getView gives null, yet adding it again is a Duplicate.
// Removing it frees the name, and the third attempt gets as far as the first did.
TEST_F(HostedMap, WithTheServiceDownAndNothingCachedAViewFailsAndKeepsItsName) {
    const LogCapture log;
    world.service.server().stop();
    EXPECT_EQ(host.controller.addView(mapInfo("map"), {400, 300}), AddViewResult::NotReady);
    EXPECT_TRUE(log.contains("Failed to create RenderView(map) viewInfo(map)"));
    EXPECT_EQ(host.controller.getView("map"), nullptr);
    world.tap({200, 150});
    world.drag({200, 150}, {100, 100});

    EXPECT_EQ(host.controller.addView(mapInfo("map"), {400, 300}), AddViewResult::Duplicate);
    host.controller.removeView("map");
    EXPECT_EQ(host.controller.addView(mapInfo("map"), {400, 300}), AddViewResult::NotReady);
}

TEST_F(HostedMap, WithTheServiceDownAViewComesFromTheCacheUntilThatIsCleared) {
    addMap(host, kLake);
    // The first map has to load completely while the service is up, as that is what fills the
    // cache.
    host.settle();
    world.service.server().stop();
    host.controller.removeView("map");

    ASSERT_TRUE(addMap(host, kLake));
    host.settle();
    EXPECT_EQ(world.colorAt({200, 150}), kLakeColor);

    // The cache empties itself on a worker of its own.
    host.controller.clearDiskCache();
    ASSERT_TRUE(waitUntil([this] { return cacheHoldsNoBody(); }));
    // Another name, because "map" is still in use and would be answered with Duplicate.
    EXPECT_EQ(host.controller.addView(mapInfo("other"), {400, 300}), AddViewResult::NotReady);
}

TEST_F(HostedMap, ATapReachesTheLivingHandlersAndThenTheDelegate) {
    const auto map = addMap(host, kLake);
    auto doomed = std::make_shared<int>();
    const auto note = [&](const char* text) {
        return [this, text](const maps::ViewInteractionEventParam&) {
            diary->entries.push_back(text);
        };
    };
    map->setEventDelegate(diary);
    map->addMapTappedEventHandler(diary, note("first"));
    map->addMapTappedEventHandler(doomed, note("gone"));
    map->addMapTappedEventHandler(diary, note("last"));
    // Nothing else holds this object, so its handler has lost its owner by the time of the tap and
    // is passed over.
    doomed.reset();

    world.tap({100, 100});
    EXPECT_THAT(diary->entries, ElementsAre("first", "last", "delegate"));
}

TEST_F(HostedMap, TapsAndPressesOnTheGroundTellWhereAlsoAfterANewConfiguration) {
    const auto map = addMap(host, kLake);
    std::vector<MapPoint> taps;
    std::vector<MapPoint> presses;
    std::vector<bool> focus;
    using Hit = maps::TerrainInteractionEventParam;
    map->addTerrainTappedEventHandler(diary, [&](const Hit& hit) { taps.push_back(hit.position); });
    map->addTerrainLongPressedEventHandler(
        diary, [&](const Hit& hit) { presses.push_back(hit.position); });
    map->addFocusChangedEventHandler(
        diary, [&](const maps::FocusChangedEventParam& change) { focus.push_back(change.focus); });

    host.settle();
    world.tap({100, 50});
    map->changeViewInfo("orvexmap", "raster");
    // The handlers were added before the change and are not added again, so the press shows that
    // they outlive a configuration.
    host.settle();
    world.longPress({300, 250});

    EXPECT_THAT(taps, ElementsAre(IsAt(map->getPosition({100, 50}), 1e-6)));
    EXPECT_THAT(presses, ElementsAre(IsAt(map->getPosition({300, 250}), 1e-6)));
    EXPECT_THAT(focus, ElementsAre(true, false, true, false));
}

TEST_F(HostedMap, ChangingTheViewInfoReportsSuccessOrFailure) {
    const auto map = addMap(host, kLake);
    map->setEventDelegate(diary);

    map->changeViewInfo("orvexmap", "raster");
    host.settle();
    EXPECT_TRUE(
        std::ranges::any_of(world.service.server().requests(), [](const service::Request& request) {
            return request.path.find("/tiles/pictures/") != std::string::npos;
        }));
    // Read from the screen because it is compared with itself after the failed change, which must
    // leave the raster picture as it was.
    const std::uint32_t water = world.colorAt({200, 150});

    map->changeViewInfo("orvexmap", "nonsense");
    host.settle();
    EXPECT_THAT(diary->entries, ElementsAre("changed to raster", "no nonsense"));
    EXPECT_THAT(centreOf(*map), IsAt(kLake));
    EXPECT_EQ(map->zoomLevel(), 15);
    EXPECT_EQ(world.colorAt({200, 150}), water);
}

TEST_F(HostedMap, ItsOwnPoisCanBeHiddenEnlargedAndTranslated) {
    const auto map = addMap(host, kCafe, 16);
    const int regular = countMarkedPixels();
    EXPECT_GT(regular, 0);

    map->setPoiEnabled(false);
    EXPECT_EQ(countMarkedPixels(), 0);
    map->setPoiEnabled(true);
    EXPECT_EQ(countMarkedPixels(), regular);

    EXPECT_THAT(map->getSupportedLanguages(), ElementsAre("en", "ko"));
    // "fr" is not among the supported languages and leaves the labels as they are, whereas "en"
    // gives a text that marks more pixels.
    map->setLanguage("fr");
    EXPECT_EQ(countMarkedPixels(), regular);
    map->setLanguage("en");
    const int english = countMarkedPixels();
    EXPECT_GT(english, regular);

    map->setPoiScale(maps::PoiScaleType::ExtraLarge);
    EXPECT_GT(countMarkedPixels(), english);
}

TEST_F(HostedMap, ItsOwnPoisAnswerTapsWhileTheyAreClickable) {
    const auto map = addMap(host, kCafe, 16);
    std::vector<MapPoint> tapped;
    map->addPoisTappedEventHandler(
        diary, [&](const maps::PoisInteractionEventParam& poi) { tapped.push_back(poi.position); });
    host.settle();
    world.tap({200, 148});
    EXPECT_THAT(tapped, ElementsAre(IsAt(kCafe, 1e-5)));

    tapped.clear();
    map->setPoiClickable(false);
    host.settle();
    world.tap({200, 148});
    EXPECT_THAT(tapped, IsEmpty());
}

TEST_F(HostedMap, TheBuildingScaleStaysInItsRange) {
    const auto map = addMap(host, kLake);
    // Each pair is the value given and the value kept: 3.0 comes down to 1.0 and 0.0 up to 0.01.
    // NaN needs care of its own, since an ordering comparison with it is false and a plain clamp
    // would let it through.
    const std::pair<float, float> cases[] = {{0.5f, 0.5f},
                                             {0.0f, 0.01f},
                                             {3.0f, 1.0f},
                                             {std::numeric_limits<float>::quiet_NaN(), 0.01f}};
    for (const auto& [given, kept] : cases) {
        map->setBuildingScale(given);
        world.frame();
        EXPECT_EQ(map->buildingScale(), kept) << given;
    }
}

TEST_F(HostedMap, TwoViewsShowDifferentPlacesSideBySide) {
    const auto left = addMap(host, kLake, 15, "left");
    const auto right = addMap(host, kPark, 15, "right");
    left->setViewRect({0, 0, 200, 300});
    host.controller.resizeSubView(right, {200, 0, 200, 300});
    host.settle();
    // Columns 199 and 200 are the last of the left view and the first of the right, so a gap or an
    // overlap of one column would show.
    EXPECT_EQ(world.colorAt({199, 150}), kLakeColor);
    EXPECT_EQ(world.colorAt({200, 150}), kParkColor);
    EXPECT_THAT(centreOf(*right), IsAt(kPark));

    std::vector<maps::Point> taps;
    left->setEventDelegate(diary);
    right->addMapTappedEventHandler(
        diary, [&](const maps::ViewInteractionEventParam& tap) { taps.push_back(tap.point); });
    // The right view starts at x = 200, so window point (250, 40) is (50, 40) within it. The left
    // view's delegate must hear nothing.
    world.tap({250, 40});
    EXPECT_THAT(taps, ElementsAre(maps::Point{50, 40}));
    EXPECT_THAT(diary->entries, IsEmpty());

    right->setIsEnabled(false);
    host.settle();
    EXPECT_FALSE(right->isEnabled());
    EXPECT_EQ(world.colorAt({100, 150}), kLakeColor);
    EXPECT_NE(world.colorAt({300, 150}), kParkColor);
}

TEST(HostedMapWithARailway, ShowsItsOverlayOnRequestWhateverTheConfiguration) {
    constexpr std::uint32_t kTransitBlue = 0x2F6FDEFF;
    service::Feature railway;
    railway.kind = service::Kind::Rail;
    // The line runs along latitude 37.5 from 126.9 to 127.1, and the map is centred on 127.0, so
    // it crosses the middle of the picture at pixel (160, 120), where isShown looks.
    railway.paths = {{service::toWorld({126.9, 37.5}), service::toWorld({127.1, 37.5})}};
    TestApplication world(320, 240, 2, {railway});
    TestHost host(world);
    host.start();
    const auto map = addMap(host, {127.0, 37.5});
    const auto isShown = [&] {
        host.settle();
        return pixelAt(*world.window.snapshot(), 160, 120) == kTransitBlue;
    };

    map->showOverlay("nonsense");
    EXPECT_FALSE(isShown());
    map->showOverlay("transit");
    EXPECT_TRUE(isShown());
    map->changeViewInfo("orvexmap", "raster");
    // The overlay was asked for before the change and has to be carried over to the new
    // configuration without another request.
    EXPECT_TRUE(isShown());
    map->hideOverlay("transit");
    EXPECT_FALSE(isShown());
    map->showOverlay("transit");
    map->refresh();
    EXPECT_TRUE(isShown());
}

TEST(HostedMapOnADenseScreen, HasThreePixelsToThePoint) {
    Lakeside world({375, 667}, 3);
    TestHost host(world);
    host.start();
    const auto map = addMap(host, kLake);
    host.settle();

    const auto picture = world.window.snapshot();
    ASSERT_EQ(picture->width(), 1125u);
    ASSERT_EQ(picture->height(), 2001u);
    EXPECT_EQ(pixelAt(*picture, 0, 0), kLakeColor);
    EXPECT_EQ(pixelAt(*picture, 1124, 2000), kLakeColor);
    EXPECT_EQ(map->viewRect(), (maps::Rect{0, 0, 375, 667}));

    // The point comes back from the engine's whole pixels, here (30, 61).
    const auto target = std::make_shared<int>();
    std::vector<maps::Point> taps;
    map->addMapTappedEventHandler(
        target, [&](const maps::ViewInteractionEventParam& tap) { taps.push_back(tap.point); });
    world.tap({10, 20});
    // In pixels this is (30.6, 61.5), cut to (30, 61); divided by 3 again it reads (10, 20.33).
    // The first tap falls on whole pixels, (30, 60), and comes back unchanged.
    world.tap({10.2, 20.5});
    EXPECT_THAT(taps, ElementsAre(maps::Point{10, 20}, maps::Point{10, 61.0 / 3}));
}

}  // namespace
}  // namespace orvex::test
