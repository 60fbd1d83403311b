/*
 * Counts bytes against a budget and hands out `Share`s, move-only receipts that give their bytes
 * back when they end. A room's bytes fill its own share first and then the common pool; bytes of
 * no room take the pool from the start. `reserve` refuses what does not fit, while `hold` counts
 * regardless, so more may be held than the budget. A thread can name a `Held`, from which
 * `reserve` takes before it asks the budget. `ShownMemoryBudget` derives the budget and the rooms'
 * shares from the places shown.
 */
#include "base/concurrency/MemoryBudget.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace orvex::base::concurrency {

namespace {

thread_local MemoryBudget::Room tRoom = nullptr;
// Weak, so that naming a `Held` does not keep it and its bytes alive.
thread_local std::weak_ptr<MemoryBudget::Held> tHeld;

/// `a + b`, or the most that the bytes can say where that passes it.
std::uint64_t sum(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

}  // namespace

MemoryBudget::ForRoom::ForRoom(Room room) : _previous(std::exchange(tRoom, room)) {}

MemoryBudget::ForRoom::~ForRoom() {
    tRoom = _previous;
}

MemoryBudget::Room MemoryBudget::currentRoom() {
    return tRoom;
}

// At most one share per memory is kept, which lets `bytesIn` and `_take` stop at the first match.
// A refused share ends with the call and gives its bytes back.
bool MemoryBudget::Held::keep(Share share) {
    if (_isEmpty(share)) {
        return true;
    }
    const std::lock_guard lock(_mutex);
    for (const Share& each : _shares) {
        if (!_isEmpty(each) && _memoryOf(share) == _memoryOf(each)) {
            return false;
        }
    }
    for (Share& each : _shares) {
        if (_isEmpty(each)) {
            each = std::move(share);
            return true;
        }
    }
    return false;
}

std::uint64_t MemoryBudget::Held::bytesIn(const MemoryBudget& memory) const {
    const std::lock_guard lock(_mutex);
    for (const Share& each : _shares) {
        if (_isOf(each, memory)) {
            return each.bytes();
        }
    }
    return 0;
}

MemoryBudget::Share MemoryBudget::Held::_take(const MemoryBudget& memory, std::uint64_t bytes) {
    const std::lock_guard lock(_mutex);
    for (Share& each : _shares) {
        if (_isOf(each, memory)) {
            return each.split(bytes);
        }
    }
    return {};
}

void MemoryBudget::Held::_putBack(Share share) {
    const std::lock_guard lock(_mutex);
    for (Share& each : _shares) {
        // A share drained by `_take` still names its memory, so it is found here even with 0
        // bytes.
        if (_memoryOf(each) == _memoryOf(share) && !_isEmpty(share)) {
            each.join(std::move(share));
            return;
        }
    }
    // Not held here: it goes back to its memory with `share`.
}

MemoryBudget::ForHeld::ForHeld(std::weak_ptr<Held> held)
    : _previous(std::exchange(tHeld, std::move(held))) {}

MemoryBudget::ForHeld::~ForHeld() {
    tHeld = std::move(_previous);
}

std::weak_ptr<MemoryBudget::Held> MemoryBudget::currentHeld() {
    return tHeld;
}

// The source is left without a memory, so that its end does nothing and the bytes are given back
// once.
MemoryBudget::Share::Share(Share&& other) noexcept
    : _memory(std::exchange(other._memory, nullptr)),
      _bytes(std::exchange(other._bytes, 0)),
      _room(std::exchange(other._room, nullptr)),
      _isRecounted(std::exchange(other._isRecounted, false)) {}

MemoryBudget::Share& MemoryBudget::Share::operator=(Share&& other) noexcept {
    if (this != &other) {
        _end();
        _memory = std::exchange(other._memory, nullptr);
        _bytes = std::exchange(other._bytes, 0);
        _room = std::exchange(other._room, nullptr);
        _isRecounted = std::exchange(other._isRecounted, false);
    }
    return *this;
}

MemoryBudget::Share::~Share() {
    _end();
}

void MemoryBudget::Share::_end() {
    if (!_memory) {
        return;
    }
    if (_isRecounted) {
        // Recounted bytes were only borrowed from those of no room, so they return there and the
        // total stays the same.
        _memory->_move(_bytes, _room, nullptr);
    } else {
        _memory->_giveBack(_bytes, _room);
    }
}

MemoryBudget::Share MemoryBudget::Share::split(std::uint64_t bytes) {
    if (!_memory) {
        return {};
    }
    // A share of 100 asked for 30 keeps 70; asked for 200 it hands over all 100 and keeps 0. Both
    // parts were counted already, so no lock is needed.
    bytes = std::min(bytes, _bytes);
    _bytes -= bytes;
    return Share(*_memory, bytes, _room, _isRecounted);
}

// Both shares must be of the same memory, as only this one's is told when bytes change rooms.
void MemoryBudget::Share::join(Share&& other) {
    if (!other._memory) {
        return;
    }
    if (!_memory) {
        *this = std::move(other);
        return;
    }
    const std::uint64_t bytes = std::exchange(other._bytes, 0);
    if (_bytes == 0) {
        _room = other._room;  // Nothing was counted in this one's room.
    } else if (other._room != _room) {
        _memory->_move(bytes, other._room, _room);
    }
    _bytes += bytes;
    other._memory = nullptr;
    other._room = nullptr;
}

MemoryBudget::RoomHeld MemoryBudget::_find(Room room, Room* counted) const {
    if (room) {
        if (const auto found = _rooms.find(room); found != _rooms.end()) {
            *counted = room;
            return found->second;
        }
    }
    *counted = nullptr;
    // A room without an entry is treated as none. `counted` tells the caller where to count the
    // bytes, and the share remembers it for giving them back.
    return {.share = 0, .held = _unroomed};
}

// With a budget of 100 and two shares of 30, the pool is 40. If 15 of it are taken, a room that
// holds 10 of its 30 has 20 + 25 = 45 free. The subtractions stop at 0, since `hold` or a lowered
// budget can leave more held than fits.
std::uint64_t MemoryBudget::_freeFor(const RoomHeld& room) const {
    const std::uint64_t budget = this->budget();
    const std::uint64_t ownLeft = room.share > room.held ? room.share - room.held : 0;
    // The pool is what the shares leave of the budget; what passes them takes it.
    const std::uint64_t pool = budget > _shares ? budget - _shares : 0;
    return sum(ownLeft, pool > _pooled ? pool - _pooled : 0);
}

std::uint64_t MemoryBudget::freeFor(Room room) const {
    // The `Held` is read before the budget's lock is taken: `_putBack` locks the `Held` first and
    // then, through `join`, the budget, and the opposite order could deadlock.
    const std::shared_ptr<Held> held = tHeld.lock();
    const std::uint64_t ownHeld = held ? held->bytesIn(*this) : 0;
    const std::lock_guard lock(_mutex);
    Room counted = nullptr;
    return sum(_freeFor(_find(room, &counted)), ownHeld);
}

std::uint64_t MemoryBudget::heldIn(Room room) const {
    const std::lock_guard lock(_mutex);
    Room counted = nullptr;
    const RoomHeld held = _find(room, &counted);
    // A room without an entry gets 0 here, not the bytes of no room that `_find` returns for it.
    return counted == room ? held.held : 0;
}

std::uint64_t MemoryBudget::shareOf(Room room) const {
    const std::lock_guard lock(_mutex);
    Room counted = nullptr;
    return _find(room, &counted).share;
}

void MemoryBudget::_count(Room room, std::uint64_t bytes) {
    RoomHeld* entry = nullptr;
    if (room) {
        if (const auto found = _rooms.find(room); found != _rooms.end()) {
            entry = &found->second;
        }
    }
    if (!entry) {
        _unroomed += bytes;
        _pooled += bytes;
    } else {
        const std::uint64_t before = _over(*entry);
        entry->held += bytes;
        // Only the part beyond the share weighs on the pool: with a share of 30, going from 25 to
        // 35 adds 5.
        _pooled += _over(*entry) - before;
    }
    _held.fetch_add(bytes, std::memory_order_relaxed);
}

std::optional<MemoryBudget::Share> MemoryBudget::reserve(std::uint64_t bytes, Room room) {
    const std::shared_ptr<Held> held = tHeld.lock();
    if (!held) {
        return _reserve(bytes, room);
    }
    // For 100 bytes with 40 in the `Held`, 60 are reserved. If those are refused, the 40 go back,
    // so a refused call takes nothing.
    Share taken = held->_take(*this, bytes);
    if (_isEmpty(taken)) {
        return _reserve(bytes, room);
    }
    if (taken.bytes() == bytes) {
        return taken;
    }
    auto rest = _reserve(bytes - taken.bytes(), room);
    if (!rest) {
        held->_putBack(std::move(taken));
        return std::nullopt;
    }
    rest->join(std::move(taken));
    return rest;
}

std::optional<MemoryBudget::Share> MemoryBudget::_reserve(std::uint64_t bytes, Room room) {
    // Checked and counted under one lock, so two threads cannot both take the last free bytes.
    const std::lock_guard lock(_mutex);
    Room counted = nullptr;
    const RoomHeld held = _find(room, &counted);
    if (bytes > _freeFor(held)) {
        return std::nullopt;
    }
    _count(counted, bytes);
    return Share(*this, bytes, counted);
}

MemoryBudget::Share MemoryBudget::hold(std::uint64_t bytes, Room room) {
    const std::lock_guard lock(_mutex);
    const Room counted = room && _rooms.contains(room) ? room : nullptr;
    _count(counted, bytes);
    return Share(*this, bytes, counted);
}

MemoryBudget::Share MemoryBudget::recount(std::uint64_t bytes, Room room) {
    const std::lock_guard lock(_mutex);
    const Room counted = room && _rooms.contains(room) ? room : nullptr;
    // No more than no room holds, so that neither goes below what it holds.
    bytes = std::min(bytes, _unroomed);
    // Counted in the room before it is taken from no room, so the total reads too high for a
    // moment, never too low.
    if (counted) {
        _count(counted, bytes);
        _uncount(bytes, nullptr);
    }
    return Share(*this, bytes, counted, /*isRecounted=*/true);
}

void MemoryBudget::_giveBack(std::uint64_t bytes, Room room) {
    if (bytes == 0) {
        return;
    }
    const std::lock_guard lock(_mutex);
    _uncount(bytes, room);
}

void MemoryBudget::_move(std::uint64_t bytes, Room from, Room to) {
    if (bytes == 0) {
        return;
    }
    const std::lock_guard lock(_mutex);
    // Counting first also keeps the entry from being erased when both rooms are the same.
    _count(to, bytes);
    _uncount(bytes, from);
}

void MemoryBudget::_uncount(std::uint64_t bytes, Room room) {
    const auto found = room ? _rooms.find(room) : _rooms.end();
    if (found == _rooms.end()) {
        _unroomed -= bytes;
        _pooled -= bytes;
    } else {
        RoomHeld& entry = found->second;
        const std::uint64_t before = _over(entry);
        entry.held -= bytes;
        _pooled -= before - _over(entry);
        // An entry lasts while bytes are counted in it, even after its share has gone to 0, so
        // that their return finds it.
        if (entry.held == 0 && entry.share == 0) {
            _rooms.erase(found);
        }
    }
    _held.fetch_sub(bytes, std::memory_order_relaxed);
}

void MemoryBudget::setBudget(std::uint64_t budget) {
    const std::lock_guard lock(_mutex);
    _budget.store(budget, std::memory_order_relaxed);
}

void MemoryBudget::setShare(Room room, std::uint64_t share) {
    const std::lock_guard lock(_mutex);
    auto found = _rooms.find(room);
    if (found == _rooms.end()) {
        if (share == 0) {
            return;
        }
        // The bytes that the room held before it had a share were counted in the pool; they stay
        // there, so that what the room gives back later is given back where it was counted.
        found = _rooms.emplace(room, RoomHeld{}).first;
    }
    RoomHeld& entry = found->second;
    const std::uint64_t before = _over(entry);
    _shares = _shares - entry.share + share;
    entry.share = share;
    // Raising a share from 30 to 50 in a room that holds 45 takes 15 off the pool's use, while the
    // pool itself shrinks by 20.
    _pooled = _pooled - before + _over(entry);
    if (entry.held == 0 && entry.share == 0) {
        _rooms.erase(found);
    }
}

void ShownMemoryBudget::showPlaces(const void* view, std::size_t places) {
    showPlaces(view, view, places);
}

void ShownMemoryBudget::showPlaces(const void* table, Room room, std::size_t places) {
    const std::lock_guard lock(_mutex);
    if (places == 0) {
        _places.erase(table);
    } else {
        _places.insert_or_assign(table, std::pair(room, places));
    }
    std::uint64_t shown = 0;
    for (const auto& [each, shows] : _places) {
        shown += shows.second;
    }
    _shown.store(shown, std::memory_order_relaxed);
    // Past what any count of places could ask for, the budget is what the bytes can say.
    const std::uint64_t all = std::numeric_limits<std::uint64_t>::max();
    const auto bytesOf = [&](std::uint64_t count) {
        // Compared by division, since the product could wrap; the first test keeps a `_perPlace`
        // of 0 from dividing.
        return _perPlace > 0 && count > all / _perPlace ? all : count * _perPlace;
    };
    const std::uint64_t wanted = bytesOf(shown);
    const std::uint64_t budget = std::max(_least, std::min(wanted, _most));
    // Each room's share is half what its places bring, or past the most half their part of it.
    const auto shareFor = [&](Room of) {
        std::uint64_t inRoom = 0;
        for (const auto& [each, shows] : _places) {
            inRoom += shows.first == of ? shows.second : 0;
        }
        // At 10 bytes a place and a most of 1,000, 60 places want 600, and a room with 20 of them
        // gets 100. With 200 places, a room with 50 gets 1,000 * 50 / 200 / 2 = 125. These shares
        // add up to at most half the budget, which leaves the rest as pool.
        if (wanted <= _most) {
            return bytesOf(inRoom) / 2;
        }
        // The product can pass 64 bits. `shown` is not 0 here, as the places want more than the
        // most.
        return static_cast<std::uint64_t>(static_cast<unsigned __int128>(_most) * inRoom / shown) /
               2;
    };
    // The budget grows before any share does, and shrinks after they all have; the shares that
    // shrink go before those that grow, so that their sum keeps within the budget throughout.
    if (budget > this->budget()) {
        setBudget(budget);
    }
    for (const bool growing : {false, true}) {
        const auto set = [&](Room of) {
            const std::uint64_t share = shareFor(of);
            const std::uint64_t before = shareOf(of);
            // The first pass takes only shares that shrink, the second only those that grow.
            if (share != before && (share > before) == growing) {
                setShare(of, share);
            }
        };
        // The caller's room, whose places may have gone, then each other room once.
        set(room);
        for (auto each = _places.begin(); each != _places.end(); ++each) {
            const Room of = each->second.first;
            const bool isFirst = std::none_of(_places.begin(), each, [&](const auto& earlier) {
                return earlier.second.first == of;
            });
            if (of != room && isFirst) {
                set(of);
            }
        }
    }
    if (budget < this->budget()) {
        setBudget(budget);
    }
}

}  // namespace orvex::base::concurrency
