/*
 * Fills the vertex and index bytes of a mesh and describes how they are drawn. Items are packed
 * one after another into a single pair of arrays, whose lengths mark how far they are filled.
 */
#include "geometry/serialization/vyr/TileRecords.h"

#include <cstring>
#include <utility>

#include "base/container/ByteArray.h"
#include "geometry/style/IStyles.h"
#include "graphics/buffer/VertexComponent.h"

namespace orvex::geometry::serialization::vyr {
namespace {

constexpr std::uint32_t kIndexSize = sizeof(std::uint16_t);

}  // namespace

RenderableParameter RenderableParameter::PaletteInfo(const style::IStyles& styles) {
    const math::Vector2f& texel = styles.getPixelUv();
    return {graphics::effect::EffectParameterType::PaletteInfo, {texel.x, texel.y, 0, 1}};
}

BufferSet::BufferSet(Layout layout, std::uint32_t vertexCount, std::uint32_t indexCount)
    : vertexComponent(std::move(layout)),
      vertices(std::make_shared<ByteArray>(vertexCount * vertexComponent->getVertexSize())),
      indices(std::make_shared<ByteArray>(indexCount * kIndexSize)),
      vertexCount(vertexCount),
      indexCount(indexCount) {}

// The counts come from the members, as the parameters are already moved from. Division drops a
// partial vertex: 100 bytes of 16 each count as 6.
BufferSet::BufferSet(Layout layout, std::shared_ptr<ByteArray> vertexBytes,
                     std::shared_ptr<ByteArray> indexBytes)
    : vertexComponent(std::move(layout)),
      vertices(std::move(vertexBytes)),
      indices(std::move(indexBytes)),
      vertexCount(vertices->getLength() / vertexComponent->getVertexSize()),
      indexCount(indices->getLength() / kIndexSize) {}

// Covers the set's declared index count, not what has been appended so far. Only the address of
// `styles` is kept, and the default `TextureIndex` asks for its palette.
void BufferSet::addStyledRange(const style::IStyles& styles) {
    renderables.push_back({.indexCount = static_cast<std::uint16_t>(indexCount),
                           .styles = &styles,
                           .parameters = {RenderableParameter::PaletteInfo(styles)},
                           .textures = {TextureIndex{}}});
}

void BufferSet::_append(std::span<const std::byte> itemVertices,
                        std::span<const std::uint16_t> itemIndices) {
    // Counted before the write, which would add the item's own vertices. After 4 vertices, the
    // indices 0, 1, 2 become 4, 5, 6.
    const std::uint32_t base = vertices->getLength() / vertexComponent->getVertexSize();
    vertices->writeBuffer(itemVertices.data(), static_cast<std::uint32_t>(itemVertices.size()));

    // Taken before the length grows, so it points just past the earlier indices. The bytes must
    // not move while it is in use.
    std::uint8_t* target = indices->getBegin() + indices->getLength();
    indices->setLength(indices->getLength() + static_cast<std::uint32_t>(itemIndices.size_bytes()));
    for (const std::uint16_t index : itemIndices) {
        const auto moved = static_cast<std::uint16_t>(base + index);
        std::memcpy(target, &moved, kIndexSize);
        target += kIndexSize;
    }
}

}  // namespace orvex::geometry::serialization::vyr
