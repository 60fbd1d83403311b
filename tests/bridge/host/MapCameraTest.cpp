/*
 * Checks how a map's camera answers moves, animations, gestures, margins and area fits, by
 * stepping a host frame by frame over a 400 by 300 map. Camera requests are queued and run in the
 * next frame, so a test sends one, advances the world, and then reads the angles, height, centre
 * or screen positions back. The fixture supplies the stepping, a two-finger gesture and the ground
 * area under a screen rectangle. Some tests also make allocations fail or a handler throw, and
 * check that callbacks still arrive once and in order.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>

#include "app/IAppEngine.h"
#include "public_api/values/protocols/MapCameraManagerProtocol.h"
#include "support/base/FailingAllocation.h"
#include "support/host/Lakeside.h"
#include "view/IRenderView.h"

namespace orvex::test {
namespace {

using maps::AreaRect;
using maps::CameraTransform;
using maps::CameraUpdate;
using maps::MapPoint;
using maps::MoveBy;
using std::numbers::pi;
using testing::ElementsAre;
using namespace std::chrono_literals;

// Starts with the map at kCafe on level 12. The middle of the screen is (200, 150), which several
// tests use as the camera's target or pivot. Host is built from world, so world has to be declared
// first.
class MapCamera : public testing::Test {
protected:
    MapCamera() {
        host.start();
        map = addMap(host, kCafe, 12);
    }

    // One frame is enough for a jump, as a queued request runs in the next one. An animation needs
    // runFor() instead.
    void moveNow(const CameraUpdate& update) {
        map->moveCamera(update);
        world.frame();
    }

    /// Two fingers about a point spread by `factor` and turn by `radians`, and lift from rest.
    void twist(const maps::Point& centre, double factor, double radians) {
        constexpr int kSteps = 20;
        const auto send = [&](platform::TouchPhase phase, double part) {
            // The arm grows geometrically, so equal steps scale by equal ratios: with factor 2 it
            // is 30 long at part 0, about 42.4 at 0.5 and 60 at 1. The fingers lie at opposite
            // ends of it, so their midpoint stays at the centre throughout.
            const maps::Point arm =
                maps::Point{std::sin(radians * part), std::cos(radians * part)} *
                (30 * std::pow(factor, part));
            world.window.sendTouches(phase, {{1, centre - arm}, {2, centre + arm}});
            world.frame();
        };
        send(platform::TouchPhase::Began, 0);
        for (int step = 1; step <= kSteps; ++step) {
            send(platform::TouchPhase::Moved, double(step) / kSteps);
        }
        // The fingers hold still before they lift, so that the lift carries no speed from the last
        // step. The longer run after it lets whatever the gesture started come to rest.
        world.runFor(200ms);
        send(platform::TouchPhase::Ended, 1);
        world.runFor(500ms);
    }

    /// The area of the ground that lies under a rectangle of a map with north up.
    AreaRect areaUnder(const maps::Rect& rect) const {
        // Screen y grows downwards, so the south-west corner is the rectangle's bottom left and
        // the north-east one its top right. On a turned map these two points would no longer be
        // those corners.
        return {map->getPosition({rect.x, rect.y + rect.height}),
                map->getPosition({rect.x + rect.width, rect.y})};
    }

    Lakeside world{{400, 300}, 2};
    TestHost host{world};
    std::shared_ptr<maps::OrvexMap> map;
};

// In degrees of longitude, to compare directly with the coordinates that the tests write down.
double widthOf(const AreaRect& area) {
    return area.northEast().wgsCoord().longitude - area.southWest().wgsCoord().longitude;
}

double heightOf(const AreaRect& area) {
    return area.northEast().wgsCoord().latitude - area.southWest().wgsCoord().latitude;
}

TEST_F(MapCamera, AMoveTakesEffectInTheNextFrameAndCallsBackOnce) {
    const auto target = std::make_shared<int>();
    std::vector<MoveBy> moves;
    // One recorder serves both events, so a whole move leaves two entries: one for its start and
    // one for its stop.
    const auto record = [&](const maps::CameraActionEventParam& move) { moves.push_back(move.by); };
    map->addCameraWillMovedEventHandler(target, record);
    map->addCameraStoppedEventHandler(target, record);

    int callbacks = 0;
    map->moveCamera(CameraUpdate::make(MapPoint(127.0, 37.5), 15, *map), [&] { ++callbacks; });
    // Still the old level, because the request is queued and no frame has run yet.
    EXPECT_EQ(map->zoomLevel(), 12);

    host.settle();
    EXPECT_EQ(map->zoomLevel(), 15);
    EXPECT_THAT(centreOf(*map), IsAt({127.0, 37.5}));
    EXPECT_EQ(callbacks, 1);
    EXPECT_THAT(moves, ElementsAre(MoveBy::NoGesture, MoveBy::NoGesture));
    EXPECT_EQ(world.colorAt({200, 150}), kLakeColor);
}

TEST_F(MapCamera, ReadsBackTheAnglesThatItWasGiven) {
    moveNow(CameraUpdate::make(kLake, 16, -pi / 2, 0.5, *map));
    // Rotation reads back as a positive angle within one turn: -pi / 2 + 2 pi = 3 pi / 2.
    EXPECT_NEAR(map->rotationAngle(), 3 * pi / 2, 1e-9);
    EXPECT_NEAR(map->tiltAngle(), 0.5, 1e-9);
    EXPECT_THAT(centreOf(*map), IsAt(kLake));

    // What the factories fill in is what the camera has, so this changes nothing.
    moveNow(CameraUpdate::make(*map));
    EXPECT_NEAR(map->rotationAngle(), 3 * pi / 2, 1e-9);
    EXPECT_THAT(centreOf(*map), IsAt(kLake));
}

TEST_F(MapCamera, AnAngleOfZeroNeverReadsAsAWholeTurn) {
    // Ten angles from 0.05 to 0.95 give rotations from 0.3 to 5.7, all short of a whole turn.
    // Coming back to zero from different values leaves different rounding remainders, and one just
    // below zero must not come out as nearly 2 pi.
    for (double angle = 0.05; angle < 1; angle += 0.1) {
        moveNow(CameraUpdate::make(kLake, 16, 6 * angle, angle, *map));
        map->animateCamera(CameraUpdate::make(6 * angle, 0.0, *map), {.durationInMillis = 20});
        world.runFor(50ms);
        EXPECT_NEAR(map->tiltAngle(), 0, 1e-9) << angle;

        // This change is relative, so it takes the rotation off again: 6 * angle - 6 * angle is
        // zero but for rounding.
        moveNow(CameraUpdate::make(CameraTransform({}, 0, -6 * angle, angle)));
        EXPECT_NEAR(map->rotationAngle(), 0, 1e-9) << angle;
    }
}

TEST_F(MapCamera, ResettingTheOrientationTurnsTheShortWayAboutTheTargetAndCallsBack) {
    moveNow(CameraUpdate::make(kLake, 16, -1.0, 0.5, *map));
    const double height = map->cameraHeight();
    int callbacks = 0;
    map->resetCameraOrientation({.durationInMillis = 200}, [&] { ++callbacks; });

    world.runFor(100ms);
    // A rotation of -1 reads as 2 pi - 1, about 5.283. The short way climbs towards 2 pi, so by
    // now the angle has passed 5.293; the long way would have brought it down instead.
    EXPECT_GT(map->rotationAngle(), 2 * pi - 0.99);
    EXPECT_GT(map->tiltAngle(), 0.01);
    EXPECT_THAT(centreOf(*map), IsAt(kLake));
    EXPECT_EQ(callbacks, 0);

    world.runFor(200ms);
    // Compared exactly: the end has to read as 0, not as 2 pi or as a small remainder.
    EXPECT_EQ(map->rotationAngle(), 0);
    EXPECT_EQ(map->tiltAngle(), 0);
    EXPECT_THAT(centreOf(*map), IsAt(kLake));
    EXPECT_NEAR(map->cameraHeight(), height, 1e-3);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(MapCamera, ALongFlightFacesNorthAtItsTopOnlyIfAskedTo) {
    for (const bool backToNorth : {true, false}) {
        moveNow(CameraUpdate::make(kLake, 17, 1.0, 0, *map));
        map->setBackToNorthDuringAutoElevation(backToNorth);
        map->animateCamera(CameraUpdate::make(kPark, *map),
                           {.autoElevation = true, .durationInMillis = 400});

        std::pair<double, double> heightAndRotation;
        for (int frame = 0; frame < 40; ++frame) {
            world.frame();
            // Pairs compare by their first member, so the maximum keeps the rotation of the
            // highest frame, which is the top of the flight.
            heightAndRotation =
                std::max(heightAndRotation, {map->cameraHeight(), map->rotationAngle()});
        }
        EXPECT_GT(heightAndRotation.first, map->heightAtLevel(14)) << backToNorth;
        EXPECT_NEAR(heightAndRotation.second, backToNorth ? 0 : 1, 0.01);
        // Whatever happened at the top, the flight ends with the rotation of 1 that it began with.
        EXPECT_NEAR(map->rotationAngle(), 1, 1e-6) << backToNorth;
        EXPECT_THAT(centreOf(*map), IsAt(kPark)) << backToNorth;
    }
}

TEST_F(MapCamera, AGesturePivotsAboutTheFingersUnlessItsReferencePointIsLocked) {
    constexpr maps::Point kFingers{100, 100};
    const std::pair<maps::GestureType, std::function<void()>> gestures[] = {
        {maps::GestureType::Zoom, [&] { twist(kFingers, 2, 0); }},
        {maps::GestureType::Rotate, [&] { twist(kFingers, 1, 1); }},
        {maps::GestureType::OneFingerDoubleTap, [&] {
             using enum platform::TouchPhase;
             // The taps follow one another frame by frame, and the 1000 ms afterwards let the zoom
             // that they start run to its end.
             for (const auto phase : {Began, Ended, Began, Ended}) {
                 world.window.sendTouches(phase, {{1, kFingers}});
                 world.frame();
             }
             world.runFor(1000ms);
         }}};
    for (const auto& [type, perform] : gestures) {
        for (const bool locked : {true, false}) {
            SCOPED_TRACE(testing::Message() << "gesture " << int(type) << ", locked " << locked);
            locked ? map->lockReferencePoint(type) : map->unlockReferencePoint(type);
            moveNow(goTo(kLake, *map));
            // A locked reference point puts the pivot in the middle of the map, an unlocked one
            // under the fingers. The remaining point of the two serves as the counter-check.
            const maps::Point pivot = locked ? maps::Point{200, 150} : kFingers;
            const maps::Point other = locked ? kFingers : maps::Point{200, 150};
            const MapPoint underPivot = map->getPosition(pivot);
            const MapPoint underOther = map->getPosition(other);

            perform();
            EXPECT_THAT(map->getPosition(pivot), IsAt(underPivot, 2e-5));
            // The pivot may drift by 2e-5, while the other point has to move by more than ten
            // times that. Without this check a gesture that did nothing would pass.
            EXPECT_THAT(map->getPosition(other), testing::Not(IsAt(underOther, 2e-4)));
        }
    }
}

TEST_F(MapCamera, ConsecutiveAnimationsCallBackInOrderEachAtItsOwnGoal) {
    std::vector<std::pair<int, MapPoint>> arrivals;
    for (int leg = 1; const MapPoint& goal : {kLake, kPark, kCafe}) {
        // The callback runs after the loop has ended, so it keeps its own copy of the number;
        // leg++ also advances the count for the next goal.
        map->animateCamera(goTo(goal, *map), {.consecutive = true, .durationInMillis = 100},
                           [&, leg = leg++] { arrivals.emplace_back(leg, centreOf(*map)); });
    }
    world.runFor(50ms);
    EXPECT_TRUE(arrivals.empty());

    // Three legs of 100 ms take about 300 ms, well within the 550 ms run in all. The centre is
    // read inside the callback, so each entry tells where the camera was at that arrival and not
    // at the last one.
    world.runFor(500ms);
    EXPECT_THAT(arrivals, ElementsAre(testing::Pair(1, IsAt(kLake)), testing::Pair(2, IsAt(kPark)),
                                      testing::Pair(3, IsAt(kCafe))));
}

TEST_F(MapCamera, WithAnimationOffAMoveJumpsButATurnStillTakesItsTime) {
    map->setCameraAnimationEnabled(false);
    map->animateCamera(goTo(kLake, *map), {.durationInMillis = 1000});
    // A single frame is far less than the 1000 ms asked for, so only a jump can have arrived.
    world.frame();
    EXPECT_THAT(centreOf(*map), IsAt(kLake));

    // Of an orientation's update an animation takes only the angles.
    map->animateCamera(CameraUpdate({kPark, 100, 1, 0}, /*orientationOnly=*/true),
                       {.durationInMillis = 100});
    world.runFor(50ms);
    // Half-way through the 100 ms the turn has to be short of its goal of 1, where a jump would
    // already be.
    EXPECT_LT(map->rotationAngle(), 0.9);
    world.runFor(100ms);
    EXPECT_NEAR(map->rotationAngle(), 1, 1e-6);
    // The update named kPark as its place, yet the centre has to stay where the jump left it.
    EXPECT_THAT(centreOf(*map), IsAt(kLake));
}

