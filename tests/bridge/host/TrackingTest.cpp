/*
 * Follows a point of interest with the map's camera and checks where the centre, the rotation and
 * the drawn frames end up. The fixture shows a map at kPark, registers a red style and a layer,
 * and hands out POIs that are built and shown. Each test starts tracking one, disturbs the map or
 * the POI, lets the host settle and compares the centre with the POI's position. Tests that stop
 * tracking, or lose the POI, then check that the map is left where it was or can be moved freely.
 */
#include <cmath>
#include <numbers>

#include "support/host/Lakeside.h"

namespace orvex::test {
namespace {

using maps::MapPoint;
using maps::Poi;
using maps::Point;
using std::chrono::milliseconds;

/// A red square, 20 points a side on this screen.
maps::ImagePtr square() {
    // Four bytes a pixel, red first and opacity last. With 40 pixels shown as 20 points, the
    // screen has two pixels to a point.
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 40 * 40; ++i) {
        pixels.insert(pixels.end(), {0xFF, 0x00, 0x00, 0xFF});
    }
    return maps::Image::FromPixels(40, 40, std::move(pixels));
}

constexpr Point kMiddle{200, 150};

class TrackedPois : public testing::Test {
protected:
    TrackedPois() {
        host.start();
        map = addMap(host, kPark, 15);
        const auto& labels = map->getLabelManager();
        maps::PerLevelPoiStyle look{.iconStyle = {.symbol = square()}, .level = 0};
        // Without transitions the square shows its full colour at once, so a sampled pixel is
        // never caught in mid-fade.
        look.iconStyle.transition = {maps::TransitionType::None, maps::TransitionType::None};
        labels->addPoiStyle({.styleID = "red", .styles = {look}});
        layer = labels->addLabelLayer({.layerID = "pois"});
        tracking = map->getTrackingManager();
    }

    // The POI is built asynchronously, so frames are run until the callback reports it, and only
    // then is it shown.
    std::shared_ptr<Poi> add(const std::string& id, const MapPoint& at) {
        bool built = false;
        auto poi = layer->addPoi({.styleID = "red", .itemID = id}, at,
                                 [&](const std::shared_ptr<Poi>&) { built = true; });
        EXPECT_TRUE(world.runUntil([&] { return built; }));
        poi->show();
        return poi;
    }

    /// Two fingers that move apart, about a point off the middle.
    void pinch(const Point& centre, double from, double to) {
        // Takes half the distance between the fingers. The ids stay the same through every phase,
        // so the contacts are followed as the same two fingers.
        const auto fingers = [&](double half) {
            return std::vector<platform::Contact>{
                {.id = 1, .location = {centre.x - half, centre.y}},
                {.id = 2, .location = {centre.x + half, centre.y}}};
        };
        world.window.sendTouches(platform::TouchPhase::Began, fingers(from));
        world.frame();
        constexpr int kSteps = 10;
        // Going from 20 to 80 in ten steps adds 6 each time, so the first move is to 26 and the
        // last lands exactly on 80.
        for (int step = 1; step <= kSteps; ++step) {
            world.window.sendTouches(platform::TouchPhase::Moved,
                                     fingers(from + (to - from) * step / kSteps));
            world.frame();
        }
        world.window.sendTouches(platform::TouchPhase::Ended, fingers(to));
        world.runFor(milliseconds(500));
    }

    std::uint64_t presented() const {
        return host.container->renderView()->layer()->presentCount();
    }

