#pragma once

#include <cstddef>
#include <cstdint>

namespace orvex::base::toolkit {

/// Blocks of this size and more get a mapping of their own, which goes back to the system whole
/// when the block is freed.
inline constexpr std::size_t kOwnMappingBytes = 256 * 1024;

/// A heap gives the free room at its top back to the system once there is more than this.
inline constexpr std::size_t kKeptTopBytes = 256 * 1024;

/// Has the C library's allocator keep to the two bounds above for the rest of the process. Left to
/// itself, it raises both to the largest block freed so far (the GL driver frees blocks of a
/// megabyte and more), and from then on its heaps keep what the large temporaries of tile loads,
/// mesh building and the driver's draws leave behind, which the process then holds at its peak
/// for good. Where the allocator is not the one these bounds are for, nothing changes. Any thread
/// may call it, as often as it likes: the first call sets the bounds.
void KeepHeapsNearWhatTheyHold();

/// What the memory budgets let go of together, below the most that they held, before the free pages
/// inside the heaps go back to the system: seldom enough that the walk costs little, and small
/// beside what the budgets hold.
inline constexpr std::uint64_t kFreedBytesToGiveBack = 64ull << 20;

/// Gives back to the system the pages inside the heaps that no block holds. The bounds above give
/// back a heap's free top, but not the room between the blocks that stay: once a view has let go
/// of what a denser level held (the labels of a zoom through levels 17 and 18 at 7680 by 4320,
/// 470 MB), that room stays resident until blocks fill it again: at level 20 of that zoom, 880 MB
/// of the 2,467 MB resident. It takes each heap's lock in turn and walks its free blocks, so it is
/// for a worker. Where the allocator is not the one it is for, it does nothing.
void GiveBackFreePages();

/// Follows what the memory budgets hold together, and says when so much has been let go since the
/// most that they held that the free pages should go back to the system. For one thread.
class FreedRoom {
public:
    explicit FreedRoom(std::uint64_t enough = kFreedBytesToGiveBack) : _enough(enough) {}

    /// Notes what is held now. True once it is `enough` below the most noted since the last time
    /// it said true; the most then starts again from what is held now.
    bool note(std::uint64_t held);

private:
    std::uint64_t _enough;
    std::uint64_t _most = 0;
};

}  // namespace orvex::base::toolkit
