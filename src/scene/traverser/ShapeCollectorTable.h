#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene/SceneFwd.h"

namespace orvex::scene::traverser {

/// The collectors of one frame of a view, by the id of the layer that filled each.
/// The same ids come back every frame, so entries are reused: a steady frame allocates nothing.
class ShapeCollectorTable {
public:
    /// Enters `collector` under `id`, unless another has claimed that id in this frame.
    void insert(const std::string& id, const std::shared_ptr<IShapeCollector>& collector);

    /// The collector entered under `id` in this frame, or null.
    IShapeCollector* find(const std::string& id) const;
    std::size_t size() const { return _size; }
    std::vector<std::string> getSortedIds() const;

    /// Tells this frame from every other: no earlier frame of this table, and no other table, had
    /// the same number.
    std::uint64_t getFrame() const { return _frame; }

    /// Empties the table for the next frame.
    void clear();

    /// Empties the table and lets go of every collector at once.
    void release();

private:
    struct Entry {
        std::shared_ptr<IShapeCollector> collector;
        bool current = false;
    };

    static std::uint64_t _nextFrame();

    std::unordered_map<std::string, Entry> _entries;
    std::size_t _size = 0;
    std::uint64_t _frame = _nextFrame();
};

}  // namespace orvex::scene::traverser
