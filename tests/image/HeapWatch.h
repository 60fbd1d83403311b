#pragma once

#include <cstddef>

namespace orvex::test {

/// Watches the blocks that `operator new` hands out on the thread that makes it, for as long as it
/// lives: the largest one, and the most bytes held at once beyond what was held when it began.
/// One at a time.
class HeapWatch {
public:
    HeapWatch();
    ~HeapWatch();
    HeapWatch(const HeapWatch&) = delete;
    HeapWatch& operator=(const HeapWatch&) = delete;

    std::size_t largestBlock() const;
    std::size_t mostHeld() const;
};

}  // namespace orvex::test
