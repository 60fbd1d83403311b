#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/container/ByteArray.h"
#include "base/object/IObject.h"

namespace orvex::graphics::buffer {

/// A device's own name for a buffer: a GL name, or a pointer or handle of another API.
using BufferHandle = std::uint64_t;

/// What vertex and index buffers have in common: a fixed number of elements in GPU memory.
/// Frame thread only, the last release included.
class IBuffer : public base::object::IObject {
public:
    /// Copies `count` elements that begin `start` bytes into `bytes` to the same byte offset of the
    /// buffer. A range outside either is logged and nothing is copied.
    virtual void uploadBytes(std::span<const std::byte> bytes, std::uint32_t start,
                             std::uint32_t count) = 0;

    /// `uploadBytes` from the start, for a buffer that no draw still to be finished reads from:
    /// the caller fills several buffers in turn and draws from each in one frame only, so the
    /// device may write straight into the buffer's storage, neither waiting for earlier draws nor
    /// copying the bytes aside first.
    virtual void streamBytes(std::span<const std::byte> bytes, std::uint32_t count) {
        uploadBytes(bytes, 0, count);
    }

    /// For a buffer that is streamed so: its whole storage, which any thread may write in place
    /// until `unmapStreamed`, while no draw reads the buffer. Empty where the device cannot lend
    /// it, and then nothing is to be unmapped.
    virtual std::span<std::byte> mapForStreaming() { return {}; }
    /// Frame thread: ends `mapForStreaming`. False where what was written has been lost meanwhile.
    virtual bool unmapStreamed() { return false; }

    /// `uploadBytes` from the whole capacity of a byte array, which is left positioned at `start`.
    void upload(base::container::ByteArray& bytes, std::uint32_t start, std::uint32_t count);

    /// Fills the front of the buffer from a contiguous range with one item per element.
    template <class Elements>
    void uploadElements(const Elements& elements) {
        const std::span items(elements);
        uploadBytes(std::as_bytes(items), 0, static_cast<std::uint32_t>(items.size()));
    }

    /// Makes what was uploaded visible to the GPU.
    virtual void makeSync() = 0;

    virtual BufferHandle getBuffer() const = 0;
    virtual std::uint32_t getByteLength() const = 0;

    /// How many vertices or indices the buffer has room for.
    virtual std::uint32_t getCount() const = 0;
};

}  // namespace orvex::graphics::buffer
