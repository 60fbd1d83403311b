/*
 * Drives LOD POIs through a running host and judges them by what can be observed: red pixels
 * counted in a window snapshot, callbacks counted and taps heard. The fixture starts the host,
 * adds a map at kPark and registers the style "dot"; a test then adds a layer, adds POIs to it and
 * shows them. Building and removing finish in later frames, so the tests run the world until a
 * callback arrives or the host settles before they rely on the result.
 */
#include "support/base/LogCapture.h"
#include "support/host/Lakeside.h"
#include "support/platform/Pixels.h"

namespace orvex::test {
namespace {

using maps::CameraUpdate;
using maps::LodLabelLayer;
using maps::LodPoi;
using maps::MapPoint;

// The bytes FF 00 00 FF read the same from either end, so the byte order of the packed pixel makes
// no difference here.
constexpr std::uint32_t kRed = 0xFF0000FF;

/// Of one colour, 2 pixels square: one pixel on a screen of scale 1.
maps::ImagePtr dot() {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 4; ++i) {
        pixels.insert(pixels.end(), {0xFF, 0x00, 0x00, 0xFF});
    }
    return maps::Image::FromPixels(2, 2, std::move(pixels));
}

// Members are built in the order declared and destroyed in reverse: host is made from world, and
// map and labels are let go before both.
class HostedLodPois : public testing::Test {
protected:
    HostedLodPois() {
        host.start();
        map = addMap(host, kPark, 15);
        labels = map->getLabelManager();
        maps::PerLevelPoiStyle look{.iconStyle = {.symbol = dot()}, .level = 0};
        // Without transitions a dot is either fully drawn or absent, so a snapshot holds no
        // half-faded ones that would fail the exact comparison with kRed.
        look.iconStyle.transition = {maps::TransitionType::None, maps::TransitionType::None};
        labels->addPoiStyle({.styleID = "dot", .styles = {look}});
    }

    /// A square grid of `side` × `side` places about the park, `spacing` degrees apart.
    static std::vector<MapPoint> grid(int side, double spacing) {
        std::vector<MapPoint> places;
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                // Integer division sets the origin: for side 100 the offsets run from -50 to 49,
                // so a spacing of 0.000004 spreads the columns from -0.0002 to 0.000196 degrees
                // about the park.
                places.emplace_back(kPark.wgsCoord().longitude + (column - side / 2) * spacing,
                                    kPark.wgsCoord().latitude + (row - side / 2) * spacing);
            }
        }
        return places;
    }

    /// How many POIs are drawn: each is one red pixel.
    int drawnAt(std::int64_t level) {
        map->moveCamera(CameraUpdate::make(kPark, level, *map));
        host.settle();
        const auto picture = world.window.snapshot();
        int count = 0;
        for (std::uint32_t y = 0; y < picture->height(); ++y) {
            for (std::uint32_t x = 0; x < picture->width(); ++x) {
                // Dots that fall on the same pixel count once, so the result can be lower than the
                // number of POIs shown.
                count += pixelAt(*picture, x, y) == kRed;
            }
        }
        return count;
    }

    std::shared_ptr<LodLabelLayer> addLayer(const std::string& id) {
        return labels->addLodLabelLayer({.layerID = id, .radius = 4.0f});
    }

    LogCapture log;
    Lakeside world;
    TestHost host{world};
    std::shared_ptr<maps::OrvexMap> map;
    std::shared_ptr<maps::LabelManager> labels;
};

