/*
 * Sends touches through the engine and checks what the navigation makes of them: pans, pinches,
 * turns, tilts, taps and the coasting after a fast lift. Touches go to the recognizers, whose
 * readings the gesture controllers turn into camera changes as frames pass, so many tests run an
 * extra frame for the camera to catch up. Most checks compare the ground under a finger before and
 * after, or the recorded events, which carry the number of their gesture, as in "begin 5" for a
 * pan. Some tests set the recognizers' state directly or remove the view in the middle of a
 * gesture.
 */
#include <random>

#include "app/api/GesturesManager.h"
#include "app/api/animation/ConstraintorFunc.h"
#include "app/api/controller/INodeController.h"
#include "app/input/touch/TouchEventManager.h"
#include "support/engine_api/CameraRig.h"
#include "support/math/Matchers.h"

namespace orvex::app::api {
namespace {

using namespace std::chrono_literals;
using enum GestureType;
using input::touch::RecognizerState;
using math::Vector3d;
using test::angles;
using test::IsNear;
using testing::ElementsAre;
using testing::IsEmpty;
using Point = test::TestEngine::Point;

constexpr Point kCenter(400, 300);
constexpr Point kAside(300, 350);

class Navigation : public test::CameraRig {
protected:
    // The frame after each move makes it a reading of its own, where several moves without a frame
    // would arrive together.
    void moveFingers(const std::map<int, Point>& points) {
        engine.touchMove(points);
        engine.frame();
    }

    // The fingers lie on both sides of the centre: half is the way from the centre to finger 1, so
    // their distance is twice its length.
    void putDownTwo(Point center, Point half) {
        engine.touchDown(0, center - half);
        engine.touchDown(1, center + half);
        engine.frame();
    }

    void moveTwo(Point center, Point half) {
        moveFingers({{0, center - half}, {1, center + half}});
    }

    /// In the same frame as their last move.
    void liftTwo(Point center, Point half) {
        engine.touchMove({{0, center - half}, {1, center + half}});
        engine.touchUp(0, center - half);
        engine.touchUp(1, center + half);
        engine.frame();
    }

    // Lifts the finger while it is still fast, and the frame after it starts the coast.
    void fling() {
        engine.drag({200, 300}, {500, 300});
        engine.frame();
    }

    void doubleTap(Point point) {
        engine.tap(point);
        engine.tap(point);
    }

    // A pinch from 100 to 100 in no steps: two fingers go down and up without moving.
    void twoFingerTap() { engine.pinch(kAside, 100, 100, 0); }

    // A level reaches from its own height down to that of the next one, which is half as high, so
    // the middle lies at 0.75.
    double middleOfLevel(int level) const { return 0.75 * moves->getCameraHeightPerLevel(level); }

    /// Once the camera has caught up, fingers that stay where they are cost nothing.
    void expectRest() {
        // The time to catch up is spent before counting starts; from then on no frame may be drawn
        // and no transform announced.
        engine.runFor(48ms);
        transformEvents = 0;
        for (int frame = 0; frame < 5; ++frame) {
            EXPECT_FALSE(engine.frame());
        }
        EXPECT_EQ(transformEvents, 0);
    }

