#pragma once

#include <cstdint>

namespace orvex::geometry::font {

/// How much the font manager keeps. The defaults are the engine's.
struct FontCacheOption {
    /// The fonts that nobody names that the font manager keeps, besides the built-in ones and
    /// those that a view's styles or the host name, which it keeps while they are named. One more
    /// drops the least recently used of them. 0 keeps every font. Eight: those of a view's styles
    /// that went with a change of style, a regular and a bold font for each of four scripts.
    std::uint32_t maxFonts = 8;
    /// The limits of FreeType's cache of sizes and glyph outlines.
    std::uint32_t maxSizes = 8;
    std::uint32_t maxBytes = 4 * 1024 * 1024;
};

}  // namespace orvex::geometry::font