TEST_F(MapCamera, MarginsAreReportedAndMoveTheTargetToTheMiddleOfWhatIsLeft) {
    const auto updates = std::make_shared<int>();
    map->addMarginUpdatedEventHandler(updates, [&](const auto&) { ++*updates; });
    map->setMargins({.top = 100, .left = 40, .bottom = 20, .right = 0});
    moveNow(goTo(kLake, *map));
    EXPECT_EQ(*updates, 1);
    // Left 40 and right 0 leave 360 across, with the middle at 40 + 180 = 220. Top 100 and bottom
    // 20 leave 180 down, with the middle at 100 + 90 = 190.
    EXPECT_THAT(map->getPosition({220, 190}), IsAt(kLake));
}

TEST_F(MapCamera, AnEndlessViewportIsCutToOneThatCanBeDrawn) {
    const maps::Rect usual = map->viewRect();
    map->setMargins({.left = -50});
    // One width is infinite and the other hugely negative, so the check below takes the absolute
    // value to bound both.
    for (const double width : {HUGE_VAL, -1e10}) {
        map->setViewRect({0, 0, width, 50});
        world.runFor(50ms);
        const auto& view = host.container->getEngine()->getRenderViews().front();
        EXPECT_LE(std::abs(view->getViewport().getRectangle().width), 16384) << width;
    }
    // The usual rectangle is put back and the park drawn, to show that the view still renders
    // after the extreme sizes.
    map->setViewRect(usual);
    map->resetMargins();
    moveNow(goTo(kPark, *map));
    host.settle();
    EXPECT_EQ(world.colorAt(usual.center()), kParkColor);
}

