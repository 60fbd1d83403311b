/*
 * Keeps one collector for each layer id and marks which entries belong to the present frame.
 * `insert` sets the mark, `find` and `getSortedIds` heed it, and `clear` takes it away while
 * leaving the entry for reuse. An entry thus outlives one `clear` after its last use and goes at
 * the second.
 */
#include "scene/traverser/ShapeCollectorTable.h"

#include <algorithm>
#include <atomic>

namespace orvex::scene::traverser {

void ShapeCollectorTable::insert(const std::string& id,
                                 const std::shared_ptr<IShapeCollector>& collector) {
    Entry& entry = _entries[id];
    // The first claim in a frame wins; a second one changes neither collector nor size.
    if (entry.current) {
        return;
    }
    if (entry.collector != collector) {
        entry.collector = collector;
    }
    entry.current = true;
    ++_size;
}

IShapeCollector* ShapeCollectorTable::find(const std::string& id) const {
    const auto found = _entries.find(id);
    return found != _entries.end() && found->second.current ? found->second.collector.get()
                                                            : nullptr;
}

std::vector<std::string> ShapeCollectorTable::getSortedIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, entry] : _entries) {
        if (entry.current) {
            ids.push_back(id);
        }
    }
    std::ranges::sort(ids);
    return ids;
}

void ShapeCollectorTable::clear() {
    // An entry that the last frame did not use belongs to a layer that is gone or hidden.
    std::erase_if(_entries, [](const auto& item) { return !item.second.current; });
    for (auto& [id, entry] : _entries) {
        entry.current = false;
    }
    _size = 0;
    _frame = _nextFrame();
}

void ShapeCollectorTable::release() {
    _entries.clear();
    _size = 0;
    _frame = _nextFrame();
}

std::uint64_t ShapeCollectorTable::_nextFrame() {
    // Shared by all tables and counted from 1. Relaxed order is enough, as only the numbers'
    // uniqueness matters.
    static std::atomic<std::uint64_t> frames{0};
    return frames.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace orvex::scene::traverser
