#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

namespace orvex::geometry::font {

/// The bytes of FreeType's smooth rasteriser's pool of cells, which it renders an outline into a
/// band of rows at a time: a band that needs more cells than the pool holds is halved and drawn
/// again.
inline constexpr std::uint64_t kRasterPoolBytes = 16384;
/// The bytes of one cell of that pool: its column, cover, area and the next cell of its row.
inline constexpr std::uint64_t kRasterCellBytes = 24;

/// What FreeType's smooth rasteriser does to render `outline`, in its 64ths of a pixel, as steps
/// from one cell to the next. It renders the outline's rows in bands that fit its pool, so a band
/// holds about `kRasterPoolBytes` / `kRasterCellBytes` of the cells that the edges cross; each band
/// walks every edge that reaches into it over the edge's whole length, and looks at every other
/// edge once. So an outline whose many edges each run its whole height, such as a zigzag, costs
/// about its edges times its rows, squared, over the pool: the work grows with the square of its
/// size, where a letter's short edges grow it little more than their length. Curves are counted by
/// their control polygons, which are longer than the curves, and the pieces that FreeType cuts
/// them into. Linear in the outline's points.
std::uint64_t rasterWorkOf(const FT_Outline& outline);

}  // namespace orvex::geometry::font
