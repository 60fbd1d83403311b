/*
 * Tests requested camera moves: jumps, timed moves, rotations and queues of them. A test asks for
 * a move, lets frames of a chosen length pass, and compares the eye, the target and the angles
 * with the expected way. The rig also records begin, end and callback events in order, and
 * takeEvents empties that record, so each check sees only what came since the last one. A jump
 * reports its end before its callback, a timed move the other way round.
 */
#include "app/api/map/MapCameraManager.h"

#include <new>

#include "support/engine_api/CameraRig.h"
#include "support/map/MapView.h"
#include "support/math/Matchers.h"

namespace orvex::app::api {
namespace {

using namespace std::chrono_literals;
using event::CameraApplicationEventType;
using math::Vector3d;
using test::angles;
using test::IsNear;
using testing::ElementsAre;
using testing::IsEmpty;

class CameraMoves : public test::CameraRig {
protected:
    /// The length of the view's diagonal at the level of the start height, which is 16.
    static constexpr double kScreen = 1000 * 2 * test::kHalfWorld / 512 / (1 << 16);

    // Moves along x only. The last three arguments of moveAt ask for the rise over a via point,
    // for queueing behind the moves under way, and for a callback event.
    void moveTo(double x, std::uint32_t duration, bool consecutive = false) {
        moves->moveAt({x, 0, kStartHeight}, duration, false, consecutive, true);
    }
};

TEST_F(CameraMoves, AJumpPutsItsTargetInTheCentreOfTheVirtualViewport) {
    view->setViewport({100, 50, 600, 500});
    view->setVirtualViewport({200, 0, 400, 300});
    Vector3d reported;
    const auto listener = cameraEvents->subscribe<event::CameraApplicationEvent>(
        CameraApplicationEventType::MoveEnded,
        [&](const event::CameraApplicationEvent& event) { reported = event.getPosition(); });

    transformEvents = 0;
    moves->jumpAt({14e6, 4.5e6, 2000}, angles(45, 30), true);
    // The middle of the virtual viewport: 200 + 400 / 2 = 400 and 0 + 300 / 2 = 150.
    EXPECT_THAT(view->project2d({14e6, 4.5e6, 0}), IsNear(400, 150, 1e-3));
    EXPECT_NEAR(tilt(), 45, 1e-6);
    EXPECT_THAT(takeEvents(), ElementsAre("begin", "end", "callback"));
    EXPECT_EQ(reported, eye());
    // Position and angles must go to the camera together; setting them one after the other would
    // announce a state between the two.
    EXPECT_EQ(transformEvents, 1);

    // Without a position the target stays and only the angles change. The tilt of 80 is cut to the
    // limit of 54, while the heading is taken as it is.
    moves->jumpAt(angles(80, -100), false);
    EXPECT_THAT(target(), IsNear(14e6, 4.5e6, 2000, 1e-3));
    EXPECT_NEAR(tilt(), 54, 1e-4);
    EXPECT_NEAR(turn(), -100, 1e-6);
    EXPECT_THAT(takeEvents(), ElementsAre("begin", "end"));
}

TEST_F(CameraMoves, AfterAJumpToFullTiltTheGroundReachesTheTopEdge) {
    moves->jumpAt(angles(54, 0), false);
    // A projected depth below 1 puts the ground under the top left corner in front of the far
    // plane.
    EXPECT_LT(view->project(groundAt({0, 0})).z, 1.0);
}

TEST_F(CameraMoves, AResizedViewStillReachesTheTopEdgeAndStaysWhereItIs) {
    view->setViewport({0, 0, 800, 200});
    moves->jumpAt(angles(54, 0), false);
    const Vector3d before = eye();
    takeEvents();

    // A viewport without area has no aspect ratio. Passing through it must leave the camera able
    // to take up the next size.
    view->setViewport({0, 0, 0, 0});
    view->setViewport({0, 0, 300, 600});
    EXPECT_LT(view->project(groundAt({0, 0})).z, 1.0);
    EXPECT_EQ(eye(), before);
    EXPECT_THAT(takeEvents(), IsEmpty());
}

TEST_F(CameraMoves, AJumpBeyondTheLimitsLandsOnThemAndStays) {
    for (const double tilt : {0, 45}) {
        // One position too far sideways, one too high and one too low, each tried upright and
        // tilted.
        for (const Vector3d& position :
             {Vector3d(1e9, -1e9, 1000), Vector3d(1e6, 0, 1e12), Vector3d(0, 0, -5)}) {
            moves->jumpAt(position, angles(tilt, 0), false);
            const Vector3d landed = eye();
            EXPECT_LT(std::max(std::abs(target().x), std::abs(target().y)), test::kHalfWorld);
            EXPECT_GE(landed.z, moves->getCameraHeightPerLevel(23));
            EXPECT_LE(landed.z, 0.7 * moves->getCameraHeightPerLevel(0));

            // A move by nothing still applies the limits of a move in every frame. If they
            // differed from those of a jump, the camera would drift away from where it landed.
            moves->moveBy({}, {}, 100, false, false, false);
            for (int frame = 0; frame < 8; ++frame) {
                engine.frame();
                ASSERT_THAT(eye(), IsNear(landed, 1e-3)) << tilt << " " << position.toString();
            }
        }
    }
    // The last position tried was too low with a tilt of 45 degrees: raising it to the limit must
    // not shift the target sideways.
    EXPECT_THAT(target().xy(), IsNear(0, 0, 1e-6));
}

TEST_F(CameraMoves, ValuesThatAreNotNumbersLeaveTheCameraAlone) {
    const double nan = std::nan("");
    moves->jumpAt({nan, 0, 500}, math::EulerAngled(0, nan, 0), false);
    moves->moveBy({0, 0, INFINITY}, {0, 0, nan}, 0, true, false, true);
    // The same time as for a move that goes nowhere in the table of the next test, so the bad
    // values count as no change while the move itself still runs.
    EXPECT_EQ(millisecondsToEnd(), 160);
    EXPECT_THAT(eye(), IsNear(0, 0, kStartHeight, 1e-6));
}

TEST_F(CameraMoves, AnAutomaticDurationSuitsTheWay) {
    // The rows fit 10 ms a degree and 200 ms a screen: 45 degrees take 450 ms and 2.5 screens 500
    // ms. The shortest move takes 160 ms, and long ones stop at 1000 ms for a turn and 2500 ms for
    // a way.
    const struct {
        Vector3d position;
        double turn;
        int duration;
    } cases[] = {
        {{0, 0, 1000}, 0, 160},
        {{0, 0, 1000}, 45, 450},
        {{0, 0, 1000}, 170, 1000},
        {{2.5 * kScreen, 0, 1000}, 0, 500},
        {{50 * kScreen, 0, 1000}, 0, 2500},
        {{0, 0, 1000 + 3.5 * kScreen}, 0, 227},  // Measured at level 15, midway to 14.
    };
    for (const auto& c : cases) {
        moves->jumpAt({0, 0, kStartHeight}, angles(0, 0), false);
        engine.frame();
        moves->moveAt(c.position, angles(0, c.turn), 0, false, false, false);
        // Stops 2 ms before the expected end, so that a duration that is too short shows up as
        // well as one that is too long.
        engine.frame(std::chrono::milliseconds(c.duration - 2));
        EXPECT_EQ(millisecondsToEnd(), 2) << c.duration;
        EXPECT_THAT(target(), IsNear(c.position, 1e-6));
    }
}

TEST_F(CameraMoves, ARotationKeepsTheCentreAndAnimatesEvenWithAnimationOff) {
    moves->setEnableCameraAnimation(false);
    moves->moveBy({70, 80, 0}, angles(30, 0), 500, false, false, true);
    // With animation off, the 500 ms are ignored and the events come in the order of a jump.
    EXPECT_THAT(takeEvents(), ElementsAre("begin", "end", "callback"));

    // A duration of 0 asks for the automatic one: 45 degrees take 450 ms, so 225 ms is half way,
    // at 22.5 degrees.
    moves->rotateAt(angles(50, 45), 0, false, true);
    engine.frame(225ms);
    EXPECT_NEAR(turn(), 22.5, 2);
    EXPECT_THAT(target(), IsNear(70, 80, kStartHeight, 1e-6));
    EXPECT_EQ(millisecondsToEnd(), 225);
    EXPECT_THAT(takeEvents(), ElementsAre("begin", "callback", "end"));
}

TEST_F(CameraMoves, ConsecutiveMovesShareOneBeginAndOneEnd) {
    moveTo(100, 100, true);
    // A queued relative move counts from where the one before it ends: 50 and 200 are added to
    // (100, 0, 1000), which gives the target of (100, 50, 1200) at the end.
    moves->moveBy({0, 50, 200}, angles(0, 10), 100, false, true, true);
    moves->rotateAt(angles(20, 0), 100, true, true);
    engine.frame(100ms);
    EXPECT_THAT(takeEvents(), ElementsAre("begin", "callback"));
    engine.frame(100ms);
    EXPECT_NEAR(turn(), 10, 1e-6);
    engine.frame(100ms);
    // The end waits until the queue is empty, while each move calls back when its own time is
    // over.
    EXPECT_THAT(takeEvents(), ElementsAre("callback", "callback", "end"));
    EXPECT_THAT(target(), IsNear(100, 50, 1200, 1e-6));
}

TEST_F(CameraMoves, ANewMoveCutsTheOthersShortButTheyStillCallBack) {
    moveTo(100, 100);
    moveTo(200, 100, true);
    engine.frame(50ms);
    moveTo(-50, 100);
    // The running move and the waiting one both call back, but share one end, which comes before
    // the new move begins.
    EXPECT_THAT(takeEvents(), ElementsAre("begin", "callback", "callback", "end", "begin"));
    engine.frame(50ms);
    // The first move was cut at x = 50, so half of the way from there to -50 is 0.
    EXPECT_NEAR(eye().x, 0, 1e-6);
    EXPECT_EQ(millisecondsToEnd(), 50);
}

TEST_F(CameraMoves, GettingBackNorthRemovesTheTiltAndThenTheHeading) {
    moves->jumpAt(angles(30, 60), false);
    takeEvents();
    moves->getBackNorth(true);
    // The tilt goes first, in 300 ms; the heading of 60 degrees then takes 600 ms. The two legs
    // count as one move with one set of events.
    engine.frame(300ms);
    EXPECT_NEAR(tilt(), 0, 1e-6);
    EXPECT_NEAR(turn(), 60, 1e-6);
    engine.frame(600ms);
    EXPECT_NEAR(turn(), 0, 1e-6);
    EXPECT_THAT(takeEvents(), ElementsAre("begin", "callback", "end"));

    // With nothing left to undo, the full set of events still comes, within one frame, so a host
    // waiting for the callback is not left hanging.
    moves->getBackNorth(true);
    engine.frame();
    EXPECT_THAT(takeEvents(), ElementsAre("begin", "callback", "end"));
}

TEST_F(CameraMoves, OnlyAFarMoveRisesOverAViaPoint) {
    moves->enableGetBackNorthAtViaPoint(true);
    // The rise is asked for, but two screens are too near for it: the move keeps its 100 ms.
    moves->moveAt({2 * kScreen, 0, kStartHeight}, angles(0, 40), 100, true, false, false);
    EXPECT_EQ(millisecondsToEnd(), 100);

    moves->moveBy({10000, 0, 0}, {}, 1000, true, false, false);
    // Rising stretches the move by a fifth: 600 + 599 + 1 = 1200 ms for the 1000 asked for. The
    // via point lies half way, at 5000 along x, and there the heading has gone from 40 to 0, to
    // return by the end.
    engine.frame(600ms);
    EXPECT_THAT(eye(), IsNear(2 * kScreen + 5000, 0, 5000 * 3 * 1.2, 1e-3));
    EXPECT_NEAR(turn(), 0, 1e-6);
    engine.frame(599ms);
    EXPECT_EQ(millisecondsToEnd(), 1);
    EXPECT_NEAR(turn(), 40, 1e-6);
}

TEST_F(CameraMoves, AMoveOfAHiddenViewIsNotReplayedLater) {
    for (const bool consecutive : {false, true}) {
        view->setVisible(false);
        moveTo(5000, 100);
        view->setVisible(true);
        takeEvents();
        moveTo(0, 100, consecutive);
        engine.frame(100ms);
        EXPECT_NEAR(eye().x, 0, 1e-6);
        // The leading callback is the one owed to the hidden move. The single begin and end belong
        // to the new move, which starts where the camera is and not at 5000.
        EXPECT_THAT(takeEvents(), ElementsAre("callback", "begin", "callback", "end"));
    }
}

// A move's end whose delivery ran short costs that event alone: the callback after it still goes,
// so that the host's callbacks keep step with its moves.
TEST_F(CameraMoves, AnEndWhoseDeliveryRanShortStillCallsBack) {
    const auto listener = cameraEvents->subscribe(CameraApplicationEventType::MoveEnded,
                                                  [] { throw std::bad_alloc(); });
    // The listener throws while the end is being delivered, inside this very call, and none of it
    // may reach the caller.
    EXPECT_NO_THROW(moves->jumpAt({14e6, 4.5e6, 2000}, angles(45, 30), true));
    EXPECT_THAT(takeEvents(), ElementsAre("begin", "end", "callback"));
}

TEST_F(CameraMoves, AListenerMayBeginTheNextMove) {
    // Each callback starts the next leg: the first leads to 200 and the second to 300 as a queued
    // move. The third raises the count to 4 and starts nothing.
    int legs = 1;
    const auto listener = cameraEvents->subscribe(CameraApplicationEventType::Callback, [&] {
        if (++legs <= 3) {
            moveTo(100 * legs, 100, legs == 3);
        }
    });
    moveTo(100, 100);
    engine.runFor(400ms);
    EXPECT_NEAR(eye().x, 300, 1e-6);
    EXPECT_EQ(legs, 4);
}

TEST_F(CameraMoves, AMoveBegunInACallbackIsAnnouncedAfterTheEndOfTheLast) {
    bool again = true;
    const auto listener = cameraEvents->subscribe(CameraApplicationEventType::Callback, [&] {
        // Only the first callback starts a move; otherwise the callback of that move would start
        // another, without end.
        if (std::exchange(again, false)) {
            moveTo(200, 100);
        }
    });
    moveTo(100, 100);
    engine.runFor(400ms);
    EXPECT_THAT(takeEvents(), ElementsAre("begin", "callback", "end", "begin", "callback", "end"));
    EXPECT_NEAR(eye().x, 200, 1e-6);

    // Cut short, with a move waiting: the request that cut them waits for the listener's move.
    again = true;
    moveTo(100, 100);
    moveTo(150, 100, true);
    engine.frame(50ms);
    // Cutting the two moves calls back for both, and the first callback starts the move to 200.
    // The move to 300 then runs behind it, so these two share the second begin and end.
    moveTo(300, 100);
    engine.runFor(400ms);
    EXPECT_THAT(takeEvents(), ElementsAre("begin", "callback", "callback", "end", "begin",
                                          "callback", "callback", "end"));
    EXPECT_NEAR(eye().x, 300, 1e-6);
}

class RemovalInACameraEvent : public CameraMoves, public testing::WithParamInterface<int> {};

TEST_P(RemovalInACameraEvent, IsSafe) {
    const auto listener =
        cameraEvents->subscribe(GetParam(), [&] { engine->removeRenderView("map"); });
    // The fixture gives up its shares here and in the next line, so the view is the last owner.
    // Removing the view in the listener then destroys the manager while it is still sending the
    // event. The raw pointer must not be used after that.
    navigation.reset();
    MapCameraManager* const ownedByTheView = std::exchange(moves, nullptr).get();
    ownedByTheView->moveAt(Vector3d(9, 9, 900), 50, false, false, true);
    engine.runFor(100ms);
    EXPECT_THAT(engine->getRenderViews(), IsEmpty());
}

// The numbers are event types as subscribe takes them, with one run for each.
INSTANTIATE_TEST_SUITE_P(BeginEndAndCallback, RemovalInACameraEvent, testing::Values(0, 1, 2));

TEST_F(CameraMoves, ARectangleIsBroughtJustIntoView) {
    view->setVirtualViewport({100, 0, 700, 500});
    // The anchor (0.5, 1) is the middle of the lower edge, so the rectangle covers 360 to 440 by
    // 260 to 300. That lies within the virtual viewport: nothing moves, but the callback still
    // comes.
    moves->moveToEnteringViewport(groundAt({400, 300}), {0.5f, 1}, {80, 40}, 100, true);
    EXPECT_THAT(takeEvents(), ElementsAre("callback"));

    const Vector3d pin = groundAt({20.5f, 560.5f});
    moves->moveToEnteringViewport(pin, {0.5f, 1}, {80, 40}, 100, true);
    engine.frame(100ms);
    // The pin stops half a width inside the left edge, 100 + 80 / 2 = 140, and on the lower edge
    // at 500, as the rectangle stands on it.
    EXPECT_THAT(view->project2d(pin), IsNear(140, 500, 1));
}

TEST_F(CameraMoves, FittedPointsTouchTheEdgesOfTheScreen) {
    // A single point has no extent to fit, so the present position comes back unchanged.
    EXPECT_EQ(moves->getCameraPositionFitScreen({Vector3d(5, 5, 0)}, 1.0), eye());
    const std::vector<Vector3d> points{{100, -900, 0}, {300, 0, 0}, {200, 300, 0}};
    // The fit only computes a position and the jump goes there. The points span 1200 from y = -900
    // to 300, which fill the height of 600 pixels, and their middle, x = 200, falls on pixel 400.
    moves->jumpAt(moves->getCameraPositionFitScreen(points, 1.0), false);
    EXPECT_THAT(view->project2d(points[2]), IsNear(400, 0, 1e-6));
    EXPECT_NEAR(view->project2d(points[0]).y, 600, 1e-6);
}

}  // namespace
}  // namespace orvex::app::api
