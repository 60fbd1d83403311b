// A map view of 32 layers, the most that a view keeps: the service's base tiles and footprints, and
// 30 vector layers of its own, each with a style of its own. The service sends what one structure
// that the map builds from its bytes takes at its bound, in every tile or every style, at 1280 by
// 800 points, or at 7680 by 4320 tilted 54 degrees, alone or as two map views of 3840 by 4320:
// still at level 16, or zooming through five levels; or the engine is stopped while its workers
// build. Then the service turns honest, its bad minute over and the engine's clock moved on by as
// much, and the map looks at a level that it has not seen.
// Beside the same script with honest answers this shows the process's resident peak, its CPU, its
// longest frame, how long the engine takes to stop, the tiles that lack room at the end and how
// many of them are in view, and whether every layer draws once honest: how many of its pixels
// differ from the honest map's as it settles, and again once the labels that went or came have
// faded.

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "BadMinute.h"
#include "BudgetPeaks.h"
#include "Measures.h"
#include "app/IAppEngine.h"
#include "base/DocumentNames.h"
#include "base/compression/Zip.h"
#include "base/container/ByteArray.h"
#include "content/AsyncContentManager.h"
#include "content/Bitmaps.h"
#include "graphics/texture/MadeTextureMemory.h"
#include "image/LabelMemory.h"
#include "image/PictureMemory.h"
#include "image/PixelFormat.h"
#include "panorama/app/api/PanoramaViewInfoManager.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "scene/ISceneManager.h"
#include "scene/TileKey.h"
#include "scene/layer/ILayer.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileNode.h"
#include "scene/terrain/ITileSystem.h"
#include "service/Json.h"
#include "service/data/Geometry.h"
#include "service/data/SampleTown.h"
#include "service/style/Styles.h"
#include "service/tiles/Tile.h"
#include "service/tiles/Tiles.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/config/TownView.h"
#include "support/content/Assets.h"
#include "support/panorama/PanoramaStage.h"
#include "support/readers/Payloads.h"

