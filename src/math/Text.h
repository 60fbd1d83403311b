#pragma once

#include <locale>
#include <sstream>
#include <string>

namespace orvex::math::detail {

/// A stream that writes numbers the same way whatever locale the host has made global.
class TextStream : public std::ostringstream {
public:
    TextStream() { imbue(std::locale::classic()); }
};

/// The pieces as a fresh stream writes them, one after the other. For the library's own sources.
template <class... Pieces>
std::string concatenate(const Pieces&... pieces) {
    TextStream text;
    (text << ... << pieces);
    return text.str();
}

}  // namespace orvex::math::detail
