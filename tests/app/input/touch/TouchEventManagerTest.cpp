/*
 * Tests the store of gesture states and values directly, without an engine or a view: gestures are
 * started with the init calls, fed with the add calls, and read back through the states and the
 * event info. The clock is set by hand where intervals matter.
 */
#include "app/input/touch/TouchEventManager.h"

#include <gmock/gmock.h>

#include "support/base/ManualClock.h"
#include "support/base/Throws.h"

namespace orvex::app::input::touch {
namespace {

using namespace std::chrono_literals;

TEST(TouchEventManager, AFinishedPanIsReportedOnceAndOnlyWithNews) {
    TouchEventManager touches(nullptr, nullptr);
    const auto pan = [&](const math::Vector2f& start, bool readOnTheWay) {
        touches.initPan(start, 0);
        touches.addPan(start, 10);
        touches.setState(GestureType::Pan, RecognizerState::Changed);
        // When readOnTheWay is false, isProcessing() is not even called, because the call itself
        // would count as a reading.
        EXPECT_TRUE(!readOnTheWay || touches.isProcessing(GestureType::Pan));
        touches.setState(GestureType::Pan, RecognizerState::Finished);
    };
    EXPECT_EQ(touches.getState(GestureType::Pan), RecognizerState::Cancelled);
    pan({1, 1}, false);
    EXPECT_TRUE(touches.isProcessing(GestureType::Pan));
    EXPECT_FALSE(touches.isProcessing(GestureType::Pan));
    // The change has been read before the finish, which adds nothing new, so the finished pan is
    // not reported again.
    pan({2, 2}, true);
    EXPECT_FALSE(touches.isProcessing(GestureType::Pan));
}

TEST(TouchEventManager, ReadingsInABurstShareTheirInterval) {
    test::ManualClock clock;
    TouchEventManager touches(nullptr, nullptr);
    touches.initPan({}, 0);
    touches.initLongTapAndDrag({});
    touches.initZoom(1, {});
    touches.initRotation({}, 1);
    touches.initTilt({});
    double hostTime = 0;
    // The readings fall at 20, 30 and 34 ms. Pan, drag and zoom report 34 - 20 = 14 ms, the last
    // two gaps together; rotation and tilt report only the last gap, 4 ms. The sums cover all 34
    // ms.
    for (const auto gap : {20ms, 10ms, 4ms}) {
        clock.advance(gap);
        touches.addPan({}, hostTime += static_cast<double>(gap.count()));
        touches.addLongTapAndDrag({});
        touches.addZoom(1, {});
        touches.addRotation(0, {}, 1);
        touches.addTilt(0);
    }
    const EventInfo& info = touches.getEventInfo();
    EXPECT_EQ(info.getPanDeltaTime(), 14);
    EXPECT_EQ(info.getDragDeltaTime(), 14);
    EXPECT_EQ(info.getZoomDeltaTime(), 14);
    EXPECT_EQ(info.getRotateDeltaTime(), 4);
    EXPECT_EQ(info.getTiltDeltaTime(), 4);
    EXPECT_EQ(info.getPanDeltaSumTime(), 34);
    EXPECT_EQ(info.getTiltDeltaSumTime(), 34);
}

TEST(TouchEventManager, OnlyTapsCanBePublishedAsTaps) {
    TouchEventManager touches(nullptr, nullptr);
    EXPECT_THAT([&] { touches.setTapPos({}, GestureType::Pan); },
                test::ThrowsText<std::logic_error>("invalid parameter"));
    // The refused call must not have counted as a tap.
    EXPECT_EQ(touches.getEventInfo().tapSequence, 0u);
    touches.setTapPos({}, GestureType::LongTap);
    EXPECT_EQ(touches.getTapType(), GestureType::LongTap);
}

}  // namespace
}  // namespace orvex::app::input::touch
