#pragma once

#include <cstdint>

#include "geometry/style/StyleBudget.h"

namespace orvex::geometry::style {

/// What the line palettes of all the styles that a view keeps may take together, in bytes,
/// whichever of its maps or overlays reads them, and what those of one style may. A palette is
/// judged by the size of its image before it is built; the device's texture of it takes as much
/// again. Its claim is held by the palette, and given back when the palette has gone. Any thread.
///
/// A palette past either bound is not built, with one error line, and its category is left out of
/// the style's set: its lines and polygons then draw as those of a category that the style does not
/// have, in the set's default collection, a pale yellow line of width 10 with a grey outline. The
/// rest of the style is kept.
class PaletteBudget final : public StyleBudget {
public:
    /// The palettes of one style: 4 MiB, a palette of 2,048 by 512 texels, room for some 16,000
    /// styles of 21 levels or 500 dashes. The local service's busiest style, the base map's, has
    /// five palettes of 2 to 8 KiB, 26 KiB together at the 21 levels of its terrain (a style is a
    /// column a level, and its dashes take two rows), so real styles stay far below it; but a style
    /// of a few kilobytes can have a palette grow to 2,048 a side, 16 MiB, by its dashes alone.
    static constexpr std::uint64_t kMaxStyleBytes = std::uint64_t{4} << 20;

    /// The palettes of all the styles that a view keeps: 32 MiB, eight styles at their bound. The
    /// local service's view keeps 32 KiB of them in its four styles; 32 layers, each with a style
    /// at its bound, would otherwise keep 128 MiB, and as much again in the device.
    static constexpr std::uint64_t kMaxViewBytes = std::uint64_t{32} << 20;

    explicit PaletteBudget(std::uint64_t limit = kMaxViewBytes) : StyleBudget(limit) {}
};

}  // namespace orvex::geometry::style
