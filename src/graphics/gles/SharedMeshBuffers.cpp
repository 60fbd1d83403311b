/*
 * Packs many small meshes into shared vertex and index buffers, so that each mesh is a range of a
 * page rather than a pair of buffers of its own. `place` checks the input, finds a page of the
 * same layout with room for both parts or makes one, and uploads the data with the indices moved
 * past the vertices before them. The returned range owns that room: its destructor gives both runs
 * back and takes the page out of the list when no mesh is left. Free lists and mesh counts are
 * changed without a lock, so placing and releasing must not overlap.
 */
#include "graphics/gles/SharedMeshBuffers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/concurrency/MemoryBudget.h"
#include "graphics/buffer/MeshMemory.h"
#include "graphics/buffer/VertexComponent.h"
#include "graphics/gles/Buffers.h"

namespace orvex::graphics::buffer {

// First fit, in order of position. With runs 0–9 and 20–69, taking 30 answers 20 and leaves 0–9
// and 50–69. On failure `first` is left as it was.
bool FreeRuns::take(std::uint32_t count, std::uint32_t& first) {
    const auto found =
        std::ranges::find_if(_runs, [count](const auto& run) { return run.second >= count; });
    if (found == _runs.end()) {
        return false;
    }
    // Copies the pair, since the erase below destroys the map's node.
    const auto [start, length] = *found;
    _runs.erase(found);
    if (length > count) {
        _runs.emplace(start + count, length - count);
    }
    first = start;
    return true;
}

// Expects a run that was taken before and is given back once; overlaps are not detected. With 0–9
// and 30–34 free, giving back 20 elements from 10 joins both neighbours into a single run 0–34.
// Without the joining, free room would split into ever shorter runs, and a large mesh would not
// fit although enough elements were free.
void FreeRuns::giveBack(std::uint32_t first, std::uint32_t count) {
    if (count == 0) {
        return;
    }
    // Found before anything is erased. Erasing the previous run from a map leaves this iterator
    // valid.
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

/// The most bytes that a mesh's placing writes to a buffer at once.
constexpr std::uint32_t kUploadPiece = 16 * 1024;

/// Indices are moved a block at a time, which the compiler turns into vector lanes.
constexpr std::size_t kIndexBlock = 16;

/// The largest of `count` 16-bit indices, from bytes of any alignment; 0 for none.
std::uint16_t LargestIndex(std::span<const std::byte> bytes, std::size_t count) {
    std::uint16_t largest = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    // Lanes compare signed: with the top bit flipped, the order is that of the unsigned values.
    constexpr std::size_t kLanes = 8;
    const __m128i flip = _mm_set1_epi16(static_cast<std::int16_t>(0x8000));
    // The smallest signed value is what an index of 0 becomes once flipped, so it is a neutral
    // start for the maximum. An index of 1 becomes 0x8001 and 65535 becomes 0x7FFF, which compare
    // in the right order as signed lanes.
    __m128i first = _mm_set1_epi16(std::numeric_limits<std::int16_t>::min());
    __m128i second = first;
    for (; at + 2 * kLanes <= count; at += 2 * kLanes) {
        const auto* block = reinterpret_cast<const __m128i*>(bytes.data() + at * sizeof largest);
        first = _mm_max_epi16(first, _mm_xor_si128(_mm_loadu_si128(block), flip));
        second = _mm_max_epi16(second, _mm_xor_si128(_mm_loadu_si128(block + 1), flip));
    }
    std::array<std::uint16_t, kLanes> lanes;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes.data()),
                     _mm_xor_si128(_mm_max_epi16(first, second), flip));
    largest = at > 0 ? *std::ranges::max_element(lanes) : 0;
#endif
    // Takes the tail of up to 15 indices, or the whole input where SSE2 is not available. The copy
    // through `memcpy` allows for bytes that are not aligned to 16 bits.
    for (; at < count; ++at) {
        std::uint16_t index = 0;
        std::memcpy(&index, bytes.data() + at * sizeof index, sizeof index);
        largest = std::max(largest, index);
    }
    return largest;
}

