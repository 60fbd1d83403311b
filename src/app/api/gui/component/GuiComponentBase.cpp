/*
 * Lays out a tree of components in grids and turns it into atlas pictures, quads and collision
 * bounds. `packBitmapResource` asks for a room for each component, children first;
 * `drawBitmapResource` takes the rooms in that same order, copies the pictures and works out sizes
 * from the leaves up; `updateVertexData` then places parents before their children. Each pass
 * relies on what the one before it stored. Sizes, padding and content are in points and get
 * multiplied by `_dpScale` on placement, while the minimum, maximum and start point are stored in
 * pixels.
 */
#include "app/api/gui/component/GuiComponentBase.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/IAppEngine.h"
#include "app/api/gui/GuiBase.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/ITexture.h"
#include "image/ImageData.h"
#include "image/PixelFormatConverter.h"
#include "image/packer/IPackExecutor.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/chunk/IChunk.h"

namespace orvex::app::api::gui::component {

using graphics::effect::EffectParameterType;

namespace {

// A quad is drawn as two triangles, so quad counts are multiplied by this to get index offsets and
// lengths.
constexpr std::uint32_t kQuadIndexCount = 6;

std::atomic<unsigned int> gAutoId{0};

/// A size in points as pixels of `scale`, truncated; one past what 32 bits hold (a host's image
/// size) is the most that they hold.
unsigned int toPixels(unsigned int points, float scale) {
    const float pixels = static_cast<float>(points) * scale;
    // Written as a negated test so that NaN also gives 0; converting NaN or a negative float to
    // unsigned is undefined. As an ordinary case, 11 points at scale 1.5 are 16.5 and become 16.
    if (!(pixels > 0.0f)) {
        return 0;
    }
    // This is 2^32, the first value out of range. The largest 32-bit number has no exact float and
    // would round up to this one.
    constexpr float kPastTheMost = 4294967296.0f;
    return pixels >= kPastTheMost ? std::numeric_limits<unsigned int>::max()
                                  : static_cast<unsigned int>(pixels);
}

/// Where a root stands against its start point along one axis, by its origin info.
float anchorAlong(std::uint32_t info, float origin, float layoutSize, double scale,
                  float startPoint) {
    // `_topLeft` later subtracts the scaled size from this origin. With size 100, scale 2, start
    // 10 and no padding, case 0 gives 210 and a top left of 10, case 1 gives 110 and -90, and case
    // 2 gives 10 and -190. Any other value leaves the origin as it was.
    switch (info) {
        case 2:
            return startPoint;
        case 1:
            return static_cast<float>(layoutSize * 0.5 * scale + startPoint);
        case 0:
            return static_cast<float>(layoutSize * scale + startPoint);
        default:
            return origin;
    }
}

/// How much of the slack a child's alignment puts before it: none, half or all.
float alignmentShare(std::uint32_t alignment) {
    switch (alignment) {
        case 1:
            return 0.5f;
        case 2:
            return 1.0f;
        default:
            return 0.0f;
    }
}

/// The components of a subtree, each of which takes one atlas rectangle.
std::uint32_t countComponents(const GuiComponentBase& component) {
    // Hidden components count too, because `packBitmapResource` adds an item for them as well. If
    // the two disagreed, later components would take their neighbours' rectangles.
    std::uint32_t count = 1;
    for (const auto& child : component.getChildrenList()) {
        if (child) {
            count += countComponents(*child);
        }
    }
    return count;
}

/// The atlas is RGBA; a picture of another format is converted for it, or else not drawn.
std::shared_ptr<image::ImageData> toAtlasFormat(const std::shared_ptr<image::ImageData>& image) {
    using image::PixelFormat;
    using image::PixelFormatConverter;
    // An RGBA picture is passed through without a copy, and null stays null. Callers treat a null
    // result as nothing to draw.
    if (!image || image->getPixelFormat() == PixelFormat::RGBA) {
        return image;
    }
    auto converted = std::make_shared<image::ImageData>(image->getWidth(), image->getHeight(),
                                                        PixelFormat::RGBA);
    switch (image->getPixelFormat()) {
        case PixelFormat::RGB:
            PixelFormatConverter::RGBtoRGBA(converted.get(), *image);
            return converted;
        case PixelFormat::Gray:
            PixelFormatConverter::GrayToRGBA(converted.get(), *image);
            return converted;
        case PixelFormat::GrayAlpha:
            PixelFormatConverter::GrayAlphaToRGBA(converted.get(), *image);
            return converted;
        case PixelFormat::RGBA4444:
            PixelFormatConverter::RGBA4444ToRGBA(converted.get(), *image);
            return converted;
        case PixelFormat::RGB565:
            PixelFormatConverter::RGB565ToRGBA(converted.get(), *image);
            return converted;
        case PixelFormat::Alpha:
            PixelFormatConverter::AlphaToRGBA(converted.get(), *image, image::Color(0xFFFFFFFFu));
            return converted;
        default:
            return nullptr;
    }
}

}  // namespace

GuiComponentBase::GuiComponentBase(GuiBase* owner, std::string id)
    : _id(std::move(id)), _owner(owner) {
    _dpScale = owner ? owner->getDisplayScale() : 1.0f;
    _parameters[EffectParameterType::PixelTranslationScale] = {0.0f, 0.0f, 1.0f, 1.0f};
    _parameters[EffectParameterType::PixelAnchor] = {0.0f, 0.0f, 1.0f, 1.0f};
    _parameters[EffectParameterType::PixelRotation] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Virtual calls in a constructor do not reach derived classes, so only this class's version
    // runs here. A derived override has to be called from the derived constructor.
    GuiComponentBase::_initializeEvents();
}

GuiComponentBase::~GuiComponentBase() = default;

std::string GuiComponentBase::GenerateAutoId() {
    // The prefix takes 13 characters and a 32-bit number at most 10, so with the terminator 24
    // bytes are enough.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "guiComponent:%u", gAutoId++);
    return buffer;
}

void GuiComponentBase::_initializeEvents() {
    _clickEvent.sender = this;
    _clickEvent.setType(event::GuiApplicationEventType::Clicked);
    _clickEvent.setGui(_owner, _owner ? _owner->getName() : std::string());
    _clickEvent.setRenderView(_owner ? _owner->getRenderView() : nullptr);
    _clickEvent.setGuiComponentId(_id);
}

void GuiComponentBase::setFixedSize(const base::toolkit::SizeU& size) {
    // The fixed size stays in points, while `setMinSize` stores pixels. This overload also raises
    // the minimum; the float overload leaves it alone. `_doUpdatingBitmap` reads the fixed size
    // only while `_usingFixedSize` is set.
    _fixedSize = {static_cast<float>(size.width), static_cast<float>(size.height)};
    setMinSize(size);
}

void GuiComponentBase::setFixedSize(float width, float height) {
    _fixedSize = {width, height};
}

base::toolkit::SizeU GuiComponentBase::getFixedSize() const {
    return {static_cast<unsigned int>(_fixedSize.x), static_cast<unsigned int>(_fixedSize.y)};
}

void GuiComponentBase::setMaxSize(const base::toolkit::SizeU& size) {
    // Stored in pixels at the current scale; `_updateLayout` divides by the scale again to compare
    // in points.
    _maxSize = {toPixels(size.width, _dpScale), toPixels(size.height, _dpScale)};
}

void GuiComponentBase::setMinSize(const base::toolkit::SizeU& size) {
    _minSize = {toPixels(size.width, _dpScale), toPixels(size.height, _dpScale)};
}

void GuiComponentBase::setStartPoint(const base::toolkit::PointI& point) {
    _startPoint = {point.x * _dpScale, point.y * _dpScale};
}

void GuiComponentBase::release() {
    _chunk = nullptr;
    // Children are released before the list drops them, so a child still held elsewhere no longer
    // points to this parent.
    for (const auto& child : _children) {
        if (child) {
            child->release();
        }
    }
    _children.clear();
    _rowSizes.clear();
    _columnSizes.clear();
    _bitmap.reset();
    _parent = nullptr;
}

std::uint32_t GuiComponentBase::getAllRectCount() const {
    // Hidden children are included, so this is an upper bound on the quads that `updateVertexData`
    // hands out.
    std::uint32_t count = _rectCount;
    for (const auto& child : _children) {
        if (child) {
            count += child->getAllRectCount();
        }
    }
    return count;
}

void GuiComponentBase::setEnable(bool enable) {
    if (enable == _enabled) {
        return;
    }
    // Set before the hook runs, so that an override of `_doShow` or `_doHide` sees the new state.
    _enabled = enable;
    enable ? _doShow() : _doHide();
    // The dirty mark stays set here, so the next `packBitmapResource` makes its own update as
    // well.
    if (_bitmapDirty) {
        _doUpdatingBitmap();
    }
}

void GuiComponentBase::setBackgroundColor(const image::Color& color) {
    if (_bitmap) {
        _bitmap->fillColor(color);
    }
    _bitmapDirty = true;
}

void GuiComponentBase::setCollisionAreaPadding(const base::toolkit::RectangleI& padding) {
    // Despite the rectangle type, the four values are left, top, right and bottom padding in
    // points, which is how `_updateChunk` applies them.
    _collisionPadding[0] = static_cast<float>(padding.x);
    _collisionPadding[1] = static_cast<float>(padding.y);
    _collisionPadding[2] = static_cast<float>(padding.width);
    _collisionPadding[3] = static_cast<float>(padding.height);
}

void GuiComponentBase::setPadding(const Margin& padding) {
    _padding = padding;
    _calculateLayoutSize();
}

void GuiComponentBase::setDpScale(double scale) {
    // Pixel values already stored for the minimum, maximum and start point keep the scale they
    // were set with.
    _dpScale = static_cast<float>(scale);
    for (const auto& child : _children) {
        if (child) {
            child->setDpScale(scale);
        }
    }
}

void GuiComponentBase::expandMinMax(const Vector2& a, const Vector2& b) {
    _minPoint = {std::min({_minPoint.x, a.x, b.x}), std::min({_minPoint.y, a.y, b.y})};
    _maxPoint = {std::max({_maxPoint.x, a.x, b.x}), std::max({_maxPoint.y, a.y, b.y})};
    _viewSize = _maxPoint - _minPoint;
}

std::shared_ptr<GuiComponentBase> GuiComponentBase::findComponent(const std::string& id) const {
    // Searches depth first, testing a child before its subtree, so the first match wins when ids
    // repeat. The component it is called on is not tested itself.
    for (const auto& child : _children) {
        if (!child) {
            continue;
        }
        if (child->getId() == id) {
            return child;
        }
        if (auto found = child->findComponent(id)) {
            return found;
        }
    }
    return nullptr;
}

void GuiComponentBase::setParameterValue(EffectParameterType type, const math::Vector4f& value) {
    _parameters[type] = value;
}

math::Vector4f GuiComponentBase::getParameterValue(EffectParameterType type) const {
    return _parameters.at(type);
}

void GuiComponentBase::_doUpdatingBitmap() {
    // A fixed size wins over the picture's. With neither, `_size` stays as it was, which is zero
    // when `packBitmapResource` calls this.
    if (_usingFixedSize) {
        _size = _fixedSize;
    } else if (_bitmap) {
        _size = {static_cast<float>(_bitmap->getWidth()), static_cast<float>(_bitmap->getHeight())};
    }
    _calculateLayoutSize();
}

void GuiComponentBase::_calculateLayoutSize() {
    // Has to follow every change of `_size` or `_padding`. A width of 50 with padding 5 and 5 and
    // a static width of 8 gives a layout width of 60 and an inner width of 42.
    _layoutSize = {_padding.left + _padding.right + _size.x,
                   _padding.top + _padding.bottom + _size.y};
    _innerSize = _size - _staticSize;
}

void GuiComponentBase::_updateLayout() {
    const float s = 1.0f / _dpScale;
    _contentSize = {0.0f, 0.0f};
    for (const Vector2& column : _columnSizes) {
        _contentSize.x += column.x;
    }
    for (const Vector2& row : _rowSizes) {
        _contentSize.y += row.y;
    }

    const float maxX = _maxSize.width * s;
    const float maxY = _maxSize.height * s;
    const float minX = _minSize.width * s;
    const float minY = _minSize.height * s;
    // A resizing component with children takes the size of its content, cut to whole points. A
    // leaf takes its picture's size. Everything else takes the content size with its fraction
    // kept.
    if (!_usingFixedSize && _resizeMode && !_children.empty()) {
        const Vector2 wanted = _contentSize + _staticSize;
        const auto clamp = [](float max, float value, float min) {
            // The minimum is applied last and so wins over the maximum: with maximum 100 and
            // minimum 120 the result is 120. A wanted 40.7 between 20 and 200 becomes 40.
            return static_cast<float>(std::max(static_cast<unsigned int>(std::min(max, value)),
                                               static_cast<unsigned int>(min)));
        };
        _size = {clamp(maxX, wanted.x, minX), clamp(maxY, wanted.y, minY)};
    } else if (!_usingFixedSize && _rowCount == 0) {
        const unsigned int width = _bitmap ? _bitmap->getWidth() : 0;
        const unsigned int height = _bitmap ? _bitmap->getHeight() : 0;
        _size = {static_cast<float>(std::max(std::min(width, static_cast<unsigned int>(maxX)),
                                             static_cast<unsigned int>(minX))),
                 static_cast<float>(std::max(std::min(height, static_cast<unsigned int>(maxY)),
                                             static_cast<unsigned int>(minY)))};
    } else {
        const Vector2 wanted = _contentSize + _staticSize;
        _size = {std::max(std::min(maxX, wanted.x), minX),
                 std::max(std::min(maxY, wanted.y), minY)};
    }
    _calculateLayoutSize();
}

void GuiComponentBase::_expandChildrenSpace(const Vector2& target) {
    if (_children.empty()) {
        _updateLayout();
        return;
    }
    const auto expanding = static_cast<float>(std::ranges::count_if(
        _children, [](const auto& child) { return child && child->isLayoutExpandingEnabled(); }));
    // Returning here avoids a division by zero below; the layout is still brought up to date.
    if (expanding == 0.0f) {
        _updateLayout();
        return;
    }
    // The slack is shared equally among the expanding children. A target of 100 with content of 60
    // and two of them gives 20 each. Negative slack is raised to 0 below, so nothing shrinks.
    const float dy = _rowCount != 0 ? (target.y - _contentSize.y) / expanding : 0.0f;
    const float dx = _columnCount != 0 ? (target.x - _contentSize.x) / expanding : 0.0f;
    for (std::uint32_t row = 0; row < _rowCount; ++row) {
        const auto& first = _children.at(row * _columnCount);
        // The first cell alone decides whether its row grows, whereas each expanding cell widens
        // its own column.
        if (first && first->isLayoutExpandingEnabled()) {
            _rowSizes.at(row).y += std::max(dy, 0.0f);
        }
        for (std::uint32_t column = 0; column < _columnCount; ++column) {
            const auto& child = _children.at(row * _columnCount + column);
            if (child && child->isLayoutExpandingEnabled()) {
                _columnSizes.at(column).x += std::max(dx, 0.0f);
            }
        }
    }
    _updateLayout();
}

void GuiComponentBase::packBitmapResource(image::packer::IPackExecutor* packer) {
    // Children go before their parent, the order in which `drawBitmapResource` consumes the
    // rectangles.
    for (const auto& child : _children) {
        if (child) {
            child->packBitmapResource(packer);
        }
    }
    if (_bitmapDirty) {
        // Cleared so that a component that no longer has a picture does not keep its old size.
        _size = {0.0f, 0.0f};
        _doUpdatingBitmap();
        // Only once the picture is made: where memory was too short for it, the next pass makes
        // it again.
        _bitmapDirty = false;
    }
    // A component without a picture still adds an empty item, which keeps items and components in
    // step one to one.
    packer->addPackItem(_bitmap ? _bitmap->getSize() : base::toolkit::SizeU{0, 0});
}

std::uint32_t GuiComponentBase::drawBitmapResource(
    const Image& atlas, const std::vector<base::toolkit::RectangleI>& rects, std::uint32_t index) {
    if (_rowCount != 0) {
        // Measured afresh on each pass, so room held by a child that shrank or was hidden is given
        // back.
        std::ranges::fill(_rowSizes, Vector2{0.0f, 0.0f});
        std::ranges::fill(_columnSizes, Vector2{0.0f, 0.0f});
        const float s = 1.0f / _dpScale;
        for (std::uint32_t row = 0; row < _rowCount; ++row) {
            for (std::uint32_t column = 0; column < _columnCount; ++column) {
                const auto& child = _children.at(row * _columnCount + column);
                if (!child) {
                    continue;
                }
                if (!child->isVisible()) {
                    // A hidden subtree keeps the rectangles that were packed for it.
                    index += countComponents(*child);
                    continue;
                }
                index = child->drawBitmapResource(atlas, rects, index);
                // The start point goes from pixels back to points, and a negative one does not
                // narrow the cell. A start of 30 pixels at scale 2 with a layout width of 40 needs
                // a column of 55.
                const float width =
                    std::max(child->_startPoint.x * s, 0.0f) + child->getLayoutSize().x;
                const float height =
                    std::max(child->_startPoint.y * s, 0.0f) + child->getLayoutSize().y;
                _columnSizes.at(column).x = std::max(_columnSizes.at(column).x, width);
                _rowSizes.at(row).y = std::max(_rowSizes.at(row).y, height);
            }
        }
        // Needs a loop of its own, since row and column sizes are final only after every child has
        // been measured. Nested grids are then stretched to the height of their row or the width
        // of their column.
        for (std::uint32_t row = 0; row < _rowCount; ++row) {
            for (std::uint32_t column = 0; column < _columnCount; ++column) {
                const auto& child = _children.at(row * _columnCount + column);
                if (!child || !child->isVisible()) {
                    continue;
                }
                if (_columnCount >= 2 && child->_rowCount >= 2) {
                    child->_expandChildrenSpace({child->getLayoutSize().x, _rowSizes.at(row).y});
                } else if (_rowCount >= 2 && child->_columnCount >= 2) {
                    child->_expandChildrenSpace(
                        {_columnSizes.at(column).x, child->getLayoutSize().y});
                }
            }
        }
    }
    _updateLayout();

    const Image picture = _enabled ? _getEnabledImage() : _getDisableImage();
    // Taken after the children have used theirs. The index moves on even when nothing is drawn,
    // and without an atlas the pass still does the layout.
    _atlasRect = rects.at(index);
    if (_visible && picture && atlas) {
        _copyIntoAtlas(*atlas, picture);
        _drawnPicture = picture;
    }
    if (atlas) {
        _atlasSize = {static_cast<float>(atlas->getWidth()),
                      static_cast<float>(atlas->getHeight())};
    }
    return index + 1;
}

void GuiComponentBase::_copyIntoAtlas(image::ImageData& atlas, const Image& picture) const {
    const Image image = toAtlasFormat(picture);
    if (!image) {
        return;
    }
    // A picture larger than the room packed for it would spill over its neighbours.
    const int width = std::min(static_cast<int>(image->getWidth()), _atlasRect.width);
    const int height = std::min(static_cast<int>(image->getHeight()), _atlasRect.height);
    // A component packed without a picture has an empty room, and its copy ends here.
    if (width <= 0 || height <= 0) {
        return;
    }
    atlas.fillBitmap(*image, {0, 0, width, height}, {_atlasRect.x, _atlasRect.y});
}

void GuiComponentBase::updateVertexData(int index,
                                        const std::shared_ptr<base::container::ByteArray>& vertices,
                                        const Chunks& chunks, std::uint32_t& chunkCursor,
                                        std::uint32_t& quadCursor) {
    // Pixel coordinates are taken to be positive, so the running maximum starts just above 0.
    _minPoint = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    _maxPoint = {std::numeric_limits<float>::min(), std::numeric_limits<float>::min()};
    setIndex(index);
    _chunk = nullptr;
    if (!_visible) {
        _forgetChunks();
        return;
    }
    // The chunk must be set before `_doUpdatingVertex`, which fills its bounds through
    // `_updateChunk`. With 3 quads already handed out and one rectangle here, the offset is 18 and
    // the length 6.
    if (_collisionable) {
        _chunk = chunks.at(chunkCursor++).get();
        _chunk->setIndexOffset(quadCursor * kQuadIndexCount);
        _chunk->setIndexLength(_rectCount * kQuadIndexCount);
        _chunk->setId(_id);
    }
    quadCursor += _rectCount;
    // The origin comes first because `_topLeft` reads it. The vertex step then sets
    // `_childrenStartPoint`, on which the children's positions below depend.
    _calculateOrigin();
    _doUpdatingVertex(vertices);
    if (_rowCount == 0) {
        return;
    }

    const float s = _dpScale;
    float rowOffset = 0.0f;
    for (std::uint32_t row = 0; row < _rowCount; ++row) {
        float columnOffset = 0.0f;
        for (std::uint32_t column = 0; column < _columnCount; ++column) {
            const auto& child = _children.at(row * _columnCount + column);
            if (!child) {
                continue;
            }
            // What the cell has left over in pixels. A column of 80 with a child of 50 at scale 2
            // leaves 60, so a centred child moves right by 30.
            const Vector2 slack((_columnSizes.at(column).x - child->getLayoutSize().x) * s,
                                (_rowSizes.at(row).y - child->getLayoutSize().y) * s);
            const Vector2 extra =
                column == 0 ? (_innerSize - _contentSize) * s : Vector2(0.0f, 0.0f);
            const float shareX =
                alignmentShare(static_cast<std::uint32_t>(child->_alignment.horizontal));
            const float shareY =
                alignmentShare(static_cast<std::uint32_t>(child->_alignment.vertical));
            const Vector2 offset(slack.x * shareX, slack.y * shareY);
            columnOffset += extra.x * shareX;
            rowOffset += extra.y * shareY;
            // Assigned anew on each pass, because the child's `_calculateOrigin` adds its start
            // point on top and would otherwise pile it up.
            child->_position = {
                child->_padding.left * s + _childrenStartPoint.x + offset.x + columnOffset,
                child->_padding.top * s + _childrenStartPoint.y + offset.y + rowOffset};
            if (child->isVisible()) {
                columnOffset += child->getLayoutSize().x * s;
            }
        }
        rowOffset += _rowSizes.at(row).y * s;
    }
    for (const auto& child : _children) {
        if (child) {
            // A hidden child writes nothing, and forgets its chunks.
            child->updateVertexData(index, vertices, chunks, chunkCursor, quadCursor);
        }
    }
}

void GuiComponentBase::_forgetChunks() {
    // The pointer does not own its chunk, so it is cleared through the whole hidden subtree, which
    // `updateVertexData` does not enter.
    _chunk = nullptr;
    for (const auto& child : _children) {
        if (child) {
            child->_forgetChunks();
        }
    }
}

void GuiComponentBase::_calculateOrigin() {
    if (_parent) {
        // A child is placed by `_position`, already set by its parent; only a root works its place
        // out from the origin info.
        _origin = _parent->_origin;
        _position += _startPoint;
        return;
    }
    _origin.x = anchorAlong(static_cast<std::uint32_t>(_originInfo.horizontal), _origin.x,
                            _layoutSize.x, _dpScale, _startPoint.x);
    _origin.y = anchorAlong(static_cast<std::uint32_t>(_originInfo.vertical), _origin.y,
                            _layoutSize.y, _dpScale, _startPoint.y);
}

GuiComponentBase::Vector2 GuiComponentBase::_topLeft(const Vector2& size) const {
    return _parent ? _position : _origin - size * _dpScale;
}

void GuiComponentBase::_expandBounds(const Vector2& min, const Vector2& max) {
    _viewSize = max - min;
    // The root gathers the extent of the whole tree. It resets its own minimum and maximum before
    // its children are visited, so their quads add to a fresh range.
    GuiComponentBase& bounds = _root ? *_root : *this;
    bounds.expandMinMax(min, max);
}

void GuiComponentBase::_updateTexture(const Image& picture) {
    const Image image = toAtlasFormat(picture);
    if (!_owner || !image) {
        return;
    }
    if (const auto texture = _owner->getTexture()) {
        // Replaces the picture inside the room it already has, so no new packing is needed.
        const int width = std::min(static_cast<int>(image->getWidth()), _atlasRect.width);
        const int height = std::min(static_cast<int>(image->getHeight()), _atlasRect.height);
        if (width == static_cast<int>(image->getWidth()) &&
            height == static_cast<int>(image->getHeight())) {
            texture->uploadPartially(image, _atlasRect.x, _atlasRect.y);
        } else if (width > 0 && height > 0) {
            // A larger picture would spill over its neighbours' room.
            auto clipped =
                std::make_shared<image::ImageData>(width, height, image->getPixelFormat());
            clipped->fillBitmap(*image, {0, 0, width, height}, {0, 0});
            texture->uploadPartially(clipped, _atlasRect.x, _atlasRect.y);
        }
    }
    if (const auto engine = _owner->getEngine()) {
        engine->needDrawing();
    }
}

void GuiComponentBase::_updateBbox(const std::shared_ptr<physics::IBoundingVolume>& bound) {
    // Climbs to the top of the tree; a component without a chunk just passes the bound on.
    if (_chunk) {
        _chunk->getBound()->extendBoundary(bound);
    }
    if (_parent) {
        _parent->_updateBbox(bound);
    }
}

void GuiComponentBase::_updateChunk(const Vector2& min, const Vector2& max) {
    if (!_chunk) {
        return;
    }
    math::Vector4f placement = {0.0f, 0.0f, 1.0f, 1.0f};
    if (_owner) {
        if (const auto renderable = _owner->getRenderable(static_cast<std::size_t>(_index))) {
            placement = renderable->getParameter(EffectParameterType::PixelTranslationScale);
        }
    }
    // Padding is turned into pixels and divided by the renderable's scale, so that scale does not
    // change its final size. Padding 10 at display scale 2 and renderable scale 0.5 becomes 40,
    // which the renderable brings back to 20.
    const double kx = _dpScale / placement.z;
    const double ky = _dpScale / placement.w;
    const auto& bound = _chunk->getBound();
    bound->fromExtremes(
        {min.x - _collisionPadding[0] * kx, min.y - _collisionPadding[1] * ky, -0.5},
        {max.x + _collisionPadding[2] * kx, max.y + _collisionPadding[3] * ky, 0.5});
    const bool padded = std::ranges::any_of(_collisionPadding, [](float p) { return p != 0.0f; });
    // Padding can reach outside the parent, so the ancestors' bounds grow with it. Parents are
    // updated first, so their own bounds do not overwrite this growth.
    if (_parent && padded) {
        _parent->_updateBbox(bound);
    }
}

void GuiComponentBase::_attach(GuiComponentBase& child) {
    child._parent = this;
    // The child takes the root known at this moment, so a tree attached from the top down shares a
    // single root.
    if (_root) {
        child._root = _root;
        _index = _root->_index;
    } else {
        child._root = this;
    }
}

}  // namespace orvex::app::api::gui::component
