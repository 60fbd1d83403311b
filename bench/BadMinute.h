#pragma once

#include <chrono>

namespace orvex::bench {

/// How long a bench's service stays hostile as a user meets it, and so how far the engine's clock
/// moves on as the service turns honest. A bench's clock stands while anything loads, so at the
/// turn it stands wherever the idle frames of the hostile part happened to leave it, as often as
/// not within the freshness of the last hostile answers. An answer sent without `cache-control` is
/// fresh only for a moment, and by the time a service's bad minute has passed an app's clock has
/// run on past that: the hostile answers are stale, and the map asks the honest service again
/// rather than reading them from its disk cache.
inline constexpr std::chrono::minutes kBadMinute{1};

}  // namespace orvex::bench
