/*
 * Draws a name into two images, one as a row and one as a column, and notes for each glyph the
 * cell it takes in both. Both strips are measured before any image is made, so one that is too
 * large is turned down without painting. Painting then relies on the glyphs, margin and extents
 * that measuring left behind, and it must advance by no more than was measured. An icon, if there
 * is one, comes first in both strips.
 */
#include "geometry/builder/NameStrips.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/builder/PolylineLabelBuilder.h"
#include "geometry/font/IFontRenderer.h"
#include "geometry/label/LabelVertexData.h"
#include "geometry/style/Baking.h"
#include "image/BitmapBudget.h"
#include "image/ImageData.h"
#include "math/Truncate.h"

namespace orvex::geometry::builder {

namespace {

using base::toolkit::PointI;
using base::toolkit::RectangleI;
using font::GlyphInfo;
using image::ImageData;
using label::PolylineLabelChunkData;
using label::PolylineLabelStyleResult;
using math::Vector2f;

/// The empty pixels around a strip, before the format's padding is added.
constexpr int kMargin = 2;

constexpr std::int64_t kMaxSide = label::kAtlasSize;

/// Wide enough for the sums over a name of any length.
struct Extent {
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool fitsAtlas() const { return width <= kMaxSide && height <= kMaxSide; }

    bool takeRoom(image::BitmapBudget& images) const {
        return images.take(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                           image::PixelFormat::RGBA);
    }

    std::shared_ptr<ImageData> makeImage() const {
        return style::makeClearImage(static_cast<std::uint32_t>(width),
                                     static_cast<std::uint32_t>(height));
    }
};

bool contains(const ImageData& image, const RectangleI& area) {
    // `std::cmp_less_equal` compares by value even where one side is signed and the other is not.
    return area.x >= 0 && area.y >= 0 &&
           std::cmp_less_equal(area.x + area.width, image.getWidth()) &&
           std::cmp_less_equal(area.y + area.height, image.getHeight());
}

PolylineLabelChunkData makeCell(const RectangleI& area, const Vector2f& bearing) {
    // The area (10, 0, 20, 32) gives the half size (10, 16), the centre (20, 16) and the larger
    // half side 16.
    const Vector2f halfSize = Vector2f(area.width, area.height) * 0.5f;
    return {halfSize, Vector2f(area.x, area.y) + halfSize, std::max(halfSize.x, halfSize.y),
            bearing};
}

/// A glyph that takes no room has none to give back to its neighbour.
float bearingOf(const GlyphInfo& glyph, int pixels) {
    return glyph.box.width > 0 ? static_cast<float>(pixels) : 0.0f;
}

/// Measures the two strips, and then paints them. The column is copied from the row.
class StripPainter {
public:
    StripPainter(font::IFontRenderer* renderer, const ImageData* icon)
        : _renderer(renderer), _icon(icon) {
        if (icon) {
            // Both strips start at the icon's size with its margins: 16 by 16 pixels give 20 by
            // 20.
            _rowExtent =
                _columnExtent = {icon->getWidth() + 2 * kMargin, icon->getHeight() + 2 * kMargin};
        }
    }

    void measure(std::wstring_view name, const font::TextFormat& format, float fontScale) {
        // The padding is capped before it is narrowed to `int`. At the cap the margins alone make
        // both strips too large, so the cap changes no strip that is shown.
        _margin = static_cast<int>(std::min<std::int64_t>(format.padding, kMaxSide)) + kMargin;
        _paint = {.color = format.color,
                  .strokeColor = format.strokeColor,
                  .stroke = math::truncateTo<int>(format.stroke)};
        const font::RenderGlyphOption option{
            .size = math::truncateTo<int>(fontScale * static_cast<float>(format.size) *
                                          format.aspectRatio),
            .stroke = _paint.stroke};

        // The glyphs of the whole name, in both strips, are drawn within one bound, as a run's.
        font::TextWork work{.characters = name.size()};
        for (const wchar_t character : name) {
            GlyphInfo glyph;
            const GlyphInfo* previous = _glyphs.empty() ? nullptr : &_glyphs.back();
            // A glyph that cannot be rendered is left out of both strips, and the next one gets
            // the last glyph that was kept as its predecessor.
            if (!_renderer->renderCharGlyph(&glyph, character, option, previous, work)) {
                continue;
            }
            glyph.code = character;
            // An accent may end left of the pen. It is drawn there, and takes no room.
            if (glyph.box.width <= 0) {
                glyph.box.width = glyph.rows = 0;
            }
            // Must come before the move, which empties the glyph.
            _makeRoomFor(glyph);
            _glyphs.push_back(std::move(glyph));
            // The extents do not shrink, so once both are too large no later glyph can help. The
            // end margins are not added then, and the caller's own check turns the strips down.
            if (!fitsAtlas()) {
                return;
            }
        }
        _rowExtent.width += 2 * _margin;
        _columnExtent.height += 2 * _margin;
    }