TEST_F(MapCamera, ARelativeMoveLandsInOnePlaceAnimatedOrNot) {
    // Made without a map, this holds differences to add to what the camera has. From rotation 0.5
    // and tilt 0.25 it leads to 0.5 + 0.25 = 0.75 and 0.25 + 0.125 = 0.375. Both rounds start from
    // the same camera, so both have to meet the same numbers.
    const CameraUpdate change = CameraUpdate::make(CameraTransform({0.01, 0.02}, 100, 0.25, 0.125));
    for (const bool animated : {false, true}) {
        moveNow(CameraUpdate::make(kLake, 15, 0.5, 0.25, *map));
        const double height = map->cameraHeight();
        animated ? map->animateCamera(change, {.durationInMillis = 100}) : map->moveCamera(change);
        world.runFor(200ms);

        EXPECT_THAT(centreOf(*map), IsAt({127.01, 37.52})) << animated;
        EXPECT_NEAR(map->cameraHeight(), height + 100, 1e-3) << animated;
        EXPECT_NEAR(map->rotationAngle(), 0.75, 1e-6) << animated;
        EXPECT_NEAR(map->tiltAngle(), 0.375, 1e-6) << animated;
    }
}

TEST_F(MapCamera, AnAreaIsShownWholeBetweenTheMarginsWithATenthToSpare) {
    const AreaRect wide({126.9, 37.49}, {127.1, 37.51});
    const AreaRect tall({126.99, 37.4}, {127.01, 37.6});

    moveNow(CameraUpdate::make(wide));
    AreaRect shown = areaUnder({0, 0, 400, 300});
    // A union equal to the shown area means that the wanted one lies wholly inside it.
    EXPECT_EQ(AreaRect::unionOf(shown, wide), shown);
    // The area is 0.2 degrees wide, and a tenth more makes 0.22. It is ten times as wide as it is
    // high in degrees, so the width decides the fit.
    EXPECT_NEAR(widthOf(shown), 0.22, 1e-4);

    map->setMargins({.top = 100, .left = 40, .bottom = 20});
    moveNow(CameraUpdate::make(tall));
    // The margins leave x from 40 to 400 and y from 100 to 280, and the area has to fit into that
    // part alone. Here its height decides.
    shown = areaUnder({40, 100, 359, 180});
    EXPECT_EQ(AreaRect::unionOf(shown, tall), shown);
    EXPECT_NEAR(heightOf(shown), 0.22, 1e-3);

    // After a quarter turn the area's height lies along the screen's width.
    map->resetMargins();
    moveNow(CameraUpdate::make(kLake, 12, pi / 2, 0, *map));
    moveNow(CameraUpdate::make(tall));
    // On a turned map the screen's corners no longer match the compass in the usual way, so the
    // bounds are built from a list of points rather than from a named south-west and north-east
    // pair.
    EXPECT_NEAR(
        heightOf(AreaRect(std::vector{map->getPosition({0, 0}), map->getPosition({400, 300})})),
        0.22, 1e-3);
}

