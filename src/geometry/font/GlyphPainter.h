#pragma once

#include "base/toolkit/Point.h"
#include "geometry/font/Glyph.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::geometry::font {

/// Paints a run with the top-left corner of its rectangle at `origin`, clipped to the image. Both
/// throw `std::logic_error` unless the image is `RGBA` or `RGBA4444`.
void paintGlyphs(image::ImageData& image, const base::toolkit::PointI& origin,
                 const TextGlyphsInfo& info, const RenderBitmapOption& option);
void paintOutlinedGlyphs(image::ImageData& image, const base::toolkit::PointI& origin,
                         const TextGlyphsInfo& info, const RenderBitmapOption& option);

}  // namespace orvex::geometry::font
