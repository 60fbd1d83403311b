#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "base/concurrency/MemoryBudget.h"
#include "scene/node/shape/IShape.h"

namespace orvex::scene::layer {

/// Where a tile that lacks room stands in its view: the view's tiles go nearest the camera first.
/// Distances of different views are not compared. `room` is the view's room among the budgets
/// (`base::concurrency::MemoryBudget::Room`), whose share its tile may fill whatever others hold.
struct RoomRank {
    const void* view = nullptr;
    double distance = 0;
    const void* room = nullptr;
};

/// The order in which the tiles that lacked room among the meshes, pictures and labels of the
/// process are asked for again, shared by every layer of every view. Judged against the free room
/// alone, each waiting tile would see the same room, be built, be refused again and be asked for
/// again for ever; so a tile that is asked for again first claims the room that it lacked, and
/// holds the claim until its answer comes. What is claimed is held in the budgets for that asking
/// (`MemoryBudget::Held`): no other tile, asked for the first time or again, takes it meanwhile,
/// and what the tile's reading reserves comes out of it, so that a claimed tile is built once its
/// room is there and is not refused for the same lack again.
/// Among the tiles that the free room would take, the turns go by how long each view's tiles have
/// waited, so that no layer or view keeps the room that comes back for itself, and each view's
/// turns to its tiles nearest the camera first (its own ranks, `Rank`): the view whose tile has
/// waited longest has the first turn, which its nearest tile takes, a tile of the foreground
/// before one of the horizon that came first. A tile whose layer has not looked for its room for a
/// while (its view draws no frames) goes last. Room that farther tiles of a view let go for a
/// nearer one (`tookRoom`) is that tile's, not the pool's for the view whose tile waited longest:
/// else the other view's tile, which may be its horizon, would take it, and the view would lose
/// its horizon and keep its foreground waiting. The turns are worked out once for every waiting
/// tile and kept: where thousands of tiles wait, every layer looks for the room of each of them in
/// every frame, and working out each one's turn from the others anew would take the frame time
/// that grows as their square. Once tiles have come, gone or brought other ranks, they are worked
/// out anew after a share of the waiting tiles have been looked for, at once where few wait: until
/// then a tile that came goes after those that were there, and a rank that changed counts from
/// then. Any thread.
class RoomClaims {
public:
    /// A tile's place in the order, kept by its layer for as long as it lacks room. Movable.
    class Place {
    public:
        Place() = default;
        Place(Place&& other) noexcept;
        Place& operator=(Place&& other) noexcept;
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
        ~Place();

        explicit operator bool() const { return _claims != nullptr; }

    private:
        friend class RoomClaims;
        Place(RoomClaims& claims, std::uint64_t ticket) : _claims(&claims), _ticket(ticket) {}

        RoomClaims* _claims = nullptr;
        std::uint64_t _ticket = 0;
    };

    /// Room claimed for one asking, given back when the last copy of it goes.
    class Claim;

    using Rank = RoomRank;

    /// Counts in `meshes`, `pictures` and `labels`, which must outlive it.
    RoomClaims(base::concurrency::MemoryBudget& meshes, base::concurrency::MemoryBudget& pictures,
               base::concurrency::MemoryBudget& labels);
    RoomClaims(const RoomClaims&) = delete;
    RoomClaims& operator=(const RoomClaims&) = delete;

    /// The one of the process's meshes, pictures and labels, which every layer asks in.
    static RoomClaims& process();

    /// Puts a tile that lacks `shortfall` last in the order, at `rank` in its view.
    Place wait(const node::shape::RoomShortfall& shortfall, const Rank& rank = {});

    /// The room that the tile of `place` lacks now, `shortfall`, if the room neither held nor
    /// claimed has it and no tile whose turn comes before its own, at `rank` now, holds no claim
    /// and was looked for lately would fit in that room; null if not. The tile holds no other claim
    /// until this one goes. Where that room lacks it, the budget that is short notes a shortage, on
    /// which every view's memory cache gives back shapes (`MemoryBudget::noteShortage`).
    std::shared_ptr<Claim> claim(const Place& place, const node::shape::RoomShortfall& shortfall,
                                 const Rank& rank = {});

    /// Says that farther tiles of its view let go for the tile of `place` the room that it lacked
    /// (`terrain::CoverTable::giveRoomTo`): that room is the tile's own, so until the tile claims,
    /// leaves or `kTurnKept` has passed, no tile that had nothing let go for it goes before it,
    /// whether of its view or of another that waited longer. Of such tiles, the turns go as ever.
    void tookRoom(const Place& place);

