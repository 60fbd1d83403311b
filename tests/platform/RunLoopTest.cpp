// This program's operator new, which lets an allocation fail.
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

#include <orvex/platform/RunLoop.h>

#include <gmock/gmock.h>
#include <orvex/platform/NotificationCenter.h>

#include <stdexcept>

#include "support/base/LogCapture.h"
#include "support/base/ManualClock.h"
#include "support/base/ShortCalls.h"

namespace orvex::platform {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

TEST(RunLoop, ATurnTakesInputThenTimersThenFramesThenOutput) {
    const test::ManualClock clock;
    RunLoop& loop = RunLoop::Current();
    std::string order;
    RunLoop::Schedule timer;
    // Registered in the opposite order to the one expected, so the result cannot come from the
    // order of registration.
    const auto output = loop.afterEachTurn([&] { order += 'o'; });
    const auto link = loop.displayLink(60, [&] { order += 'd'; });
    const auto input = loop.beforeEachTurn([&] {
        order += 'i';
        // The timer is made during the input step with no delay and still fires in this turn, so
        // due timers are looked up after input has run. The handle lives outside the callback to
        // keep the timer scheduled.
        timer = loop.after({}, [&] { order += 't'; });
    });
    loop.tick();
    EXPECT_EQ(order, "itdo");
}

TEST(RunLoop, TimersWaitForTheirTimeAndDoNotCatchUp) {
    test::ManualClock clock;
    RunLoop& loop = RunLoop::Current();
    std::string fired;
    const auto once = loop.after(30ms, [&] { fired += 'a'; });
    const auto repeating = loop.every(20ms, [&] { fired += 'e'; });
    // The ticks fall at 19, 20, 30, 40, 240 and 240 ms. The repeating timer fires at 20 and 40,
    // and once at 240 although ten periods have passed since 40; the last tick finds nothing due.
    for (const auto step : {19ms, 1ms, 10ms, 10ms, 200ms, 0ms}) {
        clock.advance(step);
        loop.tick();
        fired += '|';
    }
    EXPECT_EQ(fired, "|e|a|e|e||");
}

TEST(RunLoop, ALinkMayInvalidateItselfAndOthersInsideATick) {
    RunLoop& loop = RunLoop::Current();
    RunLoop::Schedule first;
    RunLoop::Schedule second;
    std::vector<std::string> calls;
    // The callback reads its captured name after invalidating itself, so the loop must keep the
    // callable alive until it returns. Text on the heap makes an early destruction more likely to
    // show.
    first = loop.displayLink(0, [&, name = std::string("a name that lives on the heap")] {
        first.invalidate();
        // The second link is dropped before its place in this tick comes, and must not be called
        // any more.
        second.invalidate();
        calls.push_back(name);
    });
    second = loop.displayLink(0, [&] { calls.emplace_back("second"); });
    loop.tick();
    loop.tick();
    EXPECT_THAT(calls, ElementsAre("a name that lives on the heap"));
}

TEST(RunLoop, SleepsBetweenFramesAndEndsWhenToldOrIdle) {
    RunLoop& loop = RunLoop::Current();
    int frames = 0;
    int turns = 0;
    const auto observer = loop.afterEachTurn([&] { ++turns; });
    auto link = loop.displayLink(1000, [&] {
        if (++frames == 4) {
            loop.stop();
        }
    });
    const auto start = std::chrono::steady_clock::now();
    loop.run();
    // The turn in which stop is called still runs to its end, so its observer counts as well.
    EXPECT_EQ(turns, 4);
    // The link asks for 1000 frames a second but gets 60. Four frames have three gaps of about
    // 16.7 ms, 50 ms together, and 1 ms is left for rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 49ms) << "the screen shows 60 a second";

    // An earlier stop does not linger: the loop runs again, and the frame count goes on from 4 to
    // 6.
    EXPECT_TRUE(loop.runUntil([&] { return frames == 6; }));
    link.invalidate();
    // With the link gone nothing is left to wake the loop, so it gives up and returns false. The
    // observer that is still registered does not keep it running.
    EXPECT_FALSE(loop.runUntil([] { return false; }));
}

TEST(RunLoop, ATurnNeedsNoMemoryOfItsOwnAndACallbackThatThrowsFailsAlone) {
    RunLoop& loop = RunLoop::Current();
    std::string order;
    // Room is reserved beforehand so that the callbacks can append while allocations fail.
    order.reserve(64);
    {
        test::ManualClock clock;
        const auto input = loop.beforeEachTurn([&] { order += 'i'; });
        const auto timer = loop.every(10ms, [&] { order += 't'; });
        const auto link = loop.displayLink(60, [&] { order += 'd'; });
        const auto output = loop.afterEachTurn([&] { order += 'o'; });
        clock.advance(10ms);
        // Every allocation of this thread fails from here on, and none of the callbacks makes one.
        const test::FailingAllocation failing(0);
        EXPECT_NO_THROW(loop.tick());
        EXPECT_FALSE(test::FailingAllocation::hasFailed()) << "the turn allocated";
    }
    // Compared outside the block, where allocation works again. The block's handles are gone as
    // well, so their letters no longer turn up in the ticks below.
    EXPECT_EQ(order, "itdo");

    const test::LogCapture log;
    order.clear();
    const auto first = loop.displayLink(1000, [&] { order += 'a'; });
    const auto failing = loop.displayLink(1000, [] { throw std::runtime_error("out of paint"); });
    // A thrown int carries no text. It is logged without a message, so the general line is counted
    // twice and the one with the text once.
    const auto odd = loop.displayLink(1000, [] { throw 7; });
    const auto last = loop.displayLink(1000, [&] { order += 'z'; });
    EXPECT_NO_THROW(loop.tick());
    EXPECT_EQ(order, "az");
    EXPECT_EQ(log.count("a callback of the run loop failed: out of paint"), 1);
    EXPECT_EQ(log.count("a callback of the run loop failed"), 2);

    // A loop whose callbacks throw runs on until it is asked to end.
    EXPECT_TRUE(loop.runUntil([&] { return order.size() == 8; }));
    EXPECT_EQ(order, "azazazaz");
}

TEST(RunLoop, ASchedulingThatMemoryRunsOutForThrowsHavingScheduledNothing) {
    RunLoop& loop = RunLoop::Current();
    std::string fired;
    fired.reserve(64);
    RunLoop::Schedule kept;
    // What one turn calls of all that the sweep scheduled.
    const auto heard = [&] {
        fired.clear();
        loop.tick();
        return fired;
    };
    const auto forget = [&] { kept.invalidate(); };
    const test::ShortCall calls[] = {
        {"after", true, [&] { kept = loop.after(0ms, [&] { fired += 'a'; }); }, heard, true,
         forget},
        {"every", true, [&] { kept = loop.every(0ms, [&] { fired += 'e'; }); }, heard, true,
         forget},
        {"displayLink", true, [&] { kept = loop.displayLink(0, [&] { fired += 'd'; }); }, heard,
         true, forget},
        {"beforeEachTurn", true, [&] { kept = loop.beforeEachTurn([&] { fired += 'i'; }); }, heard,
         true, forget},
        {"afterEachTurn", true, [&] { kept = loop.afterEachTurn([&] { fired += 'o'; }); }, heard,
         true, forget},
    };
    for (const test::ShortCall& call : calls) {
        test::SweepShortCalls(call);
        // Once memory is back, the same call schedules.
        call.prepare();
        call.call();
        // Exactly one letter means that the new schedule works and that the failed attempts left
        // nothing behind.
        EXPECT_EQ(heard().size(), 1u) << call.name;
    }
    // The last entry would otherwise go on adding its letter to the text that is compared below.
    forget();

    // Running the loop needs no memory of its own either.
    const auto link = loop.displayLink(0, [&] { fired += 'd'; });
    // The condition holds at the third question, when asked is 2. It is put before a turn, so two
    // turns run and the link adds "dd".
    int asked = 0;
    const test::ShortCall run{"runUntil",
                              false,
                              [&] { loop.runUntil([&] { return asked++ == 2; }); },
                              [&] { return fired; },
                              false,
                              [&] {
                                  // Both start afresh for another attempt. Once asked has passed 2
                                  // the condition would not hold again and the loop would not end.
                                  asked = 0;
                                  fired.clear();
                              }};
    test::SweepShortCalls(run);
    EXPECT_EQ(fired, "dd");
}

TEST(NotificationCenter, AnObserverThatMemoryRunsOutForThrowsHavingBeenAddedNowhere) {
    NotificationCenter center;
    // Longer than a text kept without memory of its own.
    const std::string name = "a notification whose name is longer than a short text";
    std::string heard;
    heard.reserve(16);
    NotificationCenter::Observation observed;
    // This observer is there from the start, so a failed addition that disturbed the list would
    // show in its letter.
    const auto earlier = center.addObserver(name, nullptr, [&](auto&) { heard += 'e'; });
    const test::ShortCall add{
        "addObserver",
        true,
        [&] { observed = center.addObserver(name, nullptr, [&](auto&) { heard += 'n'; }); },
        [&] {
            heard.clear();
            center.post(name, nullptr);
            return heard;
        },
        true,
        [&] { observed.remove(); }};
    test::SweepShortCalls(add);
    add.prepare();
    add.call();
    // Observers hear a post in the order they were added, and one "n" shows that no failed attempt
    // was kept.
    EXPECT_EQ(add.state(), "en");
}

TEST(NotificationCenter, FiltersByNameAndSenderAndSurvivesChangesDuringDelivery) {
    NotificationCenter center;
    const int sender = 0;
    std::string heard;
    NotificationCenter::Observation late;
    auto own = center.addObserver("a", &sender, [&](auto&) {
        // Removes a later observer in the middle of a delivery. It must be skipped in that same
        // delivery, which is why the second post of "a" adds "on" and no "l".
        heard += 'o';
        late.remove();
    });
    const auto any = center.addObserver("a", nullptr, [&](auto&) { heard += 'n'; });
    late = center.addObserver("a", nullptr, [&](auto&) { heard += 'l'; });

    center.post("b", &sender);
    // Without a sender the observer bound to one stays silent, while those added with a null
    // sender hear any post of the name.
    center.post("a", nullptr);
    EXPECT_EQ(heard, "nl");
    center.post("a", &sender);
    EXPECT_EQ(heard, "nlon");

    // A post needs no memory of its own, as the engine's stop posts whatever memory is left.
    heard.reserve(16);
    bool allocated = false;
    {
        const test::FailingAllocation failing(0);
        center.post("a", &sender);
        // The answer is kept in a variable so that the expectation, which may allocate, runs after
        // the block.
        allocated = test::FailingAllocation::hasFailed();
    }
    EXPECT_FALSE(allocated) << "the post allocated";
    EXPECT_EQ(heard, "nlonon");
}

}  // namespace
}  // namespace orvex::platform
