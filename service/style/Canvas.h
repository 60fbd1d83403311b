#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "service/data/Geometry.h"

namespace orvex::service {

using Colour = std::uint32_t;  ///< 0xRRGGBBAA.

/// A closed ring.
Path circle(Point centre, double radius);

/// Paints smooth-edged shapes, for icons and raster tiles. Units are pixels and y points down.
class Canvas {
public:
    Canvas(int width, int height, Colour background);

    /// Fills what the closed rings wind around; a ring that runs the other way is a hole.
    void fill(const std::vector<Path>& rings, Colour colour);

    /// With round ends and corners.
    void stroke(const Path& line, double width, Colour colour);

    std::string toPng() const;

private:
    void _blend(int x, int y, Colour colour, double coverage);

    int _width;
    int _height;
    std::vector<std::array<std::uint8_t, 4>> _pixels;
};

}  // namespace orvex::service