    /// The room that `claim` holds, for the reading of its tile to reserve in (`ForHeld`); none
    /// for no claim.
    static std::weak_ptr<base::concurrency::MemoryBudget::Held> heldBy(
        const std::shared_ptr<Claim>& claim);

    /// How long a waiting tile keeps its turn without being looked for.
    static constexpr std::chrono::milliseconds kTurnKept{2000};

    /// What of `shortfall` the free room lacks (what claims hold is held), in bytes of each kind,
    /// for a tile of `room` (its share's and the pool's): all 0 where it fits, and a claim that
    /// failed then waited for its turn alone.
    node::shape::RoomShortfall lackOf(const node::shape::RoomShortfall& shortfall,
                                      const void* room = nullptr) const;

    /// The free room of `room` (its share's and the pool's), in bytes of each kind, what claims
    /// hold being held: a tile that lacks more of any kind than it holds finds no room to claim
    /// (`claim`), whatever its turn.
    node::shape::RoomShortfall freeFor(const void* room = nullptr) const;

    /// Notes a shortage (`MemoryBudget::noteShortage`) in the first of the meshes, pictures and
    /// labels whose free room for a tile of `room` lacks what of `shortfall` is of its kind, as a
    /// claim that finds no room does.
    void noteShortageOf(const node::shape::RoomShortfall& shortfall, const void* room = nullptr);

    /// Whether a claim of the tile of `place` is still held.
    bool isClaimed(const Place& place) const;

    /// What the claims hold together, in bytes of meshes, of pictures and of labels.
    node::shape::RoomShortfall claimed() const;

private:
    struct Waiter {
        node::shape::RoomShortfall shortfall;
        Rank rank;
        std::chrono::steady_clock::time_point lookedAt;
        /// When farther tiles last let go for it the room that it lacked; never, as the least.
        std::chrono::steady_clock::time_point tookAt = std::chrono::steady_clock::time_point::min();
        bool isClaimed = false;
    };

    /// The turns of the waiting tiles as last worked out, and a tile then found to go before
    /// others.
    struct Turns {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> byTurn;  // (Turn, ticket), in turn.
        std::unordered_map<std::uint64_t, std::uint64_t> turnOf;      // By ticket.
        bool isStale = false;                                         // Waiters changed since.
        std::size_t claimsSince = std::numeric_limits<std::size_t>::max();  // Never worked out.
        std::uint64_t first = 0;  // A ticket whose tile may go before others; 0 for none.
    };

    /// Of every `kShareLookedFor`-th of the waiting tiles looked for, the turns are worked out anew
    /// where tiles came, went or brought other ranks.
    static constexpr std::size_t kShareLookedFor = 16;

    /// Whether a tile whose turn comes before that of `ticket`, holds no claim and was looked for
    /// since `lately` would fit in the free room; a tile that had room let go for it since
    /// `lately` comes before every tile that had not.
    bool _isTurnOfAnother(std::uint64_t ticket, std::chrono::steady_clock::time_point lately);
    /// Works out each waiting tile's turn.
    void _workOutTurns();

    void _leave(std::uint64_t ticket);
    void _giveBack(std::uint64_t ticket, const node::shape::RoomShortfall& bytes);
    /// Holds `bytes` in the budgets, in `room`: null where one has no room for them.
    std::shared_ptr<base::concurrency::MemoryBudget::Held> _hold(
        const node::shape::RoomShortfall& bytes, const void* room);
    bool _fits(const node::shape::RoomShortfall& bytes, const void* room) const;

    base::concurrency::MemoryBudget& _meshes;
    base::concurrency::MemoryBudget& _pictures;
    base::concurrency::MemoryBudget& _labels;
    mutable std::mutex _mutex;
    std::map<std::uint64_t, Waiter> _waiters;  // By ticket, which is the order of waiting.
    std::uint64_t _nextTicket = 1;
    /// The tickets of the tiles that had room let go for them, until they claim, leave or it is
    /// long ago. Few: a tile has room let go for it once in `kTurnKept` at most.
    std::set<std::uint64_t> _takers;
    node::shape::RoomShortfall _claimed;
    Turns _turns;
};

}  // namespace orvex::scene::layer
