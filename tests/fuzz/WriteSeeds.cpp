// Writes the seeds that come from the readers' test samples into the corpora that are given, by
// name: `fuzz-write-seeds corpus/` from this folder. The rest of the seeds are the bundle's
// documents, pictures of tests/fixtures, and what the local map service answers; none is made here.

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "content/cache/DiskCache.h"
#include "geometry/font/FtCacheContext.h"
#include "image/ImageEncoder.h"
#include "support/Paths.h"
#include "support/base/TempDirectory.h"
#include "support/content/Assets.h"
#include "support/image/Texels.h"
#include "support/map/ForgedFont.h"
#include "support/map/ForgedPostScriptFont.h"
#include "support/readers/Payloads.h"
#include "support/readers/ReadingView.h"

namespace {

using namespace orvex;
using service::payload::Coordinates;

void write(const std::string& root, const std::string& path, const std::string& bytes) {
    std::ofstream(root + "/" + path, std::ios::binary) << bytes;
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
}

/// Textures of every format and pixel format that a payload brings, a few bytes each.
std::vector<std::string> someTextures() {
    const auto rgb = test::solidImage(16, 8, test::kBlue, image::PixelFormat::RGB);
    const auto jpeg = image::ImageEncoder().encode(*rgb, image::ImageFormat::JPEG, false);
    return {test::makeQuarteredPng(), std::string(jpeg->asText()),
            test::makePng(4, 4, image::PixelFormat::Gray, 0x808080FFu),
            test::makePng(3, 2, image::PixelFormat::RGB, test::kGreen)};
}

/// Textures whose headers claim 8192 x 8192 and whose data ends at once: the second passes what
/// one payload may decode.
std::vector<std::string> texturesPastTheBudget() {
    const std::string claim = test::readFile(test::fixturePath("image/claims-8192.jpg"));
    return {test::makeQuarteredPng(), claim, claim};
}

/// Three corners far past the screen's edges, so that each triangle of them covers all of it.
std::vector<service::payload::TexturedVertex> cornersPastTheScreen() {
    using service::payload::kUvOne;
    return {{-30000, -30000, 0, 1, 0, 0},
            {30000, -30000, 0, 1, kUvOne, 0},
            {0, 30000, 0, 1, 0, kUvOne}};
}

/// `count` indices that draw those corners again and again.
std::vector<std::uint16_t> screensOver(std::size_t count) {
    std::vector<std::uint16_t> indices(count);
    for (std::size_t i = 0; i < count; ++i) {
        indices[i] = static_cast<std::uint16_t>(i % 3);
    }
    return indices;
}

constexpr std::uint16_t kScreensIndices = 600;
constexpr int kManyRenderables = 1000;

/// One mesh of 200 screens, which a thousand renderables each draw whole.
std::string modelOfManyRenderables(const service::payload::Placement& placement) {
    using service::payload::ModelWriter;
    ModelWriter model(placement);
    const auto mesh = model.addMesh(cornersPastTheScreen(), screensOver(kScreensIndices));
    for (int i = 0; i < kManyRenderables; ++i) {
        model.addRenderable(mesh, ModelWriter::kNoMaterial, 0, kScreensIndices);
    }
    return model.finish();
}

std::string rasterMeshOfManyRenderables(const service::payload::Placement& placement) {
    service::payload::RasterMesh mesh{cornersPastTheScreen(), screensOver(kScreensIndices), {}, {}};
    mesh.ranges.assign(kManyRenderables, {0, kScreensIndices, {}});
    service::payload::TileWriter tile(placement);
    tile.addRasterMesh("ground", mesh);
    return tile.finish();
}

void writeSeedsOfManyRenderables(const std::string& root,
                                 const service::payload::Placement& placement) {
    write(root, "model/many-renderables", modelOfManyRenderables(placement));
    for (const char* target : {"vector_tile", "vector_tile_reader"}) {
        write(root, std::string(target) + "/raster-mesh-many-renderables",
              rasterMeshOfManyRenderables(placement));
    }
}

/// A ring of 29 sides, which 255 outlines each name whole: as walls, 7,395 of them.
service::payload::Polygon ringOfManyOutlines() {
    constexpr int kSides = 29;
    service::payload::Polygon polygon;
    polygon.style = test::kRedFill;
    auto& ring = polygon.rings.emplace_back();
    for (int i = 0; i < kSides; ++i) {
        const double turn = 2 * std::numbers::pi * i / kSides;
        ring.push_back({std::round(90 * std::cos(turn)), std::round(90 * std::sin(turn))});
    }
    ring.push_back(ring.front());
    polygon.outlines.assign(255, {0, static_cast<std::uint16_t>(ring.size())});
    return polygon;
}

void writeSeedsOfManyOutlines(const std::string& root) {
    using service::payload::TileKind;
    service::payload::TileWriter flat(TileKind::Vector);
    flat.addPolygons("shapes", {ringOfManyOutlines()});
    service::payload::TileWriter walled(TileKind::VectorMesh);
    walled.addExtrusions("shapes", {{ringOfManyOutlines(), 0, 100000}});
    for (const char* target : {"vector_tile", "vector_tile_reader"}) {
        write(root, std::string(target) + "/polygon-many-outlines", flat.finish());
        write(root, std::string(target) + "/building-many-outlines", walled.finish());
    }
}

/// The shapes whose building grows fastest with their points, at a quarter of a tile's 64 kB: a
/// land polygon of 1,022 diamonds that touch at their corners, which ear clipping cuts in the
/// square of its points, and 8 road casings that zigzag at each of their 500 points.
void writeSeedsOfCostlyShapes(const std::string& root) {
    using service::payload::TileKind;
    service::payload::TileWriter diamonds(TileKind::Vector);
    diamonds.addPolygons("shapes", {test::touchingDiamonds(1022, test::kRedFill)});
    service::payload::TileWriter zigzags(TileKind::Vector);
    zigzags.addPolylines("shapes", test::zigzagRoads(8, 500, test::kCasedRoad));
    for (const char* target : {"vector_tile", "vector_tile_reader"}) {
        write(root, std::string(target) + "/polygon-of-touching-diamonds", diamonds.finish());
        write(root, std::string(target) + "/zigzag-road-casings", zigzags.finish());
    }
}

/// Fonts whose one glyph would have FreeType run thousands of glyph programs, each to the
/// interpreter's cap: many references to one leaf, and the longest chain whose leaves double at
/// each link that a glyph may still be made of; one whose every character of the font target's
/// text runs one program fewer than a glyph may have hinted; fonts whose programs shift a whole
/// zone, each costing FreeType as many points as the zone holds; and glyphs whose charstring or
/// whose rasterising would take FreeType seconds.
void writeFontSeeds(const std::string& root) {
    using geometry::font::FtCacheContext;
    write(root, "font/composite-of-7000-hinted-leaves.ttf", test::compositeOfHintedLeaves(7000));
    // A chain of n links is made of 2^(n+1) - 1 glyphs.
    int links = 0;
    while ((std::size_t{1} << (links + 2)) - 1 <= FtCacheContext::kMaxGlyphComponents) {
        ++links;
    }
    write(root, "font/chain-of-" + std::to_string(links) + "-composites.ttf",
          test::chainOfComposites(links));
    constexpr int leaves = 15;
    write(root, "font/characters-of-" + std::to_string(leaves) + "-hinted-leaves.ttf",
          test::compositesOfHintedLeaves(U"Ag j\u00e9\uc11c\uc6b8\u2764\U0001F34F?", leaves));
    // A face that FreeType hints whatever it is asked, unless the auto-hinter is refused too.
    write(root, "font/mingliu-composite-of-1000-hinted-leaves.ttf",
          test::compositeOfHintedLeaves(1000, "MingLiU"));
    // Programs that shift a whole zone 4^8 times: FreeType's cap on the opcodes of a program,
    // which such a font stays under, counts no more than the shifts.
    using test::ZoneShifts;
    const std::pair<const char*, test::ZoneShifts> shifts[] = {
        {"glyph-program-that-shifts-its-32756-points", ZoneShifts::InAGlyphProgram},
        {"glyph-program-that-shifts-a-twilight-of-4000-points",
         ZoneShifts::OfTheTwilightInAGlyphProgram},
        {"control-value-program-that-shifts-a-twilight-of-4000-points",
         ZoneShifts::InTheControlValueProgram},
        {"font-program-that-shifts-a-twilight-of-4000-points", ZoneShifts::InTheFontProgram},
    };
    for (const auto& [name, where] : shifts) {
        const int points = where == ZoneShifts::InAGlyphProgram ? 32756 : 4000;
        write(root, std::string("font/") + name + ".ttf",
              test::fontThatShiftsAZone(where, points, 8));
    }
    // A CFF glyph of 96 stems whose subroutines are 100,000 counter masks; a composite of 10
    // zigzags whose edges each run its whole height; and a colour glyph of 4 layers of it.
    write(root, "font/cff-glyph-of-100000-counter-masks.otf",
          test::cffGlyphOfCounterMasks(100, {10, 10, 10}));
    write(root, "font/composite-of-10-zigzags.ttf", test::fontOfZigzags(10).bytes());
    write(root, "font/colour-glyph-of-4-zigzag-layers.ttf",
          test::fontOfZigzags(10, 63, 750, 4).bytes());
    // FreeType runs the programs of a face without outlines, and of one whose short 'maxp' claims
    // no instructions, all the same; and it draws a colour glyph's layers hinted, as their
    // programs lift them, here to 4,000 pixels.
    test::ForgedFont withoutOutlines;
    withoutOutlines.glyphs.resize(1);
    test::addZoneShifts(withoutOutlines, ZoneShifts::InTheControlValueProgram, 4000, 8);
    withoutOutlines.characters.emplace_back(U'.', 1);
    withoutOutlines.hasGlyphTable = false;
    write(root, "font/control-value-program-of-no-outlines-that-shifts-a-twilight-of-4000.ttf",
          withoutOutlines.bytes());
    test::ForgedFont shortProfile;
    shortProfile.glyphs.resize(1);
    test::addZoneShifts(shortProfile, ZoneShifts::InAGlyphProgram, 32756, 1);
    shortProfile.fontProgram.clear();
    shortProfile.glyphs.back().instructions = test::zoneShiftsInARow(false, 8200);
    shortProfile.controlValueProgram = test::pointZonesTo(false);
    shortProfile.characters.emplace_back(U'.', 1);
    shortProfile.isProfileShort = true;
    write(root, "font/short-maxp-glyph-program-that-shifts-its-32756-points-8200-times.ttf",
          shortProfile.bytes());
    write(root, "font/colour-glyph-of-15-zigzag-layers-lifted-to-4000-pixels.ttf",
          test::fontOfLiftedZigzags(15, 4000).bytes());
    // Each character of the target's text its own glyph of 531 points, whose program calls
    // functions that shift its zone up to FreeType's cap on the opcodes of a program: judged just
    // under what a hinted program could once cost, and not run from outside at all.
    test::ForgedFont looping;
    looping.glyphs.resize(1);
    test::addZoneShifts(looping, ZoneShifts::InAGlyphProgram, 531, 10);
    looping.characters.clear();
    for (const char32_t character : std::u32string_view(U"Ag j\u00e9\uc11c\uc6b8\u2764?.")) {
        looping.glyphs.push_back(looping.glyphs[1]);
        looping.characters.emplace_back(character,
                                        static_cast<std::uint16_t>(looping.glyphs.size() - 1));
    }
    write(root, "font/characters-of-531-points-that-loop.ttf", looping.bytes());
    // Formats that FreeType reads and a font from outside may not be: Type 42, whose glyphs run
    // the programs of the TrueType font inside, here a control value program that shifts a
    // twilight zone of 32,000 points 4^8 times; and Type 1, here a glyph of 96 stems that moves
    // 2,000 times.
    test::ForgedFont twilight;
    twilight.glyphs.resize(1);
    test::addZoneShifts(twilight, ZoneShifts::InTheControlValueProgram, 32000, 8);
    twilight.characters.insert(twilight.characters.end(), {{U'.', 1}, {U'?', 1}});
    write(root, "font/type-42-control-value-program-that-shifts-a-twilight-of-32000-points.t42",
          test::type42Of(twilight));
    write(root, "font/type-1-glyph-of-96-stems-that-moves-2000-times.pfa",
          test::type1Font(96, 2000));
    // Every character a colour glyph of its own, of 16 layers each a square of 127.5 em, which
    // FreeType would compose over the whole square once a layer.
    write(root, "font/colr-every-glyph-16-layers-of-a-square-of-127.5-em.ttf",
          test::fontOfLayeredSquares().bytes());
}

/// Indexes of the disk cache whose schema would run SQL of the file's own: a view in place of the
/// version table, and a trigger on the response table, each counting to 10^12. The cache takes
/// neither for its own.
void writeDiskCacheSeeds(const std::string& root) {
    const std::string count =
        "(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000000) "
        "SELECT count(*) FROM c)";
    const std::pair<const char*, std::string> seeds[] = {
        {"disk_cache/view-of-a-long-count.db",
         "DROP TABLE cache_schema_version;"
         "CREATE VIEW cache_schema_version AS SELECT " +
             count + " AS schema_version;"},
        {"disk_cache/trigger-of-a-long-count.db",
         "CREATE TRIGGER counting AFTER INSERT ON cache_response BEGIN SELECT " + count + "; END;"},
    };
    for (const auto& [name, change] : seeds) {
        const test::TempDirectory directory;
        {
            content::cache::DiskCache cache(directory.path() + "/", "",
                                            content::DiskCacheSpec::Low);
            cache.addCache("/tiles/1", {0, 1, 60, content::DiskCacheType::ShortTerm, "",
                                        base::container::ByteArray::CopyOf("body")});
            cache.confirmCache("/tiles/1", true);
            cache.flush();
        }
        // The last connection to close writes everything into the file itself.
        const std::string path = directory.path("vectormap/cache/db/cache.db");
        sqlite3* connection = nullptr;
        if (sqlite3_open(path.c_str(), &connection) != SQLITE_OK ||
            sqlite3_exec(connection, change.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", name, sqlite3_errmsg(connection));
        }
        sqlite3_close(connection);
        write(root, name, test::readFile(path));
    }
}

}  // namespace

/// A style whose first line palette takes all that one style's palettes may: 409 dashes of 2,040
/// texels make it 2,048 by 512, 4 MiB. The one after it has no room left. And one whose 250 label
/// styles each name a font of 20,000 characters, which they would copy, past what one style's label
/// styles may take, beside a category that fits.
void writeStyleSeeds(const std::string& root) {
    const auto category = [](const std::string& name, int dashes) {
        std::string patterns;
        for (int i = 0; i < dashes; ++i) {
            patterns += std::string(i > 0 ? "," : "") +
                        R"({"dash_array":[255,255,255,255,255,255,255,255]})";
        }
        return R"({"category_id":")" + name +
               R"(","type":"LOD_set","styles":{"1":[{"level":10,"size":4,"dash_id":1}]},)" +
               R"("dash_set":{"scale":1,"pattern":[)" + patterns + "]}}";
    };
    write(root, "style_document/palettes-at-their-bound.json",
          R"({"version":5,"category_list":[{"id":"wide","z_order":1},{"id":"late","z_order":2}],)"
          R"("style_set":[)" +
              category("wide", 409) + "," + category("late", 1) + "]}");

    std::string names;
    for (int id = 1; id <= 250; ++id) {
        names += std::string(id > 1 ? "," : "") + '"' + std::to_string(id) + R"(":{"font_id":1})";
    }
    write(root, "style_document/label-styles-at-their-bound.json",
          R"({"version":5,"font_set":{"1":")" + std::string(20000, 'f') +
              R"("},)"
              R"("category_list":[{"id":"names","type":"label"},{"id":"late","type":"label"}],)"
              R"("style_set":[{"category_id":"names","type":"label","styles":{)" +
              names +
              "}},"
              R"({"category_id":"late","type":"label","styles":{"1":{"size":12}}}]})");
}