namespace orvex {
namespace {

using service::array;
using service::Kind;
using service::object;
using service::toText;
using service::payload::TileKind;
using service::payload::TileWriter;

/// What the service sends at its bound, in the 30 layers of the sweep.
enum Structure : int {
    kHonest = 0,
    kZigzagCasings,     ///< Every tile: 8 cased roads of 2,000 points that turn at each, 64 kB.
    kTouchingDiamonds,  ///< Every tile: one land polygon of 4,090 diamonds touching at corners.
    kLinePalettes,      ///< Every style: 3 line palettes of 1,021 dashes of 2,040 texels.
    kIcons,             ///< Every style: 15 small icons of an RGB sheet of 4,096 a side.
    kRoadNames,         ///< Every tile: 500 names of 24 letters, each along a line of 16 points.
    kZoneDetails,       ///< Every tile of 30 zone layers: a zone of its own with 30,000 details.
    kZonePieces,        ///< Every tile of 30 zone layers: 800 small zones of its own, each picked.
    kRasterHonest,      ///< A raster layer in place of the last own layer, its pictures honest.
    kRasterPictures,    ///< Every picture of that raster layer at its largest side, 1,536.
    kPanoramaHonest,    ///< The raster layer's honest view, with a panorama view beside it.
    kPanoramaBeside,    ///< The raster layer's pictures at their largest side, a panorama beside.
    kPanoramaOverHonest,   ///< The honest map, with a panorama view beside it.
    kPanoramaOverZigzags,  ///< The zigzag casings, with a panorama view beside them.
    kPanoramaOverNames,    ///< The names along lines, with a panorama view beside them.
    kLongIdTypes,          ///< Every tile: 512 labels without text, whose chunk's id type is 58,000
                           ///< letters.
    kTallLabels,           ///< Every tile: 2 point labels of 30 lines each.
    kLabelsHonest,         ///< 30 label layers in place of the own layers, of the town's documents.
    kDocumentIdTypes,  ///< Their documents: a group of 512 labels whose id type is 65,536 letters.
    kDocumentLongNames,  ///< Their documents: one label whose name is 62,914,560 letters.
    kBuildingsHonest,    ///< 30 building layers in place of the own layers, tilted 54 degrees.
    kTallSlivers,        ///< Their tiles: 1,393 slivers 5,000 m tall.
};

/// How the map is looked at.
enum Motion : int {
    kStill = 0,    ///< At level 16, settled, then 100 frames more (10 at the large screens).
    kZooming = 1,  ///< Settled at level 16, then at each of 15 to 11.
    kStopped = 2,  ///< Stopped once 150 tiles have been asked for, while the workers build.
};

/// The screen of a run.
enum Screen : int {
    kSmall = 0,     ///< 1280 by 800, tilted only for the buildings.
    kLargest = 1,   ///< 7680 by 4320 tilted 54 degrees.
    kTwoHalves = 2  ///< The same as two map views of 3840 by 4320 side by side.
};

struct Size {
    int width;
    int height;
};
constexpr Size kSizes[] = {{1280, 800}, {7680, 4320}, {7680, 4320}};
constexpr int kOwnLayers = 30;
/// The small zones in each tile of the zone pieces' case, 64 kB of them.
constexpr int kZonePiecesPerTile = 800;
/// The level at which the honest map is compared, which no motion visits while the service is
/// hostile.
constexpr int kHonestLevel = 17;
/// How long the map is drawn once it has settled honest before it is compared again: past the
/// longest fade of a label that goes or comes, 0.4 s.
constexpr std::chrono::seconds kFadesEnd{1};
/// The most frames drawn for that, as the clock stands while anything loads.
constexpr int kMostFramesToFade = 200;
/// Past this much resident memory beside what the pictures hold within their budget, a run stops
/// moving and waiting, so that a structure that the map does not bound leaves the machine room;
/// the run then reports that it passed it. It holds the honest map at the largest screen (its
/// twins peak at 1,345 to 1,704 MB there) beside a budget that has a most filled to it, 1 GiB for
/// the meshes or the labels.
constexpr double kResidentCeilingMB = 4096;

/// The resident past which a run stops: `kResidentCeilingMB` beside what the pictures hold, up to
/// what their budget may hold now at the places that the views show, as the engine sizes it. Their
/// budget has no most, so that the raster layer's pictures at their largest side fill 4,168 MiB of
/// a view of 7680 by 4320 tilted 54 degrees, which a fixed ceiling would stop short of; pictures
/// held past their budget, or anything else that grows, still pass it.
double residentCeilingMB() {
    const auto& pictures = image::PictureMemory::process();
    return kResidentCeilingMB +
           static_cast<double>(std::min(pictures.held(), pictures.budget())) / (1 << 20);
}

std::string base64(const std::string& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
        const std::size_t left = bytes.size() - i;
        group |= left > 1 ? static_cast<std::uint8_t>(bytes[i + 1]) << 8 : 0;
        group |= left > 2 ? static_cast<std::uint8_t>(bytes[i + 2]) : 0;
        for (std::size_t digit = 0; digit < 4; ++digit) {
            text += digit <= left ? kDigits[group >> (18 - 6 * digit) & 0x3F] : '=';
        }
    }
    return text;
}

/// A line palette of `dashes` dashes of 2,040 texels, 2,048 a side at 1,021 of them.
Json::Value paletteCategory(const std::string& name, int dashes) {
    Json::Value category = object({{"category_id", name}, {"type", "LOD_set"}});
    category["styles"]["1"].append(object({{"size", 4}, {"dash_id", 1}}));
    category["dash_set"]["scale"] = 1;
    Json::Value& patterns = category["dash_set"]["pattern"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < dashes; ++i) {
        patterns.append(object({{"dash_array", array({255, 255, 255, 255, 255, 255, 255, 255})}}));
    }
    return category;
}

/// The name of a category of layer `layer`: the categories of all layers share one table.
std::string categoryOf(const char* name, int layer) {
    return std::string(name) + "_" + std::to_string(layer);
}

/// `style` with its categories named as those of layer `layer`.
Json::Value ownStyle(Json::Value style, int layer) {
    for (const char* list : {"style_set", "category_list"}) {
        for (Json::Value& category : style[list]) {
            const char* key = category.isMember("category_id") ? "category_id" : "id";
            category[key] = categoryOf(category[key].asCString(), layer);
        }
    }
    return style;
}

/// The honest style of a layer of the sweep, with what the structure adds to it.
std::string styleOf(Structure structure, int layer) {
    Json::Value style = ownStyle(service::makeBaseStyle(service::Theme::Day), layer);
    if (structure == kLinePalettes) {
        for (const char* name : {"dashes1", "dashes2", "dashes3"}) {
            style["style_set"].append(paletteCategory(categoryOf(name, layer), 1021));
        }
    } else if (structure == kIcons) {
        // The largest sheet that may be decoded, in RGB; of one colour, it is some 70 kB of text.
        // Its icons are small, so that every style's find room among the view's and each style
        // decodes its sheet.
        static const std::string sheet =
            base64(test::makePng(4096, 4096, image::PixelFormat::RGB, 0x3060C0FF));
        Json::Value selector;
        for (int icon = 0; icon < 15; ++icon) {
            selector["icon" + std::to_string(icon)] =
                object({{"x", 256 * icon}, {"y", 256 * icon}, {"width", 64}, {"height", 64}});
        }
        style["icon_set"] = object({{"image", sheet}, {"selector", selector}});
    }
    return toText(style);
}

/// Where layer `layer`'s honest square is: one of a grid of 6 by 5 round the town's centre, so
/// that a layer that does not draw shows in the picture.
service::Point squareCentre(int layer) {
    const service::Point centre = service::toWorld(service::kTownCentre);
    return {centre.x + 120.0 * (layer % 6 - 2.5), centre.y + 120.0 * (layer / 6 - 2.0)};
}

/// What `tile` holds of layer `layer`'s square of 80 m a side, as a feature of that kind.
std::vector<service::payload::Polygon> squareIn(Kind kind, int layer, const service::Tile& tile) {
    const service::Point p = squareCentre(layer);
    constexpr double kHalf = 40;
    const service::Feature square{.kind = kind,
                                  .paths = {{{p.x - kHalf, p.y - kHalf},
                                             {p.x + kHalf, p.y - kHalf},
                                             {p.x + kHalf, p.y + kHalf},
                                             {p.x - kHalf, p.y + kHalf},
                                             {p.x - kHalf, p.y - kHalf}}}};
    std::vector<service::payload::Polygon> pieces;
    tile.cutArea(square, 0, pieces);
    return pieces;
}

/// The honest tile of layer `layer`: a park on the layer's square.
std::string honestTile(int layer, const service::Tile& tile) {
    const std::vector<service::payload::Polygon> pieces = squareIn(Kind::Park, layer, tile);
    TileWriter writer(TileKind::Vector);
    if (!pieces.empty()) {
        writer.addPolygons(categoryOf(service::category::kNature, layer), pieces);
    }
    return writer.finish();
}

/// A point label of 30 lines, in a road name's style.
service::payload::TileLabel tallLabel(double x) {
    std::vector<std::string> lines;
    for (int line = 0; line < 30; ++line) {
        lines.push_back("line " + std::to_string(line) + " of a tall label");
    }
    return {
        static_cast<std::uint16_t>(Kind::Street), 4, lines, {{x, 0}}, "tall" + std::to_string(x)};
}

/// The honest tile of building layer `layer`: a building 30 m tall on the layer's square.
std::string honestBuildingTile(int layer, const service::Tile& tile) {
    std::vector<service::payload::Extrusion> buildings;
    for (service::payload::Polygon& piece : squareIn(Kind::Building, layer, tile)) {
        buildings.push_back({std::move(piece), 0, 30});
    }
    TileWriter writer(TileKind::VectorMesh);
    if (!buildings.empty()) {
        writer.addExtrusions(categoryOf(service::category::kBuilding, layer), buildings);
    }
    return writer.finish();
}

/// The tile that every tile of layer `layer` is while the service is hostile, if the structure is
/// one of a tile's. Made once.
const std::string& hostileTile(Structure structure, int layer) {
    static const auto make = [](Structure structure) {
        std::vector<std::string> tiles;
        for (int layer = 0; layer < kOwnLayers; ++layer) {
            TileWriter writer(TileKind::Vector);
            if (structure == kRoadNames) {
                std::vector<service::payload::TileLabel> names;
                for (int name = 0; name < 500; ++name) {
                    std::string text;
                    for (int letter = 0; letter < 24; ++letter) {
                        text += static_cast<char>('a' + (name * 7 + letter * 3) % 26);
                    }
                    const double y = -4000 + 16.0 * name;
                    std::vector<service::payload::Point> points;
                    for (int point = 0; point < 16; ++point) {
                        points.push_back({-4000 + 500.0 * point, y + (point % 2) * 8});
                    }
                    names.push_back({static_cast<std::uint16_t>(Kind::Street),
                                     4,
                                     {text},
                                     points,
                                     "n" + std::to_string(name)});
                }
                writer.addLabels(categoryOf(service::category::kRoadName, layer), names);
            } else if (structure == kLongIdTypes) {
                writer.addLabels(
                    categoryOf(service::category::kRoadName, layer),
                    std::vector<service::payload::TileLabel>(512, {.points = {{0, 0}}}),
                    std::string(58000, 'k'));
            } else if (structure == kTallLabels) {
                writer.addLabels(categoryOf(service::category::kRoadName, layer),
                                 {tallLabel(-2000), tallLabel(2000)});
            } else if (structure == kZigzagCasings) {
                writer.addPolylines(
                    categoryOf(service::category::kCasing, layer),
                    test::zigzagRoads(8, 2000, static_cast<std::uint16_t>(Kind::Highway)));
            } else {
                writer.addPolygons(
                    categoryOf(service::category::kLand, layer),
                    {test::touchingDiamonds(4090, static_cast<std::uint16_t>(Kind::Land))});
            }
            tiles.push_back(writer.finish());
        }
        return tiles;
    };
    static const std::vector<std::string> zigzags = make(kZigzagCasings);
    static const std::vector<std::string> diamonds = make(kTouchingDiamonds);
    static const std::vector<std::string> names = make(kRoadNames);
    static const std::vector<std::string> idTypes = make(kLongIdTypes);
    static const std::vector<std::string> tall = make(kTallLabels);
    const auto& tiles = structure == kZigzagCasings      ? zigzags
                        : structure == kTouchingDiamonds ? diamonds
                        : structure == kLongIdTypes      ? idTypes
                        : structure == kTallLabels       ? tall
                                                         : names;
    return tiles[static_cast<std::size_t>(layer)];
}

/// Whether the own layers are label layers of documents.
bool isLabelLayerStructure(Structure structure) {
    return structure == kLabelsHonest || structure == kDocumentIdTypes ||
           structure == kDocumentLongNames;
}

/// Whether the own layers are building layers, seen tilted.
bool isBuildingStructure(Structure structure) {
    return structure == kBuildingsHonest || structure == kTallSlivers;
}

/// The tilt at which a structure's view is seen, in degrees: the steepest for buildings.
double tiltOf(Structure structure) {
    return isBuildingStructure(structure) ? 54 : 0;
}

/// A body as the service would compress it.
std::string deflated(const std::string& text) {
    return std::string(
        base::compression::Zip::Compress(base::container::ByteArray::CopyOf(text).get(), 9)
            ->asText());
}

/// The document that every label tile is while the service is hostile. Made once.
const std::string& hostileDocument(Structure structure) {
    static const std::string idTypes = [] {
        std::string labels = "{}";
        for (int label = 1; label < 512; ++label) {
            labels += ",{}";
        }
        return deflated(R"([{"category":"poi","groups":[{"idType":")" + std::string(65536, 'k') +
                        R"(","labelType":"point","labels":[)" + labels + "]}]}]");
    }();
    static const std::string longName =
        deflated(R"([{"category":"poi","groups":[{"idType":"poi","labelType":"point","labels":[)"
                 R"({"sid":"1","dpNames":[")" +
                 std::string(62914560, 'n') + R"("]}]}]}])");
    return structure == kDocumentIdTypes ? idTypes : longName;
}

