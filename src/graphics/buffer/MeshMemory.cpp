#include "graphics/buffer/MeshMemory.h"

#include <utility>

namespace orvex::graphics::buffer {

MeshMemory& MeshMemory::process() {
    // Never destroyed, as a view's terrain that goes late at exit still says that it shows no more.
    static MeshMemory* const memory = new MeshMemory();
    return *memory;
}

bool MeshReservation::reserve(std::uint64_t bytes) {
    return reserve(bytes, 0).has_value();
}

std::optional<base::concurrency::MemoryBudget::Share> MeshReservation::reserve(
    std::uint64_t bytes, std::uint64_t keptBytes) {
    _allBytes += bytes + keptBytes;
    if (auto share = _memory.reserve(bytes + keptBytes)) {
        auto kept = share->split(keptBytes);
        _shares.push_back(std::move(*share));
        return kept;
    }
    ++_leftOut;
    _leftOutBytes += bytes + keptBytes;
    return std::nullopt;
}

}  // namespace orvex::graphics::buffer
