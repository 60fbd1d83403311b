#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace orvex::test {

/// Has one allocation of the thread that makes it fail, as memory that runs out would, for as long
/// as it lives. A test program that uses it has one of its files replace `operator new` with
/// `AllocateOrFail` and `operator delete` with `std::free`: those can be replaced only there, and
/// not inline.
class FailingAllocation {
public:
    /// The allocation after `allowed` more fails.
    explicit FailingAllocation(long allowed) { _left = allowed; }
    ~FailingAllocation() { _left = -1; }
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    /// Whether the allocation has failed.
    static bool hasFailed() { return _left < 0; }

    static void* AllocateOrFail(std::size_t size) {
        if (_left >= 0 && _left-- == 0) {
            throw std::bad_alloc();
        }
        if (void* block = std::malloc(size == 0 ? 1 : size)) {
            return block;
        }
        throw std::bad_alloc();
    }

private:
    /// How many allocations this thread may still make before one fails; -1 while none is to.
    static inline thread_local long _left = -1;
};

}  // namespace orvex::test
