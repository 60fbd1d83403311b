#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvex::platform {

/// The MD5 digest as 32 lower-case hexadecimal digits. It names things; it protects nothing.
std::string Md5Hex(std::span<const std::uint8_t> bytes);
std::string Md5Hex(std::string_view text);

}  // namespace orvex::platform
