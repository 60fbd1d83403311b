/*
 * Gives tests a way to read, count, compare and save pixels, and to match colours with a
 * tolerance. The counting methods share one loop over the picture and read through `at`, so its
 * bounds check covers them too.
 */
#include "support/graphics/Picture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "base/container/ByteArray.h"
#include "image/ImageEncoder.h"

namespace orvex::image {

// It lives in the namespace of `Color` because GoogleTest finds `PrintTo` by argument-dependent
// lookup.
void PrintTo(const Color& color, std::ostream* out) {
    // The literal's size counts its terminator: 1 + 8 + 1 = 10 bytes.
    char text[sizeof "#RRGGBBAA"];
    std::snprintf(text, sizeof text, "#%08X", color.getRGBAColor());
    *out << text;
}

}  // namespace orvex::image

namespace orvex::test {

using image::Color;

namespace {

// The limit is inclusive and applies to each channel alone, alpha included: at tolerance 1, red
// 255 matches 254 but not 253.
bool areNear(Color a, Color b, int tolerance) {
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance &&
           std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

template <class Predicate>
int countPixels(const Picture& picture, Predicate counts) {
    int total = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            total += counts(x, y);
        }
    }
    return total;
}

MATCHER_P2(IsColorNear, color, tolerance, "") {
    return areNear(arg, color, tolerance);
}

}  // namespace

Color Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) {
        throw std::out_of_range("no such pixel");
    }
    const std::uint8_t* pixel = _pixels->getPixel(x, y);
    return Color(pixel[0], pixel[1], pixel[2], pixel[3]);
}

int Picture::count(std::uint32_t rgba, int tolerance) const {
    return countPixels(*this,
                       [&](int x, int y) { return areNear(at(x, y), Color(rgba), tolerance); });
}

int Picture::countDifferences(const Picture& other) const {
    // The loop follows this picture's size, so a smaller `other` makes `at` throw, and a larger
    // one has its excess ignored.
    return countPixels(*this, [&](int x, int y) { return at(x, y) != other.at(x, y); });
}

void Picture::writePng(const std::string& path) const {
    const auto png = image::ImageEncoder().encode(*_pixels, image::ImageFormat::PNG, false);
    std::ofstream(path, std::ios::binary) << png->asText();
}

testing::Matcher<Color> IsColor(std::uint32_t rgba, int tolerance) {
    return IsColorNear(Color(rgba), tolerance);
}

}  // namespace orvex::test
