#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/toolkit/Allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvex::base::toolkit {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kOwnAllocator = false;
#else
constexpr bool kOwnAllocator = true;
#endif
#else
constexpr bool kOwnAllocator = true;
#endif

/// A block that is written, and that the compiler must believe to be read, so that it can't leave
/// it out.
void* Taken(std::size_t bytes) {
    void* block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

#if defined(__GLIBC__)

class Allocator : public testing::Test {
protected:
    void SetUp() override {
        if (!kOwnAllocator) {
            GTEST_SKIP() << "the sanitizer's allocator has bounds of its own";
        }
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
