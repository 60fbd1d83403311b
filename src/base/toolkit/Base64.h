#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/container/ByteArray.h"

namespace orvex::base::toolkit {

/// Base64 with the standard alphabet of RFC 4648. Results have their cursor at 0.
class Base64 {
public:
    /// The result's length counts a terminating zero after the text.
    static std::shared_ptr<container::ByteArray> Encode(const std::uint8_t* bytes,
                                                        std::int32_t count);
    static std::shared_ptr<container::ByteArray> Encode(std::string_view text);

    /// Decodes up to the first zero byte. Nothing is validated: a character outside the alphabet
    /// counts as 63, and an incomplete last group is ignored.
    static std::shared_ptr<container::ByteArray> Decode(std::string_view text);
    /// The same from the array's cursor.
    static std::shared_ptr<container::ByteArray> Decode(const container::ByteArray& text);
};

}  // namespace orvex::base::toolkit
