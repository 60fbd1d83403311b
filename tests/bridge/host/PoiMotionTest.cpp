/*
 * Checks how POIs move and turn, and how one that shares its position or its whole transform takes
 * others along. The tests add POIs through the fixture, link a leader to its followers, start
 * timed moves and let a set stretch of time run, then compare longitudes, orientations or colours.
 * A share of the position carries place alone; a share of the transform carries place and heading.
 * The paths run due east, so longitude alone tells how far a POI has come.
 */
#include <numbers>

#include "support/base/LogCapture.h"
#include "support/host/Lakeside.h"

namespace orvex::test {
namespace {

using maps::MapPoint;
using maps::Poi;
using std::chrono::milliseconds;

constexpr double kPi = std::numbers::pi;

/// A red square, 20 points a side on this screen.
maps::ImagePtr square() {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 40 * 40; ++i) {
        pixels.insert(pixels.end(), {0xFF, 0x00, 0x00, 0xFF});
    }
    return maps::Image::FromPixels(40, 40, std::move(pixels));
}

/// Places east of the park, in degrees.
MapPoint east(double degrees) {
    const auto park = kPark.wgsCoord();
    return {park.longitude + degrees, park.latitude};
}

// A POI without a position, such as a removed one, reads as 0.0; two of them would therefore
// compare equal.
double longitudeOf(const std::shared_ptr<Poi>& poi) {
    const auto at = poi->position();
    return at ? at->wgsCoord().longitude : 0.0;
}

class MovingPois : public testing::Test {
protected:
    MovingPois() {
        host.start();
        map = addMap(host, kPark, 15);
        labels = map->getLabelManager();
        maps::PerLevelPoiStyle look{.iconStyle = {.symbol = square()}, .level = 0};
        look.iconStyle.transition = {maps::TransitionType::None, maps::TransitionType::None};
        labels->addPoiStyle({.styleID = "red", .styles = {look}});
        layer = labels->addLabelLayer({.layerID = "pois"});
    }

    std::shared_ptr<Poi> add(const std::string& id, const MapPoint& at = kPark) {
        bool built = false;
        auto poi = layer->addPoi({.styleID = "red", .itemID = id}, at,
                                 [&](const std::shared_ptr<Poi>&) { built = true; });
        EXPECT_TRUE(world.runUntil([&] { return built; }));
        poi->show();
        return poi;
    }

