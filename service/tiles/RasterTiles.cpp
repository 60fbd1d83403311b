/*
 * Paints a tile as a 256-pixel picture in the day colours, over a canvas filled with the ground's.
 * Features are drawn in the order in which the atlas returns them, so later ones cover earlier
 * ones.
 */
#include "service/style/Canvas.h"
#include "service/style/Styles.h"
#include "service/tiles/Tiles.h"

namespace orvex::service {

namespace {

constexpr int kSide = 256;
// 256 pixels over 8192 units make one pixel 32 units, which is one point.
constexpr double kPixelsPerUnit = kSide / (2 * Tile::kHalfSide);

/// Roads just outside the tile reach into it with their width.
constexpr double kMargin = 24 * Tile::kUnitsPerPoint;

std::vector<Path> toPixels(const Feature& feature, const Tile& tile) {
    std::vector<Path> paths;
    for (const Path& world : feature.paths) {
        for (Point& p : paths.emplace_back(tile.local(world))) {
            // Tile y grows to the north but picture y grows downwards, so (-4096, 4096) becomes
            // pixel (0, 0).
            p = {(p.x + Tile::kHalfSide) * kPixelsPerUnit,
                 (Tile::kHalfSide - p.y) * kPixelsPerUnit};
        }
    }
    return paths;
}

}  // namespace

std::string makeRasterTile(const Atlas& atlas, const Tile& tile) {
    Canvas canvas(kSide, kSide, colourOf(Kind::Ground, Theme::Day));
    const Box reach = tile.bounds().grown(kMargin * tile.unit());
    for (const Feature* feature : atlas.find(reach, tile.level())) {
        const Kind kind = feature->kind;
        if (isArea(kind)) {
            canvas.fill(toPixels(*feature, tile), colourOf(kind, Theme::Day));
        } else if (isLine(kind)) {
            // Style widths are for a scale of 2, and this picture has one pixel per point, hence
            // the half.
            canvas.stroke(toPixels(*feature, tile)[0], widthOf(kind, tile.level()) / 2,
                          colourOf(kind, Theme::Day));
        }
    }
    return canvas.toPng();
}

}  // namespace orvex::service
