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
/// and every request of every view may be in flight together. A body past the budget ends as a
/// failure that passes, and is asked for again. One body at a time may go on past the budget, as
/// far as its own longest, so that bodies which wait never hold every request up: what the process
/// holds is at most the budget and one body. Any thread.
class BodyMemory : public base::concurrency::MemoryBudget {
public:
    /// What the bodies of the process may take together. Sized from what the views show: a view
    /// of 7680 by 4320 tilted selects about 1,000 places, and its every tile in flight at once at
    /// 256 kB a body, a panorama's tiles and a few fonts of several MiB beside them, come to half
    /// of this; and from the longest body that a tile's reader reads, 64 MiB, of which it holds
    /// eight. Readers take the bodies as they come, so that an honest map holds far less at once.
    static constexpr std::uint64_t kBudget = std::uint64_t{512} << 20;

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

    explicit BodyMemory(std::uint64_t budget = kBudget) : MemoryBudget(budget) {}

    /// The one that every download of the process counts in.
    static BodyMemory& process();

    /// Adds `bytes` to `share`: within the budget, or past it where no other body goes on so;
    /// false, with the share as it was, if neither. Allocates nothing.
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

    /// A smaller or larger budget, for a process of other needs; what is held stays.
    using MemoryBudget::setBudget;

private:
    std::atomic<bool> _isBeyondTaken{false};
};

}  // namespace orvex::content::net
