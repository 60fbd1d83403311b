/*
 * Hands out room in three memory budgets to waiting tiles, each known by a ticket. A tile gets its
 * ticket from wait and keeps it as long as its Place; claim renews the tile's record, tests the
 * room, then the turn, and last reserves the bytes, which the returned Claim gives back when it is
 * destroyed. One mutex guards the waiters, the turns and the totals. Reservations made without a
 * claim go past it, so a room test can be outdated by the time the bytes are reserved.
 */
#include "scene/layer/RoomClaims.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "base/concurrency/MemoryBudget.h"
#include "base/toolkit/Clock.h"
#include "graphics/buffer/MeshMemory.h"
#include "image/LabelMemory.h"
#include "image/PictureMemory.h"

namespace orvex::scene::layer {

using node::shape::RoomShortfall;

// The destructor locks the mutex of the claims, so the last copy must not go while that mutex is
// held, and the claims must outlive it. It has its own copy of the bytes, so that what is
// subtracted in the end is what was added, even if the tile has left the order by then.
class RoomClaims::Claim {
public:
    Claim(RoomClaims& claims, std::uint64_t ticket, const RoomShortfall& bytes,
          std::shared_ptr<base::concurrency::MemoryBudget::Held> held)
        : _claims(claims), _ticket(ticket), _bytes(bytes), _held(std::move(held)) {}
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;
    ~Claim() { _claims._giveBack(_ticket, _bytes); }

