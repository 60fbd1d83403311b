#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace orvex::test {

/// What the process holds resident, in bytes.
inline std::uint64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t pages = 0;
    statm >> size >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

/// 64 MiB of heap blocks of 4 KiB, written, of which every sixteenth stays, the last among them,
/// so that no free top is left to trim: the rest is room between blocks, which stays resident
/// until the free pages are given back. The blocks that stay go with it.
class FragmentedHeap {
public:
    static constexpr std::uint64_t kFreeBytes = std::uint64_t{60} << 20;

    FragmentedHeap() {
        constexpr int kBlocks = 16384;
        std::vector<void*> blocks;
        for (int i = 0; i < kBlocks; ++i) {
            void* block = std::malloc(4096);
            std::memset(block, 1, 4096);
            asm volatile("" : : "r"(block) : "memory");
            blocks.push_back(block);
        }
        for (int i = 0; i < kBlocks; ++i) {
            if (i % 16 == 15) {
                _kept.push_back(blocks[i]);
            } else {
                std::free(blocks[i]);
            }
        }
    }
    ~FragmentedHeap() {
        for (void* block : _kept) {
            std::free(block);
        }
    }
    FragmentedHeap(const FragmentedHeap&) = delete;

    /// Whether what the process holds resident has fallen from `before` by half the room between
    /// the blocks, as it does once that room has gone back.
    static bool wentBackSince(std::uint64_t before) {
        return before - std::min(before, residentBytes()) >= kFreeBytes / 2;
    }
    FragmentedHeap& operator=(const FragmentedHeap&) = delete;

private:
    std::vector<void*> _kept;
};

}  // namespace orvex::test
