/*
 * Drives the gesture recognizers with simulated fingers and checks which gestures come out, when,
 * and with what values. Touches pass from the engine's receiver to a listener and on to the
 * recognizers, which record states and values in the touch event manager; read() collects them
 * from there during a frame. Time moves as the tests run frames, and settle() runs long enough for
 * a waiting tap to come out. Results pile up in seen and taps: settle() empties seen, while taps
 * has to be cleared by hand.
 */
#include <gmock/gmock.h>

#include <random>

#include "app/input/touch/GestureRecognizerManager.h"
#include "app/input/touch/ITouchEventReceiver.h"
#include "app/input/touch/LongTapGestureRecognizer.h"
#include "app/input/touch/PanGestureRecognizer.h"
#include "app/input/touch/TapGestureRecognizer.h"
#include "app/input/touch/TouchListener.h"
#include "support/base/LogCapture.h"
#include "support/base/Throws.h"
#include "support/engine/TestEngine.h"
#include "support/math/Matchers.h"

namespace orvex::app::input::touch {
namespace {

using namespace std::chrono_literals;
using math::Vector2f;
using test::IsNear;
using testing::ElementsAre;
using testing::IsEmpty;
using enum GestureType;

constexpr float kMm = test::kPixelsPerMm;
constexpr float kPpi = kMm * 25.4f;
constexpr Vector2f kMiddle(400, 300);

// Distances are given as offsets from kMiddle. At the 10 pixels per mm that the expected deltas
// imply, mm(10, 5) is (400 + 100, 300 + 50) = (500, 350).
Vector2f mm(float x, float y = 0) {
    return kMiddle + Vector2f(x, y) * kMm;
}

/// The standard recognizers on a view, read once a frame as the camera does.
class Gestures : public testing::Test {
protected:
    Gestures() {
        recognizers->addStandardRecognizers(kPpi);
        listener->onTouch = [this](TouchEventPhase phase, TouchId id, const TouchPoints& points) {
            if (!deaf) {
                recognizers->onTouchEvent(phase, id, points);
            }
            return false;
        };
        listener->onReset = [this] { recognizers->resetAll(); };
        engine->getTouchEventReceiver()->addListeningUi("map", listener);
    }

    // Relies on the order of the enum: the tap types run up to LongTap, and RotateZoomTilt closes
    // the range. Asking has an effect too: a finished pan answers true once and then false, so a
    // second reading in the same frame could miss it.
    void read() {
        for (int number = 0; number <= static_cast<int>(RotateZoomTilt); ++number) {
            const auto type = static_cast<GestureType>(number);
            if (!touches->isProcessing(type)) {
                continue;
            }
            if (type <= LongTap) {
                taps.push_back(info.tapPositions[0]);
                secondFinger = info.tapPositions[1];
            }
            // A tap is listed at each reading, so one published twice shows up twice. Other
            // gestures last for many frames and are listed once.
            if (type <= LongTap || std::ranges::count(seen, type) == 0) {
                seen.push_back(type);
            }
        }
        firstTouchesStarted += touches->isFirstTouchStarted();
        firstTouchesEnded += touches->isFirstTouchEnded();
    }

    /// Lets every timer run out. Returns each tap since the last call, and other gestures once.
    std::vector<GestureType> settle() {
        // Outlasts both the 450 ms wait of a single tap and the hold of a long tap, so a finger
        // that is still down can become a long tap here.
        engine.runFor(1s);
        return std::exchange(seen, {});
    }

    // The touch is handled in the frame that follows. Tests that call engine.touchDown() or
    // engine.touchMove() directly do so to get several events into one frame.
    void down(TouchId id, Vector2f point) {
        engine.touchDown(id, point);
        engine.frame();
    }
    void move(TouchId id, Vector2f point) {
        engine.touchMove({{id, point}});
        engine.frame();
    }
    void up(TouchId id, Vector2f point) {
        engine.touchUp(id, point);
        engine.frame();
    }

