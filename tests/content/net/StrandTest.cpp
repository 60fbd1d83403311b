/*
 * Posts handlers to a strand over a context that several threads run, and checks that they run
 * singly, in each poster's order, and that a post which fails for want of memory leaves the strand
 * usable. Both tests end a round with a marker handler: once it has run, so has what was posted
 * before it, and the plain variables can be read.
 */
#include "content/net/Strand.h"

#include <gmock/gmock.h>

#include <asio/executor_work_guard.hpp>
#include <atomic>
#include <thread>
#include <vector>

#include "support/base/FailingAllocation.h"
#include "support/base/WaitUntil.h"

namespace orvex::content::net {
namespace {

/// A context run by a few threads for as long as it lives.
class Threads {
public:
    explicit Threads(int count) {
        for (int i = 0; i < count; ++i) {
            _threads.emplace_back([this] { context.run(); });
        }
    }

    // Without the guard, run() returns once no work is left, so the joins come to an end; joining
    // first would wait forever.
    ~Threads() {
        _work.reset();
        for (std::thread& thread : _threads) {
            thread.join();
        }
    }

    asio::io_context context;

private:
    // Declared after the context that it is made from and set up before the threads start, so that
    // run() does not return at once for lack of work.
    asio::executor_work_guard<asio::io_context::executor_type> _work{context.get_executor()};
    std::vector<std::thread> _threads;
};

TEST(Strand, RunsWhatIsPostedOneAtATimeInTheOrderOfEachPoster) {
    constexpr int kPosters = 4;
    constexpr int kHandlers = 2000;
    Threads threads(4);
    Strand strand(threads.context);
    std::atomic<bool> isRunning = false;
    bool overlapped = false;
    int ran = 0;  // Only the strand touches it.
    std::vector<std::vector<int>> order(kPosters);
    {
        std::vector<std::jthread> posters;
        for (int poster = 0; poster < kPosters; ++poster) {
            posters.emplace_back([&, poster] {
                for (int handler = 0; handler < kHandlers; ++handler) {
                    strand.post([&, poster, handler] {
                        // The exchange gives back true if another handler is between this line and
                        // the reset below.
                        overlapped |= isRunning.exchange(true);
                        order[poster].push_back(handler);
                        ++ran;
                        isRunning = false;
                    });
                }
            });
        }
    }
    // The posters were joined at the end of the block above, so this handler is posted behind all
    // 8000 others.
    std::atomic<bool> done = false;
    strand.post([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done.load(); }));
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(ran, kPosters * kHandlers);
    for (const std::vector<int>& handlers : order) {
        EXPECT_TRUE(std::ranges::is_sorted(handlers));
        EXPECT_EQ(handlers.size(), std::size_t{kHandlers});
    }
}

TEST(Strand, AHandlerThatCannotBePostedNeverRunsAndTheStrandGoesOn) {
    Threads threads(1);
    Strand strand(threads.context);
    bool failed = true;
    // Each round lets one more allocation through, until a post gets by without meeting the
    // failure.
    for (long allowed = 0; failed; ++allowed) {
        std::atomic<int> ran = 0;
        bool posted = false;
        {
            const test::FailingAllocation failing(allowed);
            try {
                strand.post([&ran] { ++ran; });
                posted = true;
            } catch (const std::bad_alloc&) {
            }
            failed = failing.hasFailed();
        }
        // Posted once allocations work again. Waiting for it also keeps `ran` alive until the
        // first handler, if it was posted, is over.
        std::atomic<bool> done = false;
        strand.post([&done] { done = true; });
        ASSERT_TRUE(test::waitUntil([&] { return done.load(); })) << allowed;
        EXPECT_EQ(ran, posted ? 1 : 0) << allowed;
    }
}

}  // namespace
}  // namespace orvex::content::net