    const std::shared_ptr<base::concurrency::MemoryBudget::Held>& held() const { return _held; }

private:
    RoomClaims& _claims;
    const std::uint64_t _ticket;
    const RoomShortfall _bytes;
    /// What is left of the room held, which goes back after the claims count it gone.
    const std::shared_ptr<base::concurrency::MemoryBudget::Held> _held;
};

// The source is left without claims, so the ticket is given up once, by the new place.
RoomClaims::Place::Place(Place&& other) noexcept
    : _claims(std::exchange(other._claims, nullptr)), _ticket(std::exchange(other._ticket, 0)) {}

RoomClaims::Place& RoomClaims::Place::operator=(Place&& other) noexcept {
    // Without this test, a self-move would take the ticket out of the order while the place went
    // on using it.
    if (this != &other) {
        if (_claims) {
            _claims->_leave(_ticket);
        }
        _claims = std::exchange(other._claims, nullptr);
        _ticket = std::exchange(other._ticket, 0);
    }
    return *this;
}

RoomClaims::Place::~Place() {
    if (_claims) {
        _claims->_leave(_ticket);
    }
}

RoomClaims::RoomClaims(base::concurrency::MemoryBudget& meshes,
                       base::concurrency::MemoryBudget& pictures,
                       base::concurrency::MemoryBudget& labels)
    : _meshes(meshes), _pictures(pictures), _labels(labels) {}

RoomClaims& RoomClaims::process() {
    static RoomClaims claims(graphics::buffer::MeshMemory::process(),
                             image::PictureMemory::process(), image::LabelMemory::process());
    return claims;
}

RoomClaims::Place RoomClaims::wait(const RoomShortfall& shortfall, const Rank& rank) {
    const auto now = base::toolkit::Clock::SteadyNow();
    const std::lock_guard lock(_mutex);
    // Tickets start at 1 and only count up. So a default Place, whose ticket is 0, matches no
    // waiter, and a claim that outlives its place cannot touch another tile's record.
    const std::uint64_t ticket = _nextTicket++;
    _waiters.emplace(ticket, Waiter{.shortfall = shortfall, .rank = rank, .lookedAt = now});
    _turns.isStale = true;
    return Place(*this, ticket);
}

std::shared_ptr<RoomClaims::Claim> RoomClaims::claim(const Place& place,
                                                     const RoomShortfall& shortfall,
                                                     const Rank& rank) {
    const auto now = base::toolkit::Clock::SteadyNow();
    // The free room, not what is held for this thread's own work.
    const base::concurrency::MemoryBudget::ForHeld free({});
    const std::lock_guard lock(_mutex);
    const auto waiter = _waiters.find(place._ticket);
    if (waiter == _waiters.end() || waiter->second.isClaimed) {
        return nullptr;
    }
    // Written before the tests, so that a refused claim still renews the tile's turn: other tiles
    // are held back or let past by this shortfall, rank and time.
    waiter->second.shortfall = shortfall;
    // The turns depend on view and distance alone. A changed room needs no new turns, as _fits
    // reads it afresh.
    if (waiter->second.rank.view != rank.view || waiter->second.rank.distance != rank.distance) {
        _turns.isStale = true;
    }
    waiter->second.rank = rank;
    waiter->second.lookedAt = now;
    if (!_fits(shortfall, rank.room)) {
        noteShortageOf(shortfall, rank.room);
        return nullptr;
    }
    // Only tiles that would fit hold others back. With 100 bytes of meshes free, an earlier tile
    // that lacks 150 does not stop this one if it lacks 80.
    if (_isTurnOfAnother(place._ticket, now - kTurnKept)) {
        return nullptr;
    }
    const RoomShortfall& bytes = waiter->second.shortfall;
    auto held = _hold(bytes, rank.room);
    if (!held) {
        return nullptr;  // Taken meanwhile by a tile that reserved without a claim.
    }
    // Nothing is counted before the room is held and the claim exists, so a failure up to here
    // leaves the totals and the waiter's flag as they were.
    auto claim = std::make_shared<Claim>(*this, place._ticket, bytes, std::move(held));
    _claimed.meshBytes += bytes.meshBytes;
    _claimed.pictureBytes += bytes.pictureBytes;
    _claimed.labelBytes += bytes.labelBytes;
    waiter->second.isClaimed = true;
    // A claim uses up the precedence that tookRoom gave; the next one goes by the ordinary turn
    // unless room is let go again.
    waiter->second.tookAt = std::chrono::steady_clock::time_point::min();
    _takers.erase(place._ticket);
    return claim;
}

void RoomClaims::tookRoom(const Place& place) {
    const auto now = base::toolkit::Clock::SteadyNow();
    const std::lock_guard lock(_mutex);
    if (const auto waiter = _waiters.find(place._ticket); waiter != _waiters.end()) {
        waiter->second.tookAt = now;
        _takers.insert(place._ticket);
    }
}

std::weak_ptr<base::concurrency::MemoryBudget::Held> RoomClaims::heldBy(
    const std::shared_ptr<Claim>& claim) {
    // The result is weak, so a reading that outlasts its claim does not keep the room from going
    // back.
    return claim ? claim->held() : nullptr;
}

// Call it with an empty ForHeld in force, as claim does, so that the shares come out of the free
// room.
std::shared_ptr<base::concurrency::MemoryBudget::Held> RoomClaims::_hold(const RoomShortfall& bytes,
                                                                         const void* room) {
    using base::concurrency::MemoryBudget;
    auto held = std::make_shared<MemoryBudget::Held>();
    for (const auto& [memory, count] :
         {std::pair<MemoryBudget*, std::uint64_t>{&_meshes, bytes.meshBytes},
          {&_pictures, bytes.pictureBytes},
          {&_labels, bytes.labelBytes}}) {
        // A kind that the tile does not lack asks nothing of its budget, so that budget cannot
        // refuse the claim.
        if (count == 0) {
            continue;
        }
        auto share = memory->reserve(count, room);
        if (!share) {
            return nullptr;  // What the others reserved goes back with `held`.
        }
        held->keep(std::move(*share));
    }
    return held;
}

bool RoomClaims::_isTurnOfAnother(std::uint64_t ticket,
                                  std::chrono::steady_clock::time_point lately) {
    // Below 16 waiters the quotient is 0, so a change is taken up at once; with 3200 waiters it
    // takes 200 calls. The count starts at the largest number, which makes the first call with
    // stale turns work them out.
    if (_turns.isStale && _turns.claimsSince >= _waiters.size() / kShareLookedFor) {
        _workOutTurns();
    }
    ++_turns.claimsSince;
    const auto mayGoFirst = [&](std::uint64_t other) {
        // Looks at the live record, because the kept turns may still list tickets that have left,
        // claimed or changed their shortfall since.
        const auto waiter = _waiters.find(other);
        return other != ticket && waiter != _waiters.end() && !waiter->second.isClaimed &&
               waiter->second.lookedAt >= lately &&
               _fits(waiter->second.shortfall, waiter->second.rank.room);
    };
    // A tile that came since the turns were worked out goes after those that were there.
    const auto turnOf = [&](std::uint64_t of) {
        const auto turn = _turns.turnOf.find(of);
        return turn != _turns.turnOf.end() ? turn->second
                                           : std::numeric_limits<std::uint64_t>::max();
    };
    // Without a kept turn this is the largest number, so the tile yields to any kept turn that may
    // go first, while two such tiles do not hold each other back.
    const std::uint64_t turn = turnOf(ticket);
    // The room let go for a tile is its own: it goes before those that had none let go for them.
    std::erase_if(_takers, [&](std::uint64_t taker) {
        const auto waiter = _waiters.find(taker);
        return waiter == _waiters.end() || waiter->second.tookAt < lately;
    });
    const bool takes = _takers.contains(ticket);
    // A tile that had room let go for it yields only to others of that kind with an earlier turn,
    // and skips the ordinary turns below. Any other tile yields to all of that kind that may go
    // first.
    for (const std::uint64_t taker : _takers) {
        if ((!takes || turnOf(taker) < turn) && mayGoFirst(taker)) {
            return true;
        }
    }
    if (takes) {
        return false;
    }
    // The tile found to go first last time mostly still does, and goes before most.
    if (_turns.first != 0 && turnOf(_turns.first) < turn && mayGoFirst(_turns.first)) {
        return true;
    }
    for (const auto& [before, other] : _turns.byTurn) {
        if (before >= turn) {
            break;
        }
        if (mayGoFirst(other)) {
            // Remembered as a first guess for the next call, which tests it again before relying
            // on it.
            _turns.first = other;
            return true;
        }
    }
    return false;
}

void RoomClaims::_workOutTurns() {
    // Each view keeps the turns of its tiles' tickets, which are the order of waiting between the
    // views, and hands them to its tiles nearest first: its n-th nearest tile takes its n-th turn.
    struct Ranked {
        double distance;
        std::uint64_t ticket;
    };
    std::map<const void*, std::vector<Ranked>> views;
    for (const auto& [at, waiter] : _waiters) {
        views[waiter.rank.view].push_back({waiter.rank.distance, at});
    }
    _turns.byTurn.clear();
    _turns.byTurn.reserve(_waiters.size());
    _turns.turnOf.clear();
    _turns.turnOf.reserve(_waiters.size());
    std::vector<std::uint64_t> tickets;
    for (auto& [view, tiles] : views) {
        tickets.clear();
        // The tickets are copied out before the sort by distance, which loses their order.
        for (const Ranked& tile : tiles) {
            tickets.push_back(tile.ticket);  // In order, as the waiters are.
        }
        std::ranges::sort(tiles, [](const Ranked& a, const Ranked& b) {
            return a.distance != b.distance ? a.distance < b.distance : a.ticket < b.ticket;
        });
        // Say view A waits with ticket 1 at distance 90 and ticket 4 at distance 10, and view B
        // with ticket 2. A's turns stay 1, 4 while its tiles sort to 4, 1, so byTurn ends as (1,
        // 4), (2, 2), (4, 1): A's near tile, B's tile, A's far tile.
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            _turns.byTurn.emplace_back(tickets[i], tiles[i].ticket);
            _turns.turnOf.emplace(tiles[i].ticket, tickets[i]);
        }
    }
    // Merges the views, which were handled one after another. The search in _isTurnOfAnother stops
    // at the first turn that is not before its own, and so needs this order.
    std::ranges::sort(_turns.byTurn);
    _turns.isStale = false;
    _turns.claimsSince = 0;
    _turns.first = 0;
}

