#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "base/concurrency/MemoryBudget.h"

namespace orvex::base::container {
class ByteArray;
}

namespace orvex::content::net {

/// What the bodies of the process take together: every body from the first byte that comes until
/// its reader is done with it, or it is dropped, so that the bodies that wait in the content
/// manager count as those that are still downloading do. A body counts what its storage takes,
/// which grows by doubling, not only its length; a body inflated from what came counts its
/// inflated copy too; and a copy read from the disk cache counts as a download does. Each body is
/// bounded on its own by what its reader reads, but a service chooses how many it answers at once,
/// and every request of every view may be in flight together. A body is counted in the room of the
/// view that asked for it (`RequestParam::room`), and what the bodies may take follows the places
/// that the views show (`showPlaces`), so that each view has a share of its own that the bodies of
/// no other view take: a service that fills the rest with bodies that wait holds up only its own
/// view's and the pool. A body past the room ends as a failure that passes, and is asked for again.
/// One body at a time may go on past the budget, as far as its own longest, so that bodies which
/// wait never hold every request up: what the process holds is at most the budget and one body.
/// Any thread.
class BodyMemory : public base::concurrency::ShownMemoryBudget {
public:
    /// What the bodies of the process may take, at the least: for views that show few places, and
    /// beside them fonts and a panorama's tiles, which no view's places bring. Eight of the longest
    /// body that a tile's reader reads, 64 MiB. Readers take the bodies as they come, so that an
    /// honest map holds far less at once: 1.2 MB at its peak, two views of 3840 by 4320 tilted,
    /// zooming from level 10 to 20.
    static constexpr std::uint64_t kBudget = std::uint64_t{512} << 20;

    /// What the bodies may take for each place that the views show, where that comes to more than
    /// `kBudget`: a tile of each of two levels in flight at once at 256 kB a body, larger than any
    /// honest tile's (the local service's town, Astana and a downtown of 4,400 buildings a square
    /// kilometre send a few kB to 160 kB). A view's share, half of what its places bring, keeps
    /// a tile of each place in flight for it whatever another view's service holds.
    static constexpr std::uint64_t kBytesPerPlace = std::uint64_t{512} << 10;

    /// What the bodies may take at most, however many places the views show: two views of 7680 by
    /// 4320 tilted 54 degrees show about 2,000 places, each with every tile in flight at once.
    static constexpr std::uint64_t kMostBytes = std::uint64_t{1} << 30;

    /// The bytes of one body. Movable, not copyable; they go back when it goes.
    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept;
        Share& operator=(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share() { _release(); }

        std::uint64_t bytes() const { return _bytes.bytes(); }

    private:
        friend class BodyMemory;
        void _release();

        base::concurrency::MemoryBudget::Share _bytes;
        /// Whether this is the one body that may go on past the budget.
        BodyMemory* _beyond = nullptr;
    };

    explicit BodyMemory(std::uint64_t budget = kBudget)
        : ShownMemoryBudget(budget, kBytesPerPlace, kMostBytes) {}

    /// The one that every download of the process counts in.
    static BodyMemory& process();

    /// Adds `bytes` to `share`, in the room of this thread (`ForRoom`): within the room, or past
    /// the budget where no other body goes on so; false, with the share as it was, if neither.
    /// Allocates nothing.
    bool take(Share& share, std::uint64_t bytes);

    /// Adds to `share` what the storage of `body` grows to for `extra` bytes more, up to `most`
    /// (`ByteArray::storageFor`), beyond what `share` holds already, as `take` does.
    bool takeToGrow(Share& share, const base::container::ByteArray& body, std::uint32_t extra,
                    std::uint32_t most);

    /// Adds to `share` what a body read whole takes beside it: the storage of `read`, a copy from
    /// the disk cache or the copy inflated from what came, as `take` does; false, with the share
    /// as it was, where there is no room.
    bool takeRead(Share& share, const base::container::ByteArray& read);

    /// `body`, which holds `share` until the last of its holders lets it go.
    static std::shared_ptr<base::container::ByteArray> withShare(
        std::shared_ptr<base::container::ByteArray> body, Share share);

    /// `copy`, a body read from the disk cache for the request of `uri`, which waits for its
    /// reader as a download does and takes its room among the bodies of the process so, until the
    /// last of its holders lets it go; null where there is none, with one line that ends with
    /// `otherwise`, what then comes of the request.
    static std::shared_ptr<base::container::ByteArray> withRoomForCopy(
        std::shared_ptr<base::container::ByteArray> copy, const std::string& uri,
        const char* otherwise);

    /// Whether a body goes on past the budget now.
    bool isBeyond() const { return _isBeyondTaken.load(std::memory_order_relaxed); }

    /// A smaller or larger budget, for a process of other needs, until the places that the views
    /// show next change (`showPlaces`), which sizes it anew; what is held stays.
    using MemoryBudget::setBudget;

private:
    std::atomic<bool> _isBeyondTaken{false};
};

}  // namespace orvex::content::net
