#pragma once

#include <string>
#include <string_view>

namespace orvex::base::toolkit {

/// Enciphers texts the way the map service expects: Blowfish in ECB mode with PKCS#5 padding,
/// written as upper-case hexadecimal. Every failure gives the empty text. For any thread.
class BlowFish {
public:
    static std::string Encode(std::string_view text, std::string_view key);
    static std::string Decode(std::string_view hex, std::string_view key);
};

}  // namespace orvex::base::toolkit