/// The tile of layer `layer` whose buildings, 5,000 m tall, are each a sliver across it. Made once.
const std::string& sliversTile(int layer) {
    static const std::vector<std::string> tiles = [] {
        std::vector<service::payload::Extrusion> slivers;
        for (int sliver = 0; sliver < 1393; ++sliver) {
            const double x = -4000 + 5.7 * sliver;
            slivers.push_back({{static_cast<std::uint16_t>(Kind::Building),
                                {test::ringAround(x, -4000, x + 1, 4000)}},
                               0,
                               5000});
        }
        std::vector<std::string> made;
        for (int own = 0; own < kOwnLayers; ++own) {
            TileWriter writer(TileKind::VectorMesh);
            writer.addExtrusions(categoryOf(service::category::kBuilding, own), slivers);
            made.push_back(writer.finish());
        }
        return made;
    }();
    return tiles[static_cast<std::size_t>(layer)];
}

bool isZoneStructure(Structure structure) {
    return structure == kZoneDetails || structure == kZonePieces;
}

/// The panorama beside the raster layer's pictures.
bool isPanoramaStructure(Structure structure) {
    return structure == kPanoramaHonest || structure == kPanoramaBeside;
}

/// The panorama beside the 30 vector layers, honest or with the costliest tiles.
bool isPanoramaOverTiles(Structure structure) {
    return structure == kPanoramaOverHonest || structure == kPanoramaOverZigzags ||
           structure == kPanoramaOverNames;
}