/// Labels that keep a long text: a group's id type of 16,384 letters shared by 64 labels with no
/// text, in a document and in a tile's chunk; and a document's name of 20,000 letters, which a
/// label cuts to what it can draw.
void writeLabelSeeds(const std::string& root) {
    const std::string idType(16384, 't');
    std::string labels = "{}";
    for (int i = 1; i < 64; ++i) {
        labels += ",{}";
    }
    write(root, "label_document/group-of-a-long-id-type.json",
          R"([{"category":"names","groups":[{"idType":")" + idType +
              R"(","labelType":"point","labels":[)" + labels + "]}]}]");
    write(root, "label_document/label-of-a-long-name.json",
          R"([{"category":"names","groups":[{"labelType":"point","labels":[{"sid":"1",)"
          R"("dpNames":[")" +
              std::string(20000, 'n') + R"("],"badges":[{"id":"exit","text":")" +
              std::string(20000, 'b') + R"("}]}]}]}])");
    service::payload::TileWriter tile(service::payload::TileKind::Vector);
    tile.addLabels("names", std::vector<service::payload::TileLabel>(64, {.points = {{0, 0}}}),
                   idType);
    for (const char* target : {"vector_tile", "vector_tile_reader"}) {
        write(root, std::string(target) + "/labels-of-a-long-id-type", tile.finish());
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPORA\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    // Before any view, whose disk cache would hold the one index of the process.
    writeDiskCacheSeeds(root);
    test::ReadingView map({.size = 64});
    const math::Vector3d center = map.toWorld(0, 0);
    const service::payload::Placement placement{{center.x, center.y, 0}, {5, 5, 1}};
    for (const auto& [coordinates, name] : {std::pair(Coordinates::Int8, "int8"),
                                            {Coordinates::Int16, "int16"},
                                            {Coordinates::Float32, "float32"}}) {
        for (const char* target : {"vector_tile", "vector_tile_reader"}) {
            write(root, std::string(target) + "/sample-vector-" + name,
                  test::makeVectorSample(coordinates));
            write(root, std::string(target) + "/sample-building-" + name,
                  test::makeBuildingSample(coordinates));
        }
    }
    for (const char* target : {"vector_tile", "vector_tile_reader"}) {
        write(root, std::string(target) + "/sample-raster-mesh",
              test::makeRasterMeshSample(placement));
        write(root, std::string(target) + "/sample-raster-mesh-textures",
              test::makeTexturedRasterMesh(placement, someTextures()));
        write(root, std::string(target) + "/sample-raster-mesh-past-budget",
              test::makeTexturedRasterMesh(placement, texturesPastTheBudget()));
    }
    write(root, "model/sample-model", test::makeModelSample(placement));
    write(root, "model/sample-model-textures", test::makeTexturedModel(placement, someTextures()));
    write(root, "model/sample-model-past-budget",
          test::makeTexturedModel(placement, texturesPastTheBudget()));
    write(root, "raster_tile/sample-quartered.png", test::makeQuarteredPng());
    writeSeedsOfManyRenderables(root, placement);
    writeSeedsOfManyOutlines(root);
    writeSeedsOfCostlyShapes(root);
    writeFontSeeds(root);
    writeStyleSeeds(root);
    writeLabelSeeds(root);
    return 0;
}
