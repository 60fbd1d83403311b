#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "base/object/ObjectBase.h"
#include "base/toolkit/Size.h"
#include "geometry/font/IFontManager.h"
#include "geometry/font/TextFormat.h"

namespace orvex::geometry::font {

/// One line of text: set it up, ask for its size, and draw it into an image of that size.
///
/// For one thread at a time, which need not stay the same. Without a font it lays out as empty.
class TextField final : public base::object::ObjectBase<base::object::IObject> {
public:
    static constexpr int kNoLimit = RenderGlyphOption::kNoLimit;

    explicit TextField(std::shared_ptr<IFontManager> fontManager);

    /// A copy knows its size, but lays the text out anew when it is drawn.
    TextField(const TextField& other);
    TextField& operator=(const TextField& other);
    TextField(TextField&&) = default;
    TextField& operator=(TextField&&) = default;

    /// Throws `std::logic_error` if the text is not UTF-8.
    void setText(std::string_view utf8);
    void setText(std::wstring text);
    void setFont(const std::string& font);
    void setSize(std::uint32_t size);
    /// At most 4.
    void setStroke(std::uint32_t stroke);
    /// At least 3.
    void setPadding(std::uint32_t padding);
    void setCharacterSpace(std::uint32_t space);
    void setLineSpace(float space);
    void setAspectRatio(float ratio);
    /// Takes the stroke and the padding as they are.
    void setTextFormat(TextFormat format);

    /// Colours do not invalidate the layout.
    void setColor(const image::Color& color) { _format.color = color; }
    void setStrokeColor(const image::Color& color) { _format.strokeColor = color; }
    void setBackgroundColor(const image::Color& color) { _format.backgroundColor = color; }

    const std::wstring& getText() const { return _text; }
    const TextFormat& getTextFormat() const { return _format; }
    /// The latest layout. Drawing empties its glyphs.
    const TextGlyphsInfo& getGlyphInfo() const { return _glyphInfo; }

    /// The size, padding included. `maxWidth` counts only if the layout is out of date.
    base::toolkit::SizeU getPixelSize(int maxWidth = kNoLimit);

    /// Draws with the padding's top-left corner at `origin`. Pass the `maxWidth` that the size was
    /// asked with. Throws `std::logic_error` unless the image is `RGBA` or `RGBA4444`.
    void drawBitmap(image::ImageData* image, const base::toolkit::PointI& origin,
                    int maxWidth = kNoLimit);

private:
    void _layOut(int maxWidth);

    std::shared_ptr<IFontManager> _fontManager;
    std::wstring _text;
    base::toolkit::SizeU _pixelSize;
    TextFormat _format;
    std::shared_ptr<IFontRenderer> _renderer;
    TextGlyphsInfo _glyphInfo;
    /// The thread that `_renderer` belongs to.
    std::thread::id _renderThread;
    bool _dirty = true;
};

}  // namespace orvex::geometry::font
