#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "graphics/buffer/ISharedMeshBuffers.h"

namespace orvex::graphics::device {
class IRenderingContext;
}

namespace orvex::graphics::buffer {

class IndexBuffer;
class VertexBuffer;

/// Runs of free elements in a buffer, by where they begin. Takes the first run that is long enough
/// and joins a run that is given back to its neighbours.
class FreeRuns {
public:
    explicit FreeRuns(std::uint32_t capacity) { _runs.emplace(0, capacity); }

    /// Where `count` elements are now taken; false if no run is long enough.
    bool take(std::uint32_t count, std::uint32_t& first);
    void giveBack(std::uint32_t first, std::uint32_t count);

private:
    std::map<std::uint32_t, std::uint32_t> _runs;
};

/// Pages of a vertex and an index buffer for each layout. A page has room for 16,384 vertices, well
/// within what 16-bit indices can name once moved past the vertices before them, and for as many
/// indices a vertex as the meshes of its layout have had so far, with a margin, and never more than
/// three. A mesh of more than `kOwnPageVertices` vertices that finds no room has a page of just its
/// own size: a driver may hold a buffer's whole size in memory from the start, and such a mesh
/// would leave much of a page that nothing else fills. A page that holds no mesh any more is
/// deleted at once.
class SharedMeshBuffers final : public ISharedMeshBuffers {
public:
    static constexpr std::uint32_t kPageVertices = 16384;
    static constexpr std::uint32_t kPageIndices = 3 * kPageVertices;
    static constexpr std::uint32_t kOwnPageVertices = 2048;

    explicit SharedMeshBuffers(std::shared_ptr<device::IRenderingContext> context);
    ~SharedMeshBuffers();
    SharedMeshBuffers(const SharedMeshBuffers&) = delete;
    SharedMeshBuffers& operator=(const SharedMeshBuffers&) = delete;

    std::shared_ptr<SharedMeshRange> place(const std::shared_ptr<VertexComponent>& layout,
                                           std::span<const std::byte> vertices,
                                           std::uint32_t vertexCount,
                                           std::span<const std::byte> indices,
                                           std::uint32_t indexCount) override;

    /// The pages that hold a mesh, for tests and diagnostics.
    std::size_t getPageCount() const;

private:
    struct Page;
    struct Pages;
    class Range;
    /// What the meshes of a layout have held, to size its next page's indices by.
    struct Tally {
        std::shared_ptr<VertexComponent> layout;
        std::uint64_t vertices = 0;
        std::uint64_t indices = 0;
    };

    /// Counts the mesh in, and answers how many indices a new page of its layout has room for.
    std::uint32_t _countIn(const std::shared_ptr<VertexComponent>& layout,
                           std::uint32_t vertexCount, std::uint32_t indexCount);
    std::shared_ptr<Page> _makePage(const std::shared_ptr<VertexComponent>& layout,
                                    std::uint32_t vertexRoom, std::uint32_t indexRoom);

    std::shared_ptr<device::IRenderingContext> _context;
    /// Shared with the ranges, which take an emptied page out of the list.
    std::shared_ptr<Pages> _pages;
    std::vector<Tally> _tallies;
    std::vector<std::uint16_t> _movedIndices;
};

}  // namespace orvex::graphics::buffer
