/*
 * Escapes byte by byte, so a multi-byte UTF-8 character becomes several escapes, and "%" is itself
 * escaped: encoding a text twice changes it again.
 */
#include "base/io/PercentEncoding.h"

#include "base/toolkit/Hex.h"

namespace orvex::base::io {
namespace {

// Ranges spelled out, so the locale has no say in them.
bool isUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string PercentEncode(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (isUnreserved(c)) {
            result += c;
        } else {
            char escape[] = "%XX";
            toolkit::Char2Hex(static_cast<std::uint8_t>(c), escape + 1);
            result += escape;
        }
    }
    return result;
}

}  // namespace orvex::base::io
