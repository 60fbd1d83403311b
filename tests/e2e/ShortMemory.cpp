// Put before the C++ library of a program (LD_PRELOAD), it has the allocations of the program's
// main thread fail for a while, as memory that runs short for a moment would:
//  - ORVEX_SHORT_FROM=N: from the N-th allocation of the main thread on, counted from 0 once the
//    library is loaded;
//  - ORVEX_SHORT_FOR_MS=T: every allocation of that thread fails for T ms after that one;
//  - ORVEX_SHORT_COUNT: at exit, writes "allocations of the main thread: K" to standard error.
// Only allocations that the program's own code makes fail. Those of the libraries that it calls
// are counted but made: the GL driver's shader compiler, which runs on the thread that draws, is
// not written to take a failed allocation, and would end the program for want of it where ours
// would have recovered. Other threads are left alone, and so are the allocations that may not
// throw.

#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

struct Shortage {
    long from = -1;
    Clock::duration lasts{};
    long seen = 0;
    std::optional<Clock::time_point> began;
    /// Where the program's own code lies, the executable's segments that run.
    std::uintptr_t codeBegins = 0;
    std::uintptr_t codeEnds = 0;
};

Shortage shortage;

bool isMainThread() {
    return syscall(SYS_gettid) == getpid();
}

bool isTheProgramsCode(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    return at >= shortage.codeBegins && at < shortage.codeEnds;
}

/// Allocates nothing, as the hook must. `caller` is where `operator new` was called from.
bool failsOnTheMainThread(const void* caller) {
    if (!isMainThread()) {
        return false;
    }
    const long index = shortage.seen++;
    if (shortage.from < 0 || index < shortage.from || !isTheProgramsCode(caller)) {
        return false;
    }
    const Clock::time_point now = Clock::now();
    if (!shortage.began) {
        shortage.began = now;
    }
    return now - *shortage.began < shortage.lasts;
}

void* allocate(std::size_t size, const void* caller) {
    if (failsOnTheMainThread(caller)) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

/// Finds the executable, the first object that the loader lists, and the span of what runs in it.
int findTheProgram(dl_phdr_info* object, std::size_t, void*) {
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            const std::uintptr_t begins = object->dlpi_addr + segment.p_vaddr;
            const std::uintptr_t ends = begins + segment.p_memsz;
            shortage.codeBegins =
                shortage.codeBegins == 0 ? begins : std::min(shortage.codeBegins, begins);
            shortage.codeEnds = std::max(shortage.codeEnds, ends);
        }
    }
    return 1;
}

[[gnu::constructor]] void begin() {
    if (const char* from = std::getenv("ORVEX_SHORT_FROM")) {
        shortage.from = std::atol(from);
    }
    if (const char* time = std::getenv("ORVEX_SHORT_FOR_MS")) {
        shortage.lasts = std::chrono::milliseconds(std::atoll(time));
    }
    dl_iterate_phdr(findTheProgram, nullptr);
}

[[gnu::destructor]] void report() {
    if (std::getenv("ORVEX_SHORT_COUNT")) {
        std::fprintf(stderr, "allocations of the main thread: %ld\n", shortage.seen);
    }
}

}  // namespace

// The forms that may throw; those that may not are left to the C++ library, and each block goes
// back to `free`, which they all come from.

[[gnu::noinline]] void* operator new(std::size_t size) {
    return allocate(size, __builtin_return_address(0));
}

[[gnu::noinline]] void* operator new[](std::size_t size) {
    return allocate(size, __builtin_return_address(0));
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
