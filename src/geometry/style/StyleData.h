#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/Color.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::geometry::style {

namespace pattern {

class IPattern;

/// The images of a pattern line.
struct PatternData {
    std::shared_ptr<image::ImageData> pattern;  ///< Repeated along the line.
    float distance = 0.0f;                      ///< Spacing along the line.
    std::shared_ptr<image::ImageData> symbol;   ///< Optional.
    bool pinStart = false;                      ///< A symbol is pinned at the line's start.
    bool pinEnd = false;                        ///< A symbol is pinned at the line's end.
};

}  // namespace pattern

/// Transparent white: "no colour" in a style, and the background of every baked image.
inline constexpr std::uint32_t kClearColor = 0xFFFFFF00u;

/// The shape of a solid line's ends. Any other value draws a square start and no end.
enum class LineCap : std::uint8_t {
    Round = 0,
    Square = 1,
    None = 2,
    Arrow = 3,       ///< Square start; a pointed arrow head at the end.
    RoundArrow = 4,  ///< Square start; an arrow head with rounded corners at the end.
};

/// The look of a line or polygon at one zoom level. Widths are screen points.
struct StyleData {
    image::Color color{0xFFFFFFFFu};
    float size = 0.0f;        ///< Full width of the body, without the outline.
    float strokeSize = 0.0f;  ///< Width of the outline on each side.
    image::Color strokeColor{kClearColor};
    LineCap cap = LineCap::Round;
    std::int32_t dashId = 0;  ///< 0 is solid; n is the collection's n-th dash, counting from 1.
    std::shared_ptr<pattern::IPattern> pattern;
};

/// A look that applies from `level` up to the next entry's level.
struct PerLevelStyleData {
    std::int32_t level = 0;
    StyleData data;
};

/// Ascending by level.
using PerLevelStyleDatas = std::vector<PerLevelStyleData>;

/// One entry of a collection's dash table.
struct DashStyleData {
    std::vector<std::uint8_t> dashArray;  ///< Alternating on and off lengths, starting with on.
    std::uint8_t scale = 1;
    std::uint8_t prescaled = 0;  ///< 1 when the lengths are already multiplied by `scale`.
    bool inversion = false;      ///< Carried along; the palette does not hold it.
};

}  // namespace orvex::geometry::style
