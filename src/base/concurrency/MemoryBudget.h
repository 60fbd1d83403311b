#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace orvex::base::concurrency {

/// Bytes of one kind that the process holds together, against a budget: what a device and the
/// readers count for pictures, or for meshes. What comes from outside is reserved before it is
/// made, and refused past the budget; what the engine must have to draw at all is held whatever
/// is held already. Any thread.
class MemoryBudget {
public:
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
        /// which may then go at another time.
        Share split(std::uint64_t bytes);

        /// Takes the bytes of `other`, a share of the same memory, into this one; an empty share
        /// takes the memory of `other`.
        void join(Share&& other);

    private:
        friend class MemoryBudget;
        Share(MemoryBudget& memory, std::uint64_t bytes) : _memory(&memory), _bytes(bytes) {}

        MemoryBudget* _memory = nullptr;
        std::uint64_t _bytes = 0;
    };

    explicit MemoryBudget(std::uint64_t budget) : _budget(budget) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    /// A share of `bytes` if all that is held with them keeps within the budget; nothing if not.
    std::optional<Share> reserve(std::uint64_t bytes);

    /// A share of `bytes` whatever is held.
    Share hold(std::uint64_t bytes);

    /// Says that something which lacked room found none again. Whatever keeps what it could give
    /// back (a view's memory cache) looks at `shortages` and gives some back when it moved, so
    /// that no view keeps what another view needs.
    void noteShortage() { _shortages.fetch_add(1, std::memory_order_relaxed); }
    std::uint64_t shortages() const { return _shortages.load(std::memory_order_relaxed); }

    std::uint64_t held() const { return _held.load(std::memory_order_relaxed); }
    std::uint64_t budget() const { return _budget.load(std::memory_order_relaxed); }

    /// Whether `bytes` more would keep within the budget now.
    bool hasRoomFor(std::uint64_t bytes) const {
        const std::uint64_t held = this->held();
        const std::uint64_t budget = this->budget();
        return bytes <= budget && held <= budget - bytes;
    }

protected:
    /// A budget that follows what the process shows. What is held past a smaller one stays, and
    /// only what comes after is refused.
    void setBudget(std::uint64_t budget) { _budget.store(budget, std::memory_order_relaxed); }

private:
    void _giveBack(std::uint64_t bytes) { _held.fetch_sub(bytes, std::memory_order_relaxed); }

    std::atomic<std::uint64_t> _budget;
    std::atomic<std::uint64_t> _held{0};
    std::atomic<std::uint64_t> _shortages{0};
};

/// A budget that follows the places that the views of the process show (`showPlaces`): so much for
/// each place, and a least for views of few places, so that a larger or steeper screen, or more
/// views, have the room of what they show. A smaller budget keeps what is held, and refuses only
/// what comes after. Any thread.
class ShownMemoryBudget : public MemoryBudget {
public:
    ShownMemoryBudget(std::uint64_t least, std::uint64_t perPlace)
        : MemoryBudget(least), _least(least), _perPlace(perPlace) {}

    /// The places that `view` shows now, of which the budget follows the sum over the views; none
    /// once the view has gone.
    void showPlaces(const void* view, std::size_t places);

    /// The places that the views show together.
    std::size_t places() const;

private:
    const std::uint64_t _least;
    const std::uint64_t _perPlace;
    mutable std::mutex _mutex;
    std::map<const void*, std::size_t> _places;  ///< By view.
};

}  // namespace orvex::base::concurrency
