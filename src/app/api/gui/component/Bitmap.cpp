/*
 * Turns pictures into textured quads: one for a plain picture, nine or three where borders must
 * keep their size. `setImage` stores the picture, marks it dirty and measures it.
 * `_doUpdatingVertex` later places the quads from `_size`, `_dpScale` and the margins, and takes
 * texture coordinates from `_atlasRect` and `_atlasSize`, so both must be current by then. It also
 * sets where children start and widens the bounds. Positions are scaled by `_dpScale`, while
 * margins inside the atlas stay in picture pixels.
 */
#include "app/api/gui/component/Bitmap.h"

#include <algorithm>

#include "geometry/primitive/PrimitiveData.h"
#include "image/ImageData.h"

namespace orvex::app::api::gui::component {

using geometry::serialization::PrimitiveData;

namespace {

using Vector2 = math::Vector2f;

math::Vector4f vertexColor(float alpha) {
    return {0.0f, 0.0f, 0.0f, alpha};
}

/// Texture coordinates of places in a picture's rectangle of the atlas, given in the picture's
/// pixels from the rectangle's top left corner: 0 and the rectangle's width or height are its
/// edges, so that a quad drawn from edge to edge shows each of its pixels and no texel around it.
class AtlasPlaces {
public:
    // Each atlas side counts as at least 1, so that an empty atlas causes no division by zero.
    // With the rectangle at x = 10 in an atlas 100 wide, `s(0)` is 0.1 and `s(20)` is 0.3.
    AtlasPlaces(const base::toolkit::RectangleI& rect, Vector2 atlasSize)
        : _x(rect.x),
          _y(rect.y),
          _tx(1.0 / std::max(atlasSize.x, 1.0f)),
          _ty(1.0 / std::max(atlasSize.y, 1.0f)) {}

    float s(double across) const { return static_cast<float>((_x + across) * _tx); }
    float t(double down) const { return static_cast<float>((_y + down) * _ty); }

private:
    double _x;
    double _y;
    double _tx;
    double _ty;
};

void writeQuad(base::container::ByteArray& vertices, float alpha, Vector2 min, Vector2 max,
               Vector2 uvMin, Vector2 uvMax) {
    PrimitiveData::FillSpriteQuadVertices(vertices, vertexColor(alpha), min, max, uvMin, uvMax);
}

}  // namespace

Bitmap::Bitmap(GuiBase* owner, std::string id) : GuiComponentBase(owner, std::move(id)) {
    _name = "Bitmap";
    _rectCount = 1;
    _rowCount = 0;
    _children.resize(1);
    _columnSizes.emplace_back(0.0f, 0.0f);
    _rowSizes.emplace_back(0.0f, 0.0f);
    // A clear picture of 2 by 2 pixels, so that `_bitmap` is not null before the first `setImage`.
    _bitmap = std::make_shared<image::ImageData>(2, 2, image::PixelFormat::RGBA);
    _bitmap->fillColor(image::Color(0u));
    _size = {2.0f, 2.0f};
    _calculateLayoutSize();
}

void Bitmap::setImage(const Image& image) {
    if (!image) {
        return;
    }
    _bitmap = image;
    _bitmapDirty = true;
    _size = _usingFixedSize ? _fixedSize
                            : Vector2(static_cast<float>(image->getWidth()),
                                      static_cast<float>(image->getHeight()));
    _calculateLayoutSize();
}

void Bitmap::setChild(const std::shared_ptr<GuiComponentBase>& child) {
    if (_children.empty()) {
        _children.resize(1);
    }
    if (_columnSizes.empty()) {
        _columnSizes.emplace_back(0.0f, 0.0f);
    }
    if (_rowSizes.empty()) {
        _rowSizes.emplace_back(0.0f, 0.0f);
    }
    // A null child empties the slot, yet the grid still counts one row and one column.
    _children[0] = child;
    if (child) {
        _attach(*child);
    }
    _rowCount = 1;
    _columnCount = 1;
}

void Bitmap::_doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) {
    const Vector2 quadSize = _usingFixedSize ? _fixedSize : _size;
    const Vector2 topLeft = _topLeft(quadSize);
    _setChildrenStartPoint(topLeft);
    // Only the size is multiplied by the scale: at a scale of 2, a size of 100 by 40 from (10, 10)
    // ends at (210, 90).
    const Vector2 max = topLeft + quadSize * _dpScale;

    // The quad's edges are the edges of the picture's rectangle in the atlas, so that each pixel
    // of the picture covers its own half-point and no edge takes in the atlas's clear border.
    const AtlasPlaces atlas(_atlasRect, _atlasSize);
    const float s0 = atlas.s(0);
    const float s1 = atlas.s(_atlasRect.width);
    float t0 = atlas.t(0);
    float t1 = atlas.t(_atlasRect.height);
    // Swapping the texture rows turns the picture upside down while the quad, its chunk and its
    // bounds stay in place.
    if (_flipY) {
        std::swap(t0, t1);
    }
    writeQuad(*vertices, _vertexAlpha, topLeft, max, {s0, t0}, {s1, t1});
    _updateChunk(topLeft, max);
    _expandBounds(topLeft, max);
}

