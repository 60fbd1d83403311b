#include "image/PictureMemory.h"

#include <utility>

namespace orvex::image {

PictureMemory::Share::Share(Share&& other) noexcept
    : _memory(std::exchange(other._memory, nullptr)), _bytes(std::exchange(other._bytes, 0)) {}

PictureMemory::Share& PictureMemory::Share::operator=(Share&& other) noexcept {
    if (this != &other) {
        if (_memory) {
            _memory->_giveBack(_bytes);
        }
        _memory = std::exchange(other._memory, nullptr);
        _bytes = std::exchange(other._bytes, 0);
    }
    return *this;
}

PictureMemory::Share::~Share() {
    if (_memory) {
        _memory->_giveBack(_bytes);
    }
}

PictureMemory& PictureMemory::process() {
    static PictureMemory memory;
    return memory;
}

std::optional<PictureMemory::Share> PictureMemory::reserve(std::uint64_t bytes) {
    std::uint64_t held = _held.load(std::memory_order_relaxed);
    do {
        if (bytes > _budget || held > _budget - bytes) {
            return std::nullopt;
        }
    } while (!_held.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    return Share(*this, bytes);
}

PictureMemory::Share PictureMemory::hold(std::uint64_t bytes) {
    _held.fetch_add(bytes, std::memory_order_relaxed);
    return Share(*this, bytes);
}

}  // namespace orvex::image
