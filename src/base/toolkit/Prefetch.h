#pragma once

#include <cstddef>

namespace orvex::base::toolkit {

/// The cache line size of the processors we run on.
inline constexpr std::size_t kCacheLine = 64;

/// Asks the processor to start reading the `bytes` from `address` into its cache, for a loop that
/// will read them soon and would otherwise wait for each line in turn. Changes nothing else; any
/// address may be given.
inline void prefetch(const void* address, std::size_t bytes) {
    const char* const start = static_cast<const char*>(address);
    for (std::size_t offset = 0; offset < bytes; offset += kCacheLine) {
        __builtin_prefetch(start + offset);
    }
}

}  // namespace orvex::base::toolkit
