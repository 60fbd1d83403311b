/*
 * Moves payload bytes in and out through one shared cursor. Writes funnel into `_writeBuffer`,
 * which tests against the capacity and pulls the length up behind the cursor; reads go through
 * `_readBuffer`, which tests against the length. Neither makes room, so a writer calls
 * `invalidateBufferSize` first.
 */
#include "base/container/ByteArray.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace orvex::base::container {
namespace {

constexpr std::uint64_t kMaxSize = std::numeric_limits<std::uint32_t>::max();

}  // namespace

ByteArray::ByteArray(std::uint32_t capacity) : ByteArray(new std::uint8_t[capacity], capacity) {
    // The delegated constructor adopts the new storage and calls it full; nothing is written yet,
    // so the length goes back to 0.
    _length = 0;
}

ByteArray::ByteArray(std::uint8_t* data, std::uint32_t size, bool external)
    : _buffer(data),
      _capacity(size),
      _length(size),
      _allocated(size),
      _ownedBuffer(external ? nullptr : data) {}

std::shared_ptr<ByteArray> ByteArray::CopyOf(std::span<const std::uint8_t> bytes) {
    _requireWithin(bytes.size(), kMaxSize);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    auto copy = std::make_shared<ByteArray>(size);
    copy->writeBuffer(bytes.data(), size);
    copy->setPosition(0);
    return copy;
}

std::shared_ptr<ByteArray> ByteArray::CopyOf(std::string_view text) {
    return CopyOf(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void ByteArray::writeUTF8(std::string_view text) {
    _requireWithin(text.size(), std::numeric_limits<std::uint16_t>::max());
    const auto count = static_cast<std::uint16_t>(text.size());
    // Tested as a whole, so that a text that does not fit leaves no length behind.
    _requireWithin(std::uint64_t{_position} + sizeof count + count, _capacity);
    writeUint16(count);
    _writeBuffer(text.data(), count);
}

void ByteArray::writeUTF8Bytes(std::string_view text, std::uint16_t count) {
    _requireWithin(count, text.size());
    _writeBuffer(text.data(), count);
}

void ByteArray::writeByteArray(const ByteArray& source, std::uint32_t count) {
    _requireWithin(count, source.getAvailLength());
    _writeBuffer(source.getConstBuffer(), count);
}

void ByteArray::readUTF8(std::string& text, bool swap) {
    const std::uint16_t count = readUint16();
    readUTF8Bytes(text, swap ? ConvertEndian(count) : count);
}

void ByteArray::readUTF8Bytes(std::string& text, std::uint32_t count) {
    // `_readBuffer` tests the count before the assignment, so a count past the length throws and
    // leaves `text` as it was.
    text = std::string_view(reinterpret_cast<const char*>(_readBuffer(count)), count);
}

void ByteArray::readByteArray(ByteArray& target, std::uint32_t count) {
    target._writeBuffer(_readBuffer(count), count);
}

void ByteArray::readBuffer(void* target, std::uint32_t offset, std::uint32_t count) {
    std::copy_n(_readBuffer(count), count, static_cast<std::uint8_t*>(target) + offset);
}

void ByteArray::setPosition(std::uint32_t position) {
    _requireWithin(position, _length);
    _position = position;
}

void ByteArray::setLength(std::uint32_t length) {
    _requireWithin(length, _capacity);
    // Raising it exposes whatever bytes the storage holds there; lowering it may leave the cursor
    // past the end, where `getAvailLength` gives 0 and reads throw.
    _length = length;
}

void ByteArray::clearBuffer() {
    std::fill_n(_buffer, _capacity, std::uint8_t{0});
}

void ByteArray::invalidateBufferSize(std::uint32_t extra, std::uint32_t most) {
    const std::uint64_t needed = std::uint64_t{_length} + extra;
    if (needed <= _capacity) {
        return;
    }
    _requireWithin(needed, kMaxSize);
    if (needed > _allocated) {
        const std::uint64_t size = storageFor(extra, most);
        auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        // Copied before the move below frees any old owned storage. An external buffer is left as
        // it was, and the array owns its storage from here on.
        std::copy_n(_buffer, _length, storage.get());
        _ownedBuffer = std::move(storage);
        _buffer = _ownedBuffer.get();
        _allocated = static_cast<std::uint32_t>(size);
    }
    _capacity = static_cast<std::uint32_t>(needed);
}

std::uint64_t ByteArray::storageFor(std::uint32_t extra, std::uint32_t most) const {
    const std::uint64_t needed = std::uint64_t{_length} + extra;
    if (needed <= _allocated) {
        return _allocated;
    }
    // With 100 bytes allocated and 110 needed, doubling gives 200; a `most` of 150 cuts that to
    // 150, and one of 80 yields 110, since the need outranks it.
    return std::clamp(std::uint64_t{_allocated} * 2, needed, std::max<std::uint64_t>(needed, most));
}

void ByteArray::_alignPosition(std::uint32_t alignment) {
    // Position 5 with alignment 4 gives 8, and 8 stays 8. The length does not follow, and the
    // skipped bytes are not written.
    const std::uint64_t aligned =
        (std::uint64_t{_position} + alignment - 1) / alignment * alignment;
    _requireWithin(aligned, _capacity);
    _position = static_cast<std::uint32_t>(aligned);
}

void ByteArray::_throwOverflow() {
    throw std::out_of_range("buffer overflow");
}

}  // namespace orvex::base::container
