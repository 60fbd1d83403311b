#include <map>
#include <span>

#include "service/style/Styles.h"
#include "service/tiles/Tiles.h"

namespace orvex::service {

using payload::Polygon;
using payload::Polyline;
using payload::TileKind;
using payload::TileLabel;
using payload::TileWriter;

namespace {

using Features = std::vector<const Feature*>;

/// Neighbouring fills overlap by this many tile units, so that rounding opens no crack between
/// them.
constexpr double kOverlap = 4;

/// A chunk counts its features in 16 bits.
constexpr std::size_t kMostFeatures = 65535;

// Road names, in tile units.
constexpr double kNameSpacing = 420 * Tile::kUnitsPerPoint;
constexpr double kShortestNamedStretch = 40 * Tile::kUnitsPerPoint;
constexpr double kSharpestNamedBend = 0.85;  ///< The cosine of the turn.
constexpr std::size_t kLongestName = 200;    ///< Bytes.
constexpr int kNameDelay = 2;                ///< Levels between a road and its name.

/// Splits what does not fit one chunk, and writes no empty ones.
template <typename Item>
void write(TileWriter& writer, void (TileWriter::*add)(std::string_view, const std::vector<Item>&),
           std::string_view category, const std::vector<Item>& items) {
    for (std::size_t first = 0; first < items.size(); first += kMostFeatures) {
        const std::size_t end = std::min(first + kMostFeatures, items.size());
        (writer.*add)(category, {items.begin() + first, items.begin() + end});
    }
}

std::vector<Polygon> cutAreas(const Features& features, const Tile& tile, Kind first, Kind last) {
    std::vector<Polygon> polygons;
    for (const Feature* feature : features) {
        if (feature->kind >= first && feature->kind <= last) {
            tile.cutArea(*feature, kOverlap, polygons);
        }
    }
    return polygons;
}

std::vector<Polyline> cutLines(const Features& features, const Tile& tile, Kind first, Kind last) {
    std::vector<Polyline> lines;
    for (const Feature* feature : features) {
        if (feature->kind >= first && feature->kind <= last) {
            tile.cutLine(*feature, lines);
        }
    }
    return lines;
}

Polygon ground() {
    constexpr double h = Tile::kHalfSide + kOverlap;
    return {.style = static_cast<std::uint16_t>(Kind::Ground),
            .rings = {{{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}}}};
}

/// A name can follow a bend but not a corner.
std::vector<Path> splitAtCorners(const Path& path) {
    std::vector<Path> runs{{path.front()}};
    for (std::size_t i = 1; i < path.size(); ++i) {
        runs.back().push_back(path[i]);
        if (i + 1 < path.size()) {
            const Point a = path[i - 1], b = path[i], c = path[i + 1];
            const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
            if (dot < kSharpestNamedBend * distance(a, b) * distance(b, c)) {
                runs.push_back({b});
            }
        }
    }
    return runs;
}

/// Divides a road evenly into stretches for one name each, and answers the longest whose middle is
/// in the tile. All tiles of a level divide alike, so a name is neither repeated nor lost at an
/// edge.
Path namedStretch(const Feature& road, const Tile& tile) {
    Path best;
    for (const Path& run : splitAtCorners(simplified(road.paths[0], 8 * tile.unit()))) {
        const double total = length(run);
        const double count = std::max(1.0, std::round(total / (kNameSpacing * tile.unit())));
        const double step = total / count;
        for (const Passage& passage : clipLine(run, tile.bounds())) {
            const double middle = (std::ceil(passage.startDistance / step - 0.5) + 0.5) * step;
            if (middle < passage.startDistance + length(passage.points) && step > length(best)) {
                best = stretch(run, middle - step / 2, middle + step / 2);
            }
        }
    }
    return tile.local(best);
}

/// The engine stacks a name's letters upright along a straight line that runs up the screen. That
/// suits Hangul but no alphabet, so the line of any other name gets a hook too small to see.
void keepUnstacked(TileLabel& label) {
    const auto startsSyllable = [](unsigned char byte) { return byte >= 0xE3 && byte <= 0xED; };
    const auto isLatin = [](unsigned char byte) {
        return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z';
    };
    const std::string& name = label.lines[0];
    if (std::ranges::any_of(name, isLatin) || std::ranges::none_of(name, startsSyllable)) {
        const Point end = label.points.back();
        const Point before = label.points[label.points.size() - 2];
        const bool runsAcross = std::abs(end.x - before.x) > std::abs(end.y - before.y);
        label.points.push_back(runsAcross ? Point{end.x, end.y + 1} : Point{end.x + 1, end.y});
    }
}

std::vector<TileLabel> roadNames(const Features& features, const Tile& tile) {
    std::map<std::string_view, TileLabel> byName;
    for (const Feature* road : features) {
        const int level = std::max(firstLevel(road->kind), firstLevel(Kind::Rail)) + kNameDelay;
        if (!isLine(road->kind) || road->name.empty() || road->name.size() > kLongestName ||
            tile.level() < level) {
            continue;
        }
        Path points = namedStretch(*road, tile);
        const auto known = byName.find(road->name);
        if (length(points) >
            (known == byName.end() ? kShortestNamedStretch : length(known->second.points))) {
            const auto kind = static_cast<std::uint16_t>(road->kind);
            const auto score = static_cast<std::uint16_t>(
                kind * 1000 + std::min(999.0, length(points) / Tile::kUnitsPerPoint));
            byName[road->name] = {kind, score, {road->name}, std::move(points)};
        }
    }
    std::vector<TileLabel> labels;
    for (auto& [name, label] : byName) {
        keepUnstacked(labels.emplace_back(std::move(label)));
    }
    return labels;
}

Features featuresOf(const Atlas& atlas, const Tile& tile) {
    return atlas.find(tile.bounds().grown(kOverlap * tile.unit()), tile.level());
}

}  // namespace

std::string makeBaseTile(const Atlas& atlas, const Tile& tile) {
    const Features features = featuresOf(atlas, tile);
    std::vector<Polygon> land = cutAreas(features, tile, Kind::Land, Kind::Land);
    for (Polygon& polygon : land) {
        polygon.outlines.clear();  // too close to the ground's colour for its edge to show
    }
    land.insert(land.begin(), ground());

    TileWriter writer(TileKind::Vector);
    write(writer, &TileWriter::addPolygons, category::kLand, land);
    write(writer, &TileWriter::addPolygons, category::kNature,
          cutAreas(features, tile, Kind::Park, Kind::Water));
    write(writer, &TileWriter::addPolylines, category::kNature,
          cutLines(features, tile, Kind::River, Kind::River));
    // Lines reach over a tile's edge, and only categories keep their order from tile to tile.
    write(writer, &TileWriter::addPolylines, category::kCasing,
          cutLines(features, tile, Kind::Rail, Kind::Highway));
    write(writer, &TileWriter::addPolylines, category::kRoad,
          cutLines(features, tile, Kind::Trail, Kind::Street));
    write(writer, &TileWriter::addPolylines, category::kMainRoad,
          cutLines(features, tile, Kind::MajorRoad, Kind::Highway));
    write(writer, &TileWriter::addLabels, category::kRoadName, roadNames(features, tile));
    return writer.finish();
}

std::string makeFootprintTile(const Atlas& atlas, const Tile& tile) {
    std::vector<Polygon> buildings =
        cutAreas(featuresOf(atlas, tile), tile, Kind::Building, Kind::Building);
    if (tile.level() <= firstLevel(Kind::Building)) {
        for (Polygon& polygon : buildings) {
            polygon.outlines.clear();  // thousands of specks would cost more than the rest together
        }
    }
    TileWriter writer(TileKind::Vector);
    write(writer, &TileWriter::addPolygons, category::kFootprint, buildings);
    return writer.finish();
}

std::string makeBuildingTile(const Atlas& atlas, const Tile& tile) {
    std::vector<payload::Extrusion> buildings;
    for (const Feature* feature : featuresOf(atlas, tile)) {
        if (feature->kind != Kind::Building) {
            continue;
        }
        std::vector<Polygon> pieces;
        tile.cutArea(*feature, 0, pieces);
        const auto height =
            static_cast<float>(feature->height * unitsPerMetre(feature->paths[0][0]));
        for (Polygon& piece : pieces) {
            buildings.push_back({.footprint = std::move(piece), .height = height});
        }
    }
    TileWriter writer(TileKind::VectorMesh);
    write(writer, &TileWriter::addExtrusions, category::kBuilding, buildings);
    return writer.finish();
}

std::string makeTransitTile(const Atlas& atlas, const Tile& tile) {
    TileWriter writer(TileKind::Vector);
    write(writer, &TileWriter::addPolylines, category::kTransit,
          cutLines(featuresOf(atlas, tile), tile, Kind::Rail, Kind::Rail));
    return writer.finish();
}

}  // namespace orvex::service