    // Probes for leftovers from what went before. After old results are dropped, a drag of 10 by 5
    // mm must give (100, 50) pixels and nothing but a Pan; a finger or timer still remembered
    // could spoil either.
    void expectAPlainDragToPan() {
        settle();
        engine.drag(mm(0), mm(10, 5));
        EXPECT_THAT(info.panDelta, IsNear(100, 50, 1e-3));
        EXPECT_THAT(settle(), ElementsAre(Pan));
    }

    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<TouchEventManager> touches =
        std::dynamic_pointer_cast<TouchEventManager>(engine->getTouchEventManager(view.get()));
    // Refers to the manager's live values, which can still be read after a gesture has finished.
    const EventInfo& info = touches->getEventInfo();
    std::shared_ptr<GestureRecognizerManager> recognizers =
        std::make_shared<GestureRecognizerManager>(touches);
    std::shared_ptr<test::TouchListener> listener = std::make_shared<test::TouchListener>();
    // Waiting taps come out by time alone, so the recognizers need this call even in frames
    // without a touch. It has to come before read() for a tap to be seen in the frame in which it
    // falls due.
    base::event::Subscription timers =
        engine->subscribe(AppEngineEventType::InputUpdate, [this] { recognizers->updateTimer(); });
    base::event::Subscription reader =
        engine->subscribe(AppEngineEventType::Update, [this] { read(); });

