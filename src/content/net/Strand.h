#pragma once

#include <asio/io_context.hpp>
#include <deque>
#include <functional>
#include <mutex>

namespace orvex::content::net {

/// Runs the handlers posted to it one at a time, in the order that they were posted, on the
/// threads of a context. asio has one, but it cannot be made while memory is short: when the
/// allocation of its lock or of its shared block fails, it destroys a half-made state, which ends
/// the program. Making this one can fail only as a deque's making can, with nothing made.
///
/// Any thread may post. The strand must outlive the threads that run its context, and must not
/// be posted to once they have stopped.
class Strand {
public:
    using Handler = std::function<void()>;

    explicit Strand(asio::io_context& context) : _context(context) {}
    Strand(const Strand&) = delete;
    Strand& operator=(const Strand&) = delete;

    /// Has `handler` run after those posted before it. Where memory is short it throws, and then
    /// `handler` never runs and the strand is as it was.
    void post(Handler handler);

private:
    /// Runs what has been posted so far, then hands the thread back and posts itself again, or,
    /// where that cannot be posted, goes on here. A handler that throws is logged and passed by.
    void _run();
    /// False once nothing is left, which it then says in `_isScheduled`.
    bool _hasMore();

    asio::io_context& _context;
    std::mutex _mutex;
    std::deque<Handler> _handlers;
    /// Whether a `_run` is posted or running; never while `_handlers` is empty and none runs.
    bool _isScheduled = false;
};

}  // namespace orvex::content::net
