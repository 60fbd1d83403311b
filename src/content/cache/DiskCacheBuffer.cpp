/*
 * A hash index leads from each key to its row in a list, whose order of adding is left alone by
 * look-ups and access-time updates.
 */
#include "content/cache/DiskCacheBuffer.h"

#include <mutex>

namespace orvex::content::cache {

DiskCacheBuffer::DiskCacheBuffer(std::size_t capacity) : _capacity(capacity) {
    _index.reserve(capacity);
}

std::optional<DiskCacheItem> DiskCacheBuffer::find(const std::string& key) const {
    const std::lock_guard guard(_lock);
    const auto found = _index.find(key);
    return found == _index.end() ? std::nullopt : std::optional(found->second->item);
}

void DiskCacheBuffer::add(const std::string& key, DiskCacheItem item) {
    item.data.reset();

    const std::lock_guard guard(_lock);
    // The index would refuse a duplicate key, leaving the list with an unreachable row.
    _erase(key);
    const auto entry = _entries.insert(_entries.end(), {key, std::move(item)});
    // The view must be of the list's own string, as `key` may not outlast the call.
    _index.emplace(entry->key, entry);
    // At capacity 2, adding c after a and b drops a; at 0 the new entry itself goes.
    if (_entries.size() > _capacity) {
        _erase(_entries.front().key);
    }
}

bool DiskCacheBuffer::updateAccessTime(const std::string& key, std::int64_t atime) {
    const std::lock_guard guard(_lock);
    const auto found = _index.find(key);
    if (found == _index.end()) {
        return false;
    }
    found->second->item.atime = atime;
    return true;
}

void DiskCacheBuffer::remove(const std::string& key) {
    const std::lock_guard guard(_lock);
    _erase(key);
}

void DiskCacheBuffer::clear() {
    const std::lock_guard guard(_lock);
    _index.clear();
    _entries.clear();
}

void DiskCacheBuffer::_erase(std::string_view key) {
    // The index lets go first, as its key views the string that the list then frees.
    if (const auto node = _index.extract(key)) {
        _entries.erase(node.mapped());
    }
}

}  // namespace orvex::content::cache