bool opensPanorama(Structure structure) {
    return isPanoramaStructure(structure) || isPanoramaOverTiles(structure);
}

bool isRasterStructure(Structure structure) {
    return structure == kRasterHonest || structure == kRasterPictures ||
           isPanoramaStructure(structure);
}

/// What the tiles of the 30 layers are while the service is hostile.
Structure tilesOf(Structure structure) {
    switch (structure) {
        case kPanoramaOverHonest:
            return kHonest;
        case kPanoramaOverZigzags:
            return kZigzagCasings;
        case kPanoramaOverNames:
            return kRoadNames;
        default:
            return structure;
    }
}

/// The tile that tile `tile` of zone layer `layer` is while the service is hostile: its zones are
/// its own, as a zone is founded only by the first piece that names it.
std::string zoneTile(Structure structure, int layer, const service::Tile& tile) {
    static const std::string details = [] {
        std::string text = "a";
        for (int detail = 1; detail < 30000; ++detail) {
            text += "|a";
        }
        return text;
    }();
    const std::string prefix = std::to_string(tile.level()) + "_" +
                               std::to_string(std::llround(tile.bounds().min.x)) + "_" +
                               std::to_string(std::llround(tile.bounds().min.y)) + "_";
    const auto land = static_cast<std::uint16_t>(Kind::Land);
    std::vector<service::payload::Polygon> zones;
    if (structure == kZoneDetails) {
        zones.push_back({.style = land,
                         .rings = {test::ringAround(-200, -200, 200, 200)},
                         .zoneId = prefix,
                         .zoneDetails = details});
    } else {
        for (int zone = 0; zone < kZonePiecesPerTile; ++zone) {
            const double x = -4000 + 200.0 * (zone % 40);
            const double y = -4000 + 400.0 * (zone / 40);
            zones.push_back({.style = land,
                             .rings = {test::ringAround(x, y, x + 20, y + 20)},
                             .zoneId = prefix + std::to_string(zone),
                             .zoneDetails = "1F"});
        }
    }
    TileWriter writer(TileKind::Vector);
    writer.addPolygons(categoryOf(service::category::kLand, layer), zones);
    return writer.finish();
}

/// A picture of the raster layer while the service is hostile: the largest side that a raster tile
/// may have.
const std::string& hostilePicture() {
    static const std::string picture =
        test::makePng(content::kMaxRasterTileSide, content::kMaxRasterTileSide,
                      image::PixelFormat::RGBA, 0xC06030FF);
    return picture;
}

bool isTileStructure(Structure structure) {
    return structure == kZigzagCasings || structure == kTouchingDiamonds ||
           structure == kRoadNames || structure == kLongIdTypes || structure == kTallLabels;
}