TEST_F(MapCamera, AnAreaComesNoCloserThanItsLevelLimit) {
    // Both corners are the same point, which would fit from any height, so the limit of 14 alone
    // decides.
    moveNow(CameraUpdate::make(AreaRect(kLake, kLake), 14));
    EXPECT_NEAR(map->cameraHeight(), map->heightAtLevel(14), 1e-6);
    EXPECT_EQ(map->zoomLevel(), 14);
}

TEST_F(MapCamera, MarginsThatLeaveNothingAreLeftOutOfTheFit) {
    const CameraUpdate update = CameraUpdate::make(AreaRect(kLake, kPark));
    moveNow(update);
    const double height = map->cameraHeight();
    // On a map 400 wide, 200 on both sides leaves 0 and 300 leaves -200. In both cases the height
    // has to equal the one found without margins.
    for (const double margin : {200.0, 300.0}) {
        map->setMargins({.left = margin, .right = margin});
        moveNow(update);
        EXPECT_NEAR(map->cameraHeight(), height, 1e-3) << margin;
    }
}

TEST_F(MapCamera, ALevelsHeightIsHalfWayToTheNextAndComesFromTheMapsRange) {
    // Each level halves the height, so half-way to the next is three quarters of a level's own.
    const auto camera = map->engineInterface()->fetch<bridge::MapCameraManagerProtocol>();
    const std::int64_t least = map->minLevel();
    const std::int64_t most = map->maxLevel();
    ASSERT_LT(least, most);
    for (std::int64_t level = least; level <= most; ++level) {
        const double own = camera->getHeightAtLevel(level, /*middle=*/false, "map");
        EXPECT_NEAR(map->heightAtLevel(level) / own, 0.75, 1e-12) << level;
        // The least level has none before it to compare with.
        if (level > least) {
            EXPECT_NEAR(camera->getHeightAtLevel(level - 1, false, "map") / own, 2, 1e-12);
        }
    }
    // A level outside the range gets the height of the nearest end of the range.
    EXPECT_EQ(map->heightAtLevel(least - 3), map->heightAtLevel(least));
    EXPECT_EQ(map->heightAtLevel(most + 3), map->heightAtLevel(most));
}

