#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvex::service {

/// FNV-1a: the same on every machine, so it may go into addresses that clients cache by.
class Hash {
public:
    /// Takes in the bytes of a contiguous range.
    template <typename Range>
    Hash& add(const Range& values) {
        for (std::byte byte : std::as_bytes(std::span(values))) {
            _value = (_value ^ std::to_integer<std::uint64_t>(byte)) * 0x100000001B3;
        }
        return *this;
    }

    std::uint64_t value() const { return _value; }

private:
    std::uint64_t _value = 0xCBF29CE484222325;
};

}  // namespace orvex::service
