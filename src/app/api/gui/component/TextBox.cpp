/*
 * Draws lines of text in mixed formats into one picture and shows it as a single quad. Setting the
 * text splits it into lines and counts their characters; the bitmap pass then cuts the lines into
 * runs wherever a format starts, measures the runs, and paints them from left to right. The
 * cutting methods share a cursor kept in fields: the position in the text, the current key, and
 * the position of the next format change.
 */
#include "app/api/gui/component/TextBox.h"

#include <algorithm>
#include <cmath>

#include "app/api/gui/component/TextPainting.h"
#include "common/StringUtils.h"
#include "geometry/font/TextField.h"
#include "image/ImageData.h"

namespace orvex::app::api::gui::component {

using geometry::font::TextField;
using geometry::font::TextFormat;
using namespace text;

namespace {

constexpr image::Color kBoxColor(36, 36, 50, 255);
constexpr std::uint32_t kBoxSize = 24;

}  // namespace

TextBox::TextBox(GuiBase* owner, std::string id) : GuiComponentBase(owner, std::move(id)) {
    _name = "TextBox";
    _rectCount = 1;
    _alignment = {Vertical::Center, Horizontal::Left};
    _defaultFormat.size = kBoxSize;
    _defaultFormat.color = kBoxColor;
    _defaultFormat.stroke = 0;
}

void TextBox::setText(const std::string& utf8) {
    setText(toWide(utf8));
}

void TextBox::setText(const std::wstring& text) {
    _text = text;
    _tokens.clear();
    // Must come before the split, or a "\r" would stay at the end of its line and count as a
    // character. "ab\r\ncd" gives "ab" and "cd" with a total of 4, so "c" is at position 2.
    common::StringUtils::ReplaceAll(&_text, L"\r\n", L"\n");
    common::StringUtils::Tokenize(&_tokens, _text, L"\n");
    _totalCharacters = 0;
    for (const std::wstring& token : _tokens) {
        _totalCharacters += static_cast<std::uint32_t>(token.size());
    }
    _bitmapDirty = true;
}

void TextBox::setTextFormat(std::uint32_t start, const TextFormat& format) {
    // A repeated position keeps its first format, yet its key is added again below; the cut then
    // meets a piece of zero characters, which _addRun drops.
    _formats.try_emplace(start, format);
    _formatKeys.push_back(start);
    // The cut walks the keys by index, so they must ascend whatever the order of the calls.
    std::ranges::sort(_formatKeys);
    _bitmapDirty = true;
}

void TextBox::clearFormat() {
    _formatKeys.clear();
    _formats.clear();
    _bitmapDirty = true;
}

void TextBox::release() {
    GuiComponentBase::release();
    _formats.clear();
    _formatKeys.clear();
    _tokens.clear();
}

std::shared_ptr<TextField> TextBox::_getTextField(const std::wstring& text,
                                                  const TextFormat& format) const {
    auto field = std::make_shared<TextField>(fontManagerOf(_owner));
    field->setTextFormat(format);
    field->setText(text);
    return field;
}

// Loads the format that starts at _nextChange, then moves on to the following key. Past the last
// key the change is set to the total character count, so the last format reaches the end of the
// text.
void TextBox::_setNextFormat() {
    _currentFormat = _formats[_nextChange];
    if (_keyCursor + 1 < _formatKeys.size()) {
        ++_keyCursor;
        _nextChange = _formatKeys[_keyCursor];
    } else {
        _nextChange = _totalCharacters;
    }
}

void TextBox::_addRun(Line& line, const std::wstring& text) {
    if (text.empty()) {
        return;
    }
    auto field = _getTextField(text, _currentFormat);
    // Measured while `field` still holds the text field; the next line moves it into the run.
    const base::toolkit::SizeU size = field->getPixelSize(TextField::kNoLimit);
    line.push_back({std::move(field), size});
}

std::vector<TextBox::Line> TextBox::_cutRuns() {
    std::vector<Line> lines;
    if (_formatKeys.empty()) {
        _currentFormat = _defaultFormat;
        for (const std::wstring& token : _tokens) {
            _addRun(lines.emplace_back(), token);
        }
        return lines;
    }
    // A format at 0 is loaded at once and the cursor waits at the second key. Otherwise the
    // default format covers the characters before the first key.
    if (_formatKeys[0] == 0) {
        _keyCursor = 1;
        _currentFormat = _formats[0];
        _nextChange = _formatKeys.size() >= 2 ? _formatKeys[1] : _totalCharacters;
    } else {
        _currentFormat = _defaultFormat;
        _nextChange = _formatKeys[0];
        _keyCursor = 0;
    }
    _characterPosition = 0;
    // With lines "abc" and "def" and one format at 4, "abc" ends at 3, before the change, and
    // stays whole. "def" ends at 6, so it is cut into "d" in the default format and "ef" in the
    // new one.
    for (const std::wstring& token : _tokens) {
        Line& line = lines.emplace_back();
        std::wstring rest = token;
        const std::uint32_t lineEnd = _characterPosition + static_cast<std::uint32_t>(rest.size());
        while (_characterPosition < lineEnd) {
            const std::uint32_t segmentEnd =
                _characterPosition + static_cast<std::uint32_t>(rest.size());
            if (segmentEnd < _nextChange) {
                _addRun(line, rest);
                _characterPosition = segmentEnd;
                break;
            }
            if (_nextChange < segmentEnd) {
                // The values are unsigned, so a change at the current position, as from a repeated
                // key, has to give 0 explicitly rather than risk a wrap.
                const std::uint32_t count =
                    _nextChange > _characterPosition ? _nextChange - _characterPosition : 0;
                _addRun(line, rest.substr(0, count));
                rest.erase(0, count);
                _characterPosition += count;
                _setNextFormat();
                continue;
            }
            // The change falls exactly on the end of the line. Switching here lets the next line
            // begin in the new format.
            _addRun(line, rest);
            _characterPosition = segmentEnd;
            _setNextFormat();
        }
    }
    return lines;
}

void TextBox::_doUpdatingBitmap() {
    const std::vector<Line> lines = _cutRuns();
    std::vector<Vector2> lineSizes;
    for (const Line& line : lines) {
        Vector2 lineSize(0.0f, 0.0f);
        for (const Run& run : line) {
            lineSize.x += static_cast<float>(run.size.width);
            lineSize.y = std::max(lineSize.y, static_cast<float>(run.size.height));
        }
        _size.x = std::max(_size.x, lineSize.x);
        _size.y += lineSize.y;
        lineSizes.push_back(lineSize);
    }
    // Read before a fixed size replaces _size, because the vertical alignment needs the height of
    // the text as well as that of the box.
    const float textHeight = _size.y;
    if (_usingFixedSize) {
        _size = _fixedSize;
    }
    _calculateLayoutSize();

    // A side shorter than one pixel truncates to 0, so each side is raised to at least 1.
    _bitmap = std::make_shared<image::ImageData>(std::max(static_cast<unsigned int>(_size.x), 1u),
                                                 std::max(static_cast<unsigned int>(_size.y), 1u),
                                                 image::PixelFormat::RGBA);
    _bitmap->fillColor(kTransparentWhite);

    // 1 centres, 2 moves to the far end, and other values start at 0. A room of 100 with 31 used
    // gives 34 when centred and 69 at the far end; text larger than the room gives a negative
    // start.
    const auto along = [](std::uint32_t alignment, float room, float used) {
        switch (alignment) {
            case 1:
                return static_cast<int>(std::trunc((room - used) * 0.5f));
            case 2:
                return static_cast<int>(std::trunc(room - used));
            default:
                return 0;
        }
    };
    int penY =
        along(static_cast<std::uint32_t>(_alignment.vertical), _size.y, std::trunc(textHeight));
    for (std::size_t index = 0; index < lines.size(); ++index) {
        int penX =
            along(static_cast<std::uint32_t>(_alignment.horizontal), _size.x, lineSizes[index].x);
        // For runs 20 and 30 high on a line that starts at 0, the bottom is 30 and the tops are 10
        // and 0.
        const int bottom = penY + static_cast<int>(lineSizes[index].y);
        for (const Run& run : lines[index]) {
            blendClipped(*_bitmap, *renderText(*run.field),
                         {penX, bottom - static_cast<int>(run.size.height)});
            penX += static_cast<int>(run.size.width);
        }
        penY = bottom;
    }
}

void TextBox::_doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) {
    const Vector2 topLeft = _topLeft(_size);
    // A size of 50 by 20 at display scale 2 covers 100 by 40 pixels. The quad, the picking box and
    // the bounds take the same two corners, so they agree.
    const Vector2 max = topLeft + _size * _dpScale;
    writeTextQuad(_vertexAlpha, *vertices, topLeft, max, _atlasRect, _atlasSize);
    _updateChunk(topLeft, max);
    _expandBounds(topLeft, max);
}

}  // namespace orvex::app::api::gui::component