    LogCapture log;
    Lakeside world;
    TestHost host{world};
    std::shared_ptr<maps::OrvexMap> map;
    std::shared_ptr<maps::LabelManager> labels;
    std::shared_ptr<maps::LabelLayer> layer;
};

TEST_F(MovingPois, APathCarriesItsFollowerAndAPathWithoutPlacesChangesNothing) {
    const auto leader = add("leader");
    const auto follower = add("follower", east(0.001));
    leader->sharePositionWithPoi(follower);
    leader->moveOnPath({kPark, east(0.002), east(0.004)}, 1000, 4.0f, 10'000.0f);
    // Its own move ends at the leader's first step.
    follower->moveAt(east(0.01), 5000);
    // Half of the 1000 ms path is done: the leader is somewhere between 0.001 and 0.004 degrees
    // east. The follower, sent to 0.01 over 5000 ms, is exactly where the leader is, because the
    // leader's step overrides its own move.
    world.runFor(milliseconds(500));
    const double halfway = longitudeOf(leader);
    EXPECT_GT(halfway, kPark.wgsCoord().longitude + 0.001);
    EXPECT_LT(halfway, kPark.wgsCoord().longitude + 0.004);
    EXPECT_DOUBLE_EQ(longitudeOf(follower), halfway) << "the follower is in tow";

    // An empty path is ignored rather than ending the current one. After 500 + 100 + 600 ms the
    // 1000 ms path has reached its end at 0.004.
    leader->moveOnPath({}, 100);
    world.runFor(milliseconds(100));
    EXPECT_GT(longitudeOf(leader), halfway) << "the path under way goes on";
    world.runFor(milliseconds(600));
    EXPECT_NEAR(longitudeOf(leader), kPark.wgsCoord().longitude + 0.004, 1e-4);
    EXPECT_DOUBLE_EQ(longitudeOf(follower), longitudeOf(leader));

    // Moving the follower leaves its leader where it is.
    follower->moveAt(kPark, 100);
    world.runFor(milliseconds(200));
    EXPECT_NEAR(longitudeOf(follower), kPark.wgsCoord().longitude, 1e-9);
    EXPECT_NEAR(longitudeOf(leader), kPark.wgsCoord().longitude + 0.004, 1e-4);
}

TEST_F(MovingPois, ATurningPathTurnsTheTransformFollowersAndASetPositionEndsIt) {
    const auto leader = add("leader");
    const auto turned = add("turned");
    const auto placed = add("placed");
    leader->shareTransformWithPoi(turned);
    leader->sharePositionWithPoi(placed);
    // Northwards: the heading, from north towards east, is 0 when it starts; east is a quarter.
    const auto park = kPark.wgsCoord();
    // An orientation other than the path's, so that the quarter turn measured below can have come
    // from the path alone.
    leader->setOrientation(1.0);
    leader->moveAndRotateOnPath({kPark, {park.longitude + 0.004, park.latitude}}, 0.0f, 1000, 4.0f,
                                10'000.0f);
    world.runFor(milliseconds(400));
    EXPECT_NEAR(leader->orientation(), kPi / 2, 1e-3);
    EXPECT_NEAR(turned->orientation(), kPi / 2, 1e-3);
    EXPECT_NEAR(placed->orientation(), 0.0, 1e-9) << "a follower of the position does not turn";
    EXPECT_DOUBLE_EQ(longitudeOf(turned), longitudeOf(leader));

    // Set at 400 of 1000 ms. If the path were still alive, the next 300 ms would carry the leader
    // away from the park again.
    leader->setPosition(kPark);
    world.runFor(milliseconds(300));
    EXPECT_NEAR(longitudeOf(leader), park.longitude, 1e-9) << "the path has ended";
    EXPECT_NEAR(longitudeOf(turned), park.longitude, 1e-9);

    // A rotation turns the followers of the transform; a plain setting turns the leader alone.
    leader->rotateAt(-1.0, 100);
    world.runFor(milliseconds(200));
    EXPECT_NEAR(turned->orientation(), -1.0, 1e-4);
    leader->setOrientation(0.5);
    world.runFor(milliseconds(50));
    EXPECT_NEAR(leader->orientation(), 0.5, 1e-6);
    EXPECT_NEAR(turned->orientation(), -1.0, 1e-4);
}

TEST_F(MovingPois, ASharePastItsLeaderIsIgnored) {
    const auto a = add("a");
    const auto b = add("b");
    const auto c = add("c");
    a->sharePositionWithPoi(b);
    b->shareTransformWithPoi(c);
    // a leads b and b leads c, so c, a itself and b are each refused as leaders of a. Moving a to
    // 0.002 then reaches c through b, while moving c leaves a behind.
    c->sharePositionWithPoi(a);  // A ring through both kinds.
    a->sharePositionWithPoi(a);
    b->sharePositionWithPoi(a);
    world.frame();
    a->moveAt(east(0.002), 100);
    world.runFor(milliseconds(200));
    EXPECT_NEAR(longitudeOf(c), kPark.wgsCoord().longitude + 0.002, 1e-9);
    c->moveAt(kPark, 100);
    world.runFor(milliseconds(200));
    EXPECT_NEAR(longitudeOf(a), kPark.wgsCoord().longitude + 0.002, 1e-9) << "c leads nobody";

    // Once the chain is broken, the same share is taken.
    a->removeSharePositionWithPoi(b);
    // With a and b parted the chain is b, c, a, which has no ring, and moving c now takes a along.
    c->sharePositionWithPoi(a);
    c->moveAt(east(0.001), 100);
    world.runFor(milliseconds(200));
    EXPECT_NEAR(longitudeOf(a), kPark.wgsCoord().longitude + 0.001, 1e-9);
}

TEST_F(MovingPois, FollowersGoOnWhenTheirLeaderIsRemovedMidMove) {
    const auto leader = add("leader");
    const auto follower = add("follower");
    leader->shareTransformWithPoi(follower);
    leader->moveOnPath({kPark, east(0.004)}, 1000, 4.0f, 10'000.0f);
    follower->rotateAt(2.0, 2000);
    world.runFor(milliseconds(300));
    layer->removePoi("leader");
    world.runFor(milliseconds(300));
    // Taken 300 ms after the removal; an equal value 300 ms later shows that the follower has
    // stopped part of the way along.
    const double stopped = longitudeOf(follower);
    world.runFor(milliseconds(300));
    EXPECT_DOUBLE_EQ(longitudeOf(follower), stopped);
    EXPECT_FALSE(leader->position().has_value());
    // Together 2400 ms have passed, more than the 2000 ms of the follower's own rotation. The
    // leader's path moved without turning, so it did not cut that rotation short.
    world.runFor(milliseconds(1500));
    EXPECT_NEAR(follower->orientation(), 2.0, 1e-4) << "its own turn went on";
}

TEST_F(MovingPois, AShapeFollowsTheTransformOfItsLeader) {
    auto& shapes = *map->getShapeManager();
    shapes.addPolygonStyleSet(
        {.styleSetID = "blue", .styles = {{.styles = {{.color = maps::Color::Hex(0x0000FF)}}}}});
    const auto shapeLayer = shapes.addShapeLayer("shapes", 10000);
    const auto corner = [&](double dx, double dy) {
        return map->getPosition({200 + dx, 150 + dy});
    };
    int built = 0;
    const auto blue = shapeLayer->addMapPolygonShape(
        {.shapeID = "blue",
         .styleID = "blue",
         .polygons = {maps::MapPolygon(
             {corner(-30, 30), corner(30, 30), corner(30, -30), corner(-30, -30)}, {}, 0)}},
        [&](const auto& shape) { built += shape != nullptr; });
    ASSERT_TRUE(world.runUntil([&] { return built == 1; }));
    blue->show();
    const auto leader = add("leader", map->getPosition({200, 150}));
    // Hidden, so that its red icon does not cover the blue where the colour is read; it leads all
    // the same.
    leader->hide();
    leader->shareTransformWithShape(blue);
    leader->moveAt(map->getPosition({300, 150}), 100);
    // The square spans 60 points around (200, 150) and moves 100 to the right, to between 270 and
    // 330, which leaves its old middle bare.
    world.runFor(milliseconds(300));
    host.settle();
    EXPECT_EQ(world.colorAt({300, 150}), 0x0000FFFFu);
    EXPECT_EQ(world.colorAt({200, 150}), kParkColor);
}

}  // namespace
}  // namespace orvex::test
