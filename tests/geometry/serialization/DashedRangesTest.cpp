#include <gmock/gmock.h>

#include <array>

#include "geometry/buffer/DFVertex.h"
#include "geometry/serialization/vyr/TileMeshes.h"
#include "geometry/serialization/vyr/TileRecords.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/renderable/IRenderable.h"
#include "scene/mesh/IMesh.h"

// A pass draws the ranges of a tile that have no dashed vertex with a program that has no dashes,
// so a range that draws one must never lose its mark: its line would be drawn without gaps.

namespace orvex::geometry::serialization::vyr {
namespace {

using buffer::DashType;
using buffer::DFVertexT;
using buffer::LineType;
using buffer::XDir;
using buffer::YDir;
using graphics::buffer::VertexComponentPreset;
using testing::ElementsAre;

using Vertex = DFVertexT<float>;

Vertex vertex(float x, DashType dash) {
    return Vertex({x, 0}, 0, 0, {0, 0}, 1, {0, 1}, LineType::Body, dash, YDir::Left, XDir::AtPoint,
                  buffer::CapType::Round);
}

std::vector<bool> marks(const BufferSet& buffers) {
    const auto mesh =
        MakeVectorMeshParts(buffers, "lines", graphics::PrimitiveType::Triangles, 100);
    std::vector<bool> dashed;
    for (const auto& renderable : mesh->getRenderables()) {
        dashed.push_back(renderable->isDashed());
    }
    return dashed;
}

TEST(DashedRanges, ARangeIsMarkedDashedIfAnyVertexItDrawsIsDashed) {
    // Vertices 0-2 are solid, 3 is dashed; the last triangle shares vertex 3 with the others.
    const std::array vertices{vertex(0, DashType::Solid), vertex(1, DashType::Solid),
                              vertex(2, DashType::Solid), vertex(3, DashType::Dashed)};
    const std::array<std::uint16_t, 9> indices{0, 1, 2, 1, 2, 3, 2, 1, 0};
    BufferSet buffers(VertexComponentPreset::GetDFVertex(), vertices.size(), indices.size());
    buffers.append(buffer::IndexedSpan<Vertex>{vertices, indices});
    const auto range = [](std::uint16_t offset, std::uint16_t count) {
        return RenderableData{.indexOffset = offset, .indexCount = count};
    };
    buffers.renderables = {range(0, 3), range(3, 3), range(6, 3), range(0, 9),
                           // Past the indices: nothing is known of it.
                           range(6, 6)};
    EXPECT_THAT(marks(buffers), ElementsAre(false, true, false, true, true));
}

TEST(DashedRanges, LayoutsWithoutTheDashMarkCountAsDashed) {
    const std::array<float, 3> positions{0, 0, 0};
    const std::array<std::uint16_t, 3> indices{0, 0, 0};
    BufferSet buffers(VertexComponentPreset::GetP(), 1, indices.size());
    buffers.append(buffer::IndexedSpan<float>{positions, indices});
    buffers.renderables = {RenderableData{.indexCount = 3}};
    EXPECT_THAT(marks(buffers), ElementsAre(true));
}

}  // namespace
}  // namespace orvex::geometry::serialization::vyr
