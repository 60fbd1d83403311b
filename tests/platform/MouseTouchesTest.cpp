/*
 * Checks how mouse input becomes touches and scrolls on a view. Presses, moves and wheel steps go
 * into the mouse object, and a turn advances a hand-driven clock by 16 ms and then calls update.
 * The touches reach a recording view, and the tests compare its list of calls by phase and finger
 * position.
 */
#include "platform/MouseTouches.h"

#include <gmock/gmock.h>

#include <cmath>

#include "platform/TestViews.h"
#include "platform/TouchRouter.h"
#include "support/base/ManualClock.h"
#include "support/platform/IsolatedApplication.h"

namespace orvex::platform {
namespace {

using namespace std::chrono_literals;
using enum TouchPhase;
using testing::ElementsAre;
using Call = test::RecordingView::Call;

constexpr double kPointsPerMillimetre = 4;

// A call with fewer than two fingers makes at throws, so a single finger cannot pass for a pair.
double spanOf(const Call& call) {
    const Point between = call.points.at(1) - call.points.at(0);
    return std::hypot(between.x, between.y);
}

Point middleOf(const Call& call) {
    return (call.points.at(0) + call.points.at(1)) * 0.5;
}

class MouseTouchesTest : public testing::Test {
protected:
    MouseTouchesTest() {
        // This gives 203.2 pixels an inch, which at scale 2 is 101.6 points an inch, or 4 points a
        // millimetre.
        Screen::Main() = {.scale = 2, .pixelsPerInch = 2 * kPointsPerMillimetre * 25.4};
        window.addSubview(view);
    }

    void turns(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(16ms);
            mouse.update();
        }
    }

    /// The product of the factors of all grips. Each must move at once, and by more than a tap may.
    double totalZoom() const {
        double zoom = 1;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].phase == Began) {
                zoom /= spanOf(calls[i]);
                EXPECT_GT(std::abs(spanOf(calls.at(i + 1)) - spanOf(calls[i])),
                          kPointsPerMillimetre);
            } else if (calls[i].phase == Ended) {
                zoom *= spanOf(calls[i]);
            }
        }
        return zoom;
    }

    // The order of the members matters: the view takes its size from the window, calls refers into
    // the view, and the mouse needs both window and router.
    test::ManualClock clock;
    test::IsolatedApplication application;
    View window{{0, 0, 400, 300}};
    std::shared_ptr<test::RecordingView> view =
        std::make_shared<test::RecordingView>(window.bounds());
    std::vector<Call>& calls = view->calls;
    TouchRouter router{window};
    MouseTouches mouse{window, router};
};

TEST_F(MouseTouchesTest, ADragIsOneFingerThatMovesOnceATurn) {
    mouse.move({1, 1});
    turns(1);
    mouse.press(MouseButton::Left, {10, 10});
    mouse.move({20, 10});
    // Both moves fall before the next turn, so a single Moved at the later position is expected.
    mouse.move({30, 10});
    turns(2);
    // While the left button holds a finger down, neither the wheel nor the right button may add a
    // touch.
    mouse.wheel({0, 3}, {30, 10});
    mouse.press(MouseButton::Right, {30, 10});
    mouse.release(MouseButton::Right, {30, 10});
    mouse.release(MouseButton::Left, {500, 10});
    turns(20);

    ASSERT_THAT(view->phases(), ElementsAre(Began, Moved, Moved, Ended));
    EXPECT_THAT(calls[1].points, ElementsAre(Point{30, 10}));
    EXPECT_THAT(calls[3].points, ElementsAre(Point{500, 10}));
}

TEST_F(MouseTouchesTest, TwoNotchesDoubleOrHalveThePinchAboutThePointer) {
    // The factor is 2 to the power of notches / 2, so 14 notches mean 128. From a span of over 4
    // points, one grip would end more than 512 points apart, wider than the window, hence the
    // product over several grips.
    for (const double notches : {2.0, -2.0, 14.0, -14.0}) {
        calls.clear();
        mouse.wheel({0, notches}, {100, 120});
        turns(100);
        ASSERT_EQ(calls.back().phase, Ended) << notches;
        EXPECT_NEAR(std::log2(totalZoom()), notches / 2, 0.2) << notches;
        for (const Call& call : calls) {
            EXPECT_NEAR(middleOf(call).x, 100, 1e-9);
            EXPECT_GT(spanOf(call), kPointsPerMillimetre);
        }
    }
}

