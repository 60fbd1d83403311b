#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::scene::layer {

/// One of the equal stretches into which a period divides the day. Its name goes into the
/// addresses of content that goes stale, such as traffic, so that no cache answers from before it.
struct TimeBucket {
    std::string name;  ///< Such as "_Mar5_14:30".

    /// Until just after the bucket ends. Empty if the time could not be read.
    std::optional<std::uint32_t> remainingMilliseconds;
};

/// The bucket of `localTime`, given in the form "Tue Mar  5 14:37:20 2024", for a period above 0.
TimeBucket findTimeBucket(std::string_view localTime, std::uint32_t periodMilliseconds);

}  // namespace orvex::scene::layer
