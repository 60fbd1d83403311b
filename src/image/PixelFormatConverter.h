#pragma once

#include "image/Color.h"

namespace orvex::image {

class ImageData;

/// Copies a bitmap into an existing one of another pixel format. Only the area that both have is
/// converted, and nothing is if a bitmap's pixels are smaller than those that the function names.
class PixelFormatConverter {
public:
    static void RGBAtoRGB(ImageData* destination, const ImageData& source, bool premultiply);
    /// Any alpha above 0 becomes opaque.
    static void RGBAtoRGBA5551(ImageData* destination, const ImageData& source);
    static void RGBAtoRGBA4444(ImageData* destination, const ImageData& source);
    static void RGBAtoGray(ImageData* destination, const ImageData& source, bool premultiply);

    static void RGBtoRGBA(ImageData* destination, const ImageData& source);
    static void RGBtoRGB565(ImageData* destination, const ImageData& source);
    static void RGBtoGray(ImageData* destination, const ImageData& source);

    static void GrayToRGBA(ImageData* destination, const ImageData& source);
    static void GrayToRGB(ImageData* destination, const ImageData& source);
    static void GrayAlphaToRGBA(ImageData* destination, const ImageData& source);

    static void RGBA4444ToRGBA(ImageData* destination, const ImageData& source);
    static void RGB565ToRGBA(ImageData* destination, const ImageData& source);

    /// The colour with the source's alpha in place of its own.
    static void AlphaToRGBA(ImageData* destination, const ImageData& source, const Color& color);
    /// The colour over black, by the source's alpha.
    static void AlphaToRGB(ImageData* destination, const ImageData& source, const Color& color);
};

}  // namespace orvex::image