bool RoomClaims::isClaimed(const Place& place) const {
    const std::lock_guard lock(_mutex);
    const auto waiter = _waiters.find(place._ticket);
    return waiter != _waiters.end() && waiter->second.isClaimed;
}

RoomShortfall RoomClaims::claimed() const {
    const std::lock_guard lock(_mutex);
    return _claimed;
}

void RoomClaims::_leave(std::uint64_t ticket) {
    const std::lock_guard lock(_mutex);
    // A claim may still be out for this ticket; its bytes stay in the total until the claim itself
    // goes.
    _waiters.erase(ticket);
    _takers.erase(ticket);
    _turns.isStale = true;
}

void RoomClaims::_giveBack(std::uint64_t ticket, const RoomShortfall& bytes) {
    const std::lock_guard lock(_mutex);
    _claimed.meshBytes -= bytes.meshBytes;
    _claimed.pictureBytes -= bytes.pictureBytes;
    _claimed.labelBytes -= bytes.labelBytes;
    // The waiter is missing if its place went before the claim. If it is there, the tile may claim
    // again; its turn has not changed, so the turns do not become stale.
    if (const auto waiter = _waiters.find(ticket); waiter != _waiters.end()) {
        waiter->second.isClaimed = false;
    }
}

namespace {

/// What of `bytes` more the room of `room` lacks in `memory`.
std::uint64_t lacked(const base::concurrency::MemoryBudget& memory, const void* room,
                     std::uint64_t bytes) {
    if (bytes == 0) {
        return 0;
    }
    const std::uint64_t free = memory.freeFor(room);
    // Capping at `bytes` keeps the unsigned result from wrapping: 100 bytes with 70 free lack 30,
    // and with 150 free lack 0.
    return bytes - std::min(bytes, free);
}

}  // namespace

