/*
 * Checks the timers and interpolators against a clock that moves only when a test advances it, so
 * readings can be compared exactly. The objects under test are never handed the clock, so each
 * test creates it before them. Interpolators add a state and an overrun to the value they compute
 * from elapsed time.
 */
#include <gmock/gmock.h>

#include "base/toolkit/TimeInterpolator.h"
#include "base/toolkit/Timer.h"
#include "support/base/ManualClock.h"

namespace orvex::base::toolkit {
namespace {

using namespace std::chrono_literals;
using math::interpolation::InterpolationMethod;
using testing::DoubleNear;
using testing::FieldsAre;
using enum TimeInterpolatorState;

TEST(Timer, CountsWholeUnitsOfTheEnginesClock) {
    test::ManualClock clock;
    MillisecondTimer coarse;
    MicrosecondTimer fine;
    // Before start() a timer counts from the clock's zero, here 3,600,000 ms. start() returns that
    // reading and begins again from 0.
    EXPECT_EQ(coarse.getElapsedTime(), 3'600'000);
    EXPECT_EQ(coarse.start(), 3'600'000);
    fine.start();
    clock.advance(1900us);
    // 1900 us is 1.9 ms; the part of a unit is cut off, not rounded.
    EXPECT_EQ(coarse.getElapsedTime(), 1);
    EXPECT_EQ(fine.getElapsedTime(), 1900);
}

TEST(Timer, ReadsTheCalendar) {
    test::ManualClock clock;
    clock.setWallTime(86399);
    EXPECT_EQ(MillisecondTimer::GetCurrentDayT(), 0);
    clock.advance(1s);
    EXPECT_EQ(MillisecondTimer::GetCurrentDayT(), 1);
    EXPECT_EQ(MillisecondTimer::GetCurrentTimeT(), 86400);
    // The day and hour depend on the time zone.
    EXPECT_THAT(MillisecondTimer::GetCurrentTime(),
                testing::MatchesRegex("(Thu|Fri) Jan  [12] ..:..:00 1970\n"));
}

TEST(TimeInterpolator, FollowsTheClockToExactlyItsEnd) {
    test::ManualClock clock;
    TimeInterpolatorT<double> fade;
    fade.setOption({1000, 0.1, 0.7, InterpolationMethod::Linear});
    fade.start();
    // With no time passed, 1 ms is still counted: 0.1 + 0.6 * 1/1000 = 0.1006.
    EXPECT_THAT(fade.getValue(), FieldsAre(DoubleNear(0.1006, 1e-9), Running, 0));
    clock.advance(500ms);
    EXPECT_THAT(fade.getValue(), FieldsAre(DoubleNear(0.4, 1e-9), Running, 0));
    clock.advance(530ms);
    EXPECT_THAT(fade.getValue(), FieldsAre(0.7, Finished, 30));

    // At 1030 ms, the longer duration puts the fade halfway and running again, while the last
    // overrun of 30 stays.
    fade.setDraution(2060);
    EXPECT_THAT(fade.getValue(), FieldsAre(DoubleNear(0.4, 1e-9), Running, 30));
}

TEST(TimeInterpolator, AnOffsetLastsUntilStop) {
    const test::ManualClock clock;
    TimeInterpolatorT<float> fade;
    fade.setOption({.duration = 1000});
    fade.setElapsedTime(500);
    fade.start();
    EXPECT_FLOAT_EQ(fade.getValue().value, 0.875f);  // 1 - (1 - 0.5)^3
    fade.stop();
    EXPECT_LT(fade.getValue().value, 0.01f);
    EXPECT_THAT(fade.GetNullResult(), FieldsAre(0.0f, Stopped, 0));
}

TEST(TimeInterpolator, FinishingEarlyIsNoOverrun) {
    const test::ManualClock clock;
    TimeInterpolatorT<float> blink;
    blink.setOption({.duration = 1});
    blink.start();
    // The counted minimum of 1 ms fills the whole duration although the clock stood still, so the
    // overrun must be 0 and not 0 - 1.
    EXPECT_THAT(blink.getValue(), FieldsAre(1.0f, Finished, 0));
}

}  // namespace
}  // namespace orvex::base::toolkit
