#include "base/concurrency/MemoryBudget.h"

#include <utility>

namespace orvex::base::concurrency {

MemoryBudget::Share::Share(Share&& other) noexcept
    : _counter(std::exchange(other._counter, nullptr)), _bytes(std::exchange(other._bytes, 0)) {}

MemoryBudget::Share& MemoryBudget::Share::operator=(Share&& other) noexcept {
    if (this != &other) {
        if (_counter) {
            _counter->fetch_sub(_bytes, std::memory_order_relaxed);
        }
        _counter = std::exchange(other._counter, nullptr);
        _bytes = std::exchange(other._bytes, 0);
    }
    return *this;
}

MemoryBudget::Share::~Share() {
    if (_counter) {
        _counter->fetch_sub(_bytes, std::memory_order_relaxed);
    }
}

std::optional<MemoryBudget::Share> MemoryBudget::reserve(std::uint64_t bytes) {
    std::uint64_t held = _held.load(std::memory_order_relaxed);
    do {
        if (bytes > _budget || held > _budget - bytes) {
            return std::nullopt;
        }
    } while (!_held.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    return Share(_held, bytes);
}

MemoryBudget::Share MemoryBudget::hold(std::uint64_t bytes) {
    _held.fetch_add(bytes, std::memory_order_relaxed);
    return Share(_held, bytes);
}

MemoryBudget::Share MemoryBudget::claim(std::uint64_t bytes) {
    _claimed.fetch_add(bytes, std::memory_order_relaxed);
    return Share(_claimed, bytes);
}

}  // namespace orvex::base::concurrency