TEST_F(MapCamera, APointAboveTheHorizonFindsTheGroundBehindTheCamera) {
    moveNow(CameraUpdate::make(kLake, 15, 0, 0.5, *map));
    const double tilt = map->tiltAngle();
    const double height = map->cameraHeight();
    // The cotangent used below grows without bound as the tilt nears zero, so the sum needs a
    // camera that is clearly tilted.
    ASSERT_GT(tilt, 0.1);

    // Far enough up that the ray points along the camera's own up, away from the ground.
    const auto camera = map->engineInterface()->fetch<bridge::MapCameraManagerProtocol>();
    const MapPoint sky = camera->getMapPoint("map", 200, -1000000);

    // The camera stands height * tan(tilt) south of its target; going back along its up, the ray
    // meets the ground a further height * cot(tilt) to the south.
    const auto target = maps::MapCoordConverter::fromWGS84ToOrvex(kLake.wgsCoord());
    const auto ground = maps::MapCoordConverter::fromWGS84ToOrvex(sky.wgsCoord());
    EXPECT_NEAR(ground.x, target.x, 1e-3 * height);
    // For a tilt of 0.5 the tangent is about 0.546 and the cotangent about 1.830, so the ground
    // point lies some 2.38 heights south of the target. The difference is positive because y grows
    // northwards in these coordinates.
    EXPECT_NEAR(target.y - ground.y, height * (std::tan(tilt) + 1 / std::tan(tilt)), 1e-2 * height);
}

