#pragma once

#include <cstdint>

namespace orvex::content {

/// The sizes of one content manager. The defaults suit a map view on a device of unknown class.
struct ContentManagerOption {
    std::int32_t maxActiveDownloads = 4;
    std::int32_t networkThreadCount = 1;
    std::int32_t readerWorkerCount = 1;
    /// In results; 0 never evicts.
    std::int32_t memoryCacheCapacity = 64;
    std::int32_t reserved1 = 5;
    std::int32_t reserved2 = 5;
    /// The pending changes at which the disk cache commits; -1 takes its default.
    std::int32_t diskCacheSaveFrequency = -1;
    /// A `DiskCacheSpec`, which is numbered like the device's performance class.
    std::int32_t diskCacheSpec = 1;
};

}  // namespace orvex::content
