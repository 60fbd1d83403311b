#include "image/LabelMemory.h"

#include <algorithm>

namespace orvex::image {

void LabelMemory::showPlaces(const void* view, std::size_t places) {
    const std::lock_guard lock(_mutex);
    if (places == 0) {
        _places.erase(view);
    } else {
        _places[view] = places;
    }
    std::uint64_t shown = 0;
    for (const auto& [each, count] : _places) {
        shown += count;
    }
    setBudget(std::max(_least, shown * kBytesPerPlace));
}

LabelMemory& LabelMemory::process() {
    // Never destroyed, as a view's terrain that goes late at exit still says that it shows no more.
    static LabelMemory* const memory = new LabelMemory();
    return *memory;
}

}  // namespace orvex::image