    Lakeside world;
    TestHost host{world};
    std::shared_ptr<maps::OrvexMap> map;
    std::shared_ptr<maps::LabelLayer> layer;
    std::shared_ptr<maps::TrackingManager> tracking;
};

TEST_F(TrackedPois, StayInTheMiddleThroughAPinchAndComeBackAfterAPan) {
    const auto park = kPark.wgsCoord();
    // Placed 0.002 degrees east of the map's centre, so the map has to move before the two agree.
    const auto poi = add("walker", {park.longitude + 0.002, park.latitude});
    tracking->startTrackingPoi(poi);
    host.settle();
    EXPECT_THAT(centreOf(*map), IsAt(*poi->position(), 1e-6));
    EXPECT_EQ(world.colorAt(kMiddle), 0xFF0000FFu);

    const double height = map->cameraHeight();
    // The fingers are well off the middle, where a plain pinch would shift the centre as it zooms.
    // Finding the POI still centred shows that tracking holds it there.
    pinch({120, 100}, 20, 80);
    host.settle();
    EXPECT_LT(map->cameraHeight(), height * 0.8) << "the pinch zoomed in";
    EXPECT_THAT(centreOf(*map), IsAt(*poi->position(), 1e-6));

    world.drag({200, 150}, {100, 150});
    host.settle();
    EXPECT_THAT(centreOf(*map), IsAt(*poi->position(), 1e-6)) << "recentred once at rest";

    // It follows the POI as it moves, and lets the map rest when it stands still.
    poi->moveAt({park.longitude + 0.003, park.latitude}, 300);
    world.runFor(milliseconds(500));
    host.settle();
    EXPECT_THAT(centreOf(*map), IsAt({park.longitude + 0.003, park.latitude}, 1e-6));
    // The map has settled on the POI, so a whole second must pass without one more frame being
    // presented.
    const std::uint64_t before = presented();
    world.runFor(std::chrono::seconds(1));
    EXPECT_EQ(presented(), before) << "a still POI draws no frames";

    tracking->stopTracking();
    world.frame();
    // The POI goes back to 0.002 while the map is expected to stay at 0.003, where tracking left
    // it.
    poi->moveAt({park.longitude + 0.002, park.latitude}, 100);
    world.runFor(milliseconds(300));
    host.settle();
    EXPECT_THAT(centreOf(*map), IsAt({park.longitude + 0.003, park.latitude}, 1e-6));
}

TEST_F(TrackedPois, TurnTheMapWithThePoiWhenAskedTo) {
    const auto poi = add("turner", kPark);
    tracking->setIsTrackingRoll(true);
    tracking->startTrackingPoi(poi);
    poi->setOrientation(0.5);
    host.settle();
    // Read back from 0 to a whole turn.
    const auto turnedBy = [&] {
        // A map turned by -0.5 may read as about 5.783, which is a whole turn less 0.5; the
        // remainder brings it back to -0.5.
        return std::remainder(map->rotationAngle(), 2 * std::numbers::pi);
    };
    EXPECT_NEAR(turnedBy(), -0.5, 1e-3);
    tracking->setIsTrackingRoll(false);
    // With the roll switched off the map neither follows to -1.0 nor turns back to 0.
    poi->setOrientation(1.0);
    host.settle();
    EXPECT_NEAR(turnedBy(), -0.5, 1e-3);
}

TEST_F(TrackedPois, AreNotFollowedToTheOriginWhenAbsentOrGone) {
    const auto park = kPark.wgsCoord();
    // Made directly and never added, so the layer exists but holds no POI by this id and there is
    // no position to follow.
    const auto stranger = std::make_shared<Poi>("pois", "nobody", map);
    tracking->startTrackingPoi(stranger);
    host.settle();
    EXPECT_THAT(centreOf(*map), IsAt(kPark, 1e-6)) << "the map stays where it was";
    tracking->stopTracking();

    const auto poi = add("leaving", {park.longitude + 0.002, park.latitude});
    tracking->startTrackingPoi(poi);
    host.settle();
    // Removed while still tracked. The map must rest at the last known place, not keep chasing a
    // POI without a position.
    layer->removePoi("leaving");
    world.runFor(milliseconds(300));
    host.settle();
    EXPECT_THAT(centreOf(*map), IsAt({park.longitude + 0.002, park.latitude}, 1e-6));
    world.drag({200, 150}, {100, 150});
    host.settle();
    // The drag moves the centre east from 0.002. If the map were still held, it would have
    // returned there and stayed below 0.0025.
    EXPECT_GT(centreOf(*map).wgsCoord().longitude, park.longitude + 0.0025)
        << "the map is free again";
}

}  // namespace
}  // namespace orvex::test
