/*
 * Shows a single text field as one picture on one quad. The setters change the field or its width
 * limit and mark the picture dirty; the bitmap pass measures the field, settles the size, and
 * paints background and text, and the vertex pass places the result. Releasing the label drops the
 * field, so the methods that use it later check for it first.
 */
#include "app/api/gui/component/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/IAppEngine.h"
#include "app/api/gui/GuiBase.h"
#include "app/api/gui/component/TextPainting.h"
#include "common/Log.h"
#include "common/StringUtils.h"
#include "geometry/font/TextField.h"
#include "image/ImageData.h"

namespace orvex::app::api::gui::component {

using geometry::font::TextField;
using geometry::font::TextFormat;
using namespace text;

namespace {

constexpr image::Color kLabelColor(51, 51, 51, 255);
constexpr std::uint32_t kLabelSize = 14;

}  // namespace

TextLabel::TextLabel(GuiBase* owner, std::string id)
    : GuiComponentBase(owner, std::move(id)),
      _textField(std::make_shared<TextField>(fontManagerOf(owner))) {
    _name = "TextLabel";
    _rectCount = 1;
    _alignment = {Vertical::Center, Horizontal::Left};
    _textField->setSize(kLabelSize);
    _textField->setColor(kLabelColor);
    _textField->setText(std::string_view("label"));
}

TextLabel::TextLabel(GuiBase* owner, const TextFormat& format, std::string id)
    : GuiComponentBase(owner, std::move(id)),
      _textField(std::make_shared<TextField>(fontManagerOf(owner))) {
    _name = "TextLabel";
    _rectCount = 1;
    _alignment = {Vertical::Center, Horizontal::Left};
    _textField->setTextFormat(format);
    _textField->setText(std::string_view("label"));
}

void TextLabel::setText(const std::string& utf8) {
    if (_textField) {
        _textField->setText(toWide(utf8));
    }
    _bitmapDirty = true;
}

void TextLabel::setTextFormat(const TextFormat& format) {
    if (_textField) {
        _textField->setTextFormat(format);
    }
    _bitmapDirty = true;
}

void TextLabel::setMaxWidth(int maxWidth) {
    // Any negative width means no limit, so -5 and -1 act alike, while 0 is kept as a real limit.
    _maxWidth = maxWidth < 0 ? TextField::kNoLimit : maxWidth;
    _bitmapDirty = true;
}

TextFormat TextLabel::getTextFormat() const {
    // After release there is no field to ask, so the caller gets a default format.
    return _textField ? _textField->getTextFormat() : TextFormat{};
}

void TextLabel::release() {
    GuiComponentBase::release();
    _textField.reset();
}

void TextLabel::_doUpdatingBitmap() {
    // A released label keeps its last picture and size.
    if (!_textField) {
        return;
    }
    // Measuring and rendering take the same limit, so a picture sized by its text matches what is
    // drawn into it.
    const base::toolkit::SizeU textSize = _textField->getPixelSize(_maxWidth);
    // A fixed size replaces the measured one but does not change the width limit of the text.
    _size = _usingFixedSize
                ? _fixedSize
                : Vector2(static_cast<float>(textSize.width), static_cast<float>(textSize.height));
    _calculateLayoutSize();

    _bitmap = std::make_shared<image::ImageData>(std::max(static_cast<unsigned int>(_size.x), 1u),
                                                 std::max(static_cast<unsigned int>(_size.y), 1u),
                                                 image::PixelFormat::RGBA);
    const image::Color background = _textField->getTextFormat().backgroundColor;
    // A background with zero alpha is replaced by all zeros, so its colour channels do not get
    // into the picture.
    if (background.getAlpha() != 0) {
        _bitmap->fillColor(background);
    } else {
        _bitmap->fillColor(image::Color(0u));
    }
    // The text starts at the top left corner of the picture whatever the alignment, which shows
    // when a fixed size leaves room to spare.
    blendClipped(*_bitmap, *renderText(*_textField, _maxWidth), {0, 0});
}

void TextLabel::_doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) {
    const Vector2 topLeft = _topLeft(_size);
    // The picture's size is scaled only here: 60 by 14 at display scale 1.5 gives a quad of 90 by
    // 21 pixels.
    const Vector2 max = topLeft + _size * _dpScale;
    writeTextQuad(_vertexAlpha, *vertices, topLeft, max, _atlasRect, _atlasSize);
    _updateChunk(topLeft, max);
    _expandBounds(topLeft, max);
}

}  // namespace orvex::app::api::gui::component
