/*
 * Paints a laid-out run of glyphs into an image, pixel by pixel. The two entry points pick a pixel
 * format once, and the run's loop then carries a pen from glyph to glyph along one baseline. Each
 * bitmap goes through one clipping loop, which loads a pixel, hands it to a blend function and
 * stores the result. In an outlined run a glyph's outline is painted before its fill, which relies
 * on finding it there. Positions are 64 bits wide, so that sums of int offsets do not overflow.
 */
#include "geometry/font/GlyphPainter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "image/ImageData.h"

namespace orvex::geometry::font {
namespace {

using image::Color;
using image::ImageData;

constexpr std::uint8_t kOpaque = 255;

// Four bytes in the order that an RGBA image holds them: `Rgba8888::store` copies them as they
// lie, and `paintFill` takes the size as the step between a colour glyph's pixels. Neither the
// order nor the size can change alone.
struct Pixel {
    std::uint8_t red, green, blue, alpha;
};

Pixel toPixel(const Color& color) {
    return {color.getRed(), color.getGreen(), color.getBlue(), color.getAlpha()};
}

/// The colour that is `weight` 255ths `front` and the rest `back`, with the given alpha.
Pixel mix(Pixel front, Pixel back, int weight, int alpha) {
    // Most pixels of a glyph, and of what lies below it, are clear or solid: either colour whole.
    const auto clamped = static_cast<std::uint8_t>(std::min<int>(alpha, kOpaque));
    // This shortcut and the next give what the division below would. The alpha of `front` is not
    // read: its strength comes from `weight` alone.
    if (weight == 0) {
        return {back.red, back.green, back.blue, clamped};
    }
    if (weight == kOpaque) {
        return {front.red, front.green, front.blue, clamped};
    }
    const auto channel = [weight](int a, int b) {
        // Rounds down: 200 over 100 at weight 128 gives (25600 + 12700) / 255 = 150. The weight
        // must lie in 0 to 255, or the result may not fit a byte.
        return static_cast<std::uint8_t>((a * weight + b * (kOpaque - weight)) / kOpaque);
    };
    return {channel(front.red, back.red), channel(front.green, back.green),
            channel(front.blue, back.blue), clamped};
}

struct Rgba8888 {
    static constexpr int kBytes = 4;

    static Pixel load(const std::uint8_t* at) { return {at[0], at[1], at[2], at[3]}; }
    static void store(std::uint8_t* at, Pixel pixel) { std::memcpy(at, &pixel, kBytes); }

    /// The outline goes behind what is there, so that it does not eat into the previous glyph.
    static Pixel addOutline(Pixel below, Pixel color, int coverage) {
        // The weight is the alpha already there: a pixel of alpha 255 keeps its colour, and one of
        // alpha 0 takes the outline's colour with `coverage` as its alpha.
        return mix(below, color, below.alpha, std::max<int>(below.alpha, coverage));
    }
};

struct Rgba4444 {
    static constexpr int kBytes = 2;

    static Pixel load(const std::uint8_t* at) {
        std::uint16_t packed;
        // Copied, since a byte pointer need not be aligned for a 16-bit read.
        std::memcpy(&packed, at, kBytes);
        return toPixel(Color::ConvertRGBA4444toColor(packed));
    }
    static void store(std::uint8_t* at, Pixel pixel) {
        const std::uint16_t packed =
            Color::ConvertColortoRGBA4444(Color(pixel.red, pixel.green, pixel.blue, pixel.alpha));
        std::memcpy(at, &packed, kBytes);
    }

