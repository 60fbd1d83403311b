#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base/container/ByteArray.h"
#include "content/DiskCacheType.h"

namespace orvex::content::cache {

/// One body of the disk cache, and what decides whether it is still good.
/// Times are seconds since the epoch.
struct DiskCacheItem {
    /// The `ctime` of a body whose Last-Modified made no sense. It matches nothing.
    static constexpr std::int64_t kUnreadableTime = -1;

    DiskCacheItem() = default;
    DiskCacheItem(std::int64_t ctime, std::int64_t atime, std::int64_t maxAge, DiskCacheType type,
                  std::string dir, std::shared_ptr<base::container::ByteArray> data)
        : ctime(ctime),
          atime(atime),
          maxAge(maxAge),
          type(type),
          dir(std::move(dir)),
          data(std::move(data)) {}

    bool hasData() const { return data && data->getLength() > 0; }

    /// Whether there is a body, in `data` or, not loaded, of `size` bytes on the disk.
    bool hasBody() const { return hasData() || size > 0; }

    /// Whether the body may answer the current request without asking the server.
    bool isFresh() const {
        // In floating point, since a damaged index may hold any number.
        const double age = static_cast<double>(requestTime) - static_cast<double>(atime);
        return hasBody() && age < static_cast<double>(maxAge);
    }

    /// The server's Last-Modified; 0 when it sent none.
    std::int64_t ctime = 0;
    /// The last download or revalidation.
    std::int64_t atime = 0;
    /// The current request. Never stored.
    std::int64_t requestTime = 0;
    /// How many seconds after `atime` the body stays fresh.
    std::int64_t maxAge = 0;
    DiskCacheType type = DiskCacheType::ShortTerm;
    /// The slot folder of a short-term body; empty for any other.
    std::string dir;
    /// The body as it was received, so possibly compressed. Null when it is not loaded.
    std::shared_ptr<base::container::ByteArray> data;
    /// The stored body's length in bytes and its checksum. A file that differs in either is not the
    /// body that the row was written for. Both are set when the body is committed.
    std::uint64_t size = 0;
    std::uint32_t checksum = 0;
};

}  // namespace orvex::content::cache