NinePatchBitmap::NinePatchBitmap(GuiBase* owner, std::string id) : Bitmap(owner, std::move(id)) {
    _name = "NinePatchBitmap";
    _rectCount = 9;
}

// Fixes the borders and derives the rest: a picture 30 wide with 10 on the left and right has a
// static width of 20 and 10 left to stretch. `_geometryMargin` is replaced too, so the quads
// return to the given borders even if a button state had changed them.
void NinePatchBitmap::setImageStaticMargin(const base::toolkit::SizeU& size, const Margin& margin) {
    _staticMargin = margin;
    _geometryMargin = margin;
    _staticWidth = margin.left + margin.right;
    _staticHeight = margin.top + margin.bottom;
    _stretchWidth = size.width - _staticWidth;
    _stretchHeight = size.height - _staticHeight;
    _staticSize = {_staticWidth, _staticHeight};
    if (_bitmap) {
        setMinSize(_bitmap->getSize());
    }
    _calculateLayoutSize();
}

void NinePatchBitmap::setImage(const Image& image) {
    if (!image) {
        return;
    }
    _bitmap = image;
    const auto width = static_cast<int>(image->getWidth());
    const auto height = static_cast<int>(image->getHeight());
    // Thirds are whole numbers: 32 pixels give borders of 10 and a middle of 12. They are taken
    // only while both static sizes are zero, so a margin set earlier is kept. `_bitmap` is
    // assigned before this because `setImageStaticMargin` reads the minimum size from it.
    if (_staticWidth == 0.0f && _staticHeight == 0.0f) {
        setImageStaticMargin(
            image->getSize(),
            Margin(static_cast<float>(width / 3), static_cast<float>(width / 3),
                   static_cast<float>(height / 3), static_cast<float>(height / 3)));
    }
    _bitmapDirty = true;
    _size = {static_cast<float>(width), static_cast<float>(height)};
    _stretchWidth = width - _staticWidth;
    _stretchHeight = height - _staticHeight;
    _staticSize = {_staticWidth, _staticHeight};
    setMinSize(image->getSize());
    _calculateLayoutSize();
}

void NinePatchBitmap::_doUpdatingVertex(
    const std::shared_ptr<base::container::ByteArray>& vertices) {
    const float d = _dpScale;
    const auto& [left, right, top, bottom] = _geometryMargin;
    const Vector2 topLeft = _topLeft(_size);
    const float x0 = topLeft.x;
    const float y0 = topLeft.y;
    _updateChunk(topLeft, {x0 + _size.x * d, y0 + _size.y * d});
    _setChildrenStartPoint({x0 + left * d, y0 + top * d});

    // Borders are scaled but not stretched; the middle takes what is left. With `_size.x` 100,
    // borders of 10, a scale of 2 and `x0` 0, the columns are 0, 20, 180 and 200.
    const float xs[4] = {x0, x0 + left * d, x0 + (_size.x - right) * d, x0 + _size.x * d};
    const float ys[4] = {y0, y0 + top * d, y0 + (_size.y - bottom) * d, y0 + _size.y * d};
    _expandBounds({xs[0], ys[0]}, {xs[3], ys[3]});

    // Each patch is drawn from its own texels, from edge to edge, so that no patch takes in the
    // atlas's clear border or its neighbour. The middle-left and middle-right quads stretch the
    // single row just below the top margin, sampled at its centre.
    const AtlasPlaces atlas(_atlasRect, _atlasSize);
    const auto& [x, y, w, h] = _atlasRect;
    // Inner edges appear twice, as the end of one patch and the start of the next. The last `t`
    // stays within the picture even where the top border takes its full height: with `h` and `top`
    // both 30 it is taken at 29.5, not 30.5.
    const float s[6] = {atlas.s(0),         atlas.s(left),      atlas.s(left),
                        atlas.s(w - right), atlas.s(w - right), atlas.s(w)};
    const float t[7] = {atlas.t(0),
                        atlas.t(top),
                        atlas.t(top),
                        atlas.t(h - bottom),
                        atlas.t(h - bottom),
                        atlas.t(h),
                        atlas.t(std::min(top + 0.5, h - 0.5))};

    struct Quad {
        int column, row;     // of the position corners
        int s0, t0, s1, t1;  // of the texture corners
    };
    // Row by row, nine quads to match `_rectCount`. The second, the top middle, lies between
    // `xs[1]` and `xs[2]` and shows `s[2]` to `s[3]`: for a picture 30 wide with borders of 10,
    // texels 10 to 20.
    static constexpr Quad kQuads[9] = {
        {0, 0, 0, 0, 1, 1}, {1, 0, 2, 0, 3, 1}, {2, 0, 4, 0, 5, 1},
        {0, 1, 0, 6, 1, 6}, {1, 1, 2, 2, 3, 3}, {2, 1, 4, 6, 5, 6},
        {0, 2, 0, 4, 1, 5}, {1, 2, 2, 4, 3, 5}, {2, 2, 4, 4, 5, 5},
    };
    for (const Quad& quad : kQuads) {
        writeQuad(*vertices, _vertexAlpha, {xs[quad.column], ys[quad.row]},
                  {xs[quad.column + 1], ys[quad.row + 1]}, {s[quad.s0], t[quad.t0]},
                  {s[quad.s1], t[quad.t1]});
    }
}

