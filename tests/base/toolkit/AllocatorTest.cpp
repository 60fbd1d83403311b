#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/toolkit/Allocator.h"
#include "support/base/SanitizedAllocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvex::base::toolkit {
namespace {

#if defined(__GLIBC__) && !defined(ORVEX_OTHER_ALLOCATOR)

/// A block that is written, and that the compiler must believe to be read, so that it can't leave
/// it out.
void* Taken(std::size_t bytes) {
    void* block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

class Allocator : public testing::Test {
protected:
    void SetUp() override {
        KeepHeapsNearWhatTheyHold();
        // Left to itself, glibc would keep blocks up to this size in its heaps from now on.
        std::free(Taken(4 << 20));
    }
};

TEST_F(Allocator, ABlockFromTheBoundUpHasAMappingOfItsOwn) {
    const std::size_t mapped = mallinfo2().hblks;
    void* small = Taken(kOwnMappingBytes / 2);
    EXPECT_EQ(mallinfo2().hblks, mapped);
    void* large = Taken(kOwnMappingBytes);
    EXPECT_EQ(mallinfo2().hblks, mapped + 1);
    std::free(large);
    EXPECT_EQ(mallinfo2().hblks, mapped);
    std::free(small);
}

// Alone in its process, as ctest runs it, this is the first to set the bounds; after the fixture's
// tests it asks nothing that they have not.
TEST(HeapBounds, HoldFromTheFirstCallThoughTheHeapGrewBeforeIt) {
    // Before the bounds are set, the free of a large mapping raises glibc's own to its size, so
    // that a block half as large then comes from the heap and leaves its top that large.
    std::free(Taken(16 << 20));
    std::free(Taken(8 << 20));
    KeepHeapsNearWhatTheyHold();
    const std::size_t mapped = mallinfo2().hblks;
    void* large = Taken(kOwnMappingBytes);
    EXPECT_EQ(mallinfo2().hblks, mapped + 1);
    std::free(large);
}

TEST_F(Allocator, AHeapGivesBackTheFreeRoomAtItsTop) {
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i) {
        blocks.push_back(Taken(kOwnMappingBytes / 2));
    }
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        std::free(*block);
    }
    EXPECT_LE(mallinfo2().keepcost, kKeptTopBytes);
}

#endif

}  // namespace
}  // namespace orvex::base::toolkit