RoomShortfall RoomClaims::lackOf(const RoomShortfall& shortfall, const void* room) const {
    const base::concurrency::MemoryBudget::ForHeld free({});
    const std::lock_guard lock(_mutex);
    // The lock keeps claims from being made meanwhile, but not other reservations, so the three
    // figures may be of slightly different moments. Treat them as a hint; claim tests the room
    // again.
    return {.meshBytes = lacked(_meshes, room, shortfall.meshBytes),
            .pictureBytes = lacked(_pictures, room, shortfall.pictureBytes),
            .labelBytes = lacked(_labels, room, shortfall.labelBytes)};
}

RoomShortfall RoomClaims::freeFor(const void* room) const {
    const base::concurrency::MemoryBudget::ForHeld free({});
    const std::lock_guard lock(_mutex);
    return {.meshBytes = _meshes.freeFor(room),
            .pictureBytes = _pictures.freeFor(room),
            .labelBytes = _labels.freeFor(room)};
}

// Takes no lock and sets no ForHeld of its own; the caller must have both in place, as claim does.
bool RoomClaims::_fits(const RoomShortfall& bytes, const void* room) const {
    return lacked(_meshes, room, bytes.meshBytes) == 0 &&
           lacked(_pictures, room, bytes.pictureBytes) == 0 &&
           lacked(_labels, room, bytes.labelBytes) == 0;
}

// It must not lock _mutex, because claim calls it with that mutex held, and a std::mutex cannot be
// locked again by the same thread.
void RoomClaims::noteShortageOf(const RoomShortfall& bytes, const void* room) {
    const base::concurrency::MemoryBudget::ForHeld free({});
    // One budget is noted per call: where both meshes and pictures are short, it is the meshes,
    // and the pictures have their turn once the meshes fit.
    if (lacked(_meshes, room, bytes.meshBytes) > 0) {
        _meshes.noteShortage();
    } else if (lacked(_pictures, room, bytes.pictureBytes) > 0) {
        _pictures.noteShortage();
    } else {
        _labels.noteShortage();
    }
}

}  // namespace orvex::scene::layer
