#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/object/ObjectBase.h"

namespace orvex::base::cache {

/// One entry of a `CacheTable`.
class CacheItem : public object::ObjectBase<object::IObject> {
public:
    void setItem(std::shared_ptr<object::IObject> item) { _item = std::move(item); }
    const std::shared_ptr<object::IObject>& getItem() const { return _item; }

    /// The stamp of the last use; higher is more recent.
    void setPriority(std::uint32_t priority) { _priority = priority; }
    std::uint32_t getPriority() const { return _priority; }

    void setKey(std::string key) { _key = std::move(key); }
    const std::string& getKey() const { return _key; }

private:
    std::shared_ptr<object::IObject> _item;
    std::uint32_t _priority = 0;
    std::string _key;
};

/// Keeps recently used objects under string keys. On reaching its capacity it drops the least
/// recently used fifth at once, so most additions cost no sorting. It has no lock.
class CacheTable : public object::ObjectBase<object::IObject> {
public:
    /// A capacity of 0 never evicts.
    explicit CacheTable(std::uint32_t capacity);

    bool existItem(const std::string& key) const;

    /// Marks the entry as just used. Throws `std::out_of_range` when the key is absent.
    const std::shared_ptr<object::IObject>& acquireItem(const std::string& key);

    /// An object already under `key` stays the one that is found; the new one only takes a slot.
    void addItem(const std::string& key, std::shared_ptr<object::IObject> item);

    /// The same, but what an eviction drops is moved to `evicted` instead of being let go here,
    /// for a caller that spreads the cost of destroying it.
    void addItem(const std::string& key, std::shared_ptr<object::IObject> item,
                 std::vector<std::shared_ptr<object::IObject>>& evicted);

    /// Drops every entry under `key`, if there is one.
    void removeItem(const std::string& key);

    /// Moves the least recently used fifth of its capacity, at least one entry, to `evicted`, or
    /// all that there are if they are fewer. Given `isEvictable`, only entries whose objects it
    /// accepts go, and the others keep their places.
    void evictLeastRecent(std::vector<std::shared_ptr<object::IObject>>& evicted,
                          const std::function<bool(const object::IObject&)>& isEvictable = nullptr);

    /// The entries whose objects `isCounted` accepts, those that only took a slot under a key that
    /// was taken included.
    std::size_t countItems(const std::function<bool(const object::IObject&)>& isCounted) const;

    void reset();

private:
    void _evict(std::vector<std::shared_ptr<object::IObject>>& evicted,
                const std::function<bool(const object::IObject&)>& isEvictable = nullptr);

    std::uint32_t _counter = 0;
    std::vector<std::unique_ptr<CacheItem>> _items;
    std::unordered_map<std::string, CacheItem*> _index;
    std::uint32_t _capacity;
};

}  // namespace orvex::base::cache
