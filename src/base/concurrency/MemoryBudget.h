#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvex::base::concurrency {

/// Bytes of one kind that the process holds together, against a budget: what a device and the
/// readers count for pictures, or for meshes. What comes from outside is reserved before it is
/// made, and refused past the budget; what the engine must have to draw at all is held whatever
/// is held already. Bytes are counted in the room of the view that they are made for (`Room`, the
/// one of the thread's `ForRoom`, or none): a view that has a share of the budget of its own
/// (`setShare`) may always fill it, whatever the others hold, and what passes the views' shares,
/// and the bytes of no view, share the rest, the pool. So that no view takes the room of another:
/// one whose tiles fill the pool keeps it while it shows them, but the other's tiles still have
/// their share, and room that comes back within a view's share is that view's. Any thread.
class MemoryBudget {
public:
    /// Whose room bytes are counted in: a view, or none (null).
    using Room = const void*;

    /// Bytes of the memory, given back when the share goes. Movable, not copyable.
    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept;
        Share& operator=(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share();

        std::uint64_t bytes() const { return _bytes; }

        /// Moves `bytes` of this share, or all of it if it holds fewer, into a share of their own,
        /// which may then go at another time. They stay in the same room.
        Share split(std::uint64_t bytes);

        /// Takes the bytes of `other`, a share of the same memory, into this one, and into this
        /// one's room; an empty share takes the memory and the room of `other`. Not for a share of
        /// `recount`.
        void join(Share&& other);

    private:
        friend class MemoryBudget;
        Share(MemoryBudget& memory, std::uint64_t bytes, Room room, bool isRecounted = false)
            : _memory(&memory), _bytes(bytes), _room(room), _isRecounted(isRecounted) {}
        void _end();

        MemoryBudget* _memory = nullptr;
        std::uint64_t _bytes = 0;
        /// A room with a share at the time the bytes were counted, or none.
        Room _room = nullptr;
        /// Whether the bytes go back to no room, rather than to the memory, when it goes.
        bool _isRecounted = false;
    };

    /// Counts what this thread reserves and holds, until it goes, in `room`: the view that a
    /// reader reads for, or whose frame is being made. Scopes nest.
    class ForRoom {
    public:
        explicit ForRoom(Room room);
        ForRoom(const ForRoom&) = delete;
        ForRoom& operator=(const ForRoom&) = delete;
        ~ForRoom();

    private:
        Room _previous;
    };

    /// The room of this thread's innermost `ForRoom`, or none.
    static Room currentRoom();

    /// Room held ahead in one or more memories for one piece of work, such as a tile that is
    /// asked for again once the room that it lacked came back: nothing else reserves it
    /// meanwhile, and what a thread reserves while it works for that piece (`ForHeld`) comes out
    /// of it first. What is left goes back when the last owner lets it go. Any thread.
    class Held {
    public:
        Held() = default;
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

        /// Keeps `share` for the work, beside what is held in the other memories; false where
        /// it holds some of that memory already, or of as many memories as it may.
        bool keep(Share share);

        /// What is held in `memory` now.
        std::uint64_t bytesIn(const MemoryBudget& memory) const;

    private:
        friend class MemoryBudget;
        /// Up to `bytes` of what is held in `memory`, as a share of their own.
        Share _take(const MemoryBudget& memory, std::uint64_t bytes);
        /// Takes back what `_take` gave, which found no use.
        void _putBack(Share share);

        mutable std::mutex _mutex;
        std::array<Share, 4> _shares;
    };

    /// Has what this thread reserves come first out of `held`, while it lasts, until the scope
    /// goes. Scopes nest.
    class ForHeld {
    public:
        explicit ForHeld(std::weak_ptr<Held> held);
        ForHeld(const ForHeld&) = delete;
        ForHeld& operator=(const ForHeld&) = delete;
        ~ForHeld();

    private:
        std::weak_ptr<Held> _previous;
    };

    /// The room held for this thread's innermost `ForHeld`, or none.
    static std::weak_ptr<Held> currentHeld();

    explicit MemoryBudget(std::uint64_t budget) : _budget(budget) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    /// A share of `bytes` in `room` if its share keeps them, or else the pool: nothing if neither.
    /// What the thread's `ForHeld` holds in this memory is taken first. Allocates nothing.
    std::optional<Share> reserve(std::uint64_t bytes, Room room);
    std::optional<Share> reserve(std::uint64_t bytes) { return reserve(bytes, currentRoom()); }

    /// A share of `bytes` in `room` whatever is held. Allocates nothing.
    Share hold(std::uint64_t bytes, Room room);
    Share hold(std::uint64_t bytes) { return hold(bytes, currentRoom()); }

    /// Counts in `room` `bytes` of what is held in no room, such as the part that one view's mesh
    /// takes of a buffer that the meshes of every view share, until the share goes; then they are
    /// counted in no room again. Whatever holds them in no room must hold them for as long.
    /// Allocates nothing.
    Share recount(std::uint64_t bytes, Room room);

    /// Says that something which lacked room found none again. Whatever keeps what it could give
    /// back (a view's memory cache) looks at `shortages` and gives some back when it moved, so
    /// that no view keeps what another view needs.
    void noteShortage() { _shortages.fetch_add(1, std::memory_order_relaxed); }
    std::uint64_t shortages() const { return _shortages.load(std::memory_order_relaxed); }