ThreePatchBitmap::ThreePatchBitmap(GuiBase* owner, std::string id) : Bitmap(owner, std::move(id)) {
    _name = "ThreePatchBitmap";
    _rectCount = 3;
}

void ThreePatchBitmap::setImageStaticMargin(const base::toolkit::SizeU& size,
                                            const Margin& margin) {
    _left = margin.left;
    _right = margin.right;
    _staticWidth = _left + _right;
    _stretchWidth = size.width - _staticWidth;
    _height = static_cast<float>(size.height);
    // The height is zero because nothing is fixed along that axis, so no border is added above or
    // below a child.
    _staticSize = {_staticWidth, 0.0f};
    if (_bitmap) {
        setMinSize(_bitmap->getSize());
    }
    _calculateLayoutSize();
}

void ThreePatchBitmap::setImage(const Image& image) {
    if (!image) {
        return;
    }
    _bitmap = image;
    const auto width = static_cast<int>(image->getWidth());
    if (_staticWidth == 0.0f) {
        setImageStaticMargin(image->getSize(), Margin(static_cast<float>(width / 3),
                                                      static_cast<float>(width / 3), 0.0f, 0.0f));
    }
    _bitmapDirty = true;
    _size = {static_cast<float>(width), static_cast<float>(image->getHeight())};
    _stretchWidth = width - _staticWidth;
    _height = static_cast<float>(image->getHeight());
    _staticSize = {_staticWidth, 0.0f};
    setMinSize(image->getSize());
    _calculateLayoutSize();
}

void ThreePatchBitmap::_doUpdatingVertex(
    const std::shared_ptr<base::container::ByteArray>& vertices) {
    const float d = _dpScale;
    const Vector2 topLeft = _topLeft(_size);
    const float x0 = topLeft.x;
    const float y0 = topLeft.y;
    const float y1 = y0 + _size.y * d;
    _updateChunk(topLeft, {x0 + _size.x * d, y1});
    _setChildrenStartPoint({x0 + _left * d, y0});

    const float xs[4] = {x0, x0 + _left * d, x0 + (_size.x - _right) * d, x0 + _size.x * d};
    _expandBounds({xs[0], y0}, {xs[3], y1});

    const AtlasPlaces atlas(_atlasRect, _atlasSize);
    const auto& [x, y, w, h] = _atlasRect;
    const float s[6] = {atlas.s(0),          atlas.s(_left),      atlas.s(_left),
                        atlas.s(w - _right), atlas.s(w - _right), atlas.s(w)};
    const float t0 = atlas.t(0);
    const float t1 = atlas.t(h);
    // The three quads share one vertical span and differ only across: quad 1 lies between `xs[1]`
    // and `xs[2]` and shows `s[2]` to `s[3]`.
    for (int quad = 0; quad < 3; ++quad) {
        writeQuad(*vertices, _vertexAlpha, {xs[quad], y0}, {xs[quad + 1], y1}, {s[2 * quad], t0},
                  {s[2 * quad + 1], t1});
    }
}

}  // namespace orvex::app::api::gui::component
