/*
 * Draws a line as one quad that takes its length from the parent's content size on each vertex
 * update and its thickness from its own size. The quad samples a single column or row of the
 * line's atlas room, so the picture is stretched along the line but keeps its variation across it.
 * Both classes run the same steps with the axes swapped.
 */
#include "app/api/gui/component/DividingLine.h"

#include "geometry/primitive/PrimitiveData.h"
#include "image/ImageData.h"

namespace orvex::app::api::gui::component {

using geometry::serialization::PrimitiveData;

VerticalDividingLine::VerticalDividingLine(GuiBase* owner, std::string id)
    : Bitmap(owner, std::move(id)) {
    _name = "VerticalDividingLine";
}

void VerticalDividingLine::setLineColor(const image::Color& color) {
    if (_bitmap) {
        _bitmap->fillColor(color);
    }
}

void VerticalDividingLine::_doUpdatingVertex(
    const std::shared_ptr<base::container::ByteArray>& vertices) {
    // The layout size is derived from `_size`, so it is worked out again after the width changes.
    // Without a parent the line keeps its own size and position.
    if (_parent) {
        _size.x = _parent->getContentSize().x;
        _calculateLayoutSize();
        _position.x = _parent->getChildrenStartPoint().x;
    }
    const Vector2 topLeft = _topLeft(_size);
    _setChildrenStartPoint(topLeft);
    const Vector2 max = topLeft + _size * _dpScale;
    // The middle column of its room, stretched along the line.
    const auto& [x, y, w, h] = _atlasRect;
    const auto u = static_cast<float>((x + w * 0.5) / _atlasSize.x);
    PrimitiveData::FillSpriteQuadVertices(
        *vertices, {0.0f, 0.0f, 0.0f, _vertexAlpha}, topLeft, max,
        {u, static_cast<float>(y / static_cast<double>(_atlasSize.y))},
        {u, static_cast<float>((y + h) / static_cast<double>(_atlasSize.y))});
    _updateChunk(topLeft, max);
    _expandBounds(topLeft, max);
}

HorizontalDividingLine::HorizontalDividingLine(GuiBase* owner, std::string id)
    : Bitmap(owner, std::move(id)) {
    _name = "HorizontalDividingLine";
}

void HorizontalDividingLine::setLineColor(const image::Color& color) {
    if (_bitmap) {
        _bitmap->fillColor(color);
    }
}

void HorizontalDividingLine::_doUpdatingVertex(
    const std::shared_ptr<base::container::ByteArray>& vertices) {
    if (_parent) {
        _size.y = _parent->getContentSize().y;
        _position.y = _parent->getChildrenStartPoint().y;
        _calculateLayoutSize();
    }
    const Vector2 topLeft = _topLeft(_size);
    _setChildrenStartPoint(topLeft);
    const Vector2 max = topLeft + _size * _dpScale;
    const auto& [x, y, w, h] = _atlasRect;
    // For a room at y = 8 that is 2 high in an atlas 32 high, v is 9 / 32 = 0.28125 at both ends.
    const auto v = static_cast<float>((y + h * 0.5) / _atlasSize.y);
    PrimitiveData::FillSpriteQuadVertices(
        *vertices, {0.0f, 0.0f, 0.0f, _vertexAlpha}, topLeft, max,
        {static_cast<float>(x / static_cast<double>(_atlasSize.x)), v},
        {static_cast<float>((x + w) / static_cast<double>(_atlasSize.x)), v});
    _updateChunk(topLeft, max);
    _expandBounds(topLeft, max);
}

}  // namespace orvex::app::api::gui::component
