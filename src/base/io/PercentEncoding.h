#pragma once

#include <string>
#include <string_view>

namespace orvex::base::io {

/// Makes `text` safe as part of one path segment or query value: every byte but a letter, a digit
/// and "-._~" becomes "%XX". The segments "." and ".." come out unchanged.
std::string PercentEncode(std::string_view text);

}  // namespace orvex::base::io
