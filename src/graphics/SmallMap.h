#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace orvex::graphics {

/// A map for a handful of entries that are looked up in every draw: one block of memory, searched
/// from the front. It iterates in order of insertion, and `clear` keeps the memory.
template <class Key, class Value>
class SmallMap {
public:
    using Entry = std::pair<Key, Value>;

    /// The value under `key`, or null. The pointer is valid until the map changes.
    const Value* find(Key key) const {
        for (const Entry& entry : _entries) {
            if (entry.first == key) {
                return &entry.second;
            }
        }
        return nullptr;
    }

    void set(Key key, Value value) {
        for (Entry& entry : _entries) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        _entries.emplace_back(key, std::move(value));
    }

    void erase(Key key) {
        std::erase_if(_entries, [key](const Entry& entry) { return entry.first == key; });
    }

    void clear() { _entries.clear(); }
    bool empty() const { return _entries.empty(); }
    std::size_t size() const { return _entries.size(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
};

}  // namespace orvex::graphics
