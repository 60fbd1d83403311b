/*
 * Stacks lines of text into one block, paints that block into an atlas and places it beside the
 * icon as a single quad. addImage computes the block's size, and paintLines walks the same heights
 * and spacings to find each line's top, so the two have to agree. makeBound sets the rectangle
 * that fillVertices draws, and must run before it. The layout decides both the side of the icon
 * and how the lines are aligned.
 */
#include "geometry/label/point/PointText.h"

#include <algorithm>
#include <utility>

#include "geometry/label/IIcon.h"
#include "geometry/label/LabelQuads.h"
#include "geometry/label/shape/LabelAtlas.h"
#include "image/ImageData.h"
#include "math/Truncate.h"

namespace orvex::geometry::label {

using math::truncateTo;
using math::Vector2f;
using style::LayoutType;

namespace {

std::shared_ptr<image::ImageData> premultipliedCopy(const std::shared_ptr<image::ImageData>& line) {
    // Premultiply works in place, so it gets a copy and the caller's image keeps its colours.
    auto copy = std::make_shared<image::ImageData>(*line);
    LabelAtlas::Premultiply(*copy);
    return copy;
}

/// How far right of the block's left edge a line begins: the lines are centred, or flush with the
/// icon where they stand left or right of it.
int indentOf(const TextBlock& block, LayoutType layout, const image::ImageData& line) {
    // Not negative, since addImage makes the block as wide as its widest line. A line of 60 in a
    // block of 100 leaves 40: it begins at 40 for Left, 0 for Right and 20 otherwise.
    const int slack = static_cast<int>(block.size.width - line.getWidth());
    switch (layout) {
        case LayoutType::Left:
            return slack;
        case LayoutType::Right:
            return 0;
        default:
            return slack / 2;
    }
}

/// The lines go straight into the atlas, whose image is clear around them. Tight line spacing can
/// make the block lower than its lines, so they are clipped to it.
void paintLines(const TextBlock& block, LayoutType layout, image::ImageData* atlas,
                const base::toolkit::PointI& at) {
    const int width = static_cast<int>(block.size.width);
    const int height = static_cast<int>(block.size.height);
    int y = 0;
    for (std::size_t i = 0; i < block.images.size(); ++i) {
        const image::ImageData& line = *block.images[i];
        const int indent = indentOf(block, layout, line);
        const int left = std::max(indent, 0);
        const int top = std::max(y, 0);
        const int right = std::min(indent + static_cast<int>(line.getWidth()), width);
        const int bottom = std::min(y + static_cast<int>(line.getHeight()), height);
        if (left < right && top < bottom) {
            // The source rectangle counts from the line's own corner, so what was clipped at the
            // left or top is skipped there too.
            atlas->fillBitmap(line, {left - indent, top - y, right - left, bottom - top},
                              at + base::toolkit::PointI(left, top));
        }
        y = truncateTo<int>(static_cast<float>(line.getHeight()) * block.lineSpacings[i] +
                            static_cast<float>(y));
    }
}

}  // namespace

PointText::PointText(const view::IRenderView& view, const LabelPose& pose) : TextBase(view, pose) {
    // Gives reset a first layout to return to before any style is bound.
    _layouts = {_layout};
}

void PointText::reset() {
    TextBase::reset();
    if (!_layouts.empty()) {
        _layout = _layouts.front();
    }
}

void PointText::makeBound(const IIcon& icon) {
    // Only the offset from the anchor is scaled, not the anchor. Text of 60 by 20 centred on (100,
    // 100) at view scale 2 covers (40, 80) to (160, 120).
    const Vector2f min = _pose.screenPosition + _getCorner(icon) * _pose.viewScale;
    _labelBound() = {min, min + ToVector2f(getSize()) * _pose.viewScale};
}

void PointText::draw(image::ImageData* atlas, const base::toolkit::PointI& at) const {
    paintLines(*_block, _layout, atlas, at);
}

std::function<void(image::ImageData*, const base::toolkit::PointI&)> PointText::makePainter()
    const {
    // Captures the block and the layout rather than `this`, so the painter can run after the text
    // is gone, and a later change of layout does not reach it.
    return [block = _block, layout = _layout](image::ImageData* atlas,
                                              const base::toolkit::PointI& at) {
        paintLines(*block, layout, atlas, at);
    };
}

int PointText::fillVertices(base::container::ByteArray* out, const base::toolkit::PointI& at,
                            const Vector2f& texel) const {
    const math::Box2f& bound = _labelBound();
    LabelQuad quad = makeQuad(bound, makeVertexColor(_dimmed, _alpha));
    const bool onPixelGrid = placeSprite(quad, _transform, bound.getCenter(), _pose);
    appendSprite(*out, quad, {at, getSize(), texel}, onPixelGrid);
    // One quad, however many lines the block has.
    return 1;
}

std::uint32_t PointText::getCount() const {
    // Counts lines, not quads; with at least one line it is never below the single quad that
    // fillVertices writes.
    return static_cast<std::uint32_t>(getImages().size());
}

void PointText::addImage(std::shared_ptr<image::ImageData> image, float lineSpacing,
                         bool premultiplied) {
    if (!image) {
        return;
    }
    // Painters and texts filled by copyFrom may hold the same block, so the line is added through
    // _replaceBlock and not to _block directly.
    TextBlock& block = _replaceBlock();
    // The block is drawn one way: where the two meet, the straight lines give way to copies.
    if (block.images.empty()) {
        block.premultiplied = premultiplied;
    } else if (premultiplied && !block.premultiplied) {
        std::ranges::transform(block.images, block.images.begin(), premultipliedCopy);
        block.premultiplied = true;
    }
    // The opposite case: a straight line that joins a premultiplied block is converted alone.
    if (block.premultiplied && !premultiplied) {
        image = premultipliedCopy(image);
    }
    float height = static_cast<float>(block.size.height) + static_cast<float>(image->getHeight());
    // The spacing of the line above replaces its plain height. Two lines of 20 with spacing 1.5
    // give 20 + 20 + 30 - 20 = 50, and paintLines starts the second at 30.
    if (!block.images.empty()) {
        const auto above = static_cast<float>(block.images.back()->getHeight());
        height += block.lineSpacings.back() * above - above;
    }
    block.size = {std::max(block.size.width, image->getWidth()), height};
    block.images.push_back(std::move(image));
    // Has no effect on the size until another line follows.
    block.lineSpacings.push_back(lineSpacing);
}

void PointText::copyFrom(const PointText& other) {
    _copyStateFrom(other);
    _layout = other._layout;
    _layouts = other._layouts;
    _block = other._block;
}

// The anchor lies at the icon's centre. For an icon of 40 by 40 centred at (20, 20) and text of 60
// by 20, Right gives (20, -10), Left (-80, -10) and Top (-30, -40).
Vector2f PointText::_getCorner(const IIcon& icon) const {
    const Vector2f size = ToVector2f(getSize());
    const Vector2f centered = size * -0.5f;
    const Vector2f iconMin = -icon.getCenter();
    // Without an image the icon shrinks to a point, and the text sits right against it.
    const Vector2f iconMax =
        icon.getImage() ? iconMin + ToVector2f(icon.getImage()->getSize()) : iconMin;
    switch (_layout) {
        case LayoutType::Top:
            return {centered.x, iconMin.y - size.y};
        case LayoutType::Bottom:
            return {centered.x, iconMax.y};
        case LayoutType::Left:
            return {iconMin.x - size.x, centered.y};
        case LayoutType::Right:
            return {iconMax.x, centered.y};
        // Any other layout centres the text on the anchor, over the icon.
        default:
            return centered;
    }
}

}  // namespace orvex::geometry::label
