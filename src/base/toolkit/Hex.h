#pragma once

#include <cstdint>

namespace orvex::base::toolkit {

/// Writes the byte's two upper-case digits and a terminating zero.
void Char2Hex(std::uint8_t byte, char* hex);

/// Reads up to two upper-case digits; any other character ends the number.
void Hex2Char(const char* hex, std::uint8_t& byte);

/// Writes two digits for each of `count` bytes, and a terminating zero.
void CharStr2HexStr(const std::uint8_t* bytes, char* hex, std::int32_t count);

/// Reads `count` bytes, each from the next two characters.
void HexStr2CharStr(const char* hex, std::uint8_t* bytes, std::int32_t count);

}  // namespace orvex::base::toolkit
