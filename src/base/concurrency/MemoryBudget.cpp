#include "base/concurrency/MemoryBudget.h"

#include <algorithm>
#include <limits>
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

void MemoryBudget::Share::join(Share&& other) {
    if (!other._memory) {
        return;
    }
    if (!_memory) {
        *this = std::move(other);
        return;
    }
    _bytes += std::exchange(other._bytes, 0);
    other._memory = nullptr;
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

void ShownMemoryBudget::showPlaces(const void* view, std::size_t places) {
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
    // Past what any count of places could ask for, the budget is what the bytes can say.
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t wanted =
        _perPlace > 0 && shown > most / _perPlace ? most : shown * _perPlace;
    setBudget(std::max(_least, wanted));
}

std::size_t ShownMemoryBudget::places() const {
    const std::lock_guard lock(_mutex);
    std::size_t shown = 0;
    for (const auto& [each, count] : _places) {
        shown += count;
    }
    return shown;
}

}  // namespace orvex::base::concurrency
