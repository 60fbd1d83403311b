// Put before the C++ library of a program (LD_PRELOAD), it has the allocations of the program's
// main thread fail for a while, as memory that runs short for a moment would:
//  - ORVEX_SHORT_FROM=N: from the N-th allocation of the main thread on, counted from 0;
//  - ORVEX_SHORT_FOR_MS=T: every allocation of that thread fails for T ms after that one;
//  - ORVEX_SHORT_COUNT: at exit, writes "allocations of the main thread: K" to standard error.
// Other threads are left alone. Allocations that ask for their own alignment are not counted.

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

struct Shortage {
    long from = -1;
    long long forMs = 0;
    long seen = 0;
    std::chrono::steady_clock::time_point began{};
    bool begun = false;
};

Shortage& shortage() {
    // Read at the first allocation of the main thread, before anything else could be.
    static Shortage state = [] {
        Shortage read;
        if (const char* from = std::getenv("ORVEX_SHORT_FROM")) {
            read.from = std::atol(from);
        }
        if (const char* time = std::getenv("ORVEX_SHORT_FOR_MS")) {
            read.forMs = std::atoll(time);
        }
        return read;
    }();
    return state;
}

bool isMainThread() {
    return syscall(SYS_gettid) == getpid();
}

bool fails() {
    if (!isMainThread()) {
        return false;
    }
    Shortage& state = shortage();
    const long index = state.seen++;
    if (state.from < 0 || index < state.from) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!state.begun) {
        state.begun = true;
        state.began = now;
    }
    return now - state.began < std::chrono::milliseconds(state.forMs);
}

[[gnu::destructor]] void report() {
    if (std::getenv("ORVEX_SHORT_COUNT")) {
        std::fprintf(stderr, "allocations of the main thread: %ld\n", shortage().seen);
    }
}

void* allocate(std::size_t size) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
    if (fails()) {
        throw std::bad_alloc();
    }
    if (void* block = allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return fails() ? nullptr : allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
