#include "geometry/label/LabelQuads.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "base/container/ByteArray.h"
#include "geometry/label/ITransform.h"

namespace orvex::geometry::label {

namespace {

using math::Vector2f;

enum Corner { LeftBottom, LeftTop, RightTop, RightBottom };

constexpr std::uint8_t kFull = 255;

/// Differences in pixels that are only the rounding errors of floats.
constexpr float kTolerance = 0.01f;

/// Halves go up even when they come a hair short, or an odd-sized image would waver between two
/// pixels.
Vector2f roundToPixel(const Vector2f& point) {
    constexpr float kHalf = 0.5f + kTolerance;
    return {std::floor(point.x + kHalf), std::floor(point.y + kHalf)};
}

Vector2f diagonalOf(const LabelQuad& quad) {
    return quad[RightBottom].position - quad[LeftTop].position;
}

}  // namespace

std::uint32_t makeVertexColor(bool dimmed, float alpha) {
    const float opacity = alpha > 0.0f ? std::min(alpha, 1.0f) : 0.0f;
    return std::bit_cast<std::uint32_t>(std::array<std::uint8_t, 4>{
        dimmed, kFull, kFull, static_cast<std::uint8_t>(opacity * kFull)});
}

LabelQuad makeQuad(const math::Box2f& box, std::uint32_t color) {
    return {{{{box.min.x, box.max.y}, {}, color},
             {box.min, {}, color},
             {{box.max.x, box.min.y}, {}, color},
             {box.max, {}, color}}};
}

bool placeSprite(LabelQuad& quad, const ITransform& transform, const Vector2f& pivot,
                 const LabelPose& pose) {
    const Vector2f diagonal = diagonalOf(quad);
    transform.apply(&quad, pivot);
    if (pose.viewScale != pose.scale || !diagonalOf(quad).equal(diagonal, kTolerance)) {
        return false;
    }
    // The anchor is rounded by itself, so that all parts of a moving label step together.
    const Vector2f corner = quad[LeftTop].position;
    const Vector2f shift =
        roundToPixel(pose.screenPosition) + roundToPixel(corner - pose.screenPosition) - corner;
    for (LabelVertexData& vertex : quad) {
        vertex.position += shift;
    }
    return true;
}

void appendSprite(base::container::ByteArray& out, LabelQuad quad, const AtlasRegion& region,
                  bool onPixelGrid) {
    const Vector2f at = ToVector2f(region.at);
    const Vector2f size = ToVector2f(region.size);

    // Half a texel is cut from each edge to keep the filter inside the image. On the pixel grid it
    // stays inside anyway, unless the image is enlarged, and the cut would only blur it.
    const bool isExact = onPixelGrid && diagonalOf(quad).x <= size.x + kTolerance;
    const float inset = isExact ? 0.0f : 0.5f;
    mapTexture(quad, (at + inset) * region.texel, (at + size - inset) * region.texel);
    appendQuad(out, quad);
}

void appendQuad(base::container::ByteArray& out, const LabelQuad& quad) {
    out.writeBuffer(quad.data(), sizeof quad);
}

std::span<LabelQuad> appendQuads(base::container::ByteArray& out, std::size_t count) {
    const std::uint64_t end = out.getPosition() + std::uint64_t{count} * sizeof(LabelQuad);
    if (end > out.getCapacity()) {
        throw std::out_of_range("buffer overflow");
    }
    auto* const first = reinterpret_cast<LabelQuad*>(out.getBuffer());
    out.setLength(std::max(out.getLength(), static_cast<std::uint32_t>(end)));
    out.setPosition(static_cast<std::uint32_t>(end));
    return {first, count};
}

}  // namespace orvex::geometry::label
