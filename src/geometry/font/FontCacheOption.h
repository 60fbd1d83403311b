#pragma once

#include <cstdint>

namespace orvex::geometry::font {

/// How much the font manager keeps. The defaults are the engine's.
struct FontCacheOption {
    /// Reaching this many fonts, besides the built-in ones, drops the least recently used.
    std::uint32_t maxFonts = 4;
    /// The limits of FreeType's cache of sizes and glyph outlines.
    std::uint32_t maxSizes = 8;
    std::uint32_t maxBytes = 4 * 1024 * 1024;
};

}  // namespace orvex::geometry::font