/// Copies `count` indices from the bytes to `moved`, each `offset` higher.
void MoveIndices(std::span<const std::byte> bytes, std::size_t count, std::uint16_t offset,
                 std::uint16_t* moved) {
    std::size_t at = 0;
    for (; at + kIndexBlock <= count; at += kIndexBlock) {
        std::array<std::uint16_t, kIndexBlock> block;
        std::memcpy(block.data(), bytes.data() + at * sizeof(std::uint16_t), sizeof block);
        for (std::size_t lane = 0; lane < kIndexBlock; ++lane) {
            moved[at + lane] = static_cast<std::uint16_t>(block[lane] + offset);
        }
    }
    for (; at < count; ++at) {
        std::uint16_t index = 0;
        std::memcpy(&index, bytes.data() + at * sizeof index, sizeof index);
        moved[at] = static_cast<std::uint16_t>(index + offset);
    }
}

// Compares by content when the objects differ, so that meshes whose layouts were created
// separately but are alike can still share a page.
bool SameLayout(const VertexComponent& one, const VertexComponent& other) {
    return &one == &other || (one.getVertexSize() == other.getVertexSize() &&
                              one.getVertexAttributes() == other.getVertexAttributes());
}

}  // namespace

// One vertex buffer and one index buffer with the free list of each. The list of the pool and
// every range on the page hold it, so its buffers outlive the pool for as long as a mesh still
// uses them.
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
    // The same buffers under their interface types. The getters of a range return references to
    // shared pointers, and a conversion at the time of the call would leave them referring to a
    // temporary.
    std::shared_ptr<IVertexBuffer> vertices;
    std::shared_ptr<IIndexBuffer> indices;
    FreeRuns freeVertices;
    FreeRuns freeIndices;
    // The number of living ranges on the page, kept by their constructor and destructor.
    std::uint32_t meshes = 0;
};

// A separate object, so that a range can watch the list through a weak pointer and find out
// whether the pool is gone.
struct SharedMeshBuffers::Pages {
    std::vector<std::shared_ptr<Page>> list;
};

class SharedMeshBuffers::Range final : public SharedMeshRange {
public:
    Range(std::shared_ptr<Page> page, std::weak_ptr<Pages> pages, std::uint32_t firstVertex,
          std::uint32_t vertexCount, std::uint32_t firstIndex, std::uint32_t indexCount,
          base::concurrency::MemoryBudget::Share counted)
        : _page(std::move(page)),
          _pages(std::move(pages)),
          _firstVertex(firstVertex),
          _vertexCount(vertexCount),
          _firstIndex(firstIndex),
          _indexCount(indexCount),
          _counted(std::move(counted)) {
        ++_page->meshes;
    }
    Range(const Range&) = delete;
    Range& operator=(const Range&) = delete;

