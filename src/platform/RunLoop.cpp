/*
 * Runs a thread's callbacks in turns, each of which goes through input, timers, display links and
 * output in that order. The loop holds its entries weakly and the Schedule given to the caller
 * gets the strong pointer, so a callback lasts only as long as its Schedule. While runUntil sleeps
 * until something is due and then takes a turn, tick takes one at once and fires the display links
 * whether due or not.
 */
#include <orvex/platform/RunLoop.h>

#include <orvex/platform/Screen.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "base/toolkit/Clock.h"
#include "common/Log.h"

namespace orvex::platform {

using base::toolkit::Clock;

struct RunLoop::Entry {
    Stage stage;
    Callback callback;
    /// Of timers and display links; nothing once a single-shot timer has fired.
    std::optional<TimePoint> due = std::nullopt;
    /// Nothing for a single-shot timer.
    std::optional<Duration> interval = std::nullopt;

    bool isDue(TimePoint now) const {
        return stage == Stage::Input || stage == Stage::Output || (due && *due <= now);
    }

    // A link with an interval of 16 ms at time 100 goes to 100 - 4 + 16 = 112, the next multiple.
    // A timer of 10 ms that was due at 100 goes to 110 if it is now 103, but to 135 if it is now
    // 125: missed beats are skipped, not made up.
    void scheduleNext(TimePoint now) {
        if (!interval) {
            due.reset();
        } else if (stage == Stage::Display) {
            // Counted from the clock's epoch, so that links of one rate stay together.
            due = now - now.time_since_epoch() % *interval + *interval;
        } else {
            due = *due + *interval > now ? *due + *interval : now + *interval;
        }
    }
};

RunLoop& RunLoop::Current() {
    thread_local RunLoop loop;
    return loop;
}

void RunLoop::run() {
    runUntil([] { return false; });
}

// True once `done` holds; false if the loop was stopped or nothing has a due time. Callbacks
// before and after each turn have none, so they alone do not keep it running.
bool RunLoop::runUntil(const std::function<bool()>& done) {
    _stopped = false;
    while (!done()) {
        const std::optional<TimePoint> due = _nextDue();
        if (std::exchange(_stopped, false) || !due) {
            return false;
        }
        // If the time has already passed the duration is negative, and the sleep returns at once.
        std::this_thread::sleep_for(*due - Clock::SteadyNow());
        _turn(false);
    }
    return true;
}

void RunLoop::tick() {
    _turn(true);
}

RunLoop::Schedule RunLoop::after(Duration delay, Callback callback) {
    return _add({Stage::Timer, std::move(callback), Clock::SteadyNow() + delay});
}

RunLoop::Schedule RunLoop::every(Duration interval, Callback callback) {
    return _add({Stage::Timer, std::move(callback), Clock::SteadyNow() + interval, interval});
}

RunLoop::Schedule RunLoop::displayLink(int preferredFramesPerSecond, Callback callback) {
    // At least 1, since the interval is divided by the rate. On a screen of 60 frames, a wish for
    // 30 gives 30, while 120 or 0 gives 60.
    const int fastest = std::max(Screen::Main().maximumFramesPerSecond, 1);
    const int rate =
        preferredFramesPerSecond > 0 ? std::min(preferredFramesPerSecond, fastest) : fastest;
    Entry link{Stage::Display, std::move(callback)};
    link.interval = Duration(std::chrono::seconds(1)) / rate;
    link.scheduleNext(Clock::SteadyNow());
    return _add(std::move(link));
}

RunLoop::Schedule RunLoop::beforeEachTurn(Callback callback) {
    return _add({Stage::Input, std::move(callback)});
}

RunLoop::Schedule RunLoop::afterEachTurn(Callback callback) {
    return _add({Stage::Output, std::move(callback)});
}

RunLoop::Schedule RunLoop::_add(Entry entry) {
    _dropExpired();
    auto shared = std::make_shared<Entry>(std::move(entry));
    _entries.push_back(shared);
    return Schedule(std::move(shared));
}

void RunLoop::_turn(bool forceDisplay) {
    // By index, without a copy, so that a turn allocates nothing. Entries are only appended while a
    // turn runs, and those that went are dropped once no turn runs, so an index keeps its entry.
    ++_turning;
    for (const Stage stage : {Stage::Input, Stage::Timer, Stage::Display, Stage::Output}) {
        const bool forced = forceDisplay && stage == Stage::Display;
        // Read anew for each stage, so a timer that falls due during the input stage still fires
        // in this turn.
        const TimePoint now = Clock::SteadyNow();
        // What one stage adds, the next one sees.
        const std::size_t count = _entries.size();
        for (std::size_t index = 0; index < count; ++index) {
            // The strong pointer keeps the entry alive even if its callback lets go of its own
            // Schedule.
            const std::shared_ptr<Entry> entry = _entries[index].lock();
            if (entry && entry->stage == stage && (forced || entry->isDue(now))) {
                // Must come before the call: a callback that runs the loop itself would otherwise
                // find its own timer still due and be called again.
                entry->scheduleNext(now);
                _call(*entry);
            }
        }
    }
    // A count and not a flag, because turns can nest. It is always reached, as _call lets no
    // exception out.
    --_turning;
    _dropExpired();
}

void RunLoop::_call(Entry& entry) noexcept {
    try {
        entry.callback();
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "a callback of the run loop failed: %s", error.what());
    } catch (...) {
        common::log2Error(common::kCoreTag, "a callback of the run loop failed");
    }
}

void RunLoop::_dropExpired() noexcept {
    if (_turning == 0) {
        std::erase_if(_entries, [](const auto& other) { return other.expired(); });
    }
}

std::optional<RunLoop::TimePoint> RunLoop::_nextDue() const {
    std::optional<TimePoint> earliest;
    for (const auto& scheduled : _entries) {
        const std::shared_ptr<Entry> entry = scheduled.lock();
        if (entry && entry->due && (!earliest || entry->due < earliest)) {
            earliest = entry->due;
        }
    }
    return earliest;
}

}  // namespace orvex::platform
