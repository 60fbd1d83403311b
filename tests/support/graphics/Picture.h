#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "image/Color.h"
#include "image/ImageData.h"

namespace orvex::image {
void PrintTo(const Color& color, std::ostream* out);
}

namespace orvex::test {

/// What was on a surface, with its origin at the top left.
class Picture {
public:
    /// An RGBA bitmap, the right way up.
    explicit Picture(std::shared_ptr<image::ImageData> pixels) : _pixels(std::move(pixels)) {}

    int width() const { return static_cast<int>(_pixels->getWidth()); }
    int height() const { return static_cast<int>(_pixels->getHeight()); }

    /// Throws `std::out_of_range` outside the picture.
    image::Color at(int x, int y) const;

    /// How many pixels are within `tolerance` of 0xRRGGBBAA in every channel.
    int count(std::uint32_t rgba, int tolerance = 0) const;

    /// How many pixels differ between two pictures of one size.
    int countDifferences(const Picture& other) const;

    void writePng(const std::string& path) const;

private:
    std::shared_ptr<image::ImageData> _pixels;
};

/// Matches a colour that is within `tolerance` of 0xRRGGBBAA in every channel.
testing::Matcher<image::Color> IsColor(std::uint32_t rgba, int tolerance = 1);

}  // namespace orvex::test