    // Gives access to the readings themselves, for gestures set up without fingers. The cast to a
    // reference throws if the manager is of another type.
    input::touch::TouchEventManager& gestureState() {
        return dynamic_cast<input::touch::TouchEventManager&>(
            *engine->getTouchEventManager(view.get()));
    }
};

TEST_F(Navigation, TheGroundStaysUnderADraggingFinger) {
    moves->jumpAt({14e6, 4.5e6, 1000}, angles(40, 70), false);
    takeEvents();
    const Vector3d ground = groundAt(kAside);
    engine.touchDown(0, kAside);
    // A short step, a long one and two of a pixel or so, as neither fast nor slow fingers may lose
    // their ground.
    for (const Point point : {Point(320, 340), Point(600, 100), Point(601, 102), Point(602, 103)}) {
        moveFingers({{0, point}});
        engine.frame();
        EXPECT_THAT(groundAt(point), IsNear(ground, 1e-3));
    }
    expectRest();

    engine.touchUp(0, {602, 103});
    // The finger has rested before lifting, so no coast follows and the ground is still under the
    // last position.
    engine.runFor(32ms);
    EXPECT_THAT(takeEvents(), ElementsAre("begin 5", "end 5"));
    EXPECT_THAT(groundAt({602, 103}), IsNear(ground, 1e-3));
}

TEST_F(Navigation, ADragIntoTheSkyLeavesTheMapWhereItWas) {
    moves->jumpAt(angles(54, 0), false);
    const Vector3d ground = groundAt(kCenter);
    engine.touchDown(0, kCenter);
    // The horizon lies 872 pixels above the centre.
    for (const float y : {-100, -570, -900}) {
        // The three points lie 400, 870 and 1200 pixels above the centre. The first is followed;
        // the second, just below the horizon, and the third, beyond it, must not move the map any
        // further.
        moveFingers({{0, {400, y}}});
        engine.frame();
        EXPECT_THAT(groundAt({400, -100}), IsNear(ground, 1e-3)) << y;
    }
}

TEST_F(Navigation, AFlingCoastsAndEndsOnce) {
    fling();
    const double x = eye().x;
    // The tolerance is about one frame, since the coast ends on a frame and not at an exact time.
    EXPECT_NEAR(millisecondsToEnd(), 450, 17);
    EXPECT_LT(eye().x, x - 100);
    EXPECT_NEAR(eye().y, 0, 1e-6);
    expectRest();
    EXPECT_THAT(takeEvents(), ElementsAre("begin 5", "end 5"));
}

TEST_F(Navigation, AFastGestureCoastsOnlyIfTheHandDoesNotRestBeforeLifting) {
    using Fingers = std::map<int, Point>;
    // Each step moves 20 pixels or turns by 0.1 radians within one frame, which is fast enough to
    // coast if the fingers are lifted at once.
    const auto down = [](float step) { return Fingers{{0, kAside + Point(0, 20 * step)}}; };
    const auto turning = [](float step) {
        const Point half = Point(150, 0).rotate(0.1f * step);
        return Fingers{{0, kAside - half}, {1, kAside + half}};
    };
    const std::pair<GestureType, std::function<Fingers(float)>> gestures[] = {
        {Pan, down}, {TapAndPan, down}, {Rotate, turning}};
    for (const auto& [type, fingersAt] : gestures) {
        // The two rests lie on either side of the limit: after 64 ms the gesture still coasts,
        // after 80 ms it does not.
        for (const auto rest : {64ms, 80ms}) {
            if (type == TapAndPan) {
                // The tap just before is what turns the drag that follows into a TapAndPan instead
                // of a Pan.
                engine.tap(kAside);
            }
            for (const auto& [id, point] : fingersAt(0)) {
                engine.touchDown(id, point);
            }
            for (const float step : {1, 2, 3, 4}) {
                moveFingers(fingersAt(step));
            }
            engine.runFor(rest);
            for (const auto& [id, point] : fingersAt(4)) {
                engine.touchUp(id, point);
            }
            // The lift of two fingers counts as one more frame of their gesture.
            engine.frame(0ms);
            engine.frame(0ms);
            EXPECT_EQ(navigation->getGestureController(type)->isBusy(), rest < 80ms)
                << static_cast<int>(type) << " after " << rest.count();
            // Lets any coast run out, so that the next round starts with idle controllers.
            engine.runFor(1s);
        }
    }
}

TEST_F(Navigation, ASecondDragWithinOneFrameDoesNotUndoTheFirst) {
    engine.touchDown(0, {100, 300});
    moveFingers({{0, {600, 300}}});
    engine.frame();
    const Vector3d ground = groundAt(kAside);

    // Lift and touch fall into the same frame. The leap from (600, 300) to the new place is no
    // movement of a finger and must not pan the map.
    engine.touchUp(0, {600, 300});
    engine.touchDown(0, kAside);
    moveFingers({{0, kCenter}});
    engine.frame();
    EXPECT_THAT(groundAt(kCenter), IsNear(ground, 1e-3));
}

TEST_F(Navigation, ATouchOrARequestedMoveStopsTheCoast) {
    fling();
    engine.touchDown(0, kCenter);
    const Vector3d caught = eye();
    engine.runFor(300ms);
    // The coast stops in the frame of the touch, exactly and not by slowing down.
    EXPECT_EQ(eye(), caught);
    EXPECT_THAT(takeEvents(), ElementsAre("begin 5", "end 5"));
    engine.touchUp(0, kCenter);
    engine.runFor(1s);

    fling();
    moves->jumpAt(Vector3d(7, 8, 900), false);
    engine.runFor(300ms);
    EXPECT_THAT(eye(), IsNear(7, 8, 900, 1e-6));
    // The coast reports its end before the jump begins, so the two never overlap for a listener.
    EXPECT_THAT(takeEvents(), ElementsAre("begin 5", "end 5", "begin", "end"));
}

TEST_F(Navigation, APanEndsARequestedMoveUnlessToldNotTo) {
    moves->moveAt(Vector3d(0, 0, 5000), 2000, false, false, true);
    fling();
    engine.runFor(2s);
    // The move to 5000 had barely begun when the pan cut it, so the height is still near 1000. Its
    // callback comes nevertheless.
    EXPECT_LT(eye().z, 1100);
    EXPECT_THAT(takeEvents(), ElementsAre("begin", "begin 5", "callback", "end", "end 5"));

    // With this setting the move goes on beneath the gesture and reaches its full height.
    moves->setStopOnGesture(false);
    moves->moveAt(Vector3d(0, 0, 5000), 2000, false, false, true);
    fling();
    engine.runFor(2s);
    EXPECT_NEAR(eye().z, 5000, 1e-6);
}

TEST_F(Navigation, APinchZoomsAboutTheFingers) {
    const Vector3d ground = groundAt(kAside);
    putDownTwo(kAside, {100, 0});
    // Fingers a tenth further apart take a tenth off the height: 1000 to 900. Closing by a tenth
    // adds 1.25 times as much, hence the factor 1.125 below. However far the fingers spread, one
    // reading leaves at least a tenth of the height, which is the step from 900 to 90.
    moveTwo(kAside, {110, 0});
    EXPECT_NEAR(eye().z, 900, 1e-3);
    moveTwo(kAside, {99, 0});
    EXPECT_NEAR(eye().z, 900 * 1.125, 1e-3);
    moveTwo(kAside, {280, 0});  // More than twice as far apart within one frame.
    EXPECT_NEAR(eye().z, 90 * 1.125, 1e-3);
    EXPECT_THAT(groundAt(kAside), IsNear(ground, 1e-3));
    expectRest();
    liftTwo(kAside, {280, 0});
    engine.frame();
    EXPECT_THAT(takeEvents(), ElementsAre("begin 7", "end 7"));
}

TEST_F(Navigation, APinchSurvivesFingersThatMeet) {
    putDownTwo(kAside, {100, 0});
    // Closing by half gives 1 + 1.25 * 0.5 = 1.625, and closing fully gives 2.25. From a distance
    // of 0 no ratio can be formed, so the last reading changes nothing.
    for (const float half : {50, 0, 50}) {
        moveTwo(kAside, {half, 0});
    }
    EXPECT_NEAR(eye().z, 1000 * 1.625 * 2.25, 1e-3);
}

TEST_F(Navigation, AFastPinchCoastsAndDoesNotSlideAtTheLimit) {
    engine.pinch(kAside, 100, 400, 5);
    const double height = eye().z;
    engine.runFor(200ms);
    EXPECT_LT(eye().z, height * 0.9);
    EXPECT_THAT(takeEvents(), ElementsAre("begin 7", "end 7"));

    // The jump lands on the lowest height. Zooming in about the fingers from there may not change
    // the height, and must not slide the tilted camera along the ground either.
    moves->jumpAt({0, 0, 0}, angles(50, 0), false);
    const Vector3d lowest = eye();
    putDownTwo(kAside, {100, 0});
    moveTwo(kAside, {150, 0});
    EXPECT_THAT(eye(), IsNear(lowest, 1e-6));
}

TEST_F(Navigation, TapsZoomOneLevel) {
    const Vector3d ground = groundAt(kAside);
    doubleTap(kAside);
    EXPECT_EQ(millisecondsToEnd(), 250);
    EXPECT_NEAR(eye().z, middleOfLevel(17), 1e-3);
    // A double tap zooms in about the finger, whereas the tap with two fingers below zooms out
    // about the centre of the view.
    EXPECT_THAT(groundAt(kAside), IsNear(ground, 1e-3));
    engine.runFor(1s);

    const Vector3d center = target();
    twoFingerTap();
    EXPECT_EQ(millisecondsToEnd(), 250);
    EXPECT_THAT(target(), IsNear(center.x, center.y, middleOfLevel(16), 1e-3));
    EXPECT_THAT(takeEvents(), ElementsAre("begin 1", "end 1", "begin 2", "end 2"));
}

TEST_F(Navigation, TapsAreSafeAtTheLimits) {
    moves->jumpAt(Vector3d(0, 0, 0), false);
    doubleTap(kAside);
    engine.runFor(1s);
    EXPECT_NEAR(eye().z, middleOfLevel(21), 1e-6);

    moves->jumpAt({0, 0, 1e12}, angles(30, 0), false);
    const Vector3d highest = eye();
    // Already at the greatest height, so zooming out has nowhere to go and must not push the
    // tilted camera aside.
    twoFingerTap();
    engine.runFor(1s);
    EXPECT_THAT(eye(), IsNear(highest, 1e-3));
}

TEST_F(Navigation, ATapAndADragDownZoomInAboutTheCentre) {
    engine.tap(kAside);
    engine.touchDown(0, kAside);
    // Until the zoom is recognized, the drag is a pan.
    moveFingers({{0, kAside + Point(0, 10)}});
    // Drops the events of the pan, so that only those of the zoom are compared at the end.
    takeEvents();
    moveFingers({{0, kAside + Point(0, 20)}});
    const Vector3d center = target();
    moveFingers({{0, kAside + Point(0, 30)}});
    engine.frame();
    // 45 units of the gesture, times 3, times the 5/6 m that a pixel covers.
    EXPECT_THAT(eye(), IsNear(center.x, center.y, 1000 - 112.5, 1e-3));
    expectRest();

    moveFingers({{0, kAside + Point(0, 40)}});
    engine.frame();
    const double height = eye().z;
    engine.touchUp(0, kAside + Point(0, 40));
    engine.frame();
    // Less than 30 would be within reach of the finger's own movement; the drop comes with the
    // coast after the lift, which is over within 200 ms.
    EXPECT_LT(eye().z, height - 30);
    EXPECT_LE(millisecondsToEnd(), 200);
    expectRest();
    EXPECT_THAT(takeEvents(), ElementsAre("begin 11", "end 11"));
}

TEST_F(Navigation, ATapAndADragUpZoomOutWithinTheLimits) {
    // From the west edge to where the ground seen is wider than the world. Half way between a
    // reading's two ends, the limits are those of neither.
    moves->jumpAt({-1e9, 0, 3e7}, angles(0, 0), false);
    engine.tap(kCenter);
    engine.touchDown(0, kCenter);
    for (int step = 1; step <= 8; ++step) {
        moveFingers({{0, kCenter - Point(0, 30.0f * static_cast<float>(step))}});
        // Applying the limits to the eye must give the eye back, which is to say that it already
        // lies within them, at every step on the way up.
        ASSERT_THAT(animation::ConstraintorFunc::ConstraintMinMaxPosition(view.get(), eye()),
                    IsNear(eye(), 1e-3))
            << step;
    }
    // Shows that the camera did zoom out, at least to twice its height; a camera that stood still
    // would pass the check above.
    EXPECT_GT(eye().z, 6e7);
}

TEST_F(Navigation, AOneFingerZoomAtRestGivesWayToARequestedJump) {
    engine.tap(kCenter);
    engine.touchDown(0, kCenter);
    for (const float down : {10, 20, 30}) {
        // The first of these moves still counts as a pan; the following ones make the zoom take
        // over, and the finger then rests.
        moveFingers({{0, kCenter + Point(0, down)}});
    }
    ASSERT_TRUE(navigation->getGestureController(TapAndPan)->isEnable());
    moves->jumpAt({5e6, 5e6, 3000}, angles(54, 0), false);
    const Vector3d landed = eye();
    engine.runFor(100ms);
    // Exact equality: the waiting zoom may not write back the height it last worked with.
    EXPECT_EQ(eye(), landed);

    // The finger takes the camera back once it moves.
    moveFingers({{0, kCenter + Point(0, 40)}});
    engine.frame();
    EXPECT_LT(eye().z, landed.z);
}

TEST_F(Navigation, ARotationPivotsUnderTheFingersAndCoasts) {
    moves->jumpAt({14e6, 4.5e6, 1000}, angles(30, 0), false);
    takeEvents();
    const Vector3d ground = groundAt(kAside);
    const auto half = [](float angle) { return Point(150, 0).rotate(angle); };
    putDownTwo(kAside, half(0));
    for (const float angle : {0.1f, 0.2f, 0.3f}) {
        transformEvents = 0;
        moveTwo(kAside, half(angle));
        // Turning about a point other than the centre also shifts the camera. Both must go out as
        // one change, or a frame would announce two.
        EXPECT_EQ(transformEvents, 1);
    }
    expectRest();
    EXPECT_NEAR(turn(), 0.3 * math::RadToDeg, 1e-3);

    moveTwo(kAside, half(0.4f));
    liftTwo(kAside, half(0.5f));
    engine.runFor(450ms);
    // The fingers turned by 0.5 radians, about 29 degrees, so more than 60 can only come from
    // coasting.
    EXPECT_GT(turn(), 60);
    EXPECT_NEAR(tilt(), 30, 1e-6);
    EXPECT_THAT(groundAt(kAside), IsNear(ground, 1e-2));
    EXPECT_THAT(takeEvents(), ElementsAre("begin 6", "end 6"));
}

TEST_F(Navigation, AFixedCentreReplacesTheFingers) {
    for (const GestureType type : {Zoom, Rotate, OneFingerDoubleTap, LongTap}) {
        navigation->enableFixedCenterPoint(type);
        // A long tap moves no camera and takes no fixed centre, so the setting is refused and
        // reads back as false.
        EXPECT_EQ(navigation->getEnableFixedCenterPoint(type), type != LongTap);
    }
    engine.pinch(kAside, 100, 200);
    engine.turn(kAside, 300, 1);
    engine.runFor(1s);
    doubleTap(kAside);
    engine.runFor(1s);
    // The ends prove that all three gestures took place; otherwise an unmoved centre would show
    // nothing.
    EXPECT_THAT(takeEvents(), testing::IsSupersetOf({"end 7", "end 6", "end 1"}));
    EXPECT_THAT(target().xy(), IsNear(0, 0, 1e-6));
}

TEST_F(Navigation, TiltKeepsTheCentreAndItsRange) {
    const Point half(100, 0);
    putDownTwo({400, 590}, half);
    moveTwo({400, 390}, half);
    expectRest();
    // 200 pixels upwards tilt by 0.25 radians, about 14 degrees.
    EXPECT_NEAR(tilt(), 0.25 * math::RadToDeg, 1e-3);
    // At that rate the last 380 pixels add some 27 degrees, to 41.5 in all. The coast has to bring
    // the rest, and it stops at 54.
    liftTwo({400, 10}, half);
    engine.runFor(600ms);
    EXPECT_NEAR(tilt(), 54, 1e-4);
    EXPECT_THAT(target(), IsNear(0, 0, kStartHeight, 1e-6));
    EXPECT_THAT(takeEvents(), ElementsAre("begin 8", "end 8"));

    // One drag of 580 pixels takes off about 41.5 degrees by itself, so two are made to arrive at
    // 0 and press against it.
    for (int i = 0; i < 2; ++i) {
        engine.dragTwo({300, 10}, {300, 590}, {500, 10}, {500, 590});
    }
    EXPECT_NEAR(tilt(), 0, 1e-9);
}

TEST_F(Navigation, RotateAndZoomWorkTogetherForWhoeverReportsThem) {
    const Vector3d ground = groundAt(kAside);
    gestureState().initRotation(kAside, 200);
    gestureState().initZoom(200, kAside);
    // The state is set by hand after both starting values, since the first reading is measured
    // against the angle of 0 and the distance of 200.
    gestureState().setState(RotateZoom, RecognizerState::Changed);
    const auto report = [&](float angle, float distance) {
        gestureState().addRotation(angle, kAside, distance);
        gestureState().addZoom(distance, kAside);
        engine.frame();
    };
    report(0, 900);  // A reading zooms by a quarter at most.
    // Growing from 200 to 900 uses 0.875 of that quarter: 1000 - 218.75 = 781.25.
    EXPECT_NEAR(eye().z, 1000 - 250 * 0.875, 1e-3);
    report(0.5f, 925);
    expectRest();
    EXPECT_NEAR(turn(), 0.5 * math::RadToDeg, 1e-3);

    // The distance stays at 925, so the last reading only turns. The coast that follows therefore
    // turns too, beyond 0.6 radians, and leaves the height alone.
    report(0.6f, 925);
    const double height = eye().z;
    gestureState().setState(RotateZoom, RecognizerState::Finished);
    engine.frame();
    EXPECT_EQ(millisecondsToEnd(), 300);
    EXPECT_GT(turn(), 0.65 * math::RadToDeg);
    EXPECT_NEAR(eye().z, height, 1e-6);
    EXPECT_THAT(groundAt(kAside), IsNear(ground, 1e-3));
    EXPECT_THAT(takeEvents(), ElementsAre("begin 10", "end 10"));
}

TEST_F(Navigation, APinchTakesOverFromAPanWithoutItsEndEvent) {
    engine.touchDown(0, kAside);
    moveFingers({{0, kCenter}});
    gestureState().initZoom(200, kCenter);
    gestureState().setState(Zoom, RecognizerState::Changed);
    engine.frame();
    gestureState().initZoom(200, kCenter);  // A second pinch, with no frame between the two.
    engine.frame();
    // The pan gives way without an "end 5", and starting the pinch anew is announced by a second
    // begin with no end between the two.
    EXPECT_THAT(takeEvents(), ElementsAre("begin 5", "begin 7", "begin 7"));
    EXPECT_FALSE(navigation->getGestureController(Pan)->isEnable());
}

TEST_F(Navigation, ADisabledGestureMovesNothing) {
    const std::pair<GestureType, std::function<void()>> gestures[] = {
        {Pan, [&] { fling(); }},
        {Zoom, [&] { engine.pinch(kAside, 100, 300); }},
        {Rotate, [&] { engine.turn(kAside, 300, 1); }},
        {Tilt,
         [&] {
             engine.dragTwo({300, 500}, {300, 200}, {500, 500}, {500, 200});
         }},
        {OneFingerDoubleTap, [&] { doubleTap(kAside); }},
        {TwoFingerSingleTap, [&] { twoFingerTap(); }},
    };
    // Waits a second after the gesture, so animations and coasts count as movement and are over
    // before the next try.
    const auto movesCamera = [&](const std::function<void()>& gesture) {
        transformEvents = 0;
        gesture();
        engine.runFor(1s);
        return transformEvents > 0;
    };
    const auto recognizers = GesturesManager::Get(engine.get(), view.get());
    for (const auto& [type, gesture] : gestures) {
        SCOPED_TRACE(static_cast<int>(type));
        // Each gesture is tried disabled alone, disabled with all others, enabled as the only one,
        // and finally stopped at the recognizers. Navigation and recognizers hold separate
        // switches, and both must be on for the camera to move.
        navigation->disableGesture(type);
        EXPECT_FALSE(movesCamera(gesture));
        navigation->disableAllGestures();
        EXPECT_FALSE(movesCamera(gesture));
        navigation->enableGesture(type);
        EXPECT_TRUE(movesCamera(gesture));
        recognizers->disableGesture(type);
        EXPECT_FALSE(movesCamera(gesture));
        // Both sets of switches are restored, as the next gesture starts from everything enabled.
        recognizers->enableGesture(type);
        navigation->enableAllGestures();
    }
}

TEST_F(Navigation, HidingTheViewLetsGoOfTheFingerWithoutAThrow) {
    engine.touchDown(0, kAside);
    for (const float right : {20, 50, 80}) {
        // Steps of 30 pixels a frame would coast if the finger were lifted now. Hiding the view
        // must let go without that.
        moveFingers({{0, kAside + Point(right, 0)}});
    }
    view->setVisible(false);
    EXPECT_FALSE(navigation->getGestureController(Pan)->isEnable());
    view->setVisible(true);
    const Vector3d before = eye();
    // The engine still holds the finger down, but the gesture ended with the hiding and needs a
    // new touch to begin again.
    moveFingers({{0, kCenter}});
    engine.frame();
    EXPECT_EQ(eye(), before);
    EXPECT_THAT(takeEvents(), ElementsAre("begin 5", "end 5"));
}

TEST_F(Navigation, TheViewMayGoWhileItCoasts) {
    putDownTwo({400, 590}, {100, 0});
    moveTwo({400, 540}, {100, 0});
    liftTwo({400, 490}, {100, 0});
    engine.frame();
    // This share keeps the controller alive beyond its view, so it can be asked afterwards whether
    // it has stopped.
    const auto tilting = navigation->getGestureController(Tilt);
    ASSERT_TRUE(tilting->isBusy());
    engine->removeRenderView("map");
    EXPECT_FALSE(tilting->isBusy());
    engine.runFor(100ms);
}

TEST_F(Navigation, TheViewMayGoInTheEndEventOfACoast) {
    // The fixture's share is given up so that it does not keep the navigation alive when the
    // listener removes the view.
    navigation.reset();
    const auto listener = cameraEvents->subscribe(event::CameraApplicationEventType::MoveEnded,
                                                  [&] { engine->removeRenderView("map"); });
    fling();
    // The new touch stops the coast and thereby sends its end event, so the view goes while the
    // touch is being handled and the rest of the drag finds it gone.
    engine.drag(kAside, kCenter);
    EXPECT_THAT(engine->getRenderViews(), IsEmpty());
}

class RandomTouches : public Navigation, public testing::WithParamInterface<unsigned> {};

TEST_P(RandomTouches, LeaveTheCameraWithinItsLimits) {
    // Everything random comes from this one generator, seeded by the parameter, so running a
    // failed seed again repeats its steps.
    std::mt19937 random(GetParam());
    const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
    // Both coordinates lie between -reach and reach: a reach of 1 gives -1, 0 or 1.
    const auto offset = [&](int reach) {
        const float x = below(2 * reach + 1) - reach;
        return Point(x, below(2 * reach + 1) - reach);
    };
    std::map<int, Point> fingers;
    for (int step = 0; step < 2500; ++step) {
        // Mostly fingers 0 and 1, which make up the gestures of two fingers; once in eight a third
        // one joins in.
        const int id = below(8) == 0 ? 2 : below(2);
        if (const int deed = below(100); deed == 0) {
            // The heights go from 1 to 1e9, and y is either 0 or near the edge of the world, so
            // many jumps have to be brought within the limits.
            moves->jumpAt({0, 2e7 * below(2), std::pow(10, below(10))}, angles(below(60), 0), true);
        } else if (deed < 25 && fingers.contains(id)) {
            // A finger that is lifted or cancelled leaves the map in the same step. The map
            // mirrors which fingers the engine has down, and a lift without a touch would be no
            // valid input.
            const Point point = fingers.extract(id).mapped();
            below(8) == 0 ? engine.touchCancel(id, point) : engine.touchUp(id, point);
        } else if (deed < 20) {
            // Half of the touches land within a pixel of the centre, so two fingers often lie on
            // the same spot and their distance is 0.
            engine.touchDown(id, fingers[id] = kCenter + offset(below(2) == 0 ? 1 : 290));
        } else if (!fingers.empty()) {
            const Point together = offset(below(2) == 0 ? 0 : 150);
            const int apart = below(2) == 0 ? 0 : 80;
            // The common part pans, and the part drawn for each finger pinches and turns. The new
            // points are stored, so the next step goes on from them.
            for (auto& [finger, point] : fingers) {
                point += together + offset(apart);
            }
            engine.touchMove(fingers);
        }
        // A third of the steps pass without a frame, so that several touches pile up before the
        // camera sees them.
        if (below(3) == 0) {
            continue;
        }
        // Frames without any length and very long ones are mixed in, as both are hard on anything
        // that divides by time or adds it up.
        engine.frame(std::chrono::milliseconds(std::array{0, 0, 0, 1, 16, 16, 16, 300}[below(8)]));

        // Any infinite or undefined part makes the sum so too, which is why one check does for
        // position and heading.
        ASSERT_TRUE(std::isfinite(eye().length() + turn())) << step;
        ASSERT_THAT(tilt(), testing::AllOf(testing::Ge(-1e-6), testing::Le(54.001))) << step;
        ASSERT_THAT(animation::ConstraintorFunc::ConstraintMinMaxPosition(view.get(), eye()),
                    IsNear(eye(), 1e-3))
            << step;
    }
    // Each of these gestures must have begun at least once, or staying within the limits would
    // prove little about it.
    EXPECT_THAT(takeEvents(), testing::IsSupersetOf({"begin 5", "begin 6", "begin 7", "begin 8"}));
}

// The upper bound is left out, so the seeds are 1 to 4.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomTouches, testing::Range(1u, 5u));

}  // namespace
}  // namespace orvex::app::api
