#include "graphics/gles/SharedMeshBuffers.h"

#include <algorithm>
#include <cstring>
#include <ranges>
#include <utility>

#include "graphics/buffer/VertexComponent.h"
#include "graphics/gles/Buffers.h"

namespace orvex::graphics::buffer {

bool FreeRuns::take(std::uint32_t count, std::uint32_t& first) {
    const auto found =
        std::ranges::find_if(_runs, [count](const auto& run) { return run.second >= count; });
    if (found == _runs.end()) {
        return false;
    }
    const auto [start, length] = *found;
    _runs.erase(found);
    if (length > count) {
        _runs.emplace(start + count, length - count);
    }
    first = start;
    return true;
}

void FreeRuns::giveBack(std::uint32_t first, std::uint32_t count) {
    if (count == 0) {
        return;
    }
    auto next = _runs.lower_bound(first);
    std::uint32_t start = first;
    std::uint32_t length = count;
    if (next != _runs.begin()) {
        const auto previous = std::prev(next);
        if (previous->first + previous->second == first) {
            start = previous->first;
            length += previous->second;
            _runs.erase(previous);
        }
    }
    if (next != _runs.end() && next->first == first + count) {
        length += next->second;
        _runs.erase(next);
    }
    _runs.emplace(start, length);
}

namespace {

bool SameLayout(const VertexComponent& one, const VertexComponent& other) {
    return &one == &other || (one.getVertexSize() == other.getVertexSize() &&
                              one.getVertexAttributes() == other.getVertexAttributes());
}

}  // namespace

struct SharedMeshBuffers::Page {
    Page(std::uint32_t roomForVertices, std::uint32_t roomForIndices)
        : vertexRoom(roomForVertices),
          indexRoom(roomForIndices),
          freeVertices(roomForVertices),
          freeIndices(roomForIndices) {}

    std::uint32_t vertexRoom;
    std::uint32_t indexRoom;

    std::shared_ptr<VertexComponent> layout;
    std::shared_ptr<VertexBuffer> vertexBuffer;
    std::shared_ptr<IndexBuffer> indexBuffer;
    std::shared_ptr<IVertexBuffer> vertices;
    std::shared_ptr<IIndexBuffer> indices;
    FreeRuns freeVertices;
    FreeRuns freeIndices;
    std::uint32_t meshes = 0;
    /// How far from the start each buffer has been written at least once.
    std::uint32_t writtenVertices = 0;
    std::uint32_t writtenIndices = 0;
};

struct SharedMeshBuffers::Pages {
    std::vector<std::shared_ptr<Page>> list;
};

class SharedMeshBuffers::Range final : public SharedMeshRange {
public:
    Range(std::shared_ptr<Page> page, std::weak_ptr<Pages> pages, std::uint32_t firstVertex,
          std::uint32_t vertexCount, std::uint32_t firstIndex, std::uint32_t indexCount)
        : _page(std::move(page)),
          _pages(std::move(pages)),
          _firstVertex(firstVertex),
          _vertexCount(vertexCount),
          _firstIndex(firstIndex),
          _indexCount(indexCount) {
        ++_page->meshes;
    }
    Range(const Range&) = delete;
    Range& operator=(const Range&) = delete;

    ~Range() override {
        _page->freeVertices.giveBack(_firstVertex, _vertexCount);
        _page->freeIndices.giveBack(_firstIndex, _indexCount);
        if (--_page->meshes == 0) {
            if (const auto pages = _pages.lock()) {
                std::erase(pages->list, _page);
            }
        }
    }