TEST_F(HostedLodPois, TenThousandInOneCallCompleteOnceAndThinOutAsTheCameraRises) {
    const auto layer = addLayer("many");
    int callbacks = 0;
    std::size_t built = 0;
    // Within one tile of level 15, a pixel apart at level 18.
    const auto made =
        layer->addLodPois({.styleID = "dot"}, grid(100, 0.000004),
                          [&](const std::optional<std::vector<std::shared_ptr<LodPoi>>>& pois) {
                              ++callbacks;
                              // A missing list counts as 0 built, which the check against 10,000
                              // then reports.
                              built = pois ? pois->size() : 0;
                          });
    ASSERT_EQ(made.size(), 10'000u);
    ASSERT_TRUE(world.runUntil([&] { return callbacks > 0; }));
    EXPECT_EQ(built, 10'000u);
    layer->showAllLodPois();

    const int at18 = drawnAt(18);
    const int at16 = drawnAt(16);
    const int at14 = drawnAt(14);
    const int at12 = drawnAt(12);
    // Checked after four settled camera moves, so a second callback set off by a change of level
    // would show here.
    EXPECT_EQ(callbacks, 1);
    // The whole grid lies in one tile at each of these levels.
    EXPECT_LE(at16, 128);
    EXPECT_LE(at14, 128);
    EXPECT_GT(at18, 1000) << "at the finest levels every POI has its place";
    // Of 10,000 places at most 128 may show at level 16, and fewer at 14. From 14 to 12 the count
    // may stay the same, but it must not reach zero.
    EXPECT_GT(at16, at14);
    EXPECT_GE(at14, at12);
    EXPECT_GT(at12, 0);
}

TEST_F(HostedLodPois, AreRemovedInALaterFrameAndTheirCallbackRunsOnlyForWhatWasHeld) {
    const auto layer = addLayer("few");
    bool built = false;
    layer->addLodPois({.styleID = "dot"}, {kPark}, [&](const auto&) { built = true; });
    ASSERT_TRUE(world.runUntil([&] { return built; }));
    layer->showAllLodPois();
    ASSERT_EQ(drawnAt(15), 1);

    int removed = 0;
    // The POI was added without an itemID, so it is addressed by the ID that its layer gave it.
    layer->removeLodPoi("aglpfew0", [&] { ++removed; });
    EXPECT_EQ(removed, 0) << "the tiles are worked out off the frame thread";
    EXPECT_EQ(drawnAt(15), 0);
    EXPECT_EQ(removed, 1);

    layer->removeLodPois({"aglpfew0", "unknown"}, [&] { ++removed; });
    host.settle();
    EXPECT_EQ(removed, 1) << "the layer held none of them";
}

TEST_F(HostedLodPois, ALayerRemovedWhileItsPoisAreBuiltGoesQuietly) {
    const auto layer = addLayer("brief");
    int callbacks = 0;
    // The removal is queued before the build's completion can be, however fast the build.
    layer->addLodPois({.styleID = "dot"}, grid(60, 0.00001), [&](const auto&) { ++callbacks; });
    labels->removeLodLabelLayer("brief");
    host.settle();
    // The settling before this check gives a late completion of the 3,600 POIs the chance to show
    // itself.
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(drawnAt(15), 0);

    const auto again = addLayer("brief");
    // The ID can be used again, and the count reaches 1 from this POI alone.
    again->addLodPoi({.styleID = "dot"}, kPark, [&](const auto&) { ++callbacks; });
    ASSERT_TRUE(world.runUntil([&] { return callbacks == 1; }));
    again->showAllLodPois();
    EXPECT_EQ(drawnAt(15), 1);
}

TEST_F(HostedLodPois, ATapReachesTheLodPoi) {
    // 40 × 40 pixels of 4 bytes each make the 6400 bytes.
    maps::PerLevelPoiStyle big{.iconStyle = {.symbol = maps::Image::FromPixels(
                                                 40, 40, std::vector<std::uint8_t>(6400, 0xFF))},
                               .level = 0};
    labels->addPoiStyle({.styleID = "big", .styles = {big}});
    const auto layer = addLayer("tappable");
    bool built = false;
    const auto poi = layer->addLodPoi({.styleID = "big", .itemID = "spot", .clickable = true},
                                      kPark, [&](const auto&) { built = true; });
    ASSERT_TRUE(world.runUntil([&] { return built; }));
    poi->show();
    host.settle();
    std::vector<std::string> heard;
    map->addPoisTappedEventHandler(map, [&](const maps::PoisInteractionEventParam& tap) {
        heard.push_back("map " + tap.layerID + "/" + tap.poiID);
    });
    poi->addPoiTappedEventHandler(map, [&](const maps::PoiInteractionEventParam& tap) {
        // Comparing pointers checks that the event carries the very object that addLodPoi()
        // returned.
        heard.push_back(tap.poiItem == poi ? "lod poi" : "another");
    });
    world.tap({200, 150});
    EXPECT_THAT(heard, testing::ElementsAre("map tappable/spot", "lod poi"));
}

}  // namespace
}  // namespace orvex::test
