// Put before the C++ library of a program (LD_PRELOAD), it has the allocations of the program's
// main thread fail for a while, as memory that runs short for a moment would:
//  - ORVEX_SHORT_FROM=N: from the N-th allocation of the main thread on, counted from 0 once the
//    library is loaded;
//  - ORVEX_SHORT_FOR_MS=T: every allocation of that thread fails for T ms after that one;
//  - ORVEX_SHORT_COUNT: at exit, writes "allocations of the main thread: K" to standard error.
// Other threads are left alone, and so are the allocations that may not throw.

#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

struct Shortage {
    long from = -1;
    Clock::duration lasts{};
    long seen = 0;
    std::optional<Clock::time_point> began;
};

Shortage shortage;

bool isMainThread() {
    return syscall(SYS_gettid) == getpid();
}

/// Allocates nothing, as the hook must.
bool failsOnTheMainThread() {
    if (!isMainThread()) {
        return false;
    }
    const long index = shortage.seen++;
    if (shortage.from < 0 || index < shortage.from) {
        return false;
    }
    const Clock::time_point now = Clock::now();
    if (!shortage.began) {
        shortage.began = now;
    }
    return now - *shortage.began < shortage.lasts;
}

[[gnu::constructor]] void begin() {
    if (const char* from = std::getenv("ORVEX_SHORT_FROM")) {
        shortage.from = std::atol(from);
    }
    if (const char* time = std::getenv("ORVEX_SHORT_FOR_MS")) {
        shortage.lasts = std::chrono::milliseconds(std::atoll(time));
    }
    orvex::test::FailingAllocation::alsoFails = failsOnTheMainThread;
}

[[gnu::destructor]] void report() {
    if (std::getenv("ORVEX_SHORT_COUNT")) {
        std::fprintf(stderr, "allocations of the main thread: %ld\n", shortage.seen);
    }
}

}  // namespace
