/*
 * Lays out one line of text only when its size or its pixels are asked for. Setters that change
 * the layout just raise `_dirty`; `getPixelSize` and `drawBitmap` then go through `_layOut`, which
 * fetches the renderer, fills the glyphs and records the thread. Drawing hands the glyphs back to
 * the renderer, so the next request lays the text out afresh.
 */
#include "geometry/font/TextField.h"

#include <algorithm>

#include "common/Log.h"
#include "common/StringUtils.h"
#include "math/Truncate.h"

namespace orvex::geometry::font {
namespace {

using math::truncateTo;

// Both limits act in the setters alone: `setPadding(1)` stores 3, while a default `TextFormat`
// keeps its padding of 1.
constexpr std::uint32_t kMaxStroke = 4;
constexpr std::uint32_t kMinPadding = 3;

}  // namespace

TextField::TextField(std::shared_ptr<IFontManager> fontManager)
    : _fontManager(std::move(fontManager)) {}

// Only the rectangle of the glyph info is copied, and `_renderThread` stays the id of no thread.
// So a clean copy answers `getPixelSize` at once, but `drawBitmap` finds a foreign thread and lays
// out first.
TextField::TextField(const TextField& other)
    : ObjectBase(other),
      _fontManager(other._fontManager),
      _text(other._text),
      _pixelSize(other._pixelSize),
      _format(other._format),
      _renderer(other._renderer),
      _dirty(other._dirty) {
    _glyphInfo.rect = other._glyphInfo.rect;
}

TextField& TextField::operator=(const TextField& other) {
    // The temporary selects the move assignment, so this does not recurse, and a copy that throws
    // leaves the target as it was.
    return *this = TextField(other);
}

void TextField::setText(std::string_view utf8) {
    setText(common::StringUtils::Utf8ToUtf16(utf8));
}

void TextField::setText(std::wstring text) {
    _text = std::move(text);
    _dirty = true;
}

void TextField::setFont(const std::string& font) {
    try {
        _format.font = font;
        _dirty = true;
    } catch (const std::exception& error) {
        common::log2Info(common::kCoreTag, "%s", error.what());
    }
}

void TextField::setSize(std::uint32_t size) {
    _format.size = size;
    _dirty = true;
}

void TextField::setStroke(std::uint32_t stroke) {
    _format.stroke = std::min(stroke, kMaxStroke);
    _dirty = true;
}

void TextField::setPadding(std::uint32_t padding) {
    _format.padding = std::max(padding, kMinPadding);
    _dirty = true;
}

void TextField::setCharacterSpace(std::uint32_t space) {
    _format.characterSpace = space;
    _dirty = true;
}

void TextField::setLineSpace(float space) {
    _format.lineSpace = space;
    _dirty = true;
}

void TextField::setAspectRatio(float ratio) {
    _format.aspectRatio = ratio;
    _dirty = true;
}

void TextField::setTextFormat(TextFormat format) {
    _format = std::move(format);
    _dirty = true;
}

base::toolkit::SizeU TextField::getPixelSize(int maxWidth) {
    if (_dirty) {
        _layOut(maxWidth);
    }
    return _pixelSize;
}

void TextField::drawBitmap(image::ImageData* image, const base::toolkit::PointI& origin,
                           int maxWidth) {
    // A clean layout is still unusable on another thread, because the renderer belongs to the
    // thread that fetched it.
    if (_dirty || _renderThread != std::this_thread::get_id()) {
        _layOut(maxWidth);
    }
    // Raised before painting, so an exception from the renderer also leads to a new layout.
    _dirty = true;
    if (!_renderer) {
        return;
    }

    // As a double, the padding adds correctly to a negative origin: -10 and 3 give -7, where
    // unsigned arithmetic would wrap.
    const double padding = _format.padding;
    const base::toolkit::PointI corner(truncateTo<int>(origin.x + padding),
                                       truncateTo<int>(origin.y + padding));
    RenderBitmapOption option{.characterSpace = static_cast<int>(_format.characterSpace),
                              .color = _format.color};
    if (_format.stroke != 0) {
        option.strokeColor = _format.strokeColor;
        option.stroke = static_cast<int>(_format.stroke);
        _renderer->glyphToBitmapWithStroke(image, corner, _glyphInfo, option);
    } else {
        _renderer->glyphToBitmap(image, corner, _glyphInfo, option);
    }
    _renderer->returnTextGlyphsInfo(&_glyphInfo);
}

void TextField::_layOut(int maxWidth) {
    // Laid out again by the next call until this one is whole: memory may run short in it.
    _dirty = true;
    _glyphInfo = {};
    _renderer = _fontManager ? _fontManager->getFont(_format.font) : nullptr;

    // The limit covers the margins too: with padding 3, a `maxWidth` of 100 leaves 94 for glyphs,
    // and 4 leaves 0 rather than -2. `kNoLimit` passes through unreduced, to stay recognisable.
    const double margins = 2.0 * _format.padding;
    if (_renderer) {
        const RenderGlyphOption option{
            .size = static_cast<int>(_format.size),
            .characterSpace = static_cast<int>(_format.characterSpace),
            .aspectRatio = _format.aspectRatio,
            .stroke = static_cast<int>(_format.stroke),
            .maxWidth =
                maxWidth == kNoLimit ? kNoLimit : std::max(truncateTo<int>(maxWidth - margins), 0),
        };
        _renderer->renderTextGlyphs(&_glyphInfo, _text, option);
    } else {
        common::logErrorOnce("no font is available, so text is left out");
    }
    _pixelSize = {_glyphInfo.rect.width + margins, _glyphInfo.rect.height + margins};
    _renderThread = std::this_thread::get_id();
    _dirty = false;
}

}  // namespace orvex::geometry::font