    /// Whether at least one of the strips can be shown.
    bool fitsAtlas() const { return _rowExtent.fitsAtlas() || _columnExtent.fitsAtlas(); }

    /// Counts both strips in `images`, and says whether they still fit.
    bool takeRoom(image::BitmapBudget& images) const {
        // Taken into a variable first, so that the column is counted even when the row does not
        // fit.
        const bool rowFits = _rowExtent.takeRoom(images);
        return _columnExtent.takeRoom(images) && rowFits;
    }

    std::optional<PolylineLabelStyleResult> paint() {
        _result.image = _rowExtent.makeImage();
        _result.vImage = _columnExtent.makeImage();
        _result.hChunks.reserve(_glyphs.size() + 1);
        _result.vChunks.reserve(_glyphs.size() + 1);
        _cursor = {_margin, _margin};
        if (_icon) {
            _paintIcon();
        }
        for (const GlyphInfo& glyph : _glyphs) {
            // The row is painted first, as the argument, because the column takes its pixels from
            // there. One glyph that cannot be copied drops the whole result.
            if (!_copyIntoColumn(glyph, _paintIntoRow(glyph))) {
                return std::nullopt;
            }
        }
        // The result is moved out, so a painter paints once.
        return std::move(_result);
    }

private:
    int _rowHeight() const { return static_cast<int>(_rowExtent.height); }
    int _columnWidth() const { return static_cast<int>(_columnExtent.width); }

    void _makeRoomFor(const GlyphInfo& glyph) {
        const std::int64_t width = glyph.box.width;
        const std::int64_t height = glyph.box.height;
        const bool across = PolylineLabelBuilder::IsReverse(glyph.code);
        _rowExtent.width += width;
        _rowExtent.height = std::max(_rowExtent.height, height + 2 * _margin);
        // A glyph that lies across swaps its sides. With a box of 12 by 20, 9 rows and a margin of
        // 4, an upright glyph needs a column 20 wide and adds 10 to its height; one across also
        // needs 20 and adds 13.
        _columnExtent.width = std::max(_columnExtent.width, across ? height : width + 2 * _margin);
        _columnExtent.height += (across ? width : glyph.rows) + 1;
    }

    void _paintIcon() {
        const RectangleI icon = _icon->getBounds();
        // Centred on the short side: in a row 40 high, an icon of 16 starts at 12.
        _result.image->fillBitmap(*_icon, PointI(_margin, (_rowHeight() - icon.height) / 2));
        _result.vImage->fillBitmap(*_icon, PointI((_columnWidth() - icon.width) / 2, _margin));
        _result.hChunks.push_back(makeCell({_margin, 0, icon.width, _rowHeight()}, {}));
        _result.vChunks.push_back(makeCell({0, _margin, _columnWidth(), icon.height}, {}));
        // Leaves one margin before the icon and one between it and the text, in both directions.
        _cursor = {icon.width + 2 * _margin, icon.height + 2 * _margin};
    }

