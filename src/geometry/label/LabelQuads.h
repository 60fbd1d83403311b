#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/toolkit/Point.h"
#include "base/toolkit/Size.h"
#include "geometry/label/LabelFwd.h"
#include "geometry/label/LabelPose.h"
#include "geometry/label/LabelVertexData.h"
#include "math/primitive/AxisAlignedBox2.h"

// How the parts of labels write their quads. The corners of an image always come in the order left
// bottom, left top, right top, right bottom.
namespace orvex::geometry::label {

/// Where an image lies in an atlas.
struct AtlasRegion {
    base::toolkit::PointI at;
    base::toolkit::SizeU size;
    math::Vector2f texel;
};

std::uint32_t makeVertexColor(bool dimmed, float alpha);

/// A quad that covers `box`, without texture coordinates.
LabelQuad makeQuad(const math::Box2f& box, std::uint32_t color);

/// Shows the part of the texture from `leftTop` to `rightBottom`.
inline void mapTexture(LabelQuad& quad, const math::Vector2f& leftTop,
                       const math::Vector2f& rightBottom) {
    quad[0].uv = {leftTop.x, rightBottom.y};
    quad[1].uv = leftTop;
    quad[2].uv = {rightBottom.x, leftTop.y};
    quad[3].uv = rightBottom;
}

/// Applies `transform` about `pivot`. If the quad is then still upright and at the label's own
/// scale, it is moved onto whole pixels, where it is sharp; the result says whether it was.
bool placeSprite(LabelQuad& quad, const ITransform& transform, const math::Vector2f& pivot,
                 const LabelPose& pose);

/// Maps all of `region` onto the quad, and appends it. `onPixelGrid` is what `placeSprite` said.
void appendSprite(base::container::ByteArray& out, LabelQuad quad, const AtlasRegion& region,
                  bool onPixelGrid);

void appendQuad(base::container::ByteArray& out, const LabelQuad& quad);

/// Makes room for `count` quads at the cursor of `out`, moves the cursor past them, and returns
/// them to be filled in. Where `out` has no room for them all it throws `std::out_of_range`, as a
/// write would, and takes none.
std::span<LabelQuad> appendQuads(base::container::ByteArray& out, std::size_t count);

}  // namespace orvex::geometry::label
