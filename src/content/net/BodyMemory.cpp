/*
 * Counts the bytes of response bodies against a shared budget. `take` first tries to reserve
 * within the budget, and failing that claims the single place past it, which the share then keeps
 * until it is released. `withShare` ties a share to its body, so that both go with the last
 * holder.
 */
#include "content/net/BodyMemory.h"

#include <new>
#include <utility>

#include "base/container/ByteArray.h"
#include "common/Log.h"

namespace orvex::content::net {

// The source loses its `_beyond`, so that only one share ever clears the flag.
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

// The bytes go back before the flag clears, so that the next body to go past the budget does not
// add to this one's. Safe to repeat: the second call finds nothing to return.
void BodyMemory::Share::_release() {
    _bytes = {};
    if (BodyMemory* memory = std::exchange(_beyond, nullptr)) {
        memory->_isBeyondTaken.store(false, std::memory_order_release);
    }
}

BodyMemory& BodyMemory::process() {
    // Never destroyed, as a view's terrain that goes late at exit still says that it shows no more,
    // and a body that a thread still holds then still gives its bytes back. Made in storage of its
    // own, as its first use may be a download's, on a thread whose memory has run short.
    alignas(BodyMemory) static unsigned char storage[sizeof(BodyMemory)];
    static BodyMemory* const memory = new (storage) BodyMemory();
    return *memory;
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
    // Of several threads that find no room at once, one wins the flag; the others get false with
    // their shares untouched.
    if (!_isBeyondTaken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
        return false;
    }
    share._beyond = this;
    share._bytes.join(hold(bytes));
    return true;
}

bool BodyMemory::takeToGrow(Share& share, const base::container::ByteArray& body,
                            std::uint32_t extra, std::uint32_t most) {
    const std::uint64_t storage = body.storageFor(extra, most);
    // Takes only the difference: for storage of 4096 bytes and a share of 1024, 3072 more. Storage
    // already covered takes nothing.
    return storage <= share.bytes() || take(share, storage - share.bytes());
}

bool BodyMemory::takeRead(Share& share, const base::container::ByteArray& read) {
    return take(share, read.getStorageSize());
}

std::shared_ptr<base::container::ByteArray> BodyMemory::withShare(
    std::shared_ptr<base::container::ByteArray> body, Share share) {
    if (!body || share.bytes() == 0) {
        return body;
    }
    struct Held {
        std::shared_ptr<base::container::ByteArray> body;
        Share share;
    };
    auto held = std::make_shared<Held>(Held{std::move(body), std::move(share)});
    // Read before `held` is moved from. The pointer returned shows the body but owns `Held`, so
    // the share lives as long as any copy of it.
    base::container::ByteArray* const bytes = held->body.get();
    return {std::move(held), bytes};
}

std::shared_ptr<base::container::ByteArray> BodyMemory::withRoomForCopy(
    std::shared_ptr<base::container::ByteArray> copy, const std::string& uri,
    const char* otherwise) {
    BodyMemory& memory = process();
    Share share;
    // A null copy takes no room and comes back null, without the log line.
    if (!copy || memory.takeRead(share, *copy)) {
        return withShare(std::move(copy), std::move(share));
    }
    common::log2Error(common::kCoreTag,
                      "the copy of %s in the disk cache finds no room: the bodies of the process "
                      "hold %llu of the %llu bytes that they may take; %s",
                      uri.c_str(), static_cast<unsigned long long>(memory.held()),
                      static_cast<unsigned long long>(memory.budget()), otherwise);
    return nullptr;
}

}  // namespace orvex::content::net