    ~Range() override {
        try {
            _page->freeVertices.giveBack(_firstVertex, _vertexCount);
            _page->freeIndices.giveBack(_firstIndex, _indexCount);
        } catch (const std::bad_alloc&) {
            // A run that stands alone needs a node of the free list. Without memory for it, the
            // room stays taken until the page goes, rather than the program ending here.
        }
        // Runs even if giving back the room failed, so the page can still go with its last mesh.
        if (--_page->meshes == 0) {
            // If the pool is gone, there is no list to clean up, and the page ends with the last
            // range that holds it.
            if (const auto pages = _pages.lock()) {
                // `_page` still holds the page here, so its buffers go when the members are
                // destroyed, not in the middle of the erase.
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
    /// What the mesh takes of its page, counted in the room of its view; it goes before the page.
    base::concurrency::MemoryBudget::Share _counted;
};

SharedMeshBuffers::SharedMeshBuffers(std::shared_ptr<device::IRenderingContext> context)
    : _context(std::move(context)), _pages(std::make_shared<Pages>()) {}

SharedMeshBuffers::~SharedMeshBuffers() = default;

// Answers null for a mesh that it cannot take: no vertices, more than a page may hold, too few
// bytes, or an index past the mesh's own vertices. A mesh without indices is accepted. `layout`
// must not be null.
std::shared_ptr<SharedMeshRange> SharedMeshBuffers::place(
    const std::shared_ptr<VertexComponent>& layout, std::span<const std::byte> vertices,
    std::uint32_t vertexCount, std::span<const std::byte> indices, std::uint32_t indexCount) {
    // Widened before multiplying, so that a huge count cannot wrap around and pass the size
    // checks.
    const std::uint64_t vertexBytes = std::uint64_t{vertexCount} * layout->getVertexSize();
    const std::uint64_t indexBytes = std::uint64_t{indexCount} * sizeof(std::uint16_t);
    if (vertexCount == 0 || vertexCount > kPageVertices || indexCount > kPageIndices ||
        layout->getVertexSize() == 0 || vertices.size() < vertexBytes ||
        indices.size() < indexBytes) {
        return nullptr;
    }
    // Indices are relative to the mesh. With 100 vertices, 99 is the highest allowed; 100 would
    // name a vertex of the next mesh on the page once moved.
    if (indexCount > 0 && LargestIndex(indices, indexCount) >= vertexCount) {
        return nullptr;
    }

    // Counted before the search, so that meshes which fit into an existing page also shape the
    // size of the next one.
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
        // Both parts must lie on the same page, so the vertices go back before the next candidate
        // is tried.
        candidate->freeVertices.giveBack(firstVertex, vertexCount);
    }
    if (!page) {
        // Either way the new page has room for this mesh, so the two takes below succeed: its own
        // page has exactly its size, and `_countIn` never answers less than `indexCount`.
        page = vertexCount > kOwnPageVertices ? _makePage(layout, vertexCount, indexCount)
                                              : _makePage(layout, kPageVertices, indexRoom);
        page->freeVertices.take(vertexCount, firstVertex);
        page->freeIndices.take(indexCount, firstIndex);
    }
    // The page is the pool's; the part of it that the mesh takes is its view's.
    auto range = std::make_shared<Range>(
        page, _pages, firstVertex, vertexCount, firstIndex, indexCount,
        MeshMemory::process().recount(vertexBytes + indexBytes,
                                      base::concurrency::MemoryBudget::currentRoom()));

    // In pieces: the driver copies a large write through fresh memory of its own, page by page.
    const std::uint32_t vertexSize = layout->getVertexSize();
    // With 32-byte vertices a piece holds 512 of them, and 1,000 vertices go up as 512 and 488.
    // The minimum of one keeps the loop advancing for a vertex larger than a piece.
    const std::uint32_t verticesAPiece = std::max<std::uint32_t>(1, kUploadPiece / vertexSize);
    for (std::uint32_t done = 0; done < vertexCount; done += verticesAPiece) {
        const std::uint32_t count = std::min(verticesAPiece, vertexCount - done);
        page->vertexBuffer->uploadVerticesAt(
            vertices.subspan(std::size_t{done} * vertexSize, std::size_t{count} * vertexSize),
            firstVertex + done);
    }
    // A member rather than a local vector, so that its memory is reused from one mesh to the next.
    _movedIndices.resize(indexCount);
    // The sums fit into 16 bits: each index is below `vertexCount`, and the run ends within the
    // page's 16,384 vertices at most.
    MoveIndices(indices, indexCount, static_cast<std::uint16_t>(firstVertex), _movedIndices.data());
    constexpr std::uint32_t kIndicesAPiece = kUploadPiece / sizeof(std::uint16_t);
    for (std::uint32_t done = 0; done < indexCount; done += kIndicesAPiece) {
        const std::uint32_t count = std::min(kIndicesAPiece, indexCount - done);
        page->indexBuffer->uploadIndicesAt(std::span(_movedIndices).subspan(done, count),
                                           firstIndex + done);
    }
    return range;
}

std::size_t SharedMeshBuffers::getPageCount() const {
    return _pages->list.size();
}

// The totals only grow; a mesh that is released stays counted. The caller has already refused a
// mesh without vertices, which keeps the divisor below from being zero.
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
    // The lower bound lets the present mesh fit even if it has far more indices a vertex than
    // those before it. It cannot exceed the upper one, since `place` refuses larger meshes.
    return static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(room, indexCount, std::uint64_t{kPageIndices}));
}

std::shared_ptr<SharedMeshBuffers::Page> SharedMeshBuffers::_makePage(
    const std::shared_ptr<VertexComponent>& layout, std::uint32_t vertexRoom,
    std::uint32_t indexRoom) {
    // Shared by the meshes of every view, it is counted in no view's room.
    const base::concurrency::MemoryBudget::ForRoom shared(nullptr);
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
