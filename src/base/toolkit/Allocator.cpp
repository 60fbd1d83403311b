#include "base/toolkit/Allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <mutex>

namespace orvex::base::toolkit {

void KeepHeapsNearWhatTheyHold() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // Setting either bound stops glibc from moving both after the first large free.
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes));
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptTopBytes));
        // A heap top that grew past the bound before this call would serve large blocks from the
        // heap until a free came to trim it: it is trimmed now.
        malloc_trim(0);
#endif
    });
}

void GiveBackFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool FreedRoom::note(std::uint64_t held) {
    _most = std::max(_most, held);
    if (_most - held < _enough) {
        return false;
    }
    _most = held;
    return true;
}

}  // namespace orvex::base::toolkit
