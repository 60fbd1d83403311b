#include "graphics/buffer/MeshMemory.h"

#include <utility>

namespace orvex::graphics::buffer {

MeshMemory& MeshMemory::process() {
    static MeshMemory memory;
    return memory;
}

bool MeshReservation::reserve(std::uint64_t bytes) {
    _allBytes += bytes;
    if (auto share = _memory.reserve(bytes)) {
        _shares.push_back(std::move(*share));
        return true;
    }
    ++_leftOut;
    _leftOutBytes += bytes;
    return false;
}

}  // namespace orvex::graphics::buffer
