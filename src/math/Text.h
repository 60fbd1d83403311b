#pragma once

#include <sstream>
#include <string>

namespace orvex::math::detail {

/// The pieces as a fresh stream writes them, one after the other. For the library's own sources.
template <class... Pieces>
std::string concatenate(const Pieces&... pieces) {
    std::ostringstream text;
    (text << ... << pieces);
    return text.str();
}

}  // namespace orvex::math::detail
