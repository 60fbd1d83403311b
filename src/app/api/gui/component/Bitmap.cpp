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

/// The texture steps of the atlas, in double precision.
struct Atlas {
    double tx;
    double ty;
};

/// The column and row edges of a patched picture: four positions and six texture coordinates.
struct Patches {
    float x[4];
    float y[4];
    float s[6];
    float t[6];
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
    const Vector2 max = topLeft + quadSize * _dpScale;

    // The quad's edges are the edges of the picture's rectangle in the atlas, so that each pixel
    // of the picture covers its own half-point and no edge takes in the atlas's clear border.
    const double tx = 1.0 / std::max(_atlasSize.x, 1.0f);
    const double ty = 1.0 / std::max(_atlasSize.y, 1.0f);
    const auto& [x, y, w, h] = _atlasRect;
    const double s0 = x * tx;
    const double s1 = (x + w) * tx;
    double t0 = y * ty;
    double t1 = (y + h) * ty;
    if (_flipY) {
        std::swap(t0, t1);
    }
    writeQuad(*vertices, _vertexAlpha, topLeft, max,
              {static_cast<float>(s0), static_cast<float>(t0)},
              {static_cast<float>(s1), static_cast<float>(t1)});
    _updateChunk(topLeft, max);
    _expandBounds(topLeft, max);
}

NinePatchBitmap::NinePatchBitmap(GuiBase* owner, std::string id) : Bitmap(owner, std::move(id)) {
    _name = "NinePatchBitmap";
    _rectCount = 9;
}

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

    const float xs[4] = {x0, x0 + left * d, x0 + (_size.x - right) * d, x0 + _size.x * d};
    const float ys[4] = {y0, y0 + top * d, y0 + (_size.y - bottom) * d, y0 + _size.y * d};
    _expandBounds({xs[0], ys[0]}, {xs[3], ys[3]});

    // The horizontal insets go inward, the vertical ones outward.
    const double tx = 1.0 / std::max(_atlasSize.x, 1.0f);
    const double ty = 1.0 / std::max(_atlasSize.y, 1.0f);
    const auto& [x, y, w, h] = _atlasRect;
    const auto f = [](double value) { return static_cast<float>(value); };
    const float s[6] = {f((x + 0.25) * tx),      f((x + left) * tx),      f((x + left) * tx),
                        f((x + w - right) * tx), f((x + w - right) * tx), f((x + w - 0.25) * tx)};
    const float t[6] = {f((y - 0.25) * ty),       f((y + top) * ty),        f((y + top) * ty),
                        f((y + h - bottom) * ty), f((y + h - bottom) * ty), f((y + h + 0.25) * ty)};

    struct Quad {
        int column, row;     // of the position corners
        int s0, t0, s1, t1;  // of the texture corners
    };
    // The middle-left and middle-right quads take a single texture row.
    static constexpr Quad kQuads[9] = {
        {0, 0, 0, 0, 1, 1}, {1, 0, 2, 0, 3, 1}, {2, 0, 4, 0, 5, 1},
        {0, 1, 0, 2, 1, 2}, {1, 1, 2, 2, 3, 3}, {2, 1, 4, 2, 5, 2},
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

    const double tx = 1.0 / std::max(_atlasSize.x, 1.0f);
    const double ty = 1.0 / std::max(_atlasSize.y, 1.0f);
    const auto& [x, y, w, h] = _atlasRect;
    const auto f = [](double value) { return static_cast<float>(value); };
    const float s[6] = {f((x + 0.25) * tx),       f((x + _left) * tx),      f((x + _left) * tx),
                        f((x + w - _right) * tx), f((x + w - _right) * tx), f((x + w - 0.25) * tx)};
    const float t0 = f((y - 0.25) * ty);
    const float t1 = f((y + h + 0.25) * ty);
    for (int quad = 0; quad < 3; ++quad) {
        writeQuad(*vertices, _vertexAlpha, {xs[quad], y0}, {xs[quad + 1], y1}, {s[2 * quad], t0},
                  {s[2 * quad + 1], t1});
    }
}

}  // namespace orvex::app::api::gui::component