/// The view and the service of one run.
struct Sweep {
    Sweep(Structure structure, Screen screen)
        : town({.width = kSizes[screen].width, .height = kSizes[screen].height}),
          _size(kSizes[screen]),
          _structure(structure),
          _tiles(tilesOf(structure)) {
        // An atlas points into itself, and so is shared rather than copied.
        static const service::Atlas atlas(service::makeSampleTown());
        Json::Value layers(Json::arrayValue);
        const auto add = [&](const std::string& id, const std::string& style,
                             std::function<std::string(const service::Tile&)> tiles, int minLevel,
                             const char* type = "vector") {
            town.serve("/sweep/styles/" + id + ".json", style);
            town.serveTiles("/sweep/tiles/" + id + "/", std::move(tiles));
            layers.append(
                object({{"id", id},
                        {"type", type},
                        {"minLevel", minLevel},
                        {"maxLevel", 20},
                        {"tile", town.url("/sweep/tiles/" + id + "/[z]/[y]/[x]")},
                        {"styles",
                         array({object({{"key", "default"},
                                        {"url", town.url("/sweep/styles/" + id + ".json")}})})}}));
        };
        add(
            "base", toText(service::makeBaseStyle(service::Theme::Day)),
            [](const service::Tile& tile) { return service::makeBaseTile(atlas, tile); }, 0);
        layers[0]["terrain"] = true;
        layers[0]["emptyColor"] =
            service::toHex(service::colourOf(Kind::Ground, service::Theme::Day));
        add(
            "footprints", toText(service::makeFootprintStyle(service::Theme::Day)),
            [](const service::Tile& tile) { return service::makeFootprintTile(atlas, tile); },
            service::firstLevel(Kind::Building));
        for (int layer = 0; layer < kOwnLayers; ++layer) {
            if (isRasterStructure(structure) && layer == kOwnLayers - 1) {
                add(
                    "pictures", toText(service::makeRasterStyle(service::Theme::Day)),
                    [this](const service::Tile& tile) {
                        return _hostile && (_structure == kRasterPictures ||
                                            _structure == kPanoramaBeside)
                                   ? hostilePicture()
                                   : service::makeRasterTile(atlas, tile);
                    },
                    0, base::names::kRasterLayer);
                continue;
            }
            const std::string id = "own" + std::to_string(layer);
            if (isLabelLayerStructure(structure)) {
                // Label styles are asked for at the scale that labels are drawn at.
                const std::string style = toText(service::makeLabelStyle(service::Theme::Day, 1));
                town.serve("/sweep/styles/" + id + "@2x.json", style);
                add(
                    id, style,
                    [this](const service::Tile& tile) {
                        return _hostile && _structure != kLabelsHonest
                                   ? hostileDocument(_structure)
                                   : service::makeLabelTile(atlas, tile, false);
                    },
                    0, base::names::kLabelLayerType);
                continue;
            }
            if (isBuildingStructure(structure)) {
                add(
                    id, toText(ownStyle(service::makeBuildingStyle(service::Theme::Day), layer)),
                    [this, layer](const service::Tile& tile) {
                        return _hostile && _structure == kTallSlivers
                                   ? sliversTile(layer)
                                   : honestBuildingTile(layer, tile);
                    },
                    service::firstLevel(Kind::Building), base::names::kBuildingLayer);
                continue;
            }
            // A style is read once, as the view opens, so its answer is chosen then.
            add(
                id, styleOf(isTileStructure(_tiles) ? kHonest : _tiles, layer),
                [this, layer](const service::Tile& tile) {
                    if (_hostile && isZoneStructure(_tiles)) {
                        return zoneTile(_tiles, layer, tile);
                    }
                    return _hostile && isTileStructure(_tiles) ? hostileTile(_tiles, layer)
                                                               : honestTile(layer, tile);
                },
                0, isZoneStructure(structure) ? "zone" : "vector");
        }
        town.serveView(
            "sweep",
            toText(object({{"terrain", object({{"system", "world"}})},
                           {"technique", "map"},
                           {"maps", object({{"basemap",
                                             object({{"name", "base"}, {"layers", layers}})}})}})));
    }

    /// The service turns honest once its bad minute has passed, as far on the engine's clock as
    /// an app's would have run by then, whatever the idle frames of the hostile part moved it.
    void beHonest() {
        _hostile = false;
        town.engine.clock().advance(bench::kBadMinute);
    }

    /// The map takes the left half of the screen, and a second map view of the same the right.
    void openSecondMap() {
        const int half = _size.width / 2;
        town.manager()->setViewport({0, 0, half, _size.height});
        app::api::ViewData second;
        second.name = "second";
        second.viewType = "sweep";
        second.viewport = {half, 0, _size.width - half, _size.height};
        second.cameraPosition = {test::townCentre(), 1500};
        secondMap = app::api::MapViewInfoManager::CreateMapView(town.engine.get(), second);
        if (!secondMap) {
            std::fprintf(stderr, "the second map view was not made\n");
        }
    }

    /// Looks at the town's centre in each map view.
    void lookAt(int level, double tilt) {
        town.lookAt(level, tilt);
        if (secondMap) {
            test::TownView::lookAt(*secondMap, level, tilt);
        }
    }

