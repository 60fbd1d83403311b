/*
 * Builds the JSON style documents of the map's layers for a day or night theme. Most colours and
 * all widths of the map's shapes come from the table in `lookOf`; helpers turn them into entries
 * keyed by the number of a `Kind`, and `Document` files them under their categories. Each make
 * function assembles a document of its own, so they can be called in any order. The z orders
 * decide how categories stack.
 */
#include "service/style/Styles.h"

#include <cstdio>
#include <map>

#include "base/DocumentNames.h"
#include "service/Json.h"
#include "service/style/Icons.h"

namespace orvex::service {

namespace {

constexpr int kDeepestLevel = 20;

struct Themed {
    Colour day = 0;
    Colour night = 0;

    // Every theme other than `Day` gets the night colour.
    Colour in(Theme theme) const { return theme == Theme::Day ? day : night; }
};

// A row may leave out its last fields: an edge left out is colour 0 in both themes, which
// `areaStyle` takes as no outline.
struct Look {
    Themed fill;
    Themed edge;
    double width = 0;   ///< Of a line at level 16.
    double growth = 1;  ///< Of the width from one level to the next.
};

// A `Kind` without a row makes `at` throw `std::out_of_range`, so a new one needs its row before
// any style lists it.
const Look& lookOf(Kind kind) {
    static const std::map<Kind, Look> looks{
        {Kind::Ground, {{0xF2EFE9FF, 0x1B212CFF}}},
        {Kind::Land, {{0xEDEAE3FF, 0x1F2632FF}}},
        {Kind::Park, {{0xCDE3BCFF, 0x1E352FFF}, {0xCDE3BCFF, 0x1E352FFF}}},
        {Kind::Water, {{0xA8D1EBFF, 0x122C47FF}, {0xA8D1EBFF, 0x122C47FF}}},
        {Kind::Building, {{0xE0DBD2FF, 0x2C3545FF}, {0xCFC8BCFF, 0x3A4559FF}}},
        {Kind::River, {{0xA8D1EBFF, 0x122C47FF}, {}, 10, 1.35}},
        {Kind::Trail, {{0xBFB7A8FF, 0x566074FF}, {}, 2, 1.25}},
        {Kind::Rail, {{0xFFFFFFFF, 0x232B38FF}, {0xA9ACB4FF, 0x667087FF}, 4, 1.35}},
        {Kind::ServiceRoad, {{0xFFFFFFFF, 0x343E50FF}, {0xDAD5CBFF, 0x181D27FF}, 4, 1.6}},
        {Kind::Street, {{0xFFFFFFFF, 0x3C475CFF}, {0xD3CDC2FF, 0x161B24FF}, 12, 1.55}},
        {Kind::MajorRoad, {{0xFDEDB3FF, 0x5A6279FF}, {0xDDC27AFF, 0x141820FF}, 18, 1.48}},
        {Kind::Highway, {{0xFBCE8CFF, 0x8C7650FF}, {0xE0A458FF, 0x141820FF}, 22, 1.42}},
    };
    return looks.at(kind);
}

constexpr Themed kHalo{0xFFFFFFFF, 0x161B24FF};
constexpr Themed kRoadText{0x5A5853FF, 0xB4BCCCFF};
constexpr Themed kWaterText{0x3F7BA6FF, 0x6FA3D0FF};
constexpr Themed kPlaceText{0x3A3F4AFF, 0xE2E7F0FF};
constexpr Themed kRoof{0xF7F4EEFF, 0x364155FF};

// Written as "dash_id": 1 and 2 number the patterns in `addShapes` in their order, and 0 is an
// unbroken line. Patterns and values must change together.
enum Dash { Solid, TrailDash, RailDash };
enum Cap { Round = 0 };

/// Labels are placed from the greatest order down.
enum LabelOrder { PoiOrder = 100, RoadNameOrder = 200, PlaceOrder = 300 };

// JSON keys are strings, so the enumerator's number is spelled out. Renumbering `Kind` renames the
// styles.
std::string idOf(Kind kind) {
    return std::to_string(static_cast<int>(kind));
}

/// Gathers categories, each of which a document lists twice: what it is, and how it looks.
class Document {
public:
    /// Answers the entry of "category_list", for the caller to add to.
    Json::Value& addShapes(const char* id, int order, const Json::Value& styles) {
        const Json::Value dashes = array(
            {object({{"dash_array", array({7, 6})}}), object({{"dash_array", array({20, 20})}})});
        _root["style_set"].append(
            object({{"category_id", id},
                    {"type", "LOD_set"},
                    {"styles", styles},
                    {"dash_set", object({{"scale", 1}, {"pattern", dashes}})}}));
        // The reference points into `_root`, so what a caller sets on it becomes part of the
        // document. It must not outlive the `Document`.
        return _root["category_list"].append(object({{"id", id}, {"z_order", order}}));
    }