TEST_F(MapCamera, CanShowAgreesWithWhatIsOnTheScreen) {
    moveNow(goTo(kLake, *map));
    // On the present screen the two corners lie 380 apart across and 100 apart down.
    const AreaRect area = areaUnder({10, 100, 380, 100});
    const std::vector corners{area.southWest(), area.northEast()};

    EXPECT_TRUE(map->canShow(corners, 15));
    // One level closer doubles the 380 to 760, more than the 400 there are. In the checks that
    // follow, a view 370 wide is too narrow, a quarter turn lays the 380 along a height of 300,
    // and 380 * 1.1 = 418 is again over 400.
    EXPECT_FALSE(map->canShow(corners, 16));
    EXPECT_FALSE(map->canShow(corners, 15, maps::Rect{0, 0, 370, 300}));
    EXPECT_FALSE(map->canShow(corners, 15, std::nullopt, pi / 2));
    EXPECT_FALSE(map->canShow(corners, 15, std::nullopt, 0, 1.1f));
    // From further away the corners would take up less of the screen, so it is the level below the
    // map's least that makes the answer no.
    EXPECT_FALSE(map->canShow(corners, map->minLevel() - 1));
}

TEST_F(MapCamera, RecoversFromAGoalThatIsNoPlace) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    // The goals are not-a-number throughout, a latitude beyond the pole with a negative height,
    // magnitudes far out of range, and an area made of no points.
    const CameraUpdate nonsense[] = {
        CameraUpdate::make(maps::CameraPosition({kNan, kNan}, kNan, kNan, kNan)),
        CameraUpdate::make(maps::CameraPosition({127, 100}, -1, 0, 0)),
        CameraUpdate::make(maps::CameraPosition({1e300, 90}, 1e300, 1e300, 1e300)),
        CameraUpdate::make(AreaRect(std::vector<MapPoint>())),
    };
    for (const CameraUpdate& update : nonsense) {
        int callbacks = 0;
        map->moveCamera(update, [&] { ++callbacks; });
        map->animateCamera(update, {.durationInMillis = 30}, [&] { ++callbacks; });
        world.runFor(100ms);
        // The jump and the animation both have to call back even though neither has a usable goal.
        // The ordinary move after them shows that the camera kept nothing that spoils later
        // requests.
        EXPECT_EQ(callbacks, 2);

        moveNow(goTo(kLake, *map));
        EXPECT_THAT(centreOf(*map), IsAt(kLake));
    }
}

