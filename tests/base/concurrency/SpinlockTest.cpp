/*
 * Checks that two locks exclude other threads, and that a queue keeps its order, copes with being
 * empty and can be used while it is being cleared.
 */
#include "base/concurrency/Spinlock.h"

#include <gtest/gtest.h>

#include <future>

#include "base/concurrency/AtomicQueue.h"
#include "base/concurrency/RecursiveSpinlock.h"

namespace orvex::base::concurrency {
namespace {

template <class Lock>
int countUnder(Lock&& lock) {
    // A plain int, so that an update lost by a faulty lock shows in the total: 4 threads times
    // 20000 is 80000.
    int count = 0;
    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < 20000; ++n) {
                const std::lock_guard guard(lock);
                ++count;
            }
        });
    }
    // Destroying the jthreads joins them, so count is read after the last increment.
    threads.clear();
    return count;
}

TEST(Spinlock, LosesNoUpdateUnderContention) {
    EXPECT_EQ(countUnder(Spinlock()), 80000);
    EXPECT_EQ(countUnder(Spinlock(0)), 80000);
    EXPECT_EQ(countUnder(RecursiveSpinlock()), 80000);
}

TEST(RecursiveSpinlock, IsHeldUntilTheLastUnlock) {
    RecursiveSpinlock lock;
    const auto anotherThreadGetsIt = [&] {
        // The attempt needs its own thread, since the holder may always lock again.
        return std::async(std::launch::async,
                          [&] { return std::unique_lock(lock, std::try_to_lock).owns_lock(); })
            .get();
    };
    lock.lock();
    lock.lock();
    ASSERT_TRUE(lock.try_lock());
    for (int held = 3; held > 0; --held) {
        EXPECT_FALSE(anotherThreadGetsIt()) << held;
        lock.unlock();
    }
    EXPECT_TRUE(anotherThreadGetsIt());
}

TEST(AtomicQueue, KeepsOrderAndGivesNothingWhenEmpty) {
    AtomicQueue<int> queue;
    queue.push(1);
    queue.push(2);
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.pop(), 1);
    EXPECT_EQ(queue.pop(), 2);
    EXPECT_EQ(queue.pop(), 0);
}

TEST(AtomicQueue, AClearedElementMayUseTheQueueAsItDies) {
    AtomicQueue<std::shared_ptr<void>> queue;
    // The deleter runs even for a null pointer, and its push must survive the clear that destroys
    // the element.
    queue.push(std::shared_ptr<void>(nullptr, [&](void*) { queue.push(nullptr); }));
    queue.clear();
    EXPECT_EQ(queue.size(), 1u);
}

}  // namespace
}  // namespace orvex::base::concurrency
