#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvex::platform {

/// Runs a thread's windows, timers and frames, and sleeps between them. The thread that runs the
/// loop of a map is its UI thread. Use a loop on its own thread only.
///
/// A host with a loop of its own calls `tick` from it, once for each picture of the screen.
///
/// A turn throws nothing: a callback that throws has one error line logged, and the turn goes on.
///
/// Where memory is too short, `after`, `every`, `displayLink`, `beforeEachTurn` and `afterEachTurn`
/// throw `std::bad_alloc` as the standard containers do, having scheduled nothing; the next call
/// tries again. A turn and the rest of the loop's calls need no memory of their own.
class RunLoop {
    struct Entry;

public:
    using Callback = std::function<void()>;
    using Duration = std::chrono::steady_clock::duration;

    /// Keeps a callback scheduled for as long as it lives. It may be invalidated, replaced or
    /// destroyed at any time, even from inside that callback.
    class Schedule {
    public:
        Schedule() = default;
        Schedule(Schedule&&) = default;
        Schedule& operator=(Schedule&&) = default;

        /// The callback is not called again.
        void invalidate() { _entry.reset(); }

    private:
        friend class RunLoop;
        explicit Schedule(std::shared_ptr<Entry> entry) : _entry(std::move(entry)) {}

        std::shared_ptr<Entry> _entry;
    };

    /// The calling thread's loop.
    static RunLoop& Current();

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    /// Runs until `stop` is called, or until no timer, display link or window is left.
    void run();

    /// The same, but also until `done`, which is asked before each turn. Returns its last answer.
    bool runUntil(const std::function<bool()>& done);

    /// Ends `run` or `runUntil` after the present turn.
    void stop() { _stopped = true; }

    /// Takes one turn without sleeping, in which every display link fires, whatever the time.
    void tick();

    /// Calls once, when `delay` has passed.
    [[nodiscard]] Schedule after(Duration delay, Callback callback);

    /// Calls each time that `interval` has passed. Calls that were missed are not made up.
    [[nodiscard]] Schedule every(Duration interval, Callback callback);

    /// Calls at that rate, after the turn's timers. 0 is the screen's own rate, which is also the
    /// most. Links of one rate fire in the same turn.
    [[nodiscard]] Schedule displayLink(int preferredFramesPerSecond, Callback callback);

    /// Calls at the start of every turn, to take input. It does not keep the loop awake.
    [[nodiscard]] Schedule beforeEachTurn(Callback callback);

    /// Calls at the end of every turn, to show what was drawn. It does not keep the loop awake.
    [[nodiscard]] Schedule afterEachTurn(Callback callback);

private:
    enum class Stage { Input, Timer, Display, Output };
    using TimePoint = std::chrono::steady_clock::time_point;

    RunLoop() = default;

    Schedule _add(Entry entry);
    /// Throws nothing: a callback that throws has its failure logged, and the turn goes on.
    void _turn(bool forceDisplay);
    static void _call(Entry& entry) noexcept;
    void _dropExpired() noexcept;
    std::optional<TimePoint> _nextDue() const;

    std::vector<std::weak_ptr<Entry>> _entries;
    bool _stopped = false;
    /// How many turns are running, one inside another's callback.
    int _turning = 0;
};

}  // namespace orvex::platform