    std::uint64_t held() const { return _held.load(std::memory_order_relaxed); }
    std::uint64_t budget() const { return _budget.load(std::memory_order_relaxed); }

    /// What `room` holds in its share and past it (none where it has no share: what it then holds
    /// is counted as no view's), and its own share of the budget (0 for a room that has none).
    std::uint64_t heldIn(Room room) const;
    std::uint64_t shareOf(Room room) const;

    /// What `room` could reserve now: what is left of its share, and of the pool, and what the
    /// thread's `ForHeld` holds in this memory.
    std::uint64_t freeFor(Room room) const;

    /// Whether `bytes` more would find room now, in the thread's room.
    bool hasRoomFor(std::uint64_t bytes) const { return bytes <= freeFor(currentRoom()); }

protected:
    /// A budget that follows what the process shows. What is held past a smaller one stays, and
    /// only what comes after is refused.
    void setBudget(std::uint64_t budget);

    /// The share of the budget that `room` may always fill: none once it is 0. What it holds
    /// past a smaller share counts in the pool. The sum of the shares keeps within the budget.
    void setShare(Room room, std::uint64_t share);

private:
    struct RoomHeld {
        std::uint64_t share = 0;
        std::uint64_t held = 0;
    };

    static std::uint64_t _over(const RoomHeld& room) {
        return room.held > room.share ? room.held - room.share : 0;
    }
    /// The held and share of `room`, or of the bytes of no view's (share 0); with `_mutex`.
    RoomHeld _find(Room room, Room* counted) const;
    std::uint64_t _freeFor(const RoomHeld& room) const;
    /// Whether `share` is of `memory`, and whether it is of any.
    static bool _isOf(const Share& share, const MemoryBudget& memory) {
        return share._memory == &memory;
    }
    static bool _isEmpty(const Share& share) { return share._memory == nullptr; }
    static const MemoryBudget* _memoryOf(const Share& share) { return share._memory; }
    /// `reserve` past what is held for the thread.
    std::optional<Share> _reserve(std::uint64_t bytes, Room room);
    /// Count and uncount bytes in a room, with `_mutex` held.
    void _count(Room room, std::uint64_t bytes);
    void _uncount(std::uint64_t bytes, Room room);
    void _giveBack(std::uint64_t bytes, Room room);
    /// Moves bytes counted in `from` into `to`, as shares join.
    void _move(std::uint64_t bytes, Room from, Room to);

    std::atomic<std::uint64_t> _budget;
    std::atomic<std::uint64_t> _held{0};
    std::atomic<std::uint64_t> _shortages{0};
    mutable std::mutex _mutex;
    std::map<Room, RoomHeld> _rooms;  ///< The rooms with a share, or with bytes counted in one.
    std::uint64_t _unroomed = 0;      ///< Held in no room with a share.
    std::uint64_t _pooled = 0;        ///< What passes the shares, and the bytes of no room.
    std::uint64_t _shares = 0;        ///< The shares of the rooms together.
};

/// A budget that follows the places that the views of the process show (`showPlaces`): so much for
/// each place, a least for views of few places, and a most, so that a larger or steeper screen, or
/// more views, have the room of what they show, up to what the largest screen full of the densest
/// honest data holds. Each view has a share of its own of half that for each place that it shows
/// (each figure is twice what honest data holds a place at its densest), which no other view
/// takes; past the most, each view's share is half its places' part of the most. The rest, and
/// the least beyond the views' shares, is pooled, so that a view that zooms, or a panorama, has
/// room beside. A smaller budget, or share, keeps what is held, and refuses only what comes after.
/// Any thread.
class ShownMemoryBudget : public MemoryBudget {
public:
    ShownMemoryBudget(std::uint64_t least, std::uint64_t perPlace,
                      std::uint64_t most = std::numeric_limits<std::uint64_t>::max())
        : MemoryBudget(least), _least(least), _perPlace(perPlace), _most(std::max(most, least)) {}

    /// The places that `view` shows now, of which the budget follows the sum over the views, up to
    /// the most, and the view's share its own; none once the view has gone. Past the most, the
    /// shares of the other views follow too, as their part of the most shrinks or grows.
    void showPlaces(const void* view, std::size_t places);

    /// The same, for the places of one table of `room`'s, whose share follows those of all its
    /// tables: a view may make its tables anew while the old ones still go.
    void showPlaces(const void* table, Room room, std::size_t places);

    /// The places that the views show together. Allocates nothing and takes no lock.
    std::size_t places() const { return _shown.load(std::memory_order_relaxed); }

    /// What the budget comes to at most, whatever the places.
    std::uint64_t most() const { return _most; }

private:
    const std::uint64_t _least;
    const std::uint64_t _perPlace;
    const std::uint64_t _most;
    mutable std::mutex _mutex;
    std::map<const void*, std::pair<Room, std::size_t>> _places;  ///< By table.
    std::atomic<std::size_t> _shown{0};                           ///< Their sum.
};

}  // namespace orvex::base::concurrency
