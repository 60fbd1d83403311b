#include "base/toolkit/Hex.h"

#include <cstddef>
#include <string_view>

namespace orvex::base::toolkit {
namespace {

constexpr std::string_view kDigits = "0123456789ABCDEF";
constexpr int kDigitsPerByte = 2;

}  // namespace

void Char2Hex(std::uint8_t byte, char* hex) {
    hex[0] = kDigits[byte / kDigits.size()];
    hex[1] = kDigits[byte % kDigits.size()];
    hex[kDigitsPerByte] = '\0';
}

void Hex2Char(const char* hex, std::uint8_t& byte) {
    byte = 0;
    for (int i = 0; i < kDigitsPerByte; ++i) {
        const std::size_t digit = kDigits.find(hex[i]);
        if (digit == std::string_view::npos) {
            return;
        }
        byte = static_cast<std::uint8_t>(byte * kDigits.size() + digit);
    }
}

void CharStr2HexStr(const std::uint8_t* bytes, char* hex, std::int32_t count) {
    *hex = '\0';
    for (std::int32_t i = 0; i < count; ++i, hex += kDigitsPerByte) {
        Char2Hex(bytes[i], hex);
    }
}

void HexStr2CharStr(const char* hex, std::uint8_t* bytes, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i, hex += kDigitsPerByte) {
        Hex2Char(hex, bytes[i]);
    }
}

}  // namespace orvex::base::toolkit
