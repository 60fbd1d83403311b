/*
 * Rasterises closed rings into an RGBA buffer and encodes it as PNG. `fill` measures how much of
 * each pixel the rings cover and blends the colour in by that share; `stroke` turns a line into
 * circles and rectangles and leaves them to `fill`. Each call paints over what is there, so the
 * order of calls shows in the picture.
 */
#include "service/style/Canvas.h"

#include <png.h>

#include <numbers>
#include <stdexcept>

namespace orvex::service {

namespace {

// Coverage is sampled at this many heights within a pixel row, while along the row it is exact.
constexpr int kSamplesPerRow = 4;

std::array<std::uint8_t, 4> channelsOf(Colour c) {
    return {std::uint8_t(c >> 24), std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)};
}

/// Adds to each pixel of a row the share of it that the rings cover at the height `y`.
void sampleRow(const std::vector<Path>& rings, double y, std::vector<double>& coverage) {
    std::vector<std::pair<double, int>> crossings;
    for (const Path& ring : rings) {
        for (std::size_t i = 1; i < ring.size(); ++i) {
            const Point a = ring[i - 1];
            const Point b = ring[i];
            // Counting only one end as inside makes a corner that lies exactly on `y` count once
            // where the ring passes through. Level edges never pass the test, so the division
            // below cannot be by zero.
            if ((a.y <= y) != (b.y <= y)) {
                const double x = mix(a, b, (y - a.y) / (b.y - a.y)).x;
                // A crossing beside the picture is moved to its border instead of dropped, because
                // it still changes the winding of the pixels after it.
                crossings.emplace_back(std::clamp<double>(x, 0, coverage.size()),
                                       a.y < b.y ? 1 : -1);
            }
        }
    }
    std::ranges::sort(crossings);
    int winding = 0;
    double from = 0;
    for (const auto& [to, direction] : crossings) {
        for (int x = int(from); winding != 0 && x < to; ++x) {
            // A span from 1.25 to 3 gives pixel 1 a share of 0.75 and pixel 2 a share of 1, each
            // divided by the number of samples.
            coverage[x] +=
                (std::min<double>(x + 1, to) - std::max<double>(x, from)) / kSamplesPerRow;
        }
        winding += direction;
        from = to;
    }
}

}  // namespace

Path circle(Point centre, double radius) {
    const int steps = 8 + int(radius * 3);
    Path ring;
    for (int i = 0; i <= steps; ++i) {
        // The modulo brings the last point back to angle 0, so it equals the first exactly and the
        // ring is closed. A radius of 16 gives 56 steps and 57 points.
        const double angle = 2 * std::numbers::pi * (i % steps) / steps;
        ring.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    return ring;
}

Canvas::Canvas(int width, int height, Colour background)
    : _width(width),
      _height(height),
      _pixels(std::size_t(width) * height, channelsOf(background)) {}

void Canvas::fill(const std::vector<Path>& rings, Colour colour) {
    Box bounds;
    for (const Path& ring : rings) {
        for (Point point : ring) {
            bounds.add(point);
        }
    }
    std::vector<double> coverage;
    for (int y = int(std::clamp<double>(bounds.min.y, 0, _height)); y < _height && y < bounds.max.y;
         ++y) {
        coverage.assign(_width, 0);
        for (int sample = 0; sample < kSamplesPerRow; ++sample) {
            sampleRow(rings, y + (sample + 0.5) / kSamplesPerRow, coverage);
        }
        for (int x = 0; x < _width; ++x) {
            if (coverage[x] > 0) {
                // Rounding errors can carry the sum of shares slightly above 1.
                _blend(x, y, colour, std::min(coverage[x], 1.0));
            }
        }
    }
}

void Canvas::stroke(const Path& line, double width, Colour colour) {
    const double radius = width / 2;
    std::vector<Path> rings;
    // Clipping to a box larger by the line's width keeps the round ends of cut pieces out of the
    // picture.
    for (const Passage& passage :
         clipLine(line, Box{{}, {1.0 * _width, 1.0 * _height}}.grown(width))) {
        Point a = passage.points.front();
        // On the first turn `a` equals `b`, so only the circle is added; the test also prevents a
        // division by zero.
        for (Point b : passage.points) {
            rings.push_back(circle(b, radius));
            if (const double step = distance(a, b); step > 0) {
                // This offset is square to the segment and `radius` long: from (0, 0) to (10, 0)
                // with radius 2 it is (0, -2). The rectangle then runs the same way round as the
                // circles, so overlaps add to the winding and do not cancel into holes.
                const double dx = (b.y - a.y) * radius / step;
                const double dy = (a.x - b.x) * radius / step;
                rings.push_back({{a.x + dx, a.y + dy},
                                 {b.x + dx, b.y + dy},
                                 {b.x - dx, b.y - dy},
                                 {a.x - dx, a.y - dy},
                                 {a.x + dx, a.y + dy}});
            }
            a = b;
        }
    }
    // Filling all pieces at once paints their overlaps only once, which matters for translucent
    // colours.
    fill(rings, colour);
}

std::string Canvas::toPng() const {
    png_image image{.version = PNG_IMAGE_VERSION,
                    .width = png_uint_32(_width),
                    .height = png_uint_32(_height),
                    .format = PNG_FORMAT_RGBA};
    // This is an upper limit; the write replaces it with the true length, to which the result is
    // cut.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, _pixels.data(), 0, nullptr)) {
        throw std::runtime_error(image.message);
    }
    return bytes.substr(0, size);
}

void Canvas::_blend(int x, int y, Colour colour, double coverage) {
    auto& pixel = _pixels[std::size_t(y) * _width + x];
    const auto paint = channelsOf(colour);
    const double above = coverage * paint[3] / 255;
    const double below = (1 - above) * pixel[3] / 255;
    // Channels are not premultiplied, hence the division by the total opacity. Half-covering
    // opaque black with opaque white gives 128 at alpha 255. Testing `above` avoids 0 / 0 where
    // paint and pixel are both transparent.
    for (int channel = 0; channel < 3 && above > 0; ++channel) {
        pixel[channel] = std::uint8_t(
            std::lround((paint[channel] * above + pixel[channel] * below) / (above + below)));
    }
    pixel[3] = std::uint8_t(std::lround(255 * (above + below)));
}

}  // namespace orvex::service
