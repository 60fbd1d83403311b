#include "content/net/BodyMemory.h"

#include <utility>

namespace orvex::content::net {

BodyMemory::Share::Share(Share&& other) noexcept
    : _bytes(std::move(other._bytes)), _beyond(std::exchange(other._beyond, nullptr)) {}

BodyMemory::Share& BodyMemory::Share::operator=(Share&& other) noexcept {
    if (this != &other) {
        _release();
        _bytes = std::move(other._bytes);
        _beyond = std::exchange(other._beyond, nullptr);
    }
    return *this;
}

void BodyMemory::Share::_release() {
    _bytes = {};
    if (BodyMemory* memory = std::exchange(_beyond, nullptr)) {
        memory->_isBeyondTaken.store(false, std::memory_order_release);
    }
}

BodyMemory& BodyMemory::process() {
    static BodyMemory memory;
    return memory;
}

bool BodyMemory::take(Share& share, std::uint64_t bytes) {
    if (share._beyond) {
        share._bytes.join(hold(bytes));
        return true;
    }
    if (auto reserved = reserve(bytes)) {
        share._bytes.join(std::move(*reserved));
        return true;
    }
    bool expected = false;
    if (!_isBeyondTaken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
        return false;
    }
    share._beyond = this;
    share._bytes.join(hold(bytes));
    return true;
}

}  // namespace orvex::content::net