// Where memory runs short in the frame that runs a camera request, from each of its allocations on
// in turn, each request still calls back once, in its turn: one that failed before the camera took
// it on calls back then, and does not take the callback of the next request. The callbacks count
// without allocating, as they may run while memory is short.
// Those that read the map's camera read it through the map's camera manager, made with the map.
TEST_F(MapCamera, EveryFactoryOfAMoveAllocatesNothingThoseReadingTheMapsCameraToo) {
    host.settle();
    moveNow(CameraUpdate::make(kPark, 14, 0.5, 0.3, *map));
    const std::pair<const char*, std::function<CameraUpdate()>> factories[] = {
        {"where it is", [&] { return CameraUpdate::make(*map); }},
        {"a point", [&] { return CameraUpdate::make(kCafe, *map); }},
        {"a level", [&] { return CameraUpdate::make(std::int64_t{13}, *map); }},
        {"angles", [&] { return CameraUpdate::make(0.2, 0.1, *map); }},
        {"a point and a level", [&] { return CameraUpdate::make(kCafe, 13, *map); }},
        {"all", [&] { return CameraUpdate::make(kCafe, 13, 0.2, 0.1, *map); }},
        {"a position",
         [] { return CameraUpdate::make(maps::CameraPosition(kCafe, 900, 0.2, 0.1)); }},
        {"a transform", [] { return CameraUpdate::make(CameraTransform({}, 100, 0.2, 0.1)); }},
        {"an area", [] { return CameraUpdate::make(AreaRect(kCafe, kPark), 15); }},
    };
    for (const auto& [name, factory] : factories) {
        // Made while memory is available, as the value to compare with. No frame runs in between,
        // so the camera stays put and the factory has to give the same again.
        const CameraUpdate whole = factory();
        std::optional<CameraUpdate> made;
        bool ranShort = false;
        {
            // Allocations fail from the first one until the scope ends. The results are checked
            // outside it, as reporting them may itself allocate.
            const FailingAllocation failing(0, 1L << 40);
            // Catching the exception lets the failure be reported under the factory's name and the
            // remaining factories still be tried.
            try {
                made = factory();
            } catch (const std::bad_alloc&) {
            }
            ranShort = FailingAllocation::hasFailed();
        }
        EXPECT_FALSE(ranShort) << name;
        EXPECT_EQ(made, whole) << name;
    }
}

