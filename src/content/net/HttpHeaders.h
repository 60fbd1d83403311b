#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvex::content::net {

/// Reads a Last-Modified value such as "Wed, 21 Oct 2015 07:28:00 GMT" as seconds since the epoch.
/// The zone is taken to be the local one: these times are only compared with each other, and stored
/// indexes hold them so.
std::optional<std::int64_t> parseLastModified(std::string_view value);

/// The seconds of the last max-age directive of a Cache-Control value.
std::optional<std::int64_t> parseMaxAge(std::string_view value);

/// The seconds that a Retry-After value asks to wait from `nowSeconds` (since the epoch): a count
/// of seconds, or a date in GMT, which gives 0 once it has passed.
std::optional<std::int64_t> parseRetryAfter(std::string_view value, std::int64_t nowSeconds);

}  // namespace orvex::content::net
