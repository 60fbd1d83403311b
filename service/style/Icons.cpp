/*
 * Draws the POI icons from a table of strokes and packs them side by side into one PNG sheet, with
 * a selector that maps each class name to its rectangle. `poiColour` reads the same table, so a
 * colour taken from it matches the icon's disc. Table entries and `kPoiClasses` correspond by
 * position alone.
 */
#include "service/style/Icons.h"

#include "base/toolkit/Base64.h"
#include "service/Json.h"
#include "service/data/Feature.h"

namespace orvex::service {

namespace {

// The side of an icon's cell at scale 1. It leaves half a unit around the white disc, which is 35
// across.
constexpr double kIconSide = 36;
constexpr Colour kWhite = 0xFFFFFFFF;

/// White strokes on a coloured disc of radius 16, with y pointing down.
struct Icon {
    Colour colour;
    double strokeWidth;
    std::vector<Path> strokes;
};

const Icon& iconOf(std::size_t poiClass) {
    // Built on the first call and then shared. A class added without an icon still compiles and
    // gets colour 0 and no strokes. The index is not checked, so it must be below
    // `kPoiClasses.size()`.
    static const std::array<Icon, kPoiClasses.size()> icons{{
        {0x7583A0FF, 4, {circle({}, 2.5)}},
        {0x3B78C9FF,
         2.4,
         {{{-6, -8}, {6, -8}, {6, 5}, {-6, 5}, {-6, -8}},
          {{-6, -1}, {6, -1}},
          {{-3, 5}, {-6, 9}},
          {{3, 5}, {6, 9}}}},
        {0xD9596AFF, 4.6, {{{-6.5, 0}, {6.5, 0}}, {{0, -6.5}, {0, 6.5}}}},
        {0x9C7A54FF,
         2.4,
         {{{-10, -2}, {0, -7}, {10, -2}, {0, 3}, {-10, -2}},
          {{-5, 1}, {-5, 6}, {0, 8}, {5, 6}, {5, 1}}}},
        {0x8E68BFFF,
         2.4,
         {{{-8, -4}, {0, -9}, {8, -4}, {-8, -4}},
          {{-5.5, -3}, {-5.5, 6}},
          {{0, -3}, {0, 6}},
          {{5.5, -3}, {5.5, 6}},
          {{-8, 7}, {8, 7}}}},
        {0x4A9457FF, 2.6, {{{0, -9}, {7, 4}, {-7, 4}, {0, -9}}, {{0, -6}, {0, 9}}}},
        {0xD07C30FF,
         2.4,
         {{{-7, -6}, {4, -6}, {4, 2}, {2, 4}, {-5, 4}, {-7, 2}, {-7, -6}},
          {{4, -5}, {8, -5}, {8, -1}, {4, 0}},
          {{-7, 8}, {6, 8}}}},
        {0x3A97A8FF,
         2.4,
         {{{-6, -3}, {6, -3}, {7, 8}, {-7, 8}, {-6, -3}},
          {{-3, -1}, {-3, -6}, {0, -8}, {3, -6}, {3, -1}}}},
    }};
    return icons[poiClass];
}

void draw(Canvas& canvas, const Icon& icon, Point centre, double scale) {
    // The larger white disc goes first, so that a rim 2 units wide shows around the coloured one.
    canvas.fill({circle(centre, 17.5 * scale)}, kWhite);
    canvas.fill({circle(centre, 15.5 * scale)}, icon.colour);
    // Each stroke is copied, since its points are scaled and moved while the table stays as it is.
    for (Path stroke : icon.strokes) {
        for (Point& p : stroke) {
            p = {centre.x + p.x * scale, centre.y + p.y * scale};
        }
        canvas.stroke(stroke, icon.strokeWidth * scale, kWhite);
    }
}

}  // namespace

Colour poiColour(std::size_t poiClass) {
    return iconOf(poiClass).colour;
}

Json::Value makeIconSet(double scale) {
    // Rounding up gives each cell whole pixels and room for its icon: a scale of 1.1 turns 39.6
    // into 40, and the third icon starts at 80.
    const int side = int(std::ceil(kIconSide * scale));
    Canvas sheet(side * int(kPoiClasses.size()), side, 0xFFFFFF00);
    Json::Value selector;
    for (std::size_t i = 0; i < kPoiClasses.size(); ++i) {
        const int left = int(i) * side;
        draw(sheet, iconOf(i), {left + side / 2.0, side / 2.0}, scale);
        selector[std::string(kPoiClasses[i])] =
            object({{"x", left}, {"y", 0}, {"width", side}, {"height", side}});
    }
    // The encoded text ends in a zero byte.
    const std::string image = base::toolkit::Base64::Encode(sheet.toPng())->asText().data();
    return object({{"image", image}, {"selector", selector}});
}

}  // namespace orvex::service
