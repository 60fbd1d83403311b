#pragma once

#include <cstdint>
#include <string>

#include "geometry/font/TextFormat.h"
#include "image/Color.h"

namespace orvex::app::api::label::style {

/// How one line of a label's text is drawn.
struct TextLineStyleData {
    std::string font;  ///< Empty for the default font.
    float charSpace = 0.0f;
    float lineSpace = 1.0f;
    float aspectRatio = 1.0f;
    image::Color fontColor;
    std::uint32_t fontSize = 14;
    float strokeThickness = 0.0f;  ///< In pixels; 0 for no outline.
    image::Color strokeColor;

    /// A negative spacing becomes 0, and a line spacing of 1 or less becomes 1.
    geometry::font::TextFormat toGeometryData() const;
};

}  // namespace orvex::app::api::label::style
