#include "HeapWatch.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Counted on the watching thread alone, so that nothing else in the process changes the figures.
thread_local bool watching = false;
thread_local std::ptrdiff_t held = 0;
thread_local std::ptrdiff_t mostAtOnce = 0;
thread_local std::size_t largest = 0;

void* tryAllocate(std::size_t size) noexcept {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block && watching) {
        held += static_cast<std::ptrdiff_t>(malloc_usable_size(block));
        mostAtOnce = std::max(mostAtOnce, held);
        largest = std::max(largest, size);
    }
    return block;
}

void* allocate(std::size_t size) {
    void* block = tryAllocate(size);
    if (!block) {
        throw std::bad_alloc();
    }
    return block;
}

void release(void* block) noexcept {
    if (block && watching) {
        held -= static_cast<std::ptrdiff_t>(malloc_usable_size(block));
    }
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}
// Every form that the plain ones free is replaced with them, so that each block goes back to the
// allocator that it came from.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return tryAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return tryAllocate(size);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release(block);
}

namespace orvex::test {

HeapWatch::HeapWatch() {
    held = mostAtOnce = 0;
    largest = 0;
    watching = true;
}

HeapWatch::~HeapWatch() {
    watching = false;
}

std::size_t HeapWatch::largestBlock() const {
    return largest;
}

std::size_t HeapWatch::mostHeld() const {
    return static_cast<std::size_t>(mostAtOnce);
}

}  // namespace orvex::test
