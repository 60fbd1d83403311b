#pragma once

#include <cstdint>
#include <string>

#include "image/Color.h"

namespace orvex::geometry::font {

/// How one line of text looks. Lengths are pixels. The alpha of the two text colours is not used.
struct TextFormat {
    std::string font;  ///< Empty for the default font.
    std::uint32_t size = 14;
    image::Color color{0xFFFFFFFFu};
    std::uint32_t stroke = 0;  ///< Outline width; 0 for none.
    image::Color strokeColor{0xFFFFFF00u};
    std::uint32_t characterSpace = 0;  ///< Added after each glyph.
    float lineSpace = 1.0f;            ///< For whoever stacks lines; a single line ignores it.
    float aspectRatio = 1.0f;          ///< Horizontal stretch of the glyphs.
    std::uint32_t padding = 1;         ///< Empty margin on every side.
    image::Color backgroundColor{0xFFFFFF00u};  ///< For the caller to paint.
};

}  // namespace orvex::geometry::font
