#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/object/IObject.h"
#include "base/toolkit/Point.h"
#include "geometry/font/Glyph.h"

namespace orvex::base::container {
class ByteArray;
}
namespace orvex::image {
class ImageData;
}

namespace orvex::geometry::font {

/// Shapes and paints text in one font. A character that the font lacks is taken from the emoji
/// font, or else shown as "?". A renderer belongs to one thread, and keeps its font usable for as
/// long as it lives.
class IFontRenderer : public base::object::IObject {
public:
    virtual void release() = 0;
    virtual bool isLoaded() const = 0;

    /// Opens a font file, whose bytes must not change afterwards. If a font of that name is open
    /// already, that one is used.
    virtual bool loadFontFromMemory(const std::string& name,
                                    std::shared_ptr<base::container::ByteArray> bytes) = 0;

    /// At the size of the latest glyph.
    virtual int getFaceMaxAscender() const = 0;
    virtual int getFaceMinDescender() const = 0;

    /// Lays `text` out into `info`, replacing what that held. Once the work of this thread is
    /// stopped (`base::command::isWorkStopped`), it lays out no further glyph, and shapes no
    /// character.
    virtual void renderTextGlyphs(TextGlyphsInfo* info, std::wstring_view text,
                                  const RenderGlyphOption& option) = 0;

    /// Shapes one character; false if it has no glyph. `previous` is the glyph before it, or null.
    virtual bool renderCharGlyph(GlyphInfo* info, wchar_t character,
                                 const RenderGlyphOption& option, const GlyphInfo* previous) = 0;
    /// The same for one character of a text that is laid out a character at a time: what the
    /// rasteriser does for it is counted in `text`, and bounded for all its characters together as
    /// a run's is.
    virtual bool renderCharGlyph(GlyphInfo* info, wchar_t character,
                                 const RenderGlyphOption& option, const GlyphInfo* previous,
                                 TextWork& text) = 0;

    /// Paints a run with the top-left corner of its rectangle at `origin`, clipped to the image.
    /// Throws `std::logic_error` unless the image is `RGBA` or `RGBA4444`.
    virtual void glyphToBitmap(image::ImageData* image, const base::toolkit::PointI& origin,
                               const TextGlyphsInfo& info,
                               const RenderBitmapOption& option) const = 0;
    virtual void glyphToBitmapWithStroke(image::ImageData* image,
                                         const base::toolkit::PointI& origin,
                                         const TextGlyphsInfo& info,
                                         const RenderBitmapOption& option) const = 0;

    /// A renderer of the same font, for another thread.
    virtual std::shared_ptr<IFontRenderer> copyRenderer() const = 0;

    /// Lets go of the run's glyphs early; its destructor would too.
    virtual void returnTextGlyphsInfo(TextGlyphsInfo* info) const = 0;
};

}  // namespace orvex::geometry::font
