#pragma once

#include <bit>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvex::service::payload {

static_assert(std::endian::native == std::endian::little,
              "values are written as they lie in memory");

/// Appends little-endian values to a string of bytes.
class ByteWriter {
public:
    /// Writes a number or a record without padding. The type is always spelt out: `put<float>(x)`.
    template <typename T>
    void put(std::type_identity_t<T> value) {
        static_assert(std::is_trivially_copyable_v<T>);
        _bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }

    template <typename T>
    void putAll(const std::vector<T>& values) {
        for (const T& value : values) {
            put<T>(value);
        }
    }

    /// Throws `std::length_error` when the count does not fit its field.
    template <typename Field>
    void putCount(std::size_t count) {
        if (count > std::numeric_limits<Field>::max()) {
            throw std::length_error("too many items for one payload field");
        }
        put<Field>(static_cast<Field>(count));
    }

    void putBytes(std::string_view bytes) { _bytes += bytes; }
    void putZeros(std::size_t count) { _bytes.append(count, '\0'); }

    const std::string& bytes() const { return _bytes; }

private:
    std::string _bytes;
};

}  // namespace orvex::service::payload
