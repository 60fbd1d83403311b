#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace orvex::test {

/// Has one allocation of the thread that makes it fail, as memory that runs out would, for as long
/// as it lives. It sees only what goes through the `operator new` of this file, which one file of a
/// test program puts in place by defining `ORVEX_REPLACES_OPERATOR_NEW` before including it: the
/// global operators can be replaced once in a program, and not inline.
class FailingAllocation {
public:
    /// The allocation after `allowed` more fails, and the `burst` - 1 after it too, as memory that
    /// stays short for a while does.
    explicit FailingAllocation(long allowed, long burst = 1) {
        _left = allowed;
        _burst = burst;
        _burstLeft = 0;
    }
    ~FailingAllocation() {
        _left = -1;
        _burstLeft = 0;
    }
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    /// Whether the allocation has failed.
    static bool hasFailed() { return _left < 0; }

    /// How many allocations this thread may still make before one fails.
    static long left() { return _left; }

    /// Holds this thread's failures back for as long as it lives: its allocations neither fail nor
    /// count, and what was still to fail, a burst under way included, goes on once it has gone.
    class Held {
    public:
        Held() : _heldLeft(_left), _heldBurstLeft(_burstLeft) {
            _left = -1;
            _burstLeft = 0;
        }
        ~Held() {
            _left = _heldLeft;
            _burstLeft = _heldBurstLeft;
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        const long _heldLeft;
        const long _heldBurstLeft;
    };

    /// An allocation that is due to fail, but for which this answers true, is made all the same,
    /// and the next one fails instead: for code that cannot take a failure, such as a driver's.
    static inline bool (*spares)() = nullptr;

    /// Whether an allocation that this thread's own failures let through fails all the same: for
    /// failures that one thread decides for others, such as a program's worker threads. It must
    /// allocate nothing.
    static inline bool (*alsoFails)() = nullptr;

    static void* AllocateOrFail(std::size_t size) {
        if (_left >= 0 && _left-- == 0) {
            if (spares && spares()) {
                _left = 0;
                return Allocate(size);
            }
            _burstLeft = _burst - 1;
            throw std::bad_alloc();
        }
        if (_burstLeft > 0) {
            if (spares && spares()) {
                return Allocate(size);
            }
            --_burstLeft;
            throw std::bad_alloc();
        }
        if (_oneIn > 0 && _nextRandom() % static_cast<std::uint64_t>(_oneIn) == 0 &&
            !(spares && spares())) {
            _failedAtRandom = true;
            throw std::bad_alloc();
        }
        if (alsoFails && alsoFails() && !(spares && spares())) {
            throw std::bad_alloc();
        }
        return Allocate(size);
    }

    /// Null when there is no memory.
    static void* TryToAllocate(std::size_t size) noexcept {
        _asked += size;
        return std::malloc(size == 0 ? 1 : size);
    }

    static void* Allocate(std::size_t size) {
        if (void* block = TryToAllocate(size)) {
            return block;
        }
        throw std::bad_alloc();
    }

    /// Bytes that this thread has asked the heap for through these operators, save those of the
    /// allocations made to fail, whether it had them or not.
    static std::uint64_t asked() { return _asked; }

private:
    friend class FailingAtRandom;

    /// A xorshift of this thread: the same seed gives the same failures.
    static std::uint64_t _nextRandom() {
        _random ^= _random << 13;
        _random ^= _random >> 7;
        _random ^= _random << 17;
        return _random;
    }

    /// How many allocations this thread may still make before one fails; -1 while none is to.
    static inline thread_local long _left = -1;
    /// How many fail in a row from that one on, and how many of those are still to fail.
    static inline thread_local long _burst = 1;
    static inline thread_local long _burstLeft = 0;
    /// One in how many of this thread's allocations fails at random; 0 for none.
    static inline thread_local long _oneIn = 0;
    static inline thread_local std::uint64_t _random = 1;
    static inline thread_local bool _failedAtRandom = false;
    static inline thread_local std::uint64_t _asked = 0;
};

/// Has one in `oneIn` of the allocations of the thread that makes it fail at random, from `seed`,
/// for as long as it lives.
class FailingAtRandom {
public:
    FailingAtRandom(long oneIn, std::uint64_t seed) {
        FailingAllocation::_oneIn = oneIn;
        FailingAllocation::_random = seed == 0 ? 1 : seed;
        FailingAllocation::_failedAtRandom = false;
    }
    ~FailingAtRandom() { FailingAllocation::_oneIn = 0; }
    FailingAtRandom(const FailingAtRandom&) = delete;
    FailingAtRandom& operator=(const FailingAtRandom&) = delete;

    /// Whether an allocation has failed since it was made.
    static bool hasFailed() { return FailingAllocation::_failedAtRandom; }
};

}  // namespace orvex::test

#ifdef ORVEX_REPLACES_OPERATOR_NEW

// Every form that the sanitizers would otherwise answer from their own heap, so that each block
// goes back to the heap that it came from. Those that may not throw are never made to fail.

void* operator new(std::size_t size) {
    return orvex::test::FailingAllocation::AllocateOrFail(size);
}

void* operator new[](std::size_t size) {
    return orvex::test::FailingAllocation::AllocateOrFail(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return orvex::test::FailingAllocation::TryToAllocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return orvex::test::FailingAllocation::TryToAllocate(size);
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

void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

#endif
