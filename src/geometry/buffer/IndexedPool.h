#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace orvex::geometry::buffer {

/// A view of one item's geometry. Its indices count from its own first vertex.
template <class Vertex>
struct IndexedSpan {
    std::span<const Vertex> vertices;
    std::span<const std::uint16_t> indices;
};

/// The geometry of many items, end to end in a few pages. An item costs no allocation, and a large
/// pool is never copied, neither to grow nor to join another.
template <class Vertex>
class IndexedPool {
public:
    struct Page {
        std::vector<Vertex> vertices;
        std::vector<std::uint16_t> indices;
    };

    /// The page to whose end a builder appends the next item, before it calls `closeItem`.
    Page& openItem() {
        if (_pages.empty()) {
            _pages.emplace_back();
        } else if (_pages.back().vertices.size() >= kFullPage) {
            Page next;
            next.vertices.reserve(kFullPage + kFullPage / 4);
            next.indices.reserve(2 * kFullPage);
            _pages.push_back(std::move(next));
        }
        Page& page = _pages.back();
        _items.push_back({_pages.size() - 1, page.vertices.size(), page.indices.size()});
        return page;
    }

    /// Makes an item of all that was appended since `openItem`, which may be nothing.
    void closeItem() {
        Item& item = _items.back();
        item.vertexCount = _pages.back().vertices.size() - item.firstVertex;
        item.indexCount = _pages.back().indices.size() - item.firstIndex;
    }

    std::size_t size() const { return _items.size(); }

    /// Takes away the latest item, which must lie at the end of its page, as one just closed does:
    /// for a builder that finds what it made costs more than it may.
    void dropLast() {
        const Item item = _items.back();
        _items.pop_back();
        Page& page = _pages[item.page];
        page.vertices.erase(page.vertices.begin() + item.firstVertex, page.vertices.end());
        page.indices.erase(page.indices.begin() + item.firstIndex, page.indices.end());
    }

    /// The vertices of the items from `first` on.
    std::size_t vertexCountFrom(std::size_t first) const {
        std::size_t count = 0;
        for (std::size_t i = first; i < _items.size(); ++i) {
            count += _items[i].vertexCount;
        }
        return count;
    }

    /// Valid until the pool changes.
    IndexedSpan<Vertex> operator[](std::size_t position) const {
        const Item& item = _items[position];
        const Page& page = _pages[item.page];
        return {{page.vertices.data() + item.firstVertex, item.vertexCount},
                {page.indices.data() + item.firstIndex, item.indexCount}};
    }

    /// Puts the items of `other` after these.
    void append(IndexedPool&& other) {
        for (Item item : other._items) {
            item.page += _pages.size();
            _items.push_back(item);
        }
        _pages.insert(_pages.end(), std::make_move_iterator(other._pages.begin()),
                      std::make_move_iterator(other._pages.end()));
        other = {};
    }

private:
    /// A page with so many vertices takes no further item.
    static constexpr std::size_t kFullPage = 2048;

    struct Item {
        std::size_t page = 0;
        std::size_t firstVertex = 0;
        std::size_t firstIndex = 0;
        std::size_t vertexCount = 0;
        std::size_t indexCount = 0;
    };

    std::vector<Page> _pages;
    std::vector<Item> _items;
};

}  // namespace orvex::geometry::buffer