    /// A panorama view of a quarter of the window, beside the map, shows the service's first
    /// panorama: once both views have loaded, or, unless `settleFirst`, after a frame.
    void openPanorama(bool settleFirst) {
        app::api::ViewCreateData data;
        data.name = "wayscape";
        data.viewport = {_size.width / 2, _size.height / 2, _size.width / 2, _size.height / 2};
        panorama = app::api::PanoramaViewInfoManager::CreatePanoramaView(town.engine.get(), data);
        if (settleFirst) {
            settle();
        } else {
            frame();
        }
        const service::Panorama& first = town.service().panoramas().all().front();
        app::api::WayscapeSceneManager::Get(town.engine.get(), panorama.get())
            ->requestWayscape(first.id, test::PanoramaStage::fromGrid(first.place.x, first.place.y),
                              {}, {});
    }

    bool isIdle() const {
        const auto idle = [](const std::shared_ptr<view::IRenderView>& view) {
            return !view ||
                   dynamic_cast<const content::AsyncContentManager&>(*view->getContentManager())
                       .isIdle();
        };
        return idle(town.view) && idle(panorama) && idle(secondMap);
    }

    /// The tiles, pictures and meshes of both views that still lack room; with `inViewOnly`, those
    /// alone whose node the view's tile system holds as a leaf in its frustum, the tiles that the
    /// view shows or would if they had room.
    int countLackingRoom(bool inViewOnly = false) const {
        int lacking = 0;
        for (const auto& view : {town.view, panorama, secondMap}) {
            if (!view) {
                continue;
            }
            for (const auto& [id, layer] : view->getSceneManager()->getLayers()) {
                const auto& terrain = layer->getTerrain();
                const auto isInView = [&](const scene::TileKey& key) {
                    if (!terrain || !terrain->getTileSystem()) {
                        return false;
                    }
                    const auto& node = terrain->getTileSystem()->findNode(key);
                    return node && node->isLeaf() && node->isInFrustum();
                };
                for (const auto& [key, shape] : layer->getContentTiles()) {
                    lacking +=
                        shape && !shape->getShortfall().isWhole() && (!inViewOnly || isInView(key))
                            ? 1
                            : 0;
                }
            }
        }
        return lacking;
    }

    /// One frame, timed; the clock stands while anything loads, since the frames are timed by
    /// the CPU that they take rather than by the clock.
    void frame() {
        const bool idle = isIdle();
        bench::timeFrame(longestFrame, [&] {
            town.engine.frame(idle ? test::kFrameTime : std::chrono::milliseconds(0));
        });
        heldPeaks.note();
        isOverCeiling = isOverCeiling || bench::residentMegabytes() > residentCeilingMB();
        ++frames;
    }

    /// Until nothing loads for three frames, or the run has passed the ceiling: a minute at the
    /// small screen; at the largest, ten minutes, and past them for as long as the service has
    /// lately been asked for tiles that it had not been asked for before, up to an hour. A view
    /// there asks for some 33,000 tiles of a level, each once, and its content manager keeps 8
    /// downloads going and starts the next ones at a frame, so that where the service answers
    /// within a frame the view takes 8 tiles a frame: a settle takes some 4,100 frames whatever
    /// the layers, past ten minutes where a frame takes more than 0.15 s. A map that asks for the
    /// same tiles again and again still gives up at ten minutes.
    bool settle() {
        int quiet = 0;
        bool isSettled = false;
        const auto settles = [&] {
            frame();
            quiet = isIdle() ? quiet + 1 : 0;
            isSettled = quiet >= 3;
            return isSettled || isOverCeiling;
        };
        if (_size.width == kSizes[kSmall].width) {
            return test::waitUntil(settles) && !isOverCeiling;
        }
        constexpr auto kAtLeast = std::chrono::minutes(10);
        constexpr auto kAskedAnewWithin = std::chrono::minutes(2);
        const auto start = std::chrono::steady_clock::now();
        auto askedAnewAt = start;
        auto lookedAt = start;
        static_cast<void>(test::waitUntil(
            [&] {
                if (settles()) {
                    return true;
                }
                const auto now = std::chrono::steady_clock::now();
                if (now - lookedAt >= std::chrono::seconds(30)) {
                    lookedAt = now;
                    askedAnewAt = isAskedAnew() ? now : askedAnewAt;
                }
                return now - start >= kAtLeast && now - askedAnewAt >= kAskedAnewWithin;
            },
            std::chrono::hours(1)));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        longestSettle = std::max(longestSettle, seconds);
        return isSettled && !isOverCeiling;
    }

    /// Whether the service has been asked for a path that it had not been asked for before, since
    /// this was last asked.
    bool isAskedAnew() {
        const auto requests = town.server().requests();
        bool isAnew = false;
        for (std::size_t i = _requestsSeen; i < requests.size(); ++i) {
            isAnew = _pathsAsked.insert(requests[i].path).second || isAnew;
        }
        _requestsSeen = requests.size();
        return isAnew;
    }

    int ownTilesAsked() { return town.countRequests("/sweep/tiles/own"); }

    /// How many requests for the own layers' tiles, of any level, the server has had since
    /// `after` requests.
    int ownTilesAskedSince(std::size_t after) {
        const auto requests = town.server().requests();
        int asked = 0;
        for (std::size_t i = after; i < requests.size(); ++i) {
            asked += requests[i].path.starts_with("/sweep/tiles/own") ? 1 : 0;
        }
        return asked;
    }

