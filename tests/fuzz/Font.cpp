// A font file, as the font manager downloads it: opened, and a run of text in it laid out and
// painted with and without an outline, in the sizes that labels use, and laid out a character at a
// time as a road's name is.

#include "Fuzz.h"
#include "geometry/font/FontRenderer.h"
#include "geometry/font/FtCacheContext.h"
#include "image/ImageData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex::geometry::font;
    using orvex::image::Color;
    using orvex::image::ImageData;
    static const auto context = [] {
        auto made = std::make_shared<FtCacheContext>();
        made->initialize({});
        return made;
    }();
    // A new renderer each time, so that its face closes with it and the next input opens its own.
    const auto renderer = std::make_shared<FontRenderer>();
    renderer->setFtCacheContext(context);
    if (!renderer->loadFontFromMemory(
            "fuzz", orvex::base::container::ByteArray::CopyOf(orvex::fuzz::textOf(data, size)))) {
        return 0;
    }
    const RenderBitmapOption paint{
        .color = Color(0xFF0000FFu), .strokeColor = Color(0x0000FFFFu), .stroke = 2};
    constexpr std::wstring_view kText = L"Ag j\u00e9\uc11c\uc6b8 \u2764\U0001F34F?";
    for (const RenderGlyphOption& option :
         {RenderGlyphOption{.size = 20}, RenderGlyphOption{.size = 40, .stroke = 2},
          RenderGlyphOption{
              .size = 9, .characterSpace = -3, .aspectRatio = 0.5f, .maxWidth = 30}}) {
        TextGlyphsInfo run;
        renderer->renderTextGlyphs(&run, kText, option);
        ImageData image(48, 24, orvex::image::PixelFormat::RGBA);
        renderer->glyphToBitmap(&image, {0, 0}, run, paint);
        renderer->glyphToBitmapWithStroke(&image, {-4, -6}, run, paint);
        renderer->returnTextGlyphsInfo(&run);
        // And a character at a time, as a road's name is.
        TextWork name{.characters = kText.size()};
        for (const wchar_t character : kText) {
            GlyphInfo glyph;
            renderer->renderCharGlyph(&glyph, character, option, nullptr, name);
        }
    }
    return 0;
}