TEST_F(MapCamera, EachRequestCallsBackItsOwnCallbackWhereMemoryRanShortInItsFrame) {
    using Request = std::function<void(maps::OrvexMap&, std::function<void()>)>;
    const std::pair<const char*, Request> requests[] = {
        {"jump", [](maps::OrvexMap& map,
                    auto callback) { map.moveCamera(goTo(kPark, map), std::move(callback)); }},
        {"animation",
         [](maps::OrvexMap& map, auto callback) {
             map.animateCamera(goTo(kPark, map), {.durationInMillis = 1000}, std::move(callback));
         }},
        {"turn to north",
         [](maps::OrvexMap& map, auto callback) {
             map.resetCameraOrientation({.durationInMillis = 1000}, std::move(callback));
         }},
    };
    host.settle();
    for (const auto& [name, request] : requests) {
        // Each round lets one more allocation succeed before the shortage begins. The loop ends
        // with the first round in which the frame ran without a failed allocation.
        for (long allowed = 0;; ++allowed) {
            // In the order heard; 0 for not yet.
            int heard = 0;
            int first = 0;
            int second = 0;
            // A first call stores its place in the order and a second one overwrites that with -1.
            // So (1, 2) is the good result, (2, 1) means swapped callbacks, and a 0 means one that
            // has not come.
            request(*map, [&] { first = first == 0 ? ++heard : -1; });
            bool ranShort = false;
            {
                // The request was made above with memory available, so the shortage covers just
                // the frame that runs it.
                const FailingAllocation failing(allowed, 1L << 40);
                world.frame();
                ranShort = FailingAllocation::hasFailed();
            }
            // It cuts the first short, and so ends it, if that was taken on.
            map->moveCamera(goTo(kLake, *map), [&] { second = second == 0 ? ++heard : -1; });
            world.frame();
            world.frame();
            ASSERT_EQ(std::pair(first, second), std::pair(1, 2))
                << name << ", from allocation " << allowed;
            if (!ranShort) {
                break;
            }
        }
    }
}

// A request cut short before the camera took it on, here by a handler of the move's start that
// throws, calls back in its turn, and the next request's callback stays the next request's.
TEST_F(MapCamera, ARequestCutShortBeforeTheCameraTookItOnCallsBackInItsTurn) {
    host.settle();
    const auto target = std::make_shared<int>();
    bool throwing = true;
    map->addCameraWillMovedEventHandler(target, [&](const maps::CameraActionEventParam&) {
        // exchange() clears the flag as it reads it, so the handler throws on the first move and
        // lets the second one pass.
        if (std::exchange(throwing, false)) {
            throw std::runtime_error("a handler that fails");
        }
    });
    std::vector<std::string> heard;
    map->moveCamera(goTo(kPark, *map), [&] { heard.emplace_back("first"); });
    world.frame();
    EXPECT_THAT(heard, ElementsAre("first"));
    map->moveCamera(goTo(kLake, *map), [&] { heard.emplace_back("second"); });
    world.frame();
    // The whole list is compared, so a repeated "first" during the second move would fail here as
    // well.
    EXPECT_THAT(heard, ElementsAre("first", "second"));
    EXPECT_THAT(centreOf(*map), IsAt(kLake));
}

TEST_F(MapCamera, ADragPansUnlessThatIsSwitchedOff) {
    const auto target = std::make_shared<int>();
    std::vector<MoveBy> moves;
    map->addCameraStoppedEventHandler(
        target, [&](const maps::CameraActionEventParam& move) { moves.push_back(move.by); });

    map->setGestureEnable(maps::GestureType::Pan, false);
    map->setGestureEnable(static_cast<maps::GestureType>(18), false);
    map->setGestureEnable(static_cast<maps::GestureType>(-1), false);
    world.drag({300, 150}, {100, 150});
    EXPECT_THAT(centreOf(*map), IsAt(kCafe));

    map->setGestureEnable(maps::GestureType::Pan, true);
    world.drag({300, 150}, {100, 150});
    // Dragging 200 to the left pulls the ground west under the screen, so the centre moves east
    // and its longitude grows.
    EXPECT_GT(centreOf(*map).wgsCoord().longitude, kCafe.wgsCoord().longitude + 0.001);
    // Two drags leave one entry: the one made while panning was off raised no stop event.
    EXPECT_THAT(moves, ElementsAre(MoveBy::Pan));
}

}  // namespace
}  // namespace orvex::test
