#pragma once

#include <cstdint>

namespace orvex::content {

/// The kind of a disk-cache entry. The numbers are stored in the index.
enum class DiskCacheType : std::int32_t {
    None = -1,      ///< In a request: bypass the disk cache.
    ShortTerm = 0,  ///< Tiles and documents: numerous, and the first to go when space runs out.
    LongTerm = 1,   ///< Fonts.
};

/// How much memory a disk cache may spend on remembering where its files are.
enum class DiskCacheSpec : std::int32_t { Low = 0, Medium = 1, High = 2 };

}  // namespace orvex::content
