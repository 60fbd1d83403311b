#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/concurrency/Spinlock.h"
#include "content/cache/DiskCacheItem.h"

namespace orvex::content::cache {

/// Remembers the index rows of recently used bodies, so that most look-ups need no query. When it
/// is full, the entry that was added longest ago goes. Any thread.
class DiskCacheBuffer {
public:
    explicit DiskCacheBuffer(std::size_t capacity);

    std::size_t getCapacity() const { return _capacity; }

    std::optional<DiskCacheItem> find(const std::string& key) const;

    /// Keeps the item without its data, in place of any other under the key.
    void add(const std::string& key, DiskCacheItem item);

    /// False when the key is not here.
    bool updateAccessTime(const std::string& key, std::int64_t atime);

    void remove(const std::string& key);
    void clear();

private:
    struct Entry {
        std::string key;
        DiskCacheItem item;
    };

    void _erase(std::string_view key);

    const std::size_t _capacity;
    /// Against the cache's worker, which adds and removes rows while the downloader worker looks
    /// them up.
    mutable base::concurrency::Spinlock _lock;
    /// Oldest first.
    std::list<Entry> _entries;
    /// Its keys are views of those in `_entries`.
    std::unordered_map<std::string_view, std::list<Entry>::iterator> _index;
};

}  // namespace orvex::content::cache
