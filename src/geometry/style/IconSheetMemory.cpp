/*
 * Counts the bytes that icon sheets hold at once against a budget, and makes threads wait when
 * there is no room. `reserve` adds to the count and hands out a `Share`; when that share is
 * destroyed or overwritten, the bytes come off and the waiting threads are woken.
 */
#include "geometry/style/IconSheetMemory.h"

#include <chrono>
#include <utility>

#include "base/command/WorkStop.h"

namespace orvex::geometry::style {

// The source is left without a memory, so its destructor does not give the same bytes back a
// second time.
IconSheetMemory::Share::Share(Share&& other) noexcept
    : _memory(std::exchange(other._memory, nullptr)), _bytes(std::exchange(other._bytes, 0)) {}

IconSheetMemory::Share& IconSheetMemory::Share::operator=(Share&& other) noexcept {
    if (this != &other) {
        _giveBack();
        _memory = std::exchange(other._memory, nullptr);
        _bytes = std::exchange(other._bytes, 0);
    }
    return *this;
}

IconSheetMemory::Share::~Share() {
    _giveBack();
}

void IconSheetMemory::Share::_giveBack() {
    if (!_memory) {
        return;
    }
    {
        const std::scoped_lock lock(_memory->_mutex);
        _memory->_held -= _bytes;
    }
    // Wakes all, since requests differ in size: the first one woken may still not fit while
    // another does.
    _memory->_freed.notify_all();
    _memory = nullptr;
    _bytes = 0;
}

IconSheetMemory& IconSheetMemory::process() {
    static IconSheetMemory memory;
    return memory;
}

std::optional<IconSheetMemory::Share> IconSheetMemory::reserve(std::uint64_t bytes) {
    // This also keeps the unsigned `_budget - bytes` below from wrapping. With a budget of 100 and
    // 70 held, a request for 40 waits, as 70 > 60, and one for 30 passes.
    if (bytes > _budget) {
        return std::nullopt;
    }
    std::unique_lock lock(_mutex);
    ++_waiting;
    // A cancelled request says nothing to this memory, so the stop is looked at now and then.
    while (_held > _budget - bytes) {
        if (base::command::isWorkStopped()) {
            --_waiting;
            return std::nullopt;
        }
        _freed.wait_for(lock, std::chrono::milliseconds(kStopLookMs));
    }
    --_waiting;
    _held += bytes;
    return Share(*this, bytes);
}

std::uint64_t IconSheetMemory::held() const {
    const std::scoped_lock lock(_mutex);
    return _held;
}

std::size_t IconSheetMemory::waiting() const {
    const std::scoped_lock lock(_mutex);
    return _waiting;
}

}  // namespace orvex::geometry::style