    // Here the outline goes in front, by its coverage: 0 leaves the colour below, 255 replaces it.
    // The alpha is never lowered.
    static Pixel addOutline(Pixel below, Pixel color, int coverage) {
        return mix(color, below, coverage, std::max<int>(below.alpha, coverage));
    }
};

/// Replaces each image pixel under `bitmap`, whose first pixel lies at (left, top), with
/// `blend(pixel, offset)`; the offset counts the bitmap's pixels row by row.
template <typename Format, typename Blend>
void blendBitmap(ImageData& image, std::int64_t left, std::int64_t top, const GlyphBitmap& bitmap,
                 Blend blend) {
    // A bitmap 10 wide at left = -3 in an image 5 wide gives columns 3 to 7, which land on image
    // columns 0 to 4.
    const std::int64_t firstColumn = std::max<std::int64_t>(-left, 0);
    const std::int64_t endColumn = std::min<std::int64_t>(bitmap.width, image.getWidth() - left);
    const std::int64_t endRow = std::min<std::int64_t>(bitmap.rows, image.getHeight() - top);
    // Rows out of range end the loop by themselves, but without this check `getPixel` would be
    // asked for a column outside the image.
    if (firstColumn >= endColumn) {
        return;
    }
    for (std::int64_t row = std::max<std::int64_t>(-top, 0); row < endRow; ++row) {
        std::uint8_t* at = image.getPixel(left + firstColumn, top + row);
        // Counts whole bitmap rows, clipped columns included, as the source pixels are stored.
        const std::int64_t rowOffset = row * bitmap.width;
        for (std::int64_t column = firstColumn; column < endColumn; ++column) {
            Format::store(at, blend(Format::load(at), rowOffset + column));
            at += Format::kBytes;
        }
    }
}

/// Lays a glyph over the image: in `color`, or in its own colours if it has any.
template <typename Format>
void paintFill(ImageData& image, std::int64_t left, std::int64_t top, const GlyphBitmap& fill,
               Pixel color) {
    const std::uint8_t* source = fill.pixels.data();
    const auto over = [](Pixel front, Pixel below, int coverage) {
        // The alphas add up, and `mix` caps the sum: 200 below and a coverage of 100 give 255.
        return mix(front, below, coverage, below.alpha + coverage);
    };
    if (fill.isColor) {
        blendBitmap<Format>(image, left, top, fill, [=](Pixel below, std::int64_t offset) {
            // The offset counts pixels, so it is scaled to bytes here. The glyph's own alpha
            // serves as the coverage.
            const std::uint8_t* bgra = source + offset * sizeof(Pixel);
            return over({bgra[2], bgra[1], bgra[0], kOpaque}, below, bgra[3]);
        });
    } else {
        blendBitmap<Format>(image, left, top, fill, [=](Pixel below, std::int64_t offset) {
            return over(color, below, source[offset]);
        });
    }
}

std::int64_t baselineOf(const base::toolkit::PointI& origin, const TextGlyphsInfo& info) {
    // `rect.y` points up from the baseline and image rows run down: with y = -5 and height = 20,
    // the baseline lies 15 rows below the origin.
    return std::int64_t{origin.y} + info.rect.y + info.rect.height;
}

const GlyphBitmap& outlineOf(const FT_GlyphPair& pair) {
    return pair.outline ? *pair.outline : *pair.fill;
}

template <typename Format>
void paintRun(ImageData& image, const base::toolkit::PointI& origin, const TextGlyphsInfo& info,
              const RenderBitmapOption& option) {
    const std::int64_t baseline = baselineOf(origin, info);
    std::int64_t pen = origin.x;
    for (const FT_GlyphPair& pair : info.glyphs) {
        // Read without a check, so each glyph of a run must have a fill.
        const GlyphBitmap& fill = *pair.fill;
        paintFill<Format>(image, pen + fill.left, baseline - fill.top, fill, toPixel(option.color));
        pen += std::int64_t{option.characterSpace} + fill.advance;
    }
}

template <typename Format>
void paintOutlinedRun(ImageData& image, const base::toolkit::PointI& origin,
                      const TextGlyphsInfo& info, const RenderBitmapOption& option) {
    // The pen's start below reads the first glyph.
    if (info.glyphs.empty()) {
        return;
    }
    const Pixel color = toPixel(option.color);
    const Pixel strokeColor = toPixel(option.strokeColor);
    const std::int64_t stroke = option.stroke;
    const std::int64_t baseline = baselineOf(origin, info);
    // A first glyph that reaches back past the pen, like "j", moves the whole run along.
    std::int64_t pen =
        origin.x - std::min<std::int64_t>(outlineOf(info.glyphs[0]).left + stroke, 0);

    for (const FT_GlyphPair& pair : info.glyphs) {
        const GlyphBitmap& fill = *pair.fill;
        const GlyphBitmap& outline = outlineOf(pair);
        const std::int64_t outlineLeft = std::max<std::int64_t>(pen + stroke + outline.left, 0);
        // Keeps the fill in place within its outline, even where that was held at column 0: with
        // `outline.left` -1 and `fill.left` 1, it starts 2 columns further right.
        const std::int64_t fillLeft = outlineLeft + fill.left - outline.left;

        // Colour glyphs get no outline. The other branch reads one byte per pixel, which does not
        // fit their four.
        if (fill.isColor) {
            paintFill<Format>(image, fillLeft, baseline - fill.top, fill, color);
        } else {
            blendBitmap<Format>(image, outlineLeft, baseline - outline.top, outline,
                                [=, ring = outline.pixels.data()](Pixel below, std::int64_t i) {
                                    return Format::addOutline(below, strokeColor, ring[i]);
                                });
            blendBitmap<Format>(image, fillLeft, baseline - fill.top, fill,
                                [=, body = fill.pixels.data()](Pixel below, std::int64_t i) {
                                    // Blends the text colour with the outline's rather than with
                                    // the image, and makes the pixel opaque. Where the fill has no
                                    // coverage, what the outline's pass left must stay, so that
                                    // pass comes first.
                                    return body[i] ? mix(color, strokeColor, body[i], kOpaque)
                                                   : below;
                                });
        }
        pen += std::int64_t{option.characterSpace} + fill.advance;
    }
}

bool isPacked(const ImageData& image) {
    switch (image.getPixelFormat()) {
        case image::PixelFormat::RGBA:
            return false;
        case image::PixelFormat::RGBA4444:
            return true;
        default:
            // Thrown before any pixel is touched, as the format is checked before painting starts.
            throw std::logic_error("Not implemented");
    }
}

}  // namespace

void paintGlyphs(ImageData& image, const base::toolkit::PointI& origin, const TextGlyphsInfo& info,
                 const RenderBitmapOption& option) {
    // Both instances share one signature, so the choice is made once for a run and not for each
    // pixel.
    const auto paint = isPacked(image) ? paintRun<Rgba4444> : paintRun<Rgba8888>;
    paint(image, origin, info, option);
}

void paintOutlinedGlyphs(ImageData& image, const base::toolkit::PointI& origin,
                         const TextGlyphsInfo& info, const RenderBitmapOption& option) {
    const auto paint = isPacked(image) ? paintOutlinedRun<Rgba4444> : paintOutlinedRun<Rgba8888>;
    paint(image, origin, info, option);
}

}  // namespace orvex::geometry::font