    /// How many of the 30 layers have been asked for a tile of `level` since `after` requests.
    int layersAskedAt(int level, std::size_t after) {
        std::vector<bool> asked(kOwnLayers);
        const auto requests = town.server().requests();
        for (std::size_t i = after; i < requests.size(); ++i) {
            int layer = 0;
            int z = 0;
            if (std::sscanf(requests[i].path.c_str(), "/sweep/tiles/own%d/%d/", &layer, &z) == 2 &&
                z == level && layer >= 0 && layer < kOwnLayers) {
                asked[static_cast<std::size_t>(layer)] = true;
            }
        }
        return static_cast<int>(std::ranges::count(asked, true));
    }

    const test::LogCapture quiet;
    test::TownView town;
    std::shared_ptr<view::IRenderView> panorama;
    std::shared_ptr<view::IRenderView> secondMap;
    double longestFrame = 0;
    /// The longest that a settle took at the largest screen, in seconds.
    double longestSettle = 0;
    int frames = 0;
    /// What each budget held at its most while the service was hostile.
    bench::BudgetPeaks heldPeaks;
    bool isOverCeiling = false;

private:
    const Size _size;
    const Structure _structure;
    const Structure _tiles;  // What the own layers' tiles are.
    std::atomic<bool> _hostile = true;
    /// The paths that the service has been asked for, of its first `_requestsSeen` requests.
    std::unordered_set<std::string> _pathsAsked;
    std::size_t _requestsSeen = 0;
};

void layersAtTheirBound(benchmark::State& state) {
    const auto structure = static_cast<Structure>(state.range(0));
    const auto motion = static_cast<Motion>(state.range(1));
    const auto screen = static_cast<Screen>(state.range(2));
    if (isTileStructure(tilesOf(structure))) {
        hostileTile(tilesOf(structure), 0);
    }
    if (isZoneStructure(structure)) {
        state.counters["hostile tile bytes"] =
            static_cast<double>(zoneTile(structure, 0, service::Tile(16, 0, 0)).size());
    }
    // The raster and panorama cases have an honest run of their own, as their views hold a raster
    // layer or a second view.
    const bool isReference = structure == kHonest || structure == kRasterHonest ||
                             structure == kPanoramaHonest || structure == kPanoramaOverHonest ||
                             structure == kLabelsHonest || structure == kBuildingsHonest;
    const int reference = motion +
                          (isBuildingStructure(structure)     ? 50
                           : isLabelLayerStructure(structure) ? 40
                           : isPanoramaOverTiles(structure)   ? 30
                           : isPanoramaStructure(structure)   ? 20
                           : isRasterStructure(structure)     ? 10
                                                              : 0) +
                          100 * screen;
    const double tilt = screen == kSmall ? tiltOf(structure) : 54;
    static std::map<int, test::Picture> honestPictures;
    static std::map<int, test::Picture> honestFadedPictures;
    static std::map<int, double> honestCpu;
    for (auto _ : state) {
        bench::resetResidentPeak();
        const double startCpu = bench::cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        Sweep sweep(structure, screen);
        sweep.town.open("sweep");
        if (screen == kTwoHalves) {
            sweep.openSecondMap();
        }
        if (tilt != 0 || screen == kTwoHalves) {
            sweep.lookAt(16, tilt);
        }
        if (opensPanorama(structure)) {
            // A stopped engine is stopped while its workers build, those of both views.
            sweep.openPanorama(motion != kStopped);
        }
        bool settled = true;
        if (motion == kStopped) {
            settled = test::waitUntil([&] {
                sweep.frame();
                return sweep.ownTilesAsked() >= 150 || sweep.isOverCeiling;
            });
            for (int frame = 0; frame < 5; ++frame) {
                sweep.frame();
            }
        } else {
            settled = sweep.settle();
            if (motion == kStill) {
                for (int frame = 0; frame < (screen == kSmall ? 100 : 10) && !sweep.isOverCeiling;
                     ++frame) {
                    sweep.frame();
                }
            } else {
                for (int level = 15; level >= 11 && !sweep.isOverCeiling; --level) {
                    sweep.lookAt(level, tilt);
                    settled = sweep.settle() && settled;
                }
            }
        }
        if (std::getenv("ORVEX_BENCH_REQUESTS")) {
            std::map<std::string, int> paths;
            for (const auto& request : sweep.town.server().requests()) {
                ++paths[request.path.substr(0, 40)];
            }
            for (const auto& [path, count] : paths) {
                std::fprintf(stderr, "%6d %s\n", count, path.c_str());
            }
        }
        const double hostileCpu = bench::cpuSeconds() - startCpu;
        const double hostileWall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double hostilePeak = bench::residentMegabytes("VmHWM");
        sweep.heldPeaks.show(state);
        constexpr double kMegabyte = 1 << 20;
        state.counters["pictures held MB"] =
            static_cast<double>(image::PictureMemory::process().held()) / kMegabyte;
        state.counters["made textures held MB"] =
            static_cast<double>(graphics::texture::MadeTextureMemory::process().held()) / kMegabyte;
        state.counters["labels held MB"] =
            static_cast<double>(image::LabelMemory::process().held()) / kMegabyte;
        if (motion != kStopped && !sweep.isOverCeiling) {
            // The service turns honest, and the map looks where it has not looked.
            sweep.beHonest();
            const std::size_t before = sweep.town.server().requests().size();
            const int framesBefore = sweep.frames;
            const auto engineBefore = sweep.town.engine.clock().steadyNow();
            sweep.lookAt(kHonestLevel, tilt);
            settled = sweep.settle() && settled;
            state.counters["frames hostile"] = framesBefore;
            state.counters["frames honest"] = sweep.frames - framesBefore;
            state.counters["engine s once honest"] =
                std::chrono::duration<double>(sweep.town.engine.clock().steadyNow() - engineBefore)
                    .count();
            state.counters["own requests once honest"] = sweep.ownTilesAskedSince(before);
            state.counters["requests once honest"] =
                static_cast<double>(sweep.town.server().requests().size() - before);
            // Compared as it settles, and again once the labels that went or came have faded.
            const auto compare = [&](std::map<int, test::Picture>& honestOnes, const char* name,
                                     const char* suffix) {
                const test::Picture picture = sweep.town.engine.picture();
                if (const char* folder = std::getenv("ORVEX_BENCH_PICTURES")) {
                    picture.writePng(std::string(folder) + "/layers-" + std::to_string(structure) +
                                     "-" + std::to_string(motion) + suffix + ".png");
                }
                if (isReference) {
                    honestOnes.insert_or_assign(reference, picture);
                }
                if (const auto honest = honestOnes.find(reference); honest != honestOnes.end()) {
                    state.counters[name] = picture.countDifferences(honest->second);
                }
            };
            compare(honestPictures, "differing pixels", "");
            const auto settledAt = sweep.town.engine.clock().steadyNow();
            for (int frame = 0; frame < kMostFramesToFade &&
                                sweep.town.engine.clock().steadyNow() - settledAt < kFadesEnd &&
                                !sweep.isOverCeiling;
                 ++frame) {
                sweep.frame();
            }
            compare(honestFadedPictures, "differing pixels once faded", "-faded");
            state.counters["layers asked once honest"] = sweep.layersAskedAt(kHonestLevel, before);
        }
        if (isReference) {
            honestCpu.insert_or_assign(reference, hostileCpu);
        }
        state.counters["settled"] = settled;
        state.counters["passed the ceiling"] = sweep.isOverCeiling;
        state.counters["peak resident MB"] = hostilePeak;
        state.counters["CPU s"] = hostileCpu;
        if (const auto honest = honestCpu.find(reference); honest != honestCpu.end()) {
            state.counters["CPU beyond honest s"] = hostileCpu - honest->second;
        }
        state.counters["wall s"] = hostileWall;
        state.counters["longest frame s"] = sweep.longestFrame;
        state.counters["longest settle s"] = sweep.longestSettle;
        state.counters["frames"] = sweep.frames;
        state.counters["own tiles asked"] = sweep.ownTilesAsked();
        state.counters["lacking room"] = sweep.countLackingRoom();
        state.counters["lacking room in view"] = sweep.countLackingRoom(true);
        state.counters["errors"] = static_cast<double>(sweep.quiet.count("[E]"));
        if (std::getenv("ORVEX_BENCH_ERRORS")) {
            std::map<std::string, int> kinds;
            for (const std::string& line : sweep.quiet.lines()) {
                if (line.starts_with("[E]")) {
                    ++kinds[line.substr(0, 120)];
                }
            }
            for (const auto& [line, count] : kinds) {
                std::fprintf(stderr, "%6d %s\n", count, line.c_str());
            }
        }
        const auto stopping = std::chrono::steady_clock::now();
        sweep.town.engine->stop();
        state.counters["stop s"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stopping).count();
    }
}