TEST_F(MouseTouchesTest, APinchRestsBeforeItLiftsEvenAtALowFrameRate) {
    mouse.wheel({0, 1}, {100, 120});
    int restingTurns = 0;
    while (calls.empty() || calls.back().phase != Ended) {
        const std::size_t before = calls.size();
        clock.advance(1s);
        mouse.update();
        restingTurns += calls.size() == before;
        // Quiet updates are counted, so a pinch that rests for ever fails here and does not hang
        // the test.
        ASSERT_LT(restingTurns, 10);
    }
    EXPECT_GE(restingTurns, 2);
}

TEST_F(MouseTouchesTest, NothingTooSmallToBeAGestureComesDownAsATwoFingerTap) {
    mouse.wheel({0, 0.1}, {100, 120});
    turns(30);
    mouse.press(MouseButton::Right, {100, 120});
    // About 7 points from the press, which is less than 2 mm.
    mouse.move({105, 125});
    turns(1);
    mouse.release(MouseButton::Right, {105, 125});
    EXPECT_TRUE(calls.empty());
}

TEST_F(MouseTouchesTest, BothFingersLandOnTheViewAtItsCornerAndLiftForAClick) {
    // This is the bottom left corner of the window, so a finger placed to the left of the pointer
    // would miss the view.
    mouse.wheel({0, 1}, {0, 299});
    turns(1);
    mouse.press(MouseButton::Left, {5, 5});
    ASSERT_THAT(view->phases(), ElementsAre(Began, Moved, Ended, Began));
    ASSERT_EQ(calls[0].points.size(), 2);
    EXPECT_GT(calls[0].points[0].x, 0);
    mouse.cancel();
    EXPECT_EQ(calls.back().phase, Cancelled);
}

TEST_F(MouseTouchesTest, ARightDragKeepsToTheTurnOrTheTiltThatItBeganAs) {
    mouse.press(MouseButton::Right, {200, 150});
    // 40 points across against 5 down make this a turn. The 130 points down at the release must
    // then change nothing.
    mouse.move({240, 155});
    turns(1);
    mouse.release(MouseButton::Right, {240, 280});
    // The angle is measured from the y axis, as x is passed first. The 40 points across are 10 mm
    // and turn the fingers by 0.35 radians.
    const Point arm = calls.back().points.at(1) - Point{200, 150};
    EXPECT_NEAR(std::atan2(arm.x, arm.y), 0.35, 1e-9) << "10 mm";
    EXPECT_NEAR(spanOf(calls.back()), spanOf(calls.front()), 1e-9);

    calls.clear();
    mouse.press(MouseButton::Right, {200, 150});
    mouse.move({205, 110});
    turns(1);
    // The fingers travel three times the pointer's 50 points upwards, and the 190 across are
    // ignored. No turn follows, so the release itself has to deliver the last stretch.
    mouse.release(MouseButton::Right, {390, 100});
    EXPECT_EQ(calls.back().phase, Ended);
    EXPECT_EQ(calls.back().points.at(0) - calls.front().points.at(0), (Point{0, -150}));
    EXPECT_EQ(calls.back().points.at(1) - calls.front().points.at(1), (Point{0, -150}));
}

TEST_F(MouseTouchesTest, ASidewaysWheelScrollsUntilItPauses) {
    mouse.wheel({1, 0.25}, {100, 100});
    turns(2);
    // An upright step this soon still belongs to the scroll and starts no pinch. The steps add up
    // to 1 across and 1.25 down, which at 40 points a step gives -40 and 50.
    mouse.wheel({0, 1}, {100, 100});
    turns(20);
    ASSERT_EQ(view->scrolls.size(), 4);
    EXPECT_EQ(view->scrolls.front().state, ScrollGesture::State::Began);
    EXPECT_EQ(view->scrolls.back().state, ScrollGesture::State::Ended);
    EXPECT_EQ(view->scrolls.back().translation, (Point{-40, 50}));
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace orvex::platform
