/*
 * Converts bitmaps between pixel formats by pairing one shared walk over two bitmaps with a small
 * lambda for each pair of formats. The walk finds the common area and steps through both buffers;
 * the lambda loads a pixel, reshapes it and stores it in the new layout. The destination must
 * already exist, since its own dimensions and pixel size guide the walk. No state outlives a call,
 * and nothing is returned, so a skipped conversion leaves the destination as it was.
 */
#include "image/PixelFormatConverter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "image/ImageData.h"
#include "image/Pixel.h"

namespace orvex::image {
namespace {

using In = const std::uint8_t*;
using Out = std::uint8_t*;
using enum PixelFormat;
using pixel::loadPacked, pixel::loadRGB, pixel::loadRGBA;
using pixel::storePacked, pixel::storeRGB, pixel::storeRGBA;

/// Calls `convertPixel(in, out)` over the area that both bitmaps have.
template <PixelFormat from, PixelFormat to, class ConvertPixel>
void convert(ImageData* destination, const ImageData& source, ConvertPixel convertPixel) {
    const std::size_t inStep = source.getPixelSize();
    const std::size_t outStep = destination->getPixelSize();
    // The steps come from the bitmaps themselves, while the template arguments set the fewest
    // bytes that the lambda may touch. An RGBA load from a one-byte pixel would read three bytes
    // too many, so 1 < 4 ends the call. Larger pixels pass, and the step skips their extra bytes.
    if (inStep < GetPixelSize(from) || outStep < GetPixelSize(to)) {
        return;
    }
    const std::size_t width = std::min(source.getWidth(), destination->getWidth());
    const std::size_t height = std::min(source.getHeight(), destination->getHeight());
    for (std::size_t y = 0; y < height; ++y) {
        // Each row's start is asked for anew, so bytes between the end of one row and the start of
        // the next do not shift the pixels.
        In in = source.getPixel(0, y);
        Out out = destination->getPixel(0, y);
        for (std::size_t x = 0; x < width; ++x, in += inStep, out += outStep) {
            convertPixel(in, out);
        }
    }
}

int scaleChannel(std::uint8_t channel, float factor) {
    // The cast drops the fraction instead of rounding: 201 at a factor of 0.5 gives 100.
    return static_cast<int>(channel * factor);
}

Color premultiplied(Color color) {
    const float alpha = color.getNAlpha();
    return {scaleChannel(color.getRed(), alpha), scaleChannel(color.getGreen(), alpha),
            scaleChannel(color.getBlue(), alpha), color.getAlpha()};
}

Color withAlpha(Color color, std::uint8_t alpha) {
    return {color.getRed(), color.getGreen(), color.getBlue(), alpha};
}

Color grayColor(std::uint8_t luminance, std::uint8_t alpha = Color::kChannelMax) {
    return {luminance, luminance, luminance, alpha};
}

std::uint16_t toRGBA5551(Color color) {
    constexpr int kMaxOf5Bits = 31;
    constexpr float kTo5Bits = Color::_Invert255 * kMaxOf5Bits;
    // Red takes bits 11 to 15, green 6 to 10, blue 1 to 5 and alpha bit 0. Joining them with |
    // works as long as each scaled channel stays below 32; 31, 0 and 0 with an alpha of 7 give
    // 0xF801.
    return scaleChannel(color.getRed(), kTo5Bits) << 11 |
           scaleChannel(color.getGreen(), kTo5Bits) << 6 |
           scaleChannel(color.getBlue(), kTo5Bits) << 1 | (color.getAlpha() != 0);
}

}  // namespace

void PixelFormatConverter::RGBAtoRGB(ImageData* destination, const ImageData& source,
                                     bool premultiply) {
    convert<RGBA, RGB>(destination, source, [premultiply](In in, Out out) {
        // The store drops alpha, so without `premultiply` a pixel keeps its full colour however
        // transparent it was.
        storeRGB(out, premultiply ? premultiplied(loadRGBA(in)) : loadRGBA(in));
    });
}

void PixelFormatConverter::RGBAtoRGBA5551(ImageData* destination, const ImageData& source) {
    convert<RGBA, RGBA5551>(destination, source,
                            [](In in, Out out) { storePacked(out, toRGBA5551(loadRGBA(in))); });
}

void PixelFormatConverter::RGBAtoRGBA4444(ImageData* destination, const ImageData& source) {
    convert<RGBA, RGBA4444>(destination, source, [](In in, Out out) {
        storePacked(out, Color::ConvertColortoRGBA4444(loadRGBA(in)));
    });
}

void PixelFormatConverter::RGBAtoGray(ImageData* destination, const ImageData& source,
                                      bool premultiply) {
    convert<RGBA, Gray>(destination, source, [premultiply](In in, Out out) {
        *out = premultiply ? loadRGBA(in).getGraywithalpha() : loadRGBA(in).getGray();
    });
}

void PixelFormatConverter::RGBtoRGBA(ImageData* destination, const ImageData& source) {
    // The source has no alpha, so `loadRGB` supplies the highest value and the result is opaque.
    convert<RGB, RGBA>(destination, source, [](In in, Out out) { storeRGBA(out, loadRGB(in)); });
}

void PixelFormatConverter::RGBtoRGB565(ImageData* destination, const ImageData& source) {
    convert<RGB, RGB565>(destination, source, [](In in, Out out) {
        storePacked(out, Color::ConvertRGBAtoRGB565(loadRGB(in).getRGBAColor()));
    });
}

void PixelFormatConverter::RGBtoGray(ImageData* destination, const ImageData& source) {
    convert<RGB, Gray>(destination, source, [](In in, Out out) { *out = loadRGB(in).getGray(); });
}

void PixelFormatConverter::GrayToRGBA(ImageData* destination, const ImageData& source) {
    convert<Gray, RGBA>(destination, source,
                        [](In in, Out out) { storeRGBA(out, grayColor(*in)); });
}

void PixelFormatConverter::GrayToRGB(ImageData* destination, const ImageData& source) {
    convert<Gray, RGB>(destination, source, [](In in, Out out) { storeRGB(out, grayColor(*in)); });
}

void PixelFormatConverter::GrayAlphaToRGBA(ImageData* destination, const ImageData& source) {
    // The first byte is the luminance and the second the alpha: 80 and 128 become 80, 80, 80, 128.
    convert<GrayAlpha, RGBA>(destination, source,
                             [](In in, Out out) { storeRGBA(out, grayColor(in[0], in[1])); });
}

void PixelFormatConverter::RGBA4444ToRGBA(ImageData* destination, const ImageData& source) {
    convert<RGBA4444, RGBA>(destination, source, [](In in, Out out) {
        storeRGBA(out, Color::ConvertRGBA4444toColor(loadPacked(in)));
    });
}

void PixelFormatConverter::RGB565ToRGBA(ImageData* destination, const ImageData& source) {
    convert<RGB565, RGBA>(destination, source, [](In in, Out out) {
        storeRGBA(out, Color(Color::ConvertRGB565toRGBA(loadPacked(in))));
    });
}

void PixelFormatConverter::AlphaToRGBA(ImageData* destination, const ImageData& source,
                                       const Color& color) {
    // The colour's channels are stored unscaled, even where the source's alpha is 0.
    convert<Alpha, RGBA>(destination, source,
                         [color](In in, Out out) { storeRGBA(out, withAlpha(color, *in)); });
}

void PixelFormatConverter::AlphaToRGB(ImageData* destination, const ImageData& source,
                                      const Color& color) {
    convert<Alpha, RGB>(destination, source, [color](In in, Out out) {
        // The source's alpha must go in before the scaling, which uses the alpha that the colour
        // carries. The other way round, the colour would be scaled by its own alpha and the
        // source's would be lost in the store.
        storeRGB(out, premultiplied(withAlpha(color, *in)));
    });
}

}  // namespace orvex::image