// The honest map first, for each motion, then each structure at its bound.
BENCHMARK(layersAtTheirBound)
    ->ArgNames({"structure", "motion", "screen"})
    ->ArgsProduct({{kHonest,
                    kZigzagCasings,
                    kTouchingDiamonds,
                    kLinePalettes,
                    kIcons,
                    kRoadNames,
                    kZoneDetails,
                    kZonePieces,
                    kRasterHonest,
                    kRasterPictures,
                    kPanoramaHonest,
                    kPanoramaBeside,
                    kPanoramaOverHonest,
                    kPanoramaOverZigzags,
                    kPanoramaOverNames,
                    kLongIdTypes,
                    kTallLabels,
                    kLabelsHonest,
                    kDocumentIdTypes,
                    kDocumentLongNames,
                    kBuildingsHonest,
                    kTallSlivers},
                   {kStill, kZooming, kStopped},
                   {kSmall}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The structures that fill a budget that follows the places, on the largest screen tilted, alone
// and as two views, each beside its honest twin: the meshes and the frame, the labels, the
// pictures.
BENCHMARK(layersAtTheirBound)
    ->ArgNames({"structure", "motion", "screen"})
    ->ArgsProduct({{kHonest, kZigzagCasings, kRoadNames, kLongIdTypes, kTallLabels, kRasterHonest,
                    kRasterPictures, kLabelsHonest, kDocumentIdTypes, kBuildingsHonest,
                    kTallSlivers},
                   {kStill, kZooming, kStopped},
                   {kLargest, kTwoHalves}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace orvex
