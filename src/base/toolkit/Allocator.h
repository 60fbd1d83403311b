#pragma once

#include <cstddef>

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

}  // namespace orvex::base::toolkit
