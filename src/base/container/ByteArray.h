#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/object/ObjectBase.h"

namespace orvex::base::container {

static_assert(std::endian::native == std::endian::little, "Payloads are read in native order");

/// The carrier of every payload: a buffer with a capacity, a length of valid data and one cursor
/// for both reading and writing. Values are little-endian. For one thread at a time.
///
/// It never grows by itself; a writer reserves room with `invalidateBufferSize`. A read past the
/// length or a write past the capacity throws `std::out_of_range` "buffer overflow" and copies
/// nothing.
class ByteArray : public object::ObjectBase<object::IObject> {
public:
    ByteArray() = default;

    /// An empty array with room for `capacity` bytes, which are not cleared.
    explicit ByteArray(std::uint32_t capacity);

    /// A full array over `data`. It adopts the data, which must come from `new std::uint8_t[]`,
    /// unless it is `external`: then it is a view of memory that somebody else owns.
    ByteArray(std::uint8_t* data, std::uint32_t size, bool external = false);

    /// A full array that holds a copy of the bytes, with the cursor at its start.
    static std::shared_ptr<ByteArray> CopyOf(std::span<const std::uint8_t> bytes);
    static std::shared_ptr<ByteArray> CopyOf(std::string_view text);

    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;

    void writeInt8(std::int8_t value) { _write(value); }
    void writeUint8(std::uint8_t value) { _write(value); }
    void writeInt16(std::int16_t value) { _write(value); }
    void writeUint16(std::uint16_t value) { _write(value); }
    void writeInt32(std::int32_t value) { _write(value); }
    void writeUint32(std::uint32_t value) { _write(value); }
    void writeInt64(std::int64_t value) { _write(value); }
    void writeUint64(std::uint64_t value) { _write(value); }
    void writeFloat32(float value) { _write(value); }
    void writeFloat64(double value) { _write(value); }
    void writeBuffer(const void* data, std::uint32_t size) { _writeBuffer(data, size); }

    /// A 16-bit length, then the text. A longer text than that can count is an overflow.
    void writeUTF8(std::string_view text);
    /// The first `count` bytes of the text, without a length.
    void writeUTF8Bytes(std::string_view text, std::uint16_t count);
    /// Copies from the source's cursor, which does not move.
    void writeByteArray(const ByteArray& source, std::uint32_t count);

    std::int8_t readInt8() { return _read<std::int8_t>(); }
    std::uint8_t readUint8() { return _read<std::uint8_t>(); }
    std::int16_t readInt16() { return _read<std::int16_t>(); }
    std::uint16_t readUint16() { return _read<std::uint16_t>(); }
    std::int32_t readInt32() { return _read<std::int32_t>(); }
    std::uint32_t readUint32() { return _read<std::uint32_t>(); }
    std::int64_t readInt64() { return _read<std::int64_t>(); }
    std::uint64_t readUint64() { return _read<std::uint64_t>(); }
    float readFloat32() { return _read<float>(); }
    double readFloat64() { return _read<double>(); }

    /// A 16-bit length, big-endian if `swap` is set, then that many bytes.
    void readUTF8(std::string& text, bool swap = false);
    void readUTF8Bytes(std::string& text, std::uint32_t count);
    /// Writes the bytes into `target` at its cursor.
    void readByteArray(ByteArray& target, std::uint32_t count);
    /// Copies the bytes to `offset` bytes after `target`.
    void readBuffer(void* target, std::uint32_t offset, std::uint32_t count);

    std::uint32_t getPosition() const { return _position; }
    std::uint32_t getLength() const { return _length; }
    std::uint32_t getCapacity() const { return _capacity; }
    /// How many bytes are left to read.
    std::uint32_t getAvailLength() const { return _position < _length ? _length - _position : 0; }

    /// At most the length.
    virtual void setPosition(std::uint32_t position);
    /// At most the capacity. The cursor stays where it is.
    virtual void setLength(std::uint32_t length);

    /// Empties the array and keeps its storage.
    void reset() { _position = _length = 0; }
    /// Writes zeros over the whole capacity.
    void clearBuffer();

    /// Makes the capacity at least the length plus `extra`. Pointers into the array go stale.
    /// Storage grows by doubling, to no more than `most` bytes where the capacity fits in them, so
    /// that a writer that stops at a limit never holds more than its limit.
    void invalidateBufferSize(std::uint32_t extra, std::uint32_t most = UINT32_MAX);
    /// The bytes of storage that `invalidateBufferSize` with the same arguments leaves the array
    /// with, which may be up to twice its capacity; what it has now if that is enough.
    std::uint64_t storageFor(std::uint32_t extra, std::uint32_t most = UINT32_MAX) const;
    /// The bytes of storage that it has.
    std::uint64_t getStorageSize() const { return _allocated; }

    /// The first byte of the storage.
    std::uint8_t* getBegin() { return _buffer; }
    const std::uint8_t* getBegin() const { return _buffer; }
    /// The byte at the cursor.
    std::uint8_t* getBuffer() { return _buffer + _position; }
    const std::uint8_t* getConstBuffer() const { return _buffer + _position; }

    /// All the valid data, wherever the cursor is.
    std::span<const std::uint8_t> asBytes() const { return {_buffer, _length}; }
    std::string_view asText() const { return {reinterpret_cast<const char*>(_buffer), _length}; }

    /// The number of significant bits: 0 for 0, 8 for 255.
    static constexpr std::uint32_t GetMSB(std::uint32_t value) { return std::bit_width(value); }

    /// Reverses the bytes of an integer, or of a real's bit pattern.
    template <class T>
    requires std::is_arithmetic_v<T>
    static constexpr T ConvertEndian(T value) {
        auto bytes = std::bit_cast<std::array<std::byte, sizeof(T)>>(value);
        std::reverse(bytes.begin(), bytes.end());
        return std::bit_cast<T>(bytes);
    }

protected:
    /// The one primitive behind every write.
    virtual void _writeBuffer(const void* data, std::uint32_t size) {
        _requireWithin(std::uint64_t{_position} + size, _capacity);
        if (size != 0) {
            std::memmove(_buffer + _position, data, size);
        }
        _position += size;
        _length = std::max(_length, _position);
    }

    /// Steps over `size` bytes and returns where they start.
    const std::uint8_t* _readBuffer(std::uint32_t size) {
        _requireWithin(std::uint64_t{_position} + size, _length);
        const std::uint8_t* bytes = _buffer + _position;
        _position += size;
        return bytes;
    }

    /// Moves the cursor up to the next multiple of `alignment`, which is not 0.
    void _alignPosition(std::uint32_t alignment);

private:
    [[noreturn]] static void _throwOverflow();

    /// `end` is 64 bits wide so that no count from a payload can wrap round the test.
    static void _requireWithin(std::uint64_t end, std::uint64_t limit) {
        if (end > limit) [[unlikely]] {
            _throwOverflow();
        }
    }

    template <class T>
    void _write(T value) {
        _writeBuffer(&value, sizeof value);
    }

    template <class T>
    T _read() {
        T value;
        std::memcpy(&value, _readBuffer(sizeof value), sizeof value);
        return value;
    }

    std::uint8_t* _buffer = nullptr;
    std::uint32_t _position = 0;
    std::uint32_t _capacity = 0;
    std::uint32_t _length = 0;
    /// The real size of the storage, which runs ahead of the capacity to keep growth cheap.
    std::uint32_t _allocated = 0;
    /// Null for an external buffer.
    std::unique_ptr<std::uint8_t[]> _ownedBuffer;
};

}  // namespace orvex::base::container