    /// Returns the top left corner of the glyph's box in the row.
    PointI _paintIntoRow(const GlyphInfo& glyph) {
        const RectangleI& box = glyph.box;
        const PointI at(_cursor.x, (_rowHeight() - box.height) / 2);
        const font::TextGlyphsInfo run{
            {glyph.glyphs}, {static_cast<std::uint16_t>(box.width)}, box};
        // Both calls draw a run of this one glyph at the same place.
        if (_paint.stroke > 0) {
            _renderer->glyphToBitmapWithStroke(_result.image.get(), at, run, _paint);
        } else {
            _renderer->glyphToBitmap(_result.image.get(), at, run, _paint);
        }

        const float bearing = bearingOf(glyph, glyph.left + _paint.stroke);
        _result.hChunks.push_back(makeCell({at.x, 0, box.width, _rowHeight()}, {bearing, 0.0f}));
        _result.bearings.x += bearing;
        // Advances by the box width, which is what `_makeRoomFor` added to the row.
        _cursor.x += box.width;
        return at;
    }

    /// An upright glyph takes only its own rows; one that lies across takes its whole box.
    bool _copyIntoColumn(const GlyphInfo& glyph, const PointI& inRow) {
        const RectangleI& box = glyph.box;
        const bool across = PolylineLabelBuilder::IsReverse(glyph.code);
        // Finds the glyph's first row in the image. With the box at 4, a height of 20, `box.y` of
        // -4, a top of 12 and a stroke of 1, it is 4 + 20 - 4 - 13 = 7.
        const int inkTop = inRow.y + box.height + box.y - (glyph.top + _paint.stroke);
        // The extra pixel column of a glyph that lies across is the 1 that `_makeRoomFor` adds.
        const RectangleI from = across ? RectangleI(inRow.x, inRow.y, box.width + 1, box.height)
                                       : RectangleI(inRow.x, inkTop, box.width, glyph.rows);
        const int width = across ? from.height : from.width;
        const int height = across ? from.width : from.height;
        const PointI to((_columnWidth() - width) / 2, _cursor.y);
        // The source rows depend on the glyph's own metrics, which may point outside the image, so
        // both areas are checked before any pixel is copied.
        if (!contains(*_result.image, from) ||
            !contains(*_result.vImage, {to.x, to.y, width, height})) {
            return false;
        }
        if (across) {
            _result.vImage->fillBitmapReverseWH(*_result.image, from, to);
        } else {
            _result.vImage->fillBitmap(*_result.image, from, to);
        }

        const float bearing = bearingOf(glyph, _paint.stroke);
        _result.vChunks.push_back(makeCell({0, to.y, _columnWidth(), height}, {0.0f, bearing}));
        _result.bearings.y += bearing;
        // An upright glyph leaves the spare row that was measured for it unused.
        _cursor.y += height;
        return true;
    }

    // May be null when there is no text to draw, since it is used just for glyphs.
    font::IFontRenderer* _renderer;
    // Borrowed from the style, which must outlive the painter.
    const ImageData* _icon;
    font::RenderBitmapOption _paint;
    // Keeps this value when nothing is measured, so an icon alone gets the plain margin.
    int _margin = kMargin;
    std::vector<GlyphInfo> _glyphs;
    Extent _rowExtent;
    Extent _columnExtent;

    PointI _cursor;  ///< x in the row, y in the column.
    PolylineLabelStyleResult _result;
};

}  // namespace

std::optional<PolylineLabelStyleResult> renderNameStrips(font::IFontRenderer* renderer,
                                                         std::wstring_view name,
                                                         const style::LabelStyleData& style,
                                                         float fontScale,
                                                         image::BitmapBudget* images) {
    StripPainter painter(renderer, style.icon.image.get());
    // The first format applies to the whole name. Without a renderer, a name or a format, the
    // strips hold the icon at most.
    if (renderer && !name.empty() && !style.text.formats.empty()) {
        painter.measure(name, style.text.formats.front(), fontScale);
    }
    // Strips that are too large give an empty result, whereas no value at all means that painting
    // failed. Without a budget nothing is counted.
    if (!painter.fitsAtlas() || (images && !painter.takeRoom(*images))) {
        return PolylineLabelStyleResult();
    }
    return painter.paint();
}

}  // namespace orvex::geometry::builder