    // Unlike shapes, labels are marked as such in both lists and carry no dashes.
    Json::Value& addLabels(const char* id, int order, const Json::Value& styles) {
        _root["style_set"].append(object({{"category_id", id},
                                          {"type", "LOD_set"},
                                          {"category_type", "label"},
                                          {"styles", styles}}));
        return _root["category_list"].append(
            object({{"id", id}, {"type", "label"}, {"z_order", order}, {"competition", "all"}}));
    }

    Json::Value& root() { return _root; }

private:
    Json::Value _root = object({{"version", 5}});
};

/// An outline in the fill's own colour is what smooths an area's edge.
Json::Value areaStyle(Colour fill, Colour edge) {
    return array({object({{"level", 0},
                          {"color", toHex(fill)},
                          {"stroke_size", edge != 0 ? 2 : 0},
                          {"stroke_color", toHex(edge)}})});
}

Json::Value areaStyles(std::initializer_list<Kind> kinds, Theme theme) {
    Json::Value styles;
    for (Kind kind : kinds) {
        styles[idOf(kind)] = areaStyle(colourOf(kind, theme), lookOf(kind).edge.in(theme));
    }
    return styles;
}

/// A casing adds to the width: little while the line is thin, so that it does not drown it.
Json::Value lineStyle(Kind kind, Colour colour, bool isCasing = false, Dash dash = Solid) {
    Json::Value levels;
    // Each level gets an entry of its own, as the width grows by a factor from level to level.
    for (int level = firstLevel(kind); level <= kDeepestLevel; ++level) {
        const double width = std::round(widthOf(kind, level));
        // The casing is the total for both sides. A width of 5 gets 2 and is drawn 7 wide; a width
        // of 12 reaches the limit of 4 and is drawn 16 wide, showing 2 on each side.
        const double casing = isCasing ? std::clamp(std::floor(width / 2), 1.0, 4.0) : 0;
        levels.append(object({{"level", level},
                              {"size", width + casing},
                              {"color", toHex(colour)},
                              {"cap", Round},
                              {"dash_id", dash}}));
    }
    return levels;
}

// The scale applies to text and halo alike: size 22 at scale 1.5 gives 33 with a halo of 6.
Json::Value textStyle(int level, double size, Colour colour, Theme theme, double scale = 1) {
    return object({{"level", level},
                   {"anchor", "center"},
                   {"size", std::round(size * scale)},
                   {"color", toHex(colour)},
                   {"stroke_size", std::round(4 * scale)},
                   {"stroke_color", toHex(kHalo.in(theme))}});
}

Json::Value roadNameStyles(Theme theme) {
    Json::Value styles;
    for (Kind kind : {Kind::River, Kind::Trail, Kind::Rail, Kind::ServiceRoad, Kind::Street,
                      Kind::MajorRoad, Kind::Highway}) {
        const Colour colour = (kind == Kind::River ? kWaterText : kRoadText).in(theme);
        // The comparison relies on the order of the enumerators in `Kind`.
        const double size = kind >= Kind::MajorRoad ? 24 : 22;
        // Every kind gets two entries, the second for level 17 and up: a street's name grows from
        // 22 to 24 there.
        for (const auto& [level, growth] : {std::pair(0, 0), std::pair(17, 2)}) {
            Json::Value& style =
                styles[idOf(kind)].append(textStyle(level, size + growth, colour, theme));
            // A name is drawn letter by letter, and a wider halo would bite into the one before.
            style["stroke_size"] = 3;
        }
    }
    return styles;
}

/// An icon's colour, darkened or lightened until it reads as text.
Colour poiTextColour(std::size_t poiClass, Theme theme) {
    // Halves the three channels in one step; the mask removes the bit that each would shift into
    // its neighbour, and the alpha. 0x3B78C9FF gives a half of 0x1D3C6400 and a quarter of
    // 0x0E1E3200, so the text is 0x2B5A96FF by day and 0x95B4DCFF by night. No sum carries over,
    // as a half is at most 0x7F.
    const Colour half = poiColour(poiClass) >> 1 & 0x7F7F7F00;
    const Colour quarter = half >> 1 & 0x3F3F3F00;
    return (theme == Theme::Day ? half + quarter : half + 0x78787800) | 0xFF;
}

}  // namespace

Colour colourOf(Kind kind, Theme theme) {
    return lookOf(kind).fill.in(theme);
}

double widthOf(Kind kind, int level) {
    const Look& look = lookOf(kind);
    // Level 16 gives the table's width itself; a street of 12 shrinks to about 7.7 at level 15.
    // The lower limit keeps thin lines from vanishing at low levels.
    return std::max(1.0, look.width * std::pow(look.growth, level - 16));
}

std::string toHex(Colour colour) {
    // Eight digits and the closing zero. Leading zeros are kept, so colour 0 reads "00000000".
    char text[9];
    std::snprintf(text, sizeof text, "%08X", colour);
    return text;
}

Json::Value makeBaseStyle(Theme theme) {
    Json::Value nature = areaStyles({Kind::Park, Kind::Water}, theme);
    // Rivers are lines within a category that otherwise holds areas; their own key keeps the two
    // forms apart.
    nature[idOf(Kind::River)] = lineStyle(Kind::River, colourOf(Kind::River, theme));

    Json::Value casings;
    Json::Value roads;
    // Trails have no entry among the casings, so they are drawn without an edge.
    roads[idOf(Kind::Trail)] =
        lineStyle(Kind::Trail, colourOf(Kind::Trail, theme), false, TrailDash);
    for (Kind kind :
         {Kind::Rail, Kind::ServiceRoad, Kind::Street, Kind::MajorRoad, Kind::Highway}) {
        casings[idOf(kind)] = lineStyle(kind, lookOf(kind).edge.in(theme), true);
        roads[idOf(kind)] =
            lineStyle(kind, colourOf(kind, theme), false, kind == Kind::Rail ? RailDash : Solid);
    }

    Document document;
    document.addShapes(category::kLand, 110, areaStyles({Kind::Ground, Kind::Land}, theme));
    document.addShapes(category::kNature, 120, nature);
    // With all casings in one category below the roads, no road's casing cuts across another road
    // where they meet.
    document.addShapes(category::kCasing, 140, casings);
    document.addShapes(category::kRoad, 150, roads);
    // Both road categories share the same styles, so a road looks the same in either; this one
    // only stacks higher.
    document.addShapes(category::kMainRoad, 160, roads);
    document.addLabels(category::kRoadName, RoadNameOrder, roadNameStyles(theme));
    return document.root();
}

Json::Value makeFootprintStyle(Theme theme) {
    Document document;
    // This pairs with the "tilt-only" of `makeBuildingStyle`: flat footprints serve the view from
    // above, and solid buildings the tilted one.
    document.addShapes(category::kFootprint, 130,
                       areaStyles({Kind::Building}, theme))["visible_on_tilt"] = "top-view-only";
    return document.root();
}

Json::Value makeBuildingStyle(Theme theme) {
    Json::Value styles;
    // Roofs take their own colour here, not the `Building` fill that footprints use, while the
    // edge is the same for both.
    styles[idOf(Kind::Building)] =
        areaStyle(kRoof.in(theme), lookOf(Kind::Building).edge.in(theme));
    Document document;
    Json::Value& buildings = document.addShapes(category::kBuilding, 200, styles);
    buildings["type"] = "vector-mesh";
    buildings["visible_on_tilt"] = "tilt-only";
    return document.root();
}

Json::Value makeTransitStyle(Theme theme) {
    Json::Value styles;
    // The line keeps one blue in both themes, and only its outline follows the theme.
    styles[idOf(Kind::Rail)] = array({object({{"level", 0},
                                              {"size", 10},
                                              {"color", "2F6FDEFF"},
                                              {"cap", Round},
                                              {"stroke_size", 2},
                                              {"stroke_color", toHex(kHalo.in(theme))}})});
    Document document;
    document.addShapes(category::kTransit, 300, styles);
    return document.root();
}

Json::Value makeRasterStyle(Theme) {
    // Pictures need no styles, but a layer without categories would count as "top-view-only".
    return object({{"category_list",
                    array({object({{"id", "picture"}, {"type", base::names::kRasterCategory}})})}});
}

Json::Value makeLabelStyle(Theme theme, double scale) {
    Json::Value pois;
    for (std::size_t i = 0; i < kPoiClasses.size(); ++i) {
        Json::Value style = textStyle(0, 22, poiTextColour(i, theme), theme, scale);
        style["anchor"] = "all";
        // This name must equal the key under which `makeIconSet` lists the icon, so both take it
        // from `kPoiClasses`.
        style["icon_image"] = std::string(kPoiClasses[i]);
        // Style numbers start at 1, so the class at index 0 is style "1".
        pois[std::to_string(i + 1)] = array({style});
    }
    const Colour placeText = kPlaceText.in(theme);
    const Json::Value places = object({{"1", array({textStyle(0, 26, placeText, theme, scale),
                                                    textStyle(13, 30, placeText, theme, scale)})}});
    Document document;
    // Icons get the same scale as the text, so that both keep their proportions.
    document.root()["icon_set"] = makeIconSet(scale);
    document.addLabels(category::kPoi, PoiOrder, pois)["clickable"] = true;
    document.addLabels(category::kPlace, PlaceOrder, places)["clickable"] = true;
    return document.root();
}

}  // namespace orvex::service
