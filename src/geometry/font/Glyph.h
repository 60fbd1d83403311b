#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/toolkit/Rectangle.h"
#include "image/Color.h"

namespace orvex::geometry::font {

/// A finished glyph. Immutable, and shared between the cache and every text that shows it, on any
/// thread. It needs nothing of the font that it came from.
struct GlyphBitmap {
    int left = 0;  ///< From the pen to the first column.
    int top = 0;   ///< From the baseline up to the first row.
    int width = 0;
    int rows = 0;
    int advance = 0;  ///< How far the glyph moves the pen.
    /// Whether a pixel is blue, green, red and alpha, rather than one byte of coverage.
    bool isColor = false;
    std::vector<std::uint8_t> pixels;  ///< Rows from the top, without padding.
};

/// The bitmaps of one character.
struct FT_GlyphPair {
    std::shared_ptr<const GlyphBitmap> fill;
    std::shared_ptr<const GlyphBitmap> outline;  ///< Empty in text without an outline.
};

/// How far a face reaches from the baseline at one size, in pixels, y up.
struct FaceVerticalLimits {
    int maxAscender = 0;
    int minDescender = 0;
};

/// How to shape text. Lengths are pixels.
struct RenderGlyphOption {
    static constexpr int kNoLimit = -1;

    int size = 0;
    int characterSpace = 0;
    float aspectRatio = 1.0f;
    int stroke = 0;           ///< Outline width; 0 or less for none.
    int maxWidth = kNoLimit;  ///< A longer run is cut short and ends in "...".
};

/// How to paint shaped text. The lengths must be those that it was shaped with.
struct RenderBitmapOption {
    int characterSpace = 0;
    image::Color color{};
    image::Color strokeColor{};
    int stroke = 0;
};

/// A run of text, laid out on one line.
struct TextGlyphsInfo {
    std::vector<FT_GlyphPair> glyphs;
    /// For each glyph, how far it moved the pen, the character space before it included; 0 for
    /// those that lie in the room kept for an ellipsis that was not needed.
    std::vector<std::uint16_t> advances;
    /// The run's extent. y is its lowest point relative to the baseline, y up.
    base::toolkit::RectangleI rect{0, 0, 0, 0};
};

/// One character on its own, for text that follows a line.
struct GlyphInfo {
    FT_GlyphPair glyphs;
    wchar_t code = 0;  ///< For the caller to fill.
    /// From the pen to the bitmap's right edge, and from the face's descender to its ascender.
    base::toolkit::RectangleI box{0, 0, 0, 0};
    int rows = 0;  ///< Of the outline, if there is one.
    int left = 0;  ///< Of the outline plus its width, if there is one.
    int top = 0;   ///< Of the fill.
};

/// What the glyphs of one text have had FreeType's rasteriser do so far, which the renderer bounds
/// for the text as a whole: a run, or a text that its caller lays out one character at a time, as a
/// road's name is, passing the same record for each of them.
struct TextWork {
    std::size_t characters = 0;  ///< Of the whole text, for the error that it may need.
    std::size_t glyphs = 0;      ///< Laid out so far.
    /// What the rasteriser has done so far for the glyphs drawn anew.
    std::uint64_t rasterised = 0;
    /// Whether a glyph has been left out because the rasteriser would pass the text's bound.
    bool isRasterCut = false;
    /// What FreeType has composed so far for the colour glyphs drawn anew.
    std::uint64_t composed = 0;
    /// Whether a glyph has been left out because composing would pass the text's bound.
    bool isComposeCut = false;
};

}  // namespace orvex::geometry::font
