/*
 * Passes a byte array's storage on to the device's `uploadBytes`.
 */
#include "graphics/buffer/IBuffer.h"

namespace orvex::graphics::buffer {

void IBuffer::upload(base::container::ByteArray& bytes, std::uint32_t start, std::uint32_t count) {
    bytes.setPosition(0);
    const std::span whole(bytes.getBuffer(), bytes.getCapacity());
    uploadBytes(std::as_bytes(whole), start, count);
    // A start past the array's length leaves the position at 0.
    if (start <= bytes.getLength()) {
        bytes.setPosition(start);
    }
}

}  // namespace orvex::graphics::buffer
