#include "base/concurrency/MemoryBudget.h"

#include <algorithm>
#include <utility>

namespace orvex::base::concurrency {

MemoryBudget::Share::Share(Share&& other) noexcept
    : _memory(std::exchange(other._memory, nullptr)), _bytes(std::exchange(other._bytes, 0)) {}

MemoryBudget::Share& MemoryBudget::Share::operator=(Share&& other) noexcept {
    if (this != &other) {
        if (_memory) {
            _memory->_giveBack(_bytes);
        }
        _memory = std::exchange(other._memory, nullptr);
        _bytes = std::exchange(other._bytes, 0);
    }
    return *this;
}

MemoryBudget::Share::~Share() {
    if (_memory) {
        _memory->_giveBack(_bytes);
    }
}

MemoryBudget::Share MemoryBudget::Share::split(std::uint64_t bytes) {
    if (!_memory) {
        return {};
    }
    bytes = std::min(bytes, _bytes);
    _bytes -= bytes;
    return Share(*_memory, bytes);
}

std::optional<MemoryBudget::Share> MemoryBudget::reserve(std::uint64_t bytes) {
    std::uint64_t held = _held.load(std::memory_order_relaxed);
    const std::uint64_t budget = this->budget();
    do {
        if (bytes > budget || held > budget - bytes) {
            return std::nullopt;
        }
    } while (!_held.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    return Share(*this, bytes);
}

MemoryBudget::Share MemoryBudget::hold(std::uint64_t bytes) {
    _held.fetch_add(bytes, std::memory_order_relaxed);
    return Share(*this, bytes);
}

}  // namespace orvex::base::concurrency
