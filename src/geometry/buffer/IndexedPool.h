#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvex::geometry::buffer {

/// A view of one item's geometry. Its indices count from its own first vertex.
template <class Vertex>
struct IndexedSpan {
    std::span<const Vertex> vertices;
    std::span<const std::uint16_t> indices;
};

/// The geometry of many items, end to end in two arrays, so that an item costs no allocation.
/// A builder appends an item to `vertices` and `indices`, then calls `closeItem`.
template <class Vertex>
class IndexedPool {
public:
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;

    /// Makes an item of all that was appended since the previous one, which may be nothing.
    void closeItem() { _ends.push_back({vertices.size(), indices.size()}); }

    std::size_t size() const { return _ends.size(); }

    /// Valid until the pool grows.
    IndexedSpan<Vertex> operator[](std::size_t item) const {
        const End begin = item == 0 ? End{} : _ends[item - 1];
        const End end = _ends[item];
        return {{vertices.data() + begin.vertex, end.vertex - begin.vertex},
                {indices.data() + begin.index, end.index - begin.index}};
    }

    /// Adds a copy of an item of another pool.
    void append(const IndexedSpan<Vertex>& item) {
        vertices.insert(vertices.end(), item.vertices.begin(), item.vertices.end());
        indices.insert(indices.end(), item.indices.begin(), item.indices.end());
        closeItem();
    }

private:
    struct End {
        std::size_t vertex = 0;
        std::size_t index = 0;
    };

    std::vector<End> _ends;
};

}  // namespace orvex::geometry::buffer
