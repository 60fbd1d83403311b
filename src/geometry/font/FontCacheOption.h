#pragma once

#include <cstdint>

namespace orvex::geometry::font {

/// How much the font manager keeps. The defaults are the engine's.
struct FontCacheOption {
    /// The fonts, besides the built-in ones, that the font manager keeps: as many as a view's
    /// styles may name, so that no font of a view evicts another of the same view. One more drops
    /// the least recently used. 0 keeps every font. A view's styles may name eight: a regular and
    /// a bold font for each of four scripts.
    std::uint32_t maxFonts = 8;
    /// The limits of FreeType's cache of sizes and glyph outlines.
    std::uint32_t maxSizes = 8;
    std::uint32_t maxBytes = 4 * 1024 * 1024;
};

}  // namespace orvex::geometry::font
