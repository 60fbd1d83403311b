#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/concurrency/Spinlock.h"

namespace orvex::geometry::style {

/// The name of the set or collection that stands in for unknown ones.
inline constexpr const char* kDefaultName = "default";

/// Shared items under their own names, with a fallback for unknown names. Safe on any thread. No
/// item is destroyed under the lock.
template <typename T>
class NamedTable {
public:
    using Items = std::map<std::string, std::shared_ptr<T>>;

    /// A name that is already present keeps its first item.
    void add(const std::shared_ptr<T>& item) {
        const std::lock_guard guard(_lock);
        _items.try_emplace(item->getName(), item);
    }

    void remove(const std::string& name) {
        typename Items::node_type removed;
        const std::lock_guard guard(_lock);
        removed = _items.extract(name);
    }

    bool contains(const std::string& name) const {
        const std::lock_guard guard(_lock);
        return _items.contains(name);
    }

    std::shared_ptr<T> findOrFallback(const std::string& name) const {
        const std::lock_guard guard(_lock);
        const auto found = _items.find(name);
        return found != _items.end() ? found->second : _fallback;
    }

    std::shared_ptr<T> getFallback() const {
        const std::lock_guard guard(_lock);
        return _fallback;
    }

    /// Returns the previous fallback.
    std::shared_ptr<T> exchangeFallback(std::shared_ptr<T> fallback) {
        const std::lock_guard guard(_lock);
        return std::exchange(_fallback, std::move(fallback));
    }

    /// Empties the table, but for the fallback, and returns what it held.
    Items takeAll() {
        const std::lock_guard guard(_lock);
        return std::exchange(_items, {});
    }

private:
    /// Against the reader workers, which look styles up while the frame thread fills the table.
    mutable base::concurrency::Spinlock _lock;
    Items _items;
    std::shared_ptr<T> _fallback;
};

}  // namespace orvex::geometry::style