    /// As if an earlier listener consumed the events.
    bool deaf = false;
    std::vector<GestureType> seen;
    std::vector<Vector2f> taps;
    Vector2f secondFinger;
    int firstTouchesStarted = 0;
    int firstTouchesEnded = 0;
};

TEST_F(Gestures, ASingleTapIsPublished451MsAfterItsTouchDown) {
    std::vector<Vector2f> toldToTheHost;
    const auto onTap = view->subscribe<view::RenderViewInteractionEvent>(
        view::RenderViewEventType::Tap,
        [&](const auto& tap) { toldToTheHost.push_back(tap.getCenterPoint()); });
    down(1, mm(0));
    up(1, mm(0));
    // The frame inside up() and this run add up to 450 ms since the frame that took the
    // touch-down. The tap must still wait at that point, and the next 1 ms releases it.
    engine.runFor(450ms - test::kFrameTime);
    EXPECT_THAT(seen, IsEmpty());
    engine.frame(1ms);
    EXPECT_THAT(seen, ElementsAre(OneFingerSingleTap));
    EXPECT_THAT(settle(), ElementsAre(OneFingerSingleTap));
    EXPECT_THAT(toldToTheHost, ElementsAre(mm(0)));
}

TEST_F(Gestures, TwoTapsAreADoubleTapOnlyWhenNearInPlaceAndTime) {
    engine.tap(mm(0));
    engine.tap(mm(3));
    EXPECT_THAT(seen, ElementsAre(OneFingerDoubleTap));
    EXPECT_THAT(settle(), ElementsAre(OneFingerDoubleTap));

    taps.clear();
    engine.tap(mm(0));
    // At 8 mm this cannot be a double tap, so the first tap has nothing left to wait for and comes
    // out on this touch-down.
    down(1, mm(8));
    EXPECT_THAT(taps, ElementsAre(mm(0)));
    up(1, mm(8));
    EXPECT_THAT(settle(), ElementsAre(OneFingerSingleTap, OneFingerSingleTap));
    EXPECT_THAT(taps, ElementsAre(mm(0), mm(8)));

    engine.tap(mm(0));
    // The frames of the first tap come on top of these 440 ms, so the second one is too late
    // although it hits the same place.
    engine.runFor(440ms);
    engine.tap(mm(0));
    EXPECT_THAT(settle(), ElementsAre(OneFingerSingleTap, OneFingerSingleTap));
}

TEST_F(Gestures, ACancelledTouchCountsAsALift) {
    down(1, mm(0));
    engine.touchCancel(1, mm(0));
    EXPECT_THAT(settle(), ElementsAre(OneFingerSingleTap));
}

TEST_F(Gestures, ATwoFingerTapNeedsTwoPlaces) {
    engine.pinch(kMiddle, 20 * kMm, 20 * kMm, 0);
    EXPECT_THAT(settle(), ElementsAre(TwoFingerSingleTap));
    EXPECT_THAT(taps, ElementsAre(mm(-10)));
    EXPECT_EQ(secondFinger, mm(10));

    // Only 4 mm apart, the fingers do not count as two places, and no one-finger tap may come out
    // in their stead.
    engine.pinch(kMiddle, 4 * kMm, 4 * kMm, 0);
    EXPECT_THAT(settle(), IsEmpty());
}

TEST_F(Gestures, ATwoFingerDoubleTapCanBeAdded) {
    recognizers->removeRecognizer(TwoFingerSingleTap);
    recognizers->addRecognizer(std::make_shared<TapGestureRecognizer>(
        recognizers, TapType::TwoFingerDoubleTap, kPpi, true));
    engine.pinch(kMiddle, 20 * kMm, 20 * kMm, 0);
    // With 22 mm instead of 20, each finger lands 1 mm from its first place, which still counts as
    // the same place.
    engine.pinch(kMiddle, 22 * kMm, 22 * kMm, 0);
    EXPECT_THAT(settle(), ElementsAre(TwoFingerDoubleTap));
}

TEST_F(Gestures, AHoldIsALongTapAndDraggingOnGivesDragDeltas) {
    down(1, mm(0));
    engine.runFor(500ms);
    EXPECT_THAT(seen, IsEmpty());
    engine.runFor(100ms);
    EXPECT_THAT(seen, ElementsAre(LongTap));
    EXPECT_THAT(taps, ElementsAre(mm(0)));

    for (const float x : {1.0f, 2.0f, 3.0f}) {
        move(1, mm(x, 1));
    }
    EXPECT_THAT(seen, testing::Contains(LongTapAndDrag));
    EXPECT_EQ(info.dragStart, mm(0));
    EXPECT_THAT(info.dragDelta, IsNear(30, 10, 1e-3));

    // The finger has not been lifted, so the reset alone has to end the drag.
    engine->getTouchEventReceiver()->resetAll();
    EXPECT_FALSE(touches->isProcessing(LongTapAndDrag));
    expectAPlainDragToPan();
}

TEST_F(Gestures, AHoldThatWandersOrGetsCompanyIsNoLongTap) {
    down(1, mm(0));
    move(1, mm(2.4f));
    EXPECT_THAT(settle(), ElementsAre(Pan));
    up(1, mm(2.4f));
    settle();

    down(1, mm(0));
    down(2, mm(20));
    EXPECT_THAT(settle(), IsEmpty());
}

TEST_F(Gestures, SmallMovesAddUpToAPan) {
    down(1, mm(0));
    // 0.3 mm is too little for a pan. The next step is just as small, but the distance counts from
    // the touch-down, and 0.6 mm is enough.
    move(1, mm(0.3f));
    EXPECT_THAT(seen, IsEmpty());
    move(1, mm(0.6f));
    EXPECT_TRUE(touches->isStarted(Pan));
    // A step of 0.05 mm, half a pixel, is held back and the delta stays at 6. It is not lost: the
    // move to 2 mm brings the full 20.
    move(1, mm(0.65f));
    EXPECT_THAT(info.panDelta, IsNear(6, 0, 1e-3));
    move(1, mm(2));
    up(1, mm(2));
    EXPECT_TRUE(touches->isFinished(Pan));
    EXPECT_EQ(info.panStart, mm(0));
    EXPECT_THAT(info.panDelta, IsNear(20, 0, 1e-3));
    // The move to 2 mm is handled four frames after the touch-down: 4 * 16 ms = 64 ms.
    EXPECT_NEAR(info.getPanDeltaSumTime(), 64, 1e-3);
    EXPECT_NEAR(recognizers->getGestureInfo().distance, 20, 1e-3);
    EXPECT_THAT(settle(), ElementsAre(Pan));
}

TEST_F(Gestures, APanOfTwoFingersEndsWithAThird) {
    recognizers->removeRecognizer(Pan);
    recognizers->addRecognizer(std::make_shared<PanGestureRecognizer>(recognizers, kPpi, 2));
    down(1, mm(0));
    down(2, mm(20));
    // No frame follows, so these moves and the third finger are handled together in down(3). The
    // delta is the mean of both fingers: (2 + 4) / 2 = 3 mm, or 30 pixels.
    engine.touchMove({{1, mm(0, 2)}, {2, mm(20, 4)}});
    down(3, mm(10));
    EXPECT_TRUE(touches->isFinished(Pan));
    EXPECT_THAT(info.panDelta, IsNear(0, 30, 1e-3));
    EXPECT_THAT(settle(), ElementsAre(Pan));
}

TEST_F(Gestures, ATapAndThenADragZoomsAboutTheSecondTouch) {
    engine.tap(mm(0));
    // Near enough to the tap to continue it, so the drag becomes TapAndPan and reports through the
    // zoom values. The drag from 8 mm further down stays a Pan.
    down(1, mm(2));
    for (const float y : {-1.0f, -2.0f, -10.0f}) {
        move(1, mm(2, y));
    }
    EXPECT_TRUE(touches->isProcessing(TapAndPan));
    EXPECT_FALSE(touches->isProcessing(Pan));
    EXPECT_FLOAT_EQ(info.zoomDistance, 450);
    EXPECT_EQ(info.zoomCenter, mm(2));
    up(1, mm(2, -10));
    EXPECT_FALSE(touches->isProcessing(TapAndPan));
    settle();
    EXPECT_THAT(taps, IsEmpty());

    engine.tap(mm(0));
    engine.drag(mm(8), mm(8, -10));
    EXPECT_THAT(settle(), ElementsAre(OneFingerSingleTap, Pan));
}

TEST_F(Gestures, TwoFingersGiveOnlyTheirOwnGesture) {
    engine.pinch(kMiddle, 20 * kMm, 30 * kMm);
    EXPECT_FLOAT_EQ(info.zoomDistance / info.zoomStartDistance, 1.5f);
    EXPECT_EQ(info.zoomCenter, kMiddle);
    EXPECT_THAT(settle(), ElementsAre(Zoom));
    EXPECT_TRUE(touches->isFinished(Zoom));

    // The fingers start level, so the angle between them crosses pi at once in one direction.
    for (const float angle : {0.8f, -0.8f}) {
        engine.turn(kMiddle, 30 * kMm, angle);
        EXPECT_NEAR(info.rotation, angle, 1e-4);
        EXPECT_THAT(settle(), ElementsAre(Rotate));
    }

    engine.dragTwo(mm(-10), mm(-10, -20), mm(10), mm(10, -20));
    EXPECT_NEAR(info.tilt, 0.5, 1e-5);
    EXPECT_THAT(settle(), ElementsAre(Tilt));
}

TEST_F(Gestures, TwoFingersWaitForAClearWinnerAndThenKeepToIt) {
    down(1, mm(-10));
    down(2, mm(10));
    move(2, mm(10.8f));
    EXPECT_THAT(seen, IsEmpty());
    // The distance grows from 20 to about 21.2 mm, but the finger also goes 1.2 mm sideways, so
    // neither zooming nor turning is clearly ahead. At (11, 0) the growth is only 1 mm, yet
    // without any turn, and Zoom wins.
    move(2, mm(11.2f, 1.2f));
    EXPECT_THAT(seen, IsEmpty());
    move(2, mm(11));
    EXPECT_THAT(seen, ElementsAre(Zoom));
    // A quarter turn about the first finger that keeps the distance at 21 mm. On its own it would
    // be a rotation, but the choice has already been made.
    move(2, mm(-10, 21));
    EXPECT_THAT(seen, ElementsAre(Zoom));

    down(3, mm(0, -20));
    EXPECT_FALSE(touches->isProcessing(Zoom));
}

TEST_F(Gestures, TheFingerThatStaysAfterAPinchDoesNotPanFor200Ms) {
    down(1, mm(-10));
    down(2, mm(10));
    move(2, mm(15));
    up(2, mm(15));
    // With the frame inside the next move(), exactly 200 ms have passed since the lift was
    // handled, and the finger must still be ignored.
    engine.runFor(200ms - test::kFrameTime);
    move(1, mm(-20));
    EXPECT_THAT(seen, ElementsAre(Zoom));
    move(1, mm(-21));
    EXPECT_THAT(seen, ElementsAre(Zoom, Pan));
    // Counts from -20 mm, where the finger was when the wait ended, and not from its touch-down at
    // -10 mm.
    EXPECT_THAT(info.panDelta, IsNear(-10, 0, 1e-3));
}

TEST_F(Gestures, TheFirstFingerAndTheCentreAreTracked) {
    down(1, mm(0));
    down(2, mm(20));
    move(1, mm(4));
    EXPECT_EQ(touches->getFirstTouchPoint(), mm(4));
    // Still (0 + 20) / 2 = 10 mm although the first finger is now at 4 mm: the centre changes when
    // a finger comes or goes, not when one moves.
    EXPECT_EQ(info.touchCenter, mm(10));
    up(1, mm(5));
    EXPECT_EQ(touches->getFirstTouchPoint(), mm(5));
    EXPECT_EQ(info.touchCenter, mm(20));
    down(1, mm(0));
    settle();
    EXPECT_EQ(firstTouchesStarted, 1);
    EXPECT_EQ(firstTouchesEnded, 1);
}

TEST_F(Gestures, RecognizersCanBeSwitchedOffOrSkipped) {
    // Switching off Zoom takes Tilt and Rotate with it, and enable(Rotate) still brings turning
    // back after Zoom has been removed.
    recognizers->disable(Zoom);
    recognizers->removeRecognizer(Zoom);
    EXPECT_FALSE(recognizers->isEnabled(Tilt));
    engine.turn(kMiddle, 30 * kMm, 1);
    EXPECT_THAT(settle(), IsEmpty());
    recognizers->enable(Rotate);
    engine.turn(kMiddle, 30 * kMm, 1);
    // settle() uses up 1000 of the 1500 ms, so the next drag falls into the rest and is ignored.
    // The settling after it lets the time run out.
    recognizers->setSkipGestureTime(Pan, 1500);
    EXPECT_THAT(settle(), ElementsAre(Rotate));
    engine.drag(mm(0), mm(10));
    EXPECT_THAT(settle(), IsEmpty());
    expectAPlainDragToPan();

    // Pan already has a recognizer, so a second one for the same type is left switched off.
    const auto twin = std::make_shared<PanGestureRecognizer>(recognizers, kPpi, 2);
    recognizers->addRecognizer(twin);
    EXPECT_FALSE(twin->isEnabled());
    EXPECT_FALSE(recognizers->isEnabled(RotateZoom));
    EXPECT_EQ(LongTapGestureRecognizer(recognizers, TapType::OneFingerSingleTap, kPpi).getType(),
              None);
    EXPECT_THAT([&] { TapGestureRecognizer(recognizers, TapType::LongTap, kPpi); },
                test::ThrowsText<std::logic_error>("unknown gesture!!"));
}

TEST_F(Gestures, AFingerThatWasDownAtAResetIsIgnored) {
    down(1, mm(0));
    engine->getTouchEventReceiver()->resetAll();
    up(1, mm(0));
    expectAPlainDragToPan();
    EXPECT_EQ(firstTouchesStarted, 2);

    // Only the recognizers forget this one, and it stays down.
    down(-5, mm(-20));
    recognizers->resetAll();
    // The forgotten finger must not count as a second one, or this drag would be no pan.
    expectAPlainDragToPan();
}

TEST_F(Gestures, ATapHandlerMayDoAnythingToTheEngine) {
    const std::function<void()> deeds[] = {
        [this] {
            engine.addBareView("inset", {{0, 0, 9, 9}});
        },
        [this] {
            engine->pause();
            engine->resume();
        },
    };
    std::function<void()> deed;
    int calls = 0;
    // Reads deed at the time of the call, so one subscription serves each deed in turn.
    const auto onTap = view->subscribe(view::RenderViewEventType::Tap, [&] {
        ++calls;
        deed();
    });
    for (const auto& next : deeds) {
        deed = next;
        calls = 0;
        // The tap is published from a touch-down elsewhere, whose finger the deed makes void.
        engine.tap(mm(0));
        down(1, mm(20));
        EXPECT_THAT(settle(), ElementsAre(OneFingerSingleTap));
        up(1, mm(20));

        // And from the timer, with another touch already waiting in the same frame.
        engine.tap(mm(0));
        engine.touchDown(1, mm(20));
        // A single long frame lets the tap's wait run out while the touch-down at 20 mm is still
        // queued.
        engine.frame(500ms);
        engine.touchMove({{1, mm(30)}});
        up(1, mm(30));
        expectAPlainDragToPan();
        EXPECT_EQ(calls, 2);
    }

    deed = [this] {
        recognizers->releaseInstance();
        engine->stop();
    };
    engine.tap(mm(0));
    // Landing 20 mm away publishes the first tap, so the engine is stopped while this touch-down
    // is being handled.
    engine.tap(mm(20));
    EXPECT_FALSE(engine->isActive());
}

TEST_F(Gestures, NoSequenceOfTouchesBreaksTheNextDrag) {
    constexpr TouchId kFingers = 4;
    test::LogCapture log;
    for (unsigned seed = 0; seed < 150; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Uses the generator's raw output because the results of standard distributions differ
        // between libraries. The seed in the trace names the run to repeat.
        const auto below = [&](unsigned limit) { return static_cast<int>(random() % limit); };
        // Close together for taps, or far enough apart to leave the view.
        const int reach = seed % 2 == 0 ? 6 : 100;
        const auto place = [&] {
            return mm(static_cast<float>(below(reach) - reach / 2),
                      static_cast<float>(below(reach) - reach / 2));
        };
        const int fingers = 1 + below(kFingers);
        for (int step = 0; step < 200; ++step) {
            const TouchId id = below(fingers);
            const int action = below(40);
            // Of 40 values, 11 press, 11 lift, 2 cancel, 13 move, one resets the receiver, one
            // resets the recognizers, and 39 does nothing. Ids are drawn without a look at which
            // fingers are down, so repeated presses and stray lifts occur too.
            if (action < 11) {
                engine.touchDown(id, place());
            } else if (action < 22) {
                engine.touchUp(id, place());
            } else if (action < 24) {
                engine.touchCancel(id, place());
            } else if (action < 37) {
                engine.touchMove({{id, place()}});
            } else if (action == 37) {
                engine->getTouchEventReceiver()->resetAll();
            } else if (action == 38) {
                recognizers->resetAll();
            }
            deaf = below(20) == 0;
            engine.frame(std::chrono::milliseconds(below(10) == 0 ? below(600) : below(20)));
        }
        // The recognizers have to hear the lifts that follow, or a finger would stay down for them
        // and spoil the drag.
        deaf = false;
        for (TouchId id = 0; id < kFingers; ++id) {
            up(id, place());
        }
        expectAPlainDragToPan();
    }
    EXPECT_FALSE(log.contains("failed"));
}

}  // namespace
}  // namespace orvex::app::input::touch
