/*
 * Stateless helpers for painting styles into images: they make the blank canvas, bring a source
 * image to RGBA, and turn texel positions and lengths into the values that vertices and palettes
 * carry.
 */
#include "geometry/style/Baking.h"

#include "geometry/style/StyleData.h"
#include "image/PixelFormatConverter.h"
#include "math/Truncate.h"

namespace orvex::geometry::style {

std::shared_ptr<image::ImageData> makeClearImage(std::uint32_t width, std::uint32_t height,
                                                 image::PixelFormat format) {
    auto result = std::make_shared<image::ImageData>(width, height, format);
    result->fillColor(image::Color(kClearColor));
    return result;
}

std::shared_ptr<image::ImageData> toRgba(const std::shared_ptr<image::ImageData>& source) {
    using image::PixelFormat;
    using Converter = image::PixelFormatConverter;

    // No copy is made here, so painting on the result would also change the source.
    if (source->getPixelFormat() == PixelFormat::RGBA) {
        return source;
    }
    // Cleared before the switch, so a format without a case still yields defined pixels at the
    // source's size.
    auto result = makeClearImage(source->getWidth(), source->getHeight());
    switch (source->getPixelFormat()) {
        case PixelFormat::Gray:
            Converter::GrayToRGBA(result.get(), *source);
            break;
        case PixelFormat::GrayAlpha:
            Converter::GrayAlphaToRGBA(result.get(), *source);
            break;
        case PixelFormat::RGB:
            Converter::RGBtoRGBA(result.get(), *source);
            break;
        case PixelFormat::RGB565:
            Converter::RGB565ToRGBA(result.get(), *source);
            break;
        case PixelFormat::RGBA4444:
            Converter::RGBA4444ToRGBA(result.get(), *source);
            break;
        default:
            break;
    }
    return result;
}

math::Vector2f texelCenter(const image::ImageData& image, int x, int y) {
    // The added half moves from the texel's edge to its centre: in an image 4 texels wide, x = 0
    // gives 0.125 and x = 3 gives 0.875.
    return {(static_cast<float>(x) + 0.5f) / static_cast<float>(image.getWidth()),
            (static_cast<float>(y) + 0.5f) / static_cast<float>(image.getHeight())};
}

std::uint8_t lowByte(double value) {
    // The value passes through a 32-bit integer because C++ leaves a direct conversion from a
    // double beyond the byte's range undefined. 300.7 becomes 300, then 44.
    return static_cast<std::uint8_t>(math::truncateTo<std::int32_t>(value));
}

}  // namespace orvex::geometry::style
