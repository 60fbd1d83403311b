#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/toolkit/Allocator.h"
#include "support/base/FragmentedHeap.h"
#include "support/base/SanitizedAllocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvex::base::toolkit {
namespace {

TEST(FreedRoom, SaysSoOnceEnoughIsLetGoBelowTheMostHeldAndCountsAfreshFromThere) {
    FreedRoom freed(100);
    struct Step {
        std::uint64_t held;
        bool givesBack;
    };
    // Up to 500, down by less than 100, up again; then 100 below the most, and 100 below what was
    // held then; growth alone never says so.
    for (const Step step : {Step{300, false}, Step{500, false}, Step{401, false}, Step{450, false},
                            Step{400, true}, Step{350, false}, Step{301, false}, Step{300, true},
                            Step{900, false}, Step{1000, false}}) {
        EXPECT_EQ(freed.note(step.held), step.givesBack) << step.held;
    }
}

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

// The bounds must be set by the first call in the process, so this runs in a process of its own:
// the other tests here set them first and leave their own blocks in the heaps.
TEST(HeapBounds, HoldFromTheFirstCallThoughTheHeapGrewBeforeIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Before the bounds are set, the free of a large mapping raises glibc's own to its
            // size, so that a block half as large then comes from the heap and leaves its top
            // that large.
            std::free(Taken(16 << 20));
            std::free(Taken(8 << 20));
            KeepHeapsNearWhatTheyHold();
            const std::size_t mapped = mallinfo2().hblks;
            void* large = Taken(kOwnMappingBytes);
            const bool ownMapping = mallinfo2().hblks == mapped + 1;
            std::free(large);
            std::exit(ownMapping ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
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

TEST_F(Allocator, TheRoomBetweenTheBlocksThatStayGoesBackWhenFreePagesAreGivenBack) {
    const test::FragmentedHeap heap;
    const std::uint64_t before = test::residentBytes();
    GiveBackFreePages();
    EXPECT_GE(before - std::min(before, test::residentBytes()),
              test::FragmentedHeap::kFreeBytes / 2);
}

#endif

}  // namespace
}  // namespace orvex::base::toolkit
