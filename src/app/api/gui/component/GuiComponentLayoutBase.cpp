/*
 * Gives a container its background quad and keeps the grid on which its children stand in a row or
 * a column. Adding a child appends one cell and grows one axis of the grid, so the child list, the
 * counts and the size lists stay in step, and removing the children resets them together. In the
 * vertex pass the container places its own quad and passes its top left corner on as the start for
 * its children.
 */
#include "app/api/gui/component/GuiComponentLayoutBase.h"

#include "geometry/primitive/PrimitiveData.h"
#include "image/ImageData.h"

namespace orvex::app::api::gui::component {

using geometry::serialization::PrimitiveData;

namespace {

constexpr unsigned int kMaxLayoutSize = 10000;
constexpr image::Color kTransparentWhite(0xFFFFFF00u);

}  // namespace

GuiComponentLayoutBase::GuiComponentLayoutBase(GuiBase* owner, std::string id)
    : GuiComponentBase(owner, std::move(id)) {
    _name = "GuiComponentLayoutBase";
    _rectCount = 1;
    setMinSize({1, 1});
    setMaxSize({kMaxLayoutSize, kMaxLayoutSize});
    // The quad samples a single point of this picture, so 2 by 2 pixels are enough for a container
    // of any size.
    _bitmap = std::make_shared<image::ImageData>(2, 2, image::PixelFormat::RGBA);
    _bitmap->fillColor(kTransparentWhite);
    _size = {2.0f, 2.0f};
    _calculateLayoutSize();
}

void GuiComponentLayoutBase::removeChildren() {
    _children.clear();
    _rowCount = 0;
    _columnCount = 0;
    _rowSizes.clear();
    _columnSizes.clear();
}

void GuiComponentLayoutBase::_doUpdatingVertex(
    const std::shared_ptr<base::container::ByteArray>& vertices) {
    const math::Vector4f color(0.0f, 0.0f, 0.0f, _vertexAlpha);
    if (_parent) {
        _calculateLayoutSize();
    }
    const Vector2 topLeft = _topLeft(_size);
    _setChildrenStartPoint(topLeft);
    const Vector2 max = topLeft + _size * _dpScale;

    // Both corners sample the centre of the picture, so the quad shows one colour.
    const double width = _bitmap ? _bitmap->getWidth() : 0.0;
    const double height = _bitmap ? _bitmap->getHeight() : 0.0;
    // With the 2 by 2 picture at (10, 20) of a 512 by 512 atlas, this gives (11 / 512, 21 / 512).
    const Vector2 uv(static_cast<float>((width * 0.5 + _atlasRect.x) / _atlasSize.x),
                     static_cast<float>((height * 0.5 + _atlasRect.y) / _atlasSize.y));
    PrimitiveData::FillSpriteQuadVertices(*vertices, color, topLeft, max, uv, uv);
    _updateChunk(topLeft, max);
    _expandBounds(topLeft, max);
}

HorizontalLayout::HorizontalLayout(GuiBase* owner, std::string id)
    : GuiComponentLayoutBase(owner, std::move(id)) {
    _name = "HorizontalLayout";
}

void HorizontalLayout::addChild(const std::shared_ptr<GuiComponentBase>& child, Vertical,
                                Horizontal) {
    // An empty child still takes a column, so the list and the counts agree. After three calls
    // cell (0, 2) is entry 0 * 3 + 2 = 2.
    _children.push_back(child);
    if (child) {
        _attach(*child);
    }
    ++_columnCount;
    _rowCount = 1;
    _columnSizes.emplace_back(0.0f, 0.0f);
    if (_rowSizes.empty()) {
        _rowSizes.emplace_back(0.0f, 0.0f);
    }
}

VerticalLayout::VerticalLayout(GuiBase* owner, std::string id)
    : GuiComponentLayoutBase(owner, std::move(id)) {
    _name = "VerticalLayout";
}

void VerticalLayout::addChild(const std::shared_ptr<GuiComponentBase>& child, Vertical,
                              Horizontal) {
    // With the column count fixed at 1, cell (r, 0) is simply entry r.
    _children.push_back(child);
    if (child) {
        _attach(*child);
    }
    ++_rowCount;
    _columnCount = 1;
    if (_columnSizes.empty()) {
        _columnSizes.emplace_back(0.0f, 0.0f);
    }
    _rowSizes.emplace_back(0.0f, 0.0f);
}

}  // namespace orvex::app::api::gui::component
