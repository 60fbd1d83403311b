/*
 * Stamps entries with a rising counter when they are added or used, and sorts by that stamp only
 * to evict. `_items` owns the entries and `_index` points at them, so what takes an entry from one
 * must take its key from the other. The pointers survive sorting because only the `unique_ptr`s
 * move.
 */
#include "base/cache/CacheTable.h"

#include <algorithm>

namespace orvex::base::cache {
namespace {

constexpr float kEvictionRatio = 0.2f;

}  // namespace

CacheTable::CacheTable(std::uint32_t capacity) : _capacity(capacity) {}

bool CacheTable::existItem(const std::string& key) const {
    return _index.contains(key);
}

const std::shared_ptr<object::IObject>& CacheTable::acquireItem(const std::string& key) {
    CacheItem& entry = *_index.at(key);
    entry.setPriority(_counter++);
    return entry.getItem();
}

void CacheTable::addItem(const std::string& key, std::shared_ptr<object::IObject> item) {
    // The dropped objects die with this vector on return, when the table is consistent again.
    std::vector<std::shared_ptr<object::IObject>> evicted;
    addItem(key, std::move(item), evicted);
}

void CacheTable::addItem(const std::string& key, std::shared_ptr<object::IObject> item,
                         std::vector<std::shared_ptr<object::IObject>>& evicted) {
    CacheItem& entry = *_items.emplace_back(std::make_unique<CacheItem>());
    entry.setPriority(_counter++);
    entry.setItem(std::move(item));
    entry.setKey(key);
    _index.try_emplace(key, &entry);

    // The new entry holds the highest stamp, so it is the last to go. A capacity of 10 evicts on
    // the tenth addition and leaves 8.
    if (_items.size() == _capacity) {
        _evict(evicted);
    }
}

void CacheTable::removeItem(const std::string& key) {
    // An entry that only took a slot may outlive the one that was found, whose eviction took the
    // key from the index: it goes too.
    _index.erase(key);
    std::erase_if(_items, [&key](const auto& entry) { return entry->getKey() == key; });
}

void CacheTable::evictLeastRecent(std::vector<std::shared_ptr<object::IObject>>& evicted,
                                  const std::function<bool(const object::IObject&)>& isEvictable) {
    if (!_items.empty()) {
        _evict(evicted, isEvictable);
    }
}

std::size_t CacheTable::countItems(
    const std::function<bool(const object::IObject&)>& isCounted) const {
    return static_cast<std::size_t>(std::ranges::count_if(_items, [&](const auto& entry) {
        const auto& item = entry->getItem();
        return item && isCounted(*item);
    }));
}

void CacheTable::reset() {
    _index.clear();
    _items.clear();
}

void CacheTable::_evict(std::vector<std::shared_ptr<object::IObject>>& evicted,
                        const std::function<bool(const object::IObject&)>& isEvictable) {
    // Most recent first, so that the reverse pass below starts with the oldest and the survivors
    // end up at the back, ready for one erase at the front.
    std::ranges::sort(_items, std::greater{}, &CacheItem::getPriority);
    const auto share = static_cast<std::uint32_t>(static_cast<float>(_capacity) * kEvictionRatio);
    // Below a capacity of 5 the fifth rounds down to 0, and one entry goes all the same.
    std::uint32_t left = std::max(share, 1u);
    // From the least recently used on; those that may not go close up in their order.
    const auto kept = std::remove_if(_items.rbegin(), _items.rend(), [&](const auto& entry) {
        const auto& item = entry->getItem();
        // With a filter, an entry that holds null stays, since there is no object to ask about.
        if (left == 0 || (isEvictable && (!item || !isEvictable(*item)))) {
            return false;
        }
        --left;
        evicted.push_back(item);
        _index.erase(entry->getKey());
        return true;
    });
    _items.erase(_items.begin(), kept.base());
}

}  // namespace orvex::base::cache
