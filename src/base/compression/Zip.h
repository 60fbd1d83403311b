#pragma once

#include <cstdint>
#include <memory>

#include "base/container/ByteArray.h"

namespace orvex::base::compression {

/// Inflates zlib and gzip streams, and deflates to zlib. Bad data gives an empty array.
class Zip {
public:
    static constexpr int kDefaultLevel = -1;

    /// A stream that would inflate to this size is bad data. A kilobyte can stand for a megabyte,
    /// so without a limit a small body could take all memory.
    static constexpr std::uint32_t kInflationLimit = 64 * 1024 * 1024;

    /// Whether the array, from its very start, looks compressed. Under 30 bytes it never does.
    static bool CheckHeader(const container::ByteArray* source);

    /// Inflates from the source's cursor, which moves past what was used. The result's cursor is at
    /// its end. A stream that would inflate past `limit` bytes, at most `kInflationLimit`, gives an
    /// empty array as bad data does, and sets `isPastLimit` where it is given.
    static std::shared_ptr<container::ByteArray> Uncompress(container::ByteArray* source,
                                                            std::uint32_t limit = kInflationLimit,
                                                            bool* isPastLimit = nullptr);

    /// Deflates from the source's cursor at a level from 0 to 9. The result's cursor is at its end.
    static std::shared_ptr<container::ByteArray> Compress(container::ByteArray* source,
                                                          int level = kDefaultLevel);

    /// Returns the inflated body with its cursor at 0, or `source` itself if it is not compressed.
    /// `limit` and `isPastLimit` as for `Uncompress`.
    static std::shared_ptr<container::ByteArray> CheckAndUncompress(
        const std::shared_ptr<container::ByteArray>& source, std::uint32_t limit = kInflationLimit,
        bool* isPastLimit = nullptr);
};

}  // namespace orvex::base::compression
