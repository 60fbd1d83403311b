/*
 * Builds a small indexed mesh that covers a chosen part of the view. The layout picks a rectangle
 * from a table, the rectangle becomes four corner vertices, and these are uploaded with a fixed
 * index list into buffers that the device makes. The finished mesh takes over both buffers.
 */
#include "graphics/effect/ScreenQuad.h"

#include <array>
#include <cstdint>

#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/renderable/Renderable.h"

namespace orvex::graphics::effect {

namespace {

struct Extent {
    float left, right, bottom, top;
};

/// Indexed by `ScreenLayout`.
constexpr auto kExtents = std::to_array<Extent>({
    {-1, 1, -1, 1},  // Full
    {-1, 0, -1, 1},  // Left
    {0, 1, -1, 1},   // Right
    {-1, 1, 0, 1},   // Top
    {-1, 1, -1, 0},  // Bottom
    {-1, 0, 0, 1},   // TopLeft
    {0, 1, 0, 1},    // TopRight
    {-1, 0, -1, 0},  // BottomLeft
    {0, 1, -1, 0},   // BottomRight
});

constexpr auto kIndices = std::to_array<std::uint16_t>({0, 1, 2, 0, 2, 3});

struct Vertex {
    float x, y, z, u, v;
};

// Maps a position in -1..1 to a texture coordinate in 0..1. For the Left layout, x runs from -1 to
// 0, so u runs from 0 to 0.5.
Vertex Corner(float x, float y) {
    return {x, y, 0.0f, (x + 1) / 2, (y + 1) / 2};
}

std::array<Vertex, 4> MakeCorners(ScreenLayout layout) {
    const auto index = static_cast<std::size_t>(layout);
    // All four vertices are then zero, so both triangles collapse to a point.
    if (index >= kExtents.size()) {
        return {};
    }
    const auto [left, right, bottom, top] = kExtents[index];
    // The order runs round the rectangle from the bottom left. `kIndices` relies on it: its two
    // triangles share the diagonal from corner 0 to corner 2.
    return {Corner(left, bottom), Corner(right, bottom), Corner(right, top), Corner(left, top)};
}

}  // namespace

std::shared_ptr<renderable::IRenderable> MakeScreenQuad(device::IGraphicsDevice& device,
                                                        ScreenLayout layout) {
    const auto corners = MakeCorners(layout);
    auto vertices = device.createVertexBuffer(buffer::VertexComponentPreset::GetPT(),
                                              BufferUsageType::StaticDraw, corners.size());
    vertices->uploadElements(corners);

    auto indices =
        device.createIndexBuffer(DataType::UInt16, BufferUsageType::StaticDraw, kIndices.size());
    indices->uploadElements(kIndices);

    return std::make_shared<renderable::RenderableCustomMesh>(
        std::make_shared<math::Matrix4d>(), std::move(vertices), std::move(indices));
}

}  // namespace orvex::graphics::effect