    const std::shared_ptr<IVertexBuffer>& getVertices() const override { return _page->vertices; }
    const std::shared_ptr<IIndexBuffer>& getIndices() const override { return _page->indices; }
    std::uint32_t getFirstIndex() const override { return _firstIndex; }

private:
    std::shared_ptr<Page> _page;
    std::weak_ptr<Pages> _pages;
    std::uint32_t _firstVertex;
    std::uint32_t _vertexCount;
    std::uint32_t _firstIndex;
    std::uint32_t _indexCount;
};

SharedMeshBuffers::SharedMeshBuffers(std::shared_ptr<device::IRenderingContext> context)
    : _context(std::move(context)), _pages(std::make_shared<Pages>()) {}

SharedMeshBuffers::~SharedMeshBuffers() = default;

std::shared_ptr<SharedMeshRange> SharedMeshBuffers::place(
    const std::shared_ptr<VertexComponent>& layout, std::span<const std::byte> vertices,
    std::uint32_t vertexCount, std::span<const std::byte> indices, std::uint32_t indexCount) {
    const std::uint64_t vertexBytes = std::uint64_t{vertexCount} * layout->getVertexSize();
    const std::uint64_t indexBytes = std::uint64_t{indexCount} * sizeof(std::uint16_t);
    if (vertexCount == 0 || vertexCount > kPageVertices || indexCount > kPageIndices ||
        layout->getVertexSize() == 0 || vertices.size() < vertexBytes ||
        indices.size() < indexBytes) {
        return nullptr;
    }
    _movedIndices.resize(indexCount);
    std::memcpy(_movedIndices.data(), indices.data(), indexBytes);
    if (std::ranges::any_of(_movedIndices,
                            [vertexCount](std::uint16_t index) { return index >= vertexCount; })) {
        return nullptr;
    }

    const std::uint32_t indexRoom = _countIn(layout, vertexCount, indexCount);
    std::shared_ptr<Page> page;
    std::uint32_t firstVertex = 0;
    std::uint32_t firstIndex = 0;
    for (const auto& candidate : _pages->list) {
        if (!SameLayout(*candidate->layout, *layout) ||
            !candidate->freeVertices.take(vertexCount, firstVertex)) {
            continue;
        }
        if (candidate->freeIndices.take(indexCount, firstIndex)) {
            page = candidate;
            break;
        }
        candidate->freeVertices.giveBack(firstVertex, vertexCount);
    }
    if (!page) {
        page = vertexCount > kOwnPageVertices ? _makePage(layout, vertexCount, indexCount)
                                              : _makePage(layout, kPageVertices, indexRoom);
        page->freeVertices.take(vertexCount, firstVertex);
        page->freeIndices.take(indexCount, firstIndex);
    }
    auto range =
        std::make_shared<Range>(page, _pages, firstVertex, vertexCount, firstIndex, indexCount);

    page->vertexBuffer->uploadVerticesAt(vertices.first(vertexBytes), firstVertex);
    for (std::uint16_t& index : _movedIndices) {
        index = static_cast<std::uint16_t>(index + firstVertex);
    }
    page->indexBuffer->uploadIndicesAt(_movedIndices, firstIndex);
    page->writtenVertices = std::max(page->writtenVertices, firstVertex + vertexCount);
    page->writtenIndices = std::max(page->writtenIndices, firstIndex + indexCount);
    return range;
}

void SharedMeshBuffers::prepareRoom(std::uint32_t bytes) {
    // Meshes take the first room that fits, so the room past the marks is where no mesh has been
    // yet. The newest pages are the ones that fill.
    constexpr std::uint32_t kIndexSize = sizeof(std::uint16_t);
    _zeros.resize(std::max<std::size_t>(_zeros.size(), (bytes + 1) / kIndexSize));
    const std::span<const std::byte> zeros = std::as_bytes(std::span(_zeros));
    for (const auto& page : std::views::reverse(_pages->list)) {
        const std::uint32_t vertexSize = page->layout->getVertexSize();
        const std::uint32_t vertices =
            std::min(page->vertexRoom - page->writtenVertices, bytes / vertexSize);
        if (vertices > 0) {
            page->vertexBuffer->uploadVerticesAt(zeros.first(std::size_t{vertices} * vertexSize),
                                                 page->writtenVertices);
            page->writtenVertices += vertices;
            bytes -= vertices * vertexSize;
        }
        const std::uint32_t indices =
            std::min(page->indexRoom - page->writtenIndices, bytes / kIndexSize);
        if (indices > 0) {
            page->indexBuffer->uploadIndicesAt(std::span(_zeros).first(indices),
                                               page->writtenIndices);
            page->writtenIndices += indices;
            bytes -= indices * kIndexSize;
        }
        if (bytes < kIndexSize) {
            return;
        }
    }
}

std::size_t SharedMeshBuffers::getPageCount() const {
    return _pages->list.size();
}

std::uint32_t SharedMeshBuffers::_countIn(const std::shared_ptr<VertexComponent>& layout,
                                          std::uint32_t vertexCount, std::uint32_t indexCount) {
    auto tally = std::ranges::find_if(
        _tallies, [&layout](const Tally& known) { return SameLayout(*known.layout, *layout); });
    if (tally == _tallies.end()) {
        tally = _tallies.insert(_tallies.end(), Tally{.layout = layout});
    }
    tally->vertices += vertexCount;
    tally->indices += indexCount;
    // A quarter more than the layout's share, so that its vertices rather than its indices fill
    // a page.
    const std::uint64_t room = (tally->indices * kPageVertices / tally->vertices) * 5 / 4;
    return static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(room, indexCount, std::uint64_t{kPageIndices}));
}

std::shared_ptr<SharedMeshBuffers::Page> SharedMeshBuffers::_makePage(
    const std::shared_ptr<VertexComponent>& layout, std::uint32_t vertexRoom,
    std::uint32_t indexRoom) {
    auto page = std::make_shared<Page>(vertexRoom, indexRoom);
    page->layout = layout;
    page->vertexBuffer = std::make_shared<VertexBuffer>(
        _context, vertexRoom * layout->getVertexSize(), BufferUsageType::StaticDraw);
    page->vertexBuffer->setVertexComponent(layout);
    page->indexBuffer = std::make_shared<IndexBuffer>(
        _context, DataType::UInt16, indexRoom * sizeof(std::uint16_t), BufferUsageType::StaticDraw);
    page->vertices = page->vertexBuffer;
    page->indices = page->indexBuffer;
    _pages->list.push_back(page);
    return page;
}

}  // namespace orvex::graphics::buffer
