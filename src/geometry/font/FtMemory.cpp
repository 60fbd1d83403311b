#include "geometry/font/FtMemory.h"

#include <cstdlib>

#include "common/Log.h"

namespace orvex::geometry::font {
namespace {

FtMemory& ownerOf(FT_Memory memory) {
    return *static_cast<FtMemory*>(memory->user);
}

}  // namespace

FtMemory::FtMemory()
    : _record{.user = this, .alloc = _allocate, .free = _free, .realloc = _reallocate} {}

void* FtMemory::_allocate(FT_Memory memory, long size) {
    return ownerOf(memory)._admit(size) ? std::malloc(static_cast<std::size_t>(size)) : nullptr;
}

void FtMemory::_free(FT_Memory, void* block) {
    std::free(block);
}

void* FtMemory::_reallocate(FT_Memory memory, long, long newSize, void* block) {
    // A refusal leaves the block as it was, and FreeType still owns it.
    return ownerOf(memory)._admit(newSize) ? std::realloc(block, static_cast<std::size_t>(newSize))
                                           : nullptr;
}

bool FtMemory::_admit(long size) {
    if (size <= 0 || static_cast<unsigned long>(size) > kMaxBlock) {
        common::log2Debug(common::kCoreTag, "FreeType asked for a block of %ld bytes", size);
        return false;
    }
    const auto given = static_cast<std::size_t>(size);
    std::size_t largest = _largest.load(std::memory_order_relaxed);
    while (given > largest &&
           !_largest.compare_exchange_weak(largest, given, std::memory_order_relaxed)) {
        // Another thread has given a block meanwhile, whose size is now in `largest`.
    }
    return true;
}

}  // namespace orvex::geometry::font
