// Every kind of layer that a view document can name, drawn with the bundle's own shaders.

#include <gmock/gmock.h>

#include "app/IViewManager.h"
#include "app/api/map/MapSystemLayerManager.h"
#include "app/api/map/MapZoneManager.h"
#include "app/event/IAppEventManager.h"
#include "app/event/MapAppEvents.h"
#include "geometry/IGeometryManager.h"
#include "geometry/font/IFontManager.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "scene/layer/ILayer.h"
#include "service/Json.h"
#include "service/payload/ModelWriter.h"
#include "support/Paths.h"
#include "support/base/LogCapture.h"
#include "support/config/TownView.h"

namespace orvex::app::config {
namespace {

using namespace service::payload;
using service::array;
using service::object;
using service::Tile;
using service::toText;
using test::IsColor;
using test::Picture;
using testing::ElementsAre;

// Colours are packed with red in the top byte and alpha in the lowest, so kBackground >> 24 is its
// red, 0xF2 or 242.
constexpr std::uint32_t kBackground = 0xF2EFE9FF;
constexpr std::uint32_t kRed = 0xFF0000FF;
constexpr std::uint32_t kBlue = 0x0000FFFF;
// The pictures have this size in pixels at each display scale used here, so the town's centre
// falls on column 240, row 180 of a view that looks at it.
constexpr int kWidth = 480;
constexpr int kHeight = 360;

// kAtCentre is built from this point, so it must stay below it: constants of one file are
// initialised in the order of their definition.
const service::Point kCentre{test::townCentre().x, test::townCentre().y};

std::string png(std::uint32_t colour) {
    return test::makePng(16, 16, image::PixelFormat::RGBA, colour);
}

/// A style with the one category `id`, whose style 1 is `look` at every level.
Json::Value styleOf(const char* id, const char* type, const Json::Value& look = {}) {
    // 20 drawn and 20 left out, so half of a dashed line remains. Each style carries this set, but
    // a look that names no dash_id stays solid.
    const Json::Value dashes = array({object({{"dash_array", array({20, 20})}})});
    // The category is entry 0 of category_list, which is where tests add z_order, clickable or
    // visible_on_tilt to it.
    return object(
        {{"category_list", array({object({{"id", id}, {"type", type}})})},
         {"style_set", array({object({{"category_id", id},
                                      {"type", "LOD_set"},
                                      {"dash_set", object({{"scale", 1}, {"pattern", dashes}})},
                                      {"styles", object({{"1", array({look})}})}})})}});
}

/// Answers with `make` for the tile that holds the town's centre, which it gets in tile units.
std::function<std::string(const Tile&)> atCentre(
    std::function<std::string(const Tile&, Point)> make) {
    // The function returned outlives this call, so it holds its own copy of make. A tile elsewhere
    // gets an empty body.
    return [make](const Tile& tile) {
        return tile.bounds().contains(kCentre) ? make(tile, tile.local({kCentre})[0]) : "";
    };
}

// h is half a side: 1000 makes a square of 2000 by 2000 tile units, and twice the h covers four
// times the area.
Polygon squareAround(Point p, double h) {
    return {.rings = {
                {{p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}}}};
}

const Placement kAtCentre{.position = {kCentre.x, kCentre.y, 0}};
// A flat square of 100 by 100 around the placement's origin, raised by 5. The last two numbers are
// texture coordinates, with the second running against y: the corners at y = -50 have kUvOne,
// those at 50 have 0.
const std::vector<TexturedVertex> kQuad{{-50, -50, 5, 0, 0, kUvOne},
                                        {50, -50, 5, 0, kUvOne, kUvOne},
                                        {50, 50, 5, 0, kUvOne, 0},
                                        {-50, 50, 5, 0, 0, 0}};
// Two triangles that share the diagonal from corner 0 to corner 2; the index ranges of 0 and 6
// below cover both.
const std::vector<std::uint16_t> kQuadIndices{0, 1, 2, 0, 2, 3};

// The quad as a model with one entity, whose box reaches from the ground up to the quad's height
// of 5. Without a texture it names no material, and the view then draws it in a colour of its own.
std::string model(bool textured) {
    ModelWriter writer(kAtCentre);
    const auto mesh = writer.addMesh(kQuad, kQuadIndices);
    writer.addEntities(mesh, {{0, 6, {-50, -50, 0}, {50, 50, 5}}});
    writer.addRenderable(
        mesh,
        textured ? writer.addMaterial({writer.addTexture(png(kRed))}) : ModelWriter::kNoMaterial, 0,
        6);
    return writer.finish();
}

class LayerKinds : public testing::Test {
protected:
    // Replaces the town, so a test that calls this in a loop starts each pass with a new engine,
    // server and request count. It must come before layer, lineLayer and show, which all go
    // through the town.
    void make(float screenScale = 1, test::AssetFiles overrides = {}) {
        town.emplace(test::TownViewOptions{.screenScale = screenScale,
                                           .features = {{service::Kind::Poi, {{kCentre}}}},
                                           .bundleOverrides = std::move(overrides)});
    }

    Json::Value layer(const std::string& id, const char* type, const Json::Value& style,
                      std::function<std::string(const Tile&)> tiles) {
        // Puts the style and the tiles on the server and returns only the entry that names them in
        // the view document. Both paths derive from the id, so a later serve of "/id.json"
        // replaces the style given here.
        town->serve("/" + id + ".json", toText(style));
        town->serveTiles("/" + id + "/", std::move(tiles));
        const Json::Value address =
            object({{"key", "default"}, {"url", town->url("/" + id + ".json")}});
        return object({{"id", id},
                       {"type", type},
                       {"maxLevel", 20},
                       {"tile", town->url("/" + id + "/[z]/[y]/[x]")},
                       {"styles", array({address})}});
    }

    // Serves a view document with the layers as its base map and the others as the overlay
    // "extra", opens it and returns the settled picture. The overlay is in the document even if it
    // has no layers, and is shown explicitly once the view is open.
    Picture show(const Json::Value& layers, const Json::Value& overlayLayers = {}) {
        const Json::Value overlay = object({{"name", "extra"}, {"layers", overlayLayers}});
        town->serveView("custom",
                        toText(object({{"terrain", object({{"system", "world"}})},
                                       {"technique", "map"},
                                       {"maps", object({{"basemap", object({{"layers", layers}})},
                                                        {"overlays", array({overlay})}})}})));
        town->open("custom");
        town->manager()->showOverlayMap("extra");
        return town->settle();
    }

    /// A line through the town's centre, from west to east, that ends there if `ends`.
    Json::Value lineLayer(const Json::Value& look, bool ends = false) {
        // Each tile gets only the piece of the line that crosses it. The line is 18000 long, or
        // 9000 if it ends at the centre, far beyond both sides of the picture at the levels used.
        // The category "line" must be the same in the style and in the tile.
        return layer("lines", "vector", styleOf("line", "", look), [ends](const Tile& tile) {
            std::vector<Polyline> lines;
            tile.cutLine(
                {service::Kind::Ground,
                 {{{kCentre.x - 9000, kCentre.y}, {kCentre.x + (ends ? 0 : 9000), kCentre.y}}}},
                lines);
            TileWriter writer(TileKind::Vector);
            writer.addPolylines("line", lines);
            return writer.finish();
        });
    }

    /// How many pixels' worth of black a column has.
    static double inkIn(const Picture& picture, int x) {
        double ink = 0;
        for (int y = 0; y < picture.height(); ++y) {
            // Red alone is enough for black on the background: 242 counts as 0, 121 as half a
            // pixel and 0 as a whole one. Smoothed edges thus add their share, and the sum is the
            // line's width in fractions of a pixel.
            ink += 1 - picture.at(x, y).getRed() / double(kBackground >> 24);
        }
        return ink;
    }

    // Declared before the town, so it is still there while the town is destroyed, and it keeps the
    // lines of each town that a test makes.
    test::LogCapture log;
    std::optional<test::TownView> town;
};

TEST_F(LayerKinds, ALineIsAsWideAsItsStyleTimesTheDisplayScaleAtEveryLevel) {
    for (float screenScale : {1.0f, 2.0f, 3.0f}) {
        make(screenScale);
        show(array({lineLayer(object({{"size", 8},
                                      {"color", "000000FF"},
                                      {"stroke_size", 2},
                                      {"stroke_color", "000000FF"}}))}));
        for (int level : {12, 16, 20}) {
            // The size of 8 plus a stroke of 2 on both sides is 12, and a style unit is half a
            // pixel at scale 1. The line is thus 6, 12 or 18 pixels wide at the scales 1, 2 and 3,
            // and zooming must not change that.
            town->lookAt(level);
            EXPECT_NEAR(inkIn(town->settle(), 230), 12 * screenScale / 2, 0.2)
                << screenScale << ", level " << level;
        }
    }
}

TEST_F(LayerKinds, DashesLeaveHalfOfALineOutAndARoundCapAddsAHalfDisc) {
    const auto inkBetween = [](const Picture& picture, int from, int to) {
        double ink = 0;
        for (int x = from; x < to; ++x) {
            ink += inkIn(picture, x);
        }
        return ink;
    };
    make(2);
    const Picture dashed =
        show(array({lineLayer(object({{"size", 10}, {"color", "000000FF"}, {"dash_id", 1}}))}));
    // At scale 2 a style unit is one pixel: the whole line would have 480 × 10 = 4800 pixels of
    // ink, its dashes half of that, 2400. The tolerance leaves room for a dash cut by the
    // picture's edge.
    EXPECT_NEAR(inkBetween(dashed, 0, kWidth), kWidth * 10 / 2, 200);

    make(2);
    const Picture capped =
        show(array({lineLayer(object({{"size", 40}, {"color", "000000FF"}}), true)}));
    // The line ends at the middle column, so what lies to the right of it is the cap alone: half a
    // disc of radius 20, about 628 pixels.
    EXPECT_NEAR(inkBetween(capped, kWidth / 2, kWidth), 3.14159 * 20 * 20 / 2, 15);
}

TEST_F(LayerKinds, ANormalMapShadesThePicturesBelowIt) {
    make();
    // Gives the same picture of one colour for each tile, so that each pixel of the view has one
    // expected value.
    const auto noisy = [](std::uint32_t colour) {
        return [colour](const Tile&) {
            return test::makePng(256, 256, image::PixelFormat::RGBA, colour);
        };
    };
    const Picture picture = show(array(
        {layer("photo", "raster", styleOf("a", "raster"), noisy(kRed)),
         layer("slopes", "raster-normal", styleOf("b", "raster-normal"), noisy(0xFF8080FF))}));
    // Facing east, away from the sun: 0.5 × (0.5 + 0.707) of the light goes.
    EXPECT_EQ(picture.count(0x650000FF, 2), kWidth * kHeight);
}

TEST_F(LayerKinds, PicturesStackAndAnOverlaysMeshesHaveTheirOwnPass) {
    make();
    TileWriter mesh(kAtCentre);
    mesh.addTexture(0, png(kRed));
    // The range covers all 6 indices and draws them with texture 0, added just before.
    mesh.addRasterMesh("solid",
                       {.vertices = kQuad, .indices = kQuadIndices, .ranges = {{0, 6, {0}}}});
    const auto picture = [](const Tile&) { return png(kBlue); };
    show(array({layer("photo", "raster", styleOf("a", "raster"), picture),
                layer("map", "raster", styleOf("b", "raster"), picture)}),
         array({layer("things", "raster-mesh", styleOf("solid", "raster-mesh"),
                      atCentre([body = mesh.finish()](auto&&...) { return body; }))}));

    // Collects the order of each entry in the passes of one name. In the picture pass the entries
    // go by the id of the layer, in the mesh passes by the category, which is why "solid" and not
    // "things" is looked for below.
    const auto drawnBy = [this](const char* passName) {
        std::map<std::string, int> orders;
        for (const auto& pass : town->view->getEffectTechnique()->getPasses(passName)) {
            for (const auto& info : pass->getLayerInfos()) {
                orders[info.name] = info.order;
            }
        }
        return orders;
    };
    const auto pictures = drawnBy("raster");
    ASSERT_EQ(pictures.size(), 2u);
    // The two pictures have the orders 100 and 110. Which of them is the lower is left open here.
    EXPECT_EQ(std::abs(pictures.at("photo") - pictures.at("map")), 10);
    EXPECT_EQ(std::min(pictures.at("photo"), pictures.at("map")), 100);
    EXPECT_THAT(drawnBy("raster-mesh_overlay"), ElementsAre(testing::Pair("solid", 0)));
    // The mesh belongs to the overlay, so the base map's mesh pass must have no entry at all.
    EXPECT_THAT(drawnBy("raster-mesh"), ElementsAre());
}

TEST_F(LayerKinds, MeshesAndModelsStandAtTheirPlaceWithTheirTextures) {
    TileWriter mesh(kAtCentre);
    mesh.addTexture(0, png(kRed));
    mesh.addRasterMesh("solid",
                       {.vertices = kQuad, .indices = kQuadIndices, .ranges = {{0, 6, {0}}}});
    // The same quad in three encodings, so one pair of pixels judges them all. The last has no
    // texture and shows the colour that the view gives to such a building.
    const struct {
        const char* type;
        const char* category;
        std::string body;
        std::uint32_t colour;
    } cases[] = {{"raster-mesh", "solid", mesh.finish(), kRed},
                 {"model", "things", model(true), kRed},
                 {"model-building", "things", model(false), 0xE6E2DAFF}};
    for (const auto& c : cases) {
        make();
        const Picture picture =
            show(array({layer("things", c.type, styleOf(c.category, c.type),
                              atCentre([body = c.body](auto&&...) { return body; }))}));
        EXPECT_THAT(picture.at(kWidth / 2, kHeight / 2), IsColor(c.colour, 2)) << c.type;
        // The quad must end within 40 pixels of the centre: a mesh drawn too large, or shifted to
        // the east, would cover this pixel.
        EXPECT_THAT(picture.at(kWidth / 2 + 40, kHeight / 2), IsColor(kBackground)) << c.type;
    }
    // The log spans all three passes of the loop, so no kind may have written an error.
    EXPECT_FALSE(log.contains("[E]"));
}

TEST_F(LayerKinds, AZoneInViewIsReportedAndShowsTheDetailThatTheHostChooses) {
    make();
    // The zone's id and its list of details travel with the polygon. The floors are made without
    // an id, as they only fill a detail of the zone that the hall declares.
    const auto square = [](const char* category, double half, std::string zoneId = {}) {
        return atCentre([=](const Tile&, Point centre) {
            Polygon polygon = squareAround(centre, half);
            polygon.zoneId = zoneId;
            polygon.zoneDetails = "B1|1F|2F";
            TileWriter writer(TileKind::Vector);
            writer.addPolygons(category, {polygon});
            return writer.finish();
        });
    };
    const Json::Value zones =
        layer("zones", "zone", styleOf("hall", "", object({{"color", "FF0000FF"}})),
              square("hall", 1000, "mall"));
    Json::Value floorStyle = styleOf("floor", "", object({{"color", "0000FFFF"}}));
    // Lifts the floor over the hall, whose larger square covers the same ground.
    floorStyle["category_list"][0]["z_order"] = 1;
    // This layer has no tiles under its plain path. Its address is replaced below by one with the
    // zone and the detail in it, which becomes "/floors/mall/1F/..." for the zone "mall" at the
    // detail "1F".
    Json::Value floors = layer("floors", "detail-zone", floorStyle, nullptr);
    floors["relatedLayer"] = "zones";
    floors["tile"] = town->url("/floors/[zone]/[detail]/[z]/[y]/[x]");
    town->serveTiles("/floors/mall/1F/", square("floor", 200));
    town->serveTiles("/floors/mall/2F/", square("floor", 400));

    const Picture first = show(array({lineLayer({})}), array({zones, floors}));
    EXPECT_GT(first.count(kRed), 5000);
    // A floor shows before the host has chosen any. Checked with ASSERT, since the next comparison
    // is built on this count.
    ASSERT_GT(first.count(kBlue), 200);

    town->manager<api::MapZoneManager>()->setDetailZone("zones", "mall", "2F");
    // The square of 2F has a half side of 400 against 200 for 1F, so four times the blue. This
    // also shows that the detail shown at first was 1F.
    EXPECT_NEAR(town->settle().count(kBlue), first.count(kBlue) * 4, 150);

    std::string left;
    // The subscription is held in a variable for as long as the event is awaited. It writes to the
    // string above, which is declared first and so outlives it.
    const auto removal = event::FindEventDispatcher(*town->engine.get(), *town->view,
                                                    event::AppEventCategory::MapZone)
                             ->subscribe<event::MapZoneAppEvent>(
                                 event::MapZoneEventType::Removed,
                                 [&](const event::MapZoneAppEvent& e) { left += e.zoneId; });
    // The zone reaches only 1000 tile units from the centre; 20000 to the east it is out of view.
    town->lookAt(16, 0, {20000, 0});
    town->settle();
    // Ids are appended, so a zone reported twice would read "mallmall" and fail.
    EXPECT_EQ(left, "mall");

    // A configuration without zones leaves the manager none of the old ones.
    const std::weak_ptr<scene::ILayer> oldZones = town->scene().getLayer("zones");
    town->manager()->changeViewInfo({});
    town->settle();
    // The weak pointer keeps nothing alive itself, so it expires only when each owner, the zone
    // manager included, has let go of the layer.
    EXPECT_TRUE(oldZones.expired());
}

TEST_F(LayerKinds, FillsOfOneOrderDrawInTheDocumentsOrderHoweverLateTheirStylesCome) {
    // Two layers fill the same square at the same order: the second of the document is drawn over
    // the first, whether their styles come as they were asked for, or the first's is refused once
    // and comes a second after the second's.
    const auto fill = [this](const char* id, const char* colour) {
        const std::string category = std::string(id) + "_fill";
        Json::Value style = styleOf(category.c_str(), "", object({{"color", colour}}));
        // Both fills get the same order, so that only their place in the document can decide which
        // is on top.
        style["category_list"][0]["z_order"] = 120;
        return layer(id, "vector", style, atCentre([category](const Tile&, Point centre) {
                         TileWriter writer(TileKind::Vector);
                         writer.addPolygons(category, {squareAround(centre, 1000)});
                         return writer.finish();
                     }));
    };
    for (const bool refusedOnce : {false, true}) {
        make();
        if (refusedOnce) {
            // Must be set before show, which is what first asks for the style. The fault is used
            // up by one request, so the next gets the style.
            town->server().setFault("/under.json", {.status = 503, .times = 1});
        }
        show(array({fill("under", "FF0000FF"), fill("over", "0000FFFF")}));
        // Gives the refused style the time to be asked for again; without it the picture could be
        // judged while one layer is still missing.
        town->engine.runFor(std::chrono::seconds(1));
        const Picture picture = town->settle();
        EXPECT_EQ(town->countRequests("/under.json"), refusedOnce ? 2 : 1);
        EXPECT_THAT(picture.at(kWidth / 2, kHeight / 2), IsColor(kBlue)) << refusedOnce;
        // The squares are equal, so the upper one hides the lower entirely: a single red pixel
        // means a wrong order.
        EXPECT_EQ(picture.count(kRed), 0) << refusedOnce;
    }
}

TEST_F(LayerKinds, TilesAreSpreadOverFourServers) {
    make(2);
    Json::Value lines = lineLayer(object({{"size", 8}, {"color", "000000FF"}}));
    // The number between the bars is how many servers there are: the address stands for /s1/ to
    // /s4/, each served below.
    lines["tile"] = town->url("/s|4|/[z]/[y]/[x]");
    TileWriter writer(TileKind::Vector);
    writer.addPolygons("line", {squareAround({0, 0}, 1000)});
    for (const std::string server : {"1", "2", "3", "4"}) {
        town->serveTiles("/s" + server + "/",
                         [tile = writer.finish()](const Tile&) { return tile; });
    }
    show(array({lines}));
    // Looks at four places along the line, so that enough different tiles are asked for to reach
    // each of the four servers.
    for (double east : {-1200, -600, 600, 1200}) {
        town->lookAt(16, 0, {east, 0});
        town->settle();
    }

    for (const char* server : {"/s1/16/", "/s2/16/", "/s3/16/", "/s4/16/"}) {
        EXPECT_GT(town->countRequests(server), 0) << server;
    }
    // The placeholder must be gone from each request, both as written and percent-encoded: %5B is
    // "[" and %7C is "|".
    for (const char* leftOver : {"[", "%5B", "|", "%7C"}) {
        EXPECT_EQ(town->countRequests(leftOver), 0) << leftOver;
    }
}

TEST_F(LayerKinds, AStylesFontIsDownloadedOnceWhateverBecomesOfItsView) {
    // What happens while the font is on its way: nothing, the removal of the view, or a stop and
    // start of the whole engine. They run after show, when the town exists.
    const std::function<void()> interruptions[] = {
        [] {}, [this] { town->engine->removeRenderView("town"); },
        [this] {
            town->engine->stop();
            town->engine->start();
        }};
    for (const auto& interrupt : interruptions) {
        make();
        const std::string path = "/mapstyle/z/font/Display.otf";
        town->serve(path,
                    test::readFile(test::bundlePath() + "/svc/fonts/Noto Sans KR Medium.otf"));
        // The server holds its answer until clearFaults, so the interruption is certain to fall in
        // the middle of the download.
        town->server().setFault(path, {.hold = true});
        Json::Value style = styleOf("names", "label");
        style["font_set"] = object({{"1", "Display"}});
        const Json::Value layers = array({layer("a", "label", style, [](auto&) { return ""; })});
        town->serve("/a@2x.json", toText(style));
        const auto& fonts = town->engine->getFontManager();
        // A name that has not been loaded gives the same font as the unknown name "other", so a
        // difference between the two means that the download has arrived.
        const auto hasFont = [&] { return fonts->getFont("Display") != fonts->getFont("other"); };

        show(layers);
        EXPECT_FALSE(hasFont());
        interrupt();
        // An interruption may have taken the view away. The same document is then opened again,
        // and its style names the font a second time while the first request is still held.
        if (town->view->isReleasing()) {
            show(layers);
        }
        int drawn = 0;
        const auto drawing =
            town->engine->subscribe(AppEngineEventType::PreRender, [&] { ++drawn; });
        town->server().clearFaults();

        ASSERT_TRUE(town->engine.runUntil(hasFont, std::chrono::milliseconds(0)));
        // Frames are counted from just before the answer is released: the font must be in use by
        // the first of them.
        EXPECT_EQ(drawn, 1) << "the frame in which it arrives";
        // The second show must join the download under way and not start another.
        EXPECT_EQ(town->countRequests(path), 1);
    }
}

TEST_F(LayerKinds, AViewKeepsTheFontsOfTheStyleThatItChangesTo) {
    make();
    const std::string font =
        test::readFile(test::bundlePath() + "/svc/fonts/Noto Sans KR Medium.otf");
    const auto path = [](const char* name) {
        return std::string("/mapstyle/z/font/") + name + ".otf";
    };
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I"}) {
        town->serve(path(name), font);
    }
    // The day style names the eight fonts that a view may name; the night one a ninth alone.
    Json::Value day = styleOf("roads", "label");
    // Fonts "A" to "H" fill the limit of eight, so "I" fits only if the change of style gives
    // their places back.
    day["font_set"] = object({{"1", "A"},
                              {"2", "B"},
                              {"3", "C"},
                              {"4", "D"},
                              {"5", "E"},
                              {"6", "F"},
                              {"7", "G"},
                              {"8", "H"}});
    Json::Value night = styleOf("roads", "label");
    night["font_set"] = object({{"1", "I"}});
    town->serve("/night.json", toText(night));
    Json::Value styled = layer("a", "vector", day, [](auto&) { return ""; });
    styled["styles"].append(object({{"key", "night"}, {"url", town->url("/night.json")}}));
    show(array({styled}));
    const auto fetched = [&](const char* name) { return town->countRequests(path(name)) == 1; };
    // Waits for the first and the last of the day's fonts before the style changes, so that the
    // day style has claimed its places.
    ASSERT_TRUE(town->engine.runUntil([&] { return fetched("A") && fetched("H"); }));

    // A new capture, so that only what is logged from the change of style on is searched.
    const test::LogCapture log;
    town->engine->getViewManager(*town->view)->changeStyle("night");
    EXPECT_TRUE(town->engine.runUntil([&] { return fetched("I"); }));
    EXPECT_FALSE(log.contains("past the 8")) << "the day style's fonts are gone with it";
}

TEST_F(LayerKinds, LabelsInVectorTilesStayUnclickableWhenTheirStyleComesLast) {
    make();
    Json::Value style = styleOf("roads", "label");
    style["category_list"][0]["clickable"] = true;
    // A second category without the clickable flag, to tell labels that were switched off from
    // those that never could be clicked.
    style["category_list"].append(object({{"id", "fences"}, {"type", "label"}}));
    show(array({layer("a", "vector", style, [](auto&) { return ""; })}));
    const auto labels = town->manager<api::MapSystemLayerManager>();
    // Reads the policy that the label manager holds for the category, so no click has to be
    // simulated.
    const auto isClickable = [this](const char* category) {
        const auto& manager = town->view->getGeometryManager()->getLabelManager();
        return manager->getPolicy(category)->getPolicyData().clickable;
    };

    labels->setClickableLabelLayers(false);
    // Changing the scale after the labels were switched off must not bring back the clickable flag
    // that the style gives to "roads".
    labels->setLabelScale(api::MapSystemLayerManager::LabelScale::Large);
    town->settle();
    EXPECT_FALSE(isClickable("roads"));
    labels->setClickableLabelLayers(true);
    // No settling comes between, so switching on must take effect at once.
    EXPECT_TRUE(isClickable("roads"));
    EXPECT_FALSE(isClickable("fences")) << "it never was";
}

TEST_F(LayerKinds, OfTheShapeLayersOnlyCttSaysWhoAsks) {
    make();
    const auto nothing = [](const Tile&) { return std::string(); };
    show(array({layer("ctt", "vector", styleOf("c1", ""), nothing),
                layer("cttx", "vector", styleOf("c2", ""), nothing)}));
    // Counts the tile requests of a layer by whether their query has app_info. The slash at the
    // end of the prefix keeps "/cttx/" out of the count for "/ctt/".
    const auto identified = [this](const std::string& prefix) {
        std::map<bool, int> counts;
        for (const service::Request& request : town->server().requests()) {
            if (request.path.starts_with(prefix)) {
                ++counts[request.query.find("app_info=") != std::string::npos];
            }
        }
        return counts;
    };
    // One pair alone means that no request went the other way, and its count above 0 that there
    // were requests to judge.
    EXPECT_THAT(identified("/ctt/"), ElementsAre(testing::Pair(true, testing::Gt(0))));
    EXPECT_THAT(identified("/cttx/"), ElementsAre(testing::Pair(false, testing::Gt(0))));
}

TEST_F(LayerKinds, ADocumentWithClashingNamesOrWildLevelsDoesNotHarmTheNext) {
    const auto squares = [](const char* category) {
        return [category](const Tile&) {
            TileWriter writer(TileKind::Vector);
            writer.addPolygons(category, {squareAround({0, 0}, 1000)});
            return writer.finish();
        };
    };
    make();
    town->open();
    // The picture and the number of layers of the default view, taken before any clash, are the
    // measure for each case below.
    const Picture expected = town->settle();
    const std::size_t layerCount = town->scene().getLayers().size();

    const struct {
        // Ids and categories that equal each other, or that are names such as "label_manager" and
        // "ViewManager_town", where "town" is the name of the view.
        const char *id, *layerType, *category, *categoryType;
    } cases[] = {{"a", "vector", "a", ""},
                 {"a", "vector", "c", "label"},
                 {"a", "label", "a", "label"},
                 {"a", "raster", "c", "raster"},
                 {"a", "vector", "label_manager", ""},
                 {"a", "vector", "label_manager", "label"},
                 {"label_manager", "vector", "c", ""},
                 {"label", "vector", "c", ""},
                 {"styleReader", "vector", "c", ""},
                 {"ViewManager_town", "vector", "c", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.layerType << " " << c.category);
        make();
        Json::Value style = styleOf(c.category, c.categoryType, object({{"color", "FF0000FF"}}));
        // The style lists its category twice, which makes the names clash within one layer too.
        style["category_list"].append(Json::Value(style["category_list"][0]));
        Json::Value twin = layer(c.id, c.layerType, style, squares(c.category));
        town->serve(std::string("/") + c.id + "@2x.json", toText(style));
        // With the extreme values of int, any step of one beyond these levels would overflow.
        twin["minLevel"] = std::numeric_limits<int>::min();
        twin["maxLevel"] = std::numeric_limits<int>::max();
        // The same id three times: twice in the base map and once in the overlay.
        show(array({twin, twin}), array({twin}));
        town->manager()->hideOverlayMap("extra");
        town->lookAt(17, 30);
        town->settle();

        town->manager()->changeViewInfo({});
        // The camera was moved to level 17 and tilted, so it has to return before the pictures can
        // be compared pixel by pixel.
        town->lookAt(16);
        EXPECT_EQ(town->settle().countDifferences(expected), 0);
        EXPECT_EQ(town->scene().getLayers().size(), layerCount);
    }
}

TEST_F(LayerKinds, AHiddenOverlayStaysHiddenWhenTheCameraTilts) {
    make();
    Json::Value style = styleOf("roofs", "", object({{"color", "FF0000FF"}}));
    // The roofs show only while the camera is tilted, so tilting it switches their visibility,
    // which must not override the hidden overlay.
    style["category_list"][0]["visible_on_tilt"] = "tilt-only";
    const Json::Value roofs =
        layer("roofs_layer", "vector", style, atCentre([](const Tile&, Point centre) {
                  TileWriter writer(TileKind::Vector);
                  writer.addPolygons("roofs", {squareAround(centre, 1000)});
                  return writer.finish();
              }));
    // Goes flat and settles first, so that each call makes the camera pass from flat to tilted,
    // even if it was tilted before.
    const auto redAt = [this](double tilt) {
        town->lookAt(16, 0);
        town->settle();
        town->lookAt(16, tilt);
        return town->settle().count(kRed);
    };

    EXPECT_EQ(show(array({lineLayer({})}), array({roofs})).count(kRed), 0) << "flat";
    EXPECT_GT(redAt(50), 1000);
    town->manager()->hideOverlayMap("extra");
    // The same change of tilt that showed the roofs just before must now leave them hidden.
    EXPECT_EQ(redAt(50), 0);
    EXPECT_FALSE(town->scene().getLayer("roofs_layer")->getVisible());
    town->manager()->showOverlayMap("extra");
    EXPECT_GT(redAt(50), 1000);
}

TEST_F(LayerKinds, ABrokenLayerCostsOnlyItself) {
    // Three kinds of layer added to the bundle, each wrong in its own way: a reader that does not
    // exist, a type that can't hold labels, and a list where the lowest level should be a number.
    make(1,
         {{"svc/config/layers/unread", R"([{"type": "vyr", "content": {"reader": "tea leaves"}}])"},
          {"svc/config/layers/plain", R"([{"type": "plain"}])"},
          {"svc/config/layers/twisted", R"([{"type": "vyr", "min_level": []}])"}});
    const auto nothing = [](const Tile&) { return std::string(); };
    Json::Value unstyled = layer("unstyled", "vector", {}, nothing);
    // Must follow the call of layer, which serves a style at the same address; this page takes its
    // place.
    town->serve("/unstyled.json", "<html>This is an error page, and not a style.</html>");
    Json::Value nameless = layer("nameless", "label", {}, nothing);
    nameless.removeMember("styles");

    // The line comes last in the document, so it is drawn only if none of the broken layers before
    // it stops the rest from being read.
    const Picture picture = show(array(
        {unstyled, nameless, layer("a", "unread", styleOf("a1", ""), nothing),
         layer("b", "plain", styleOf("b1", "label"), nothing),
         layer("c", "twisted", styleOf("c1", ""), nothing),
         layer("d", "../terrains/world", styleOf("d1", ""), nothing),
         layer("e", "vector",
               object({{"category_list", array({array({1})})}, {"padding", std::string(40, ' ')}}),
               nothing),
         lineLayer(object({{"size", 8}, {"color", "000000FF"}}))}));

    // At scale 1 a size of 8 is 4 pixels, the line's full width.
    EXPECT_NEAR(inkIn(picture, 100), 4, 0.2);
    // These three have no style that can be used: an error page, none at all, and a category that
    // is a list instead of an object. They stay in the scene but disabled.
    for (const char* id : {"unstyled", "nameless", "e"}) {
        EXPECT_FALSE(town->scene().getLayer(id)->getEnable()) << id;
    }
    for (const char* complaint : {"unknown reader", "can't hold the label category b1",
                                  "svc/config/layers/twisted", "unstyled stays hidden"}) {
        EXPECT_TRUE(log.contains(complaint)) << complaint;
    }
}

}  // namespace
}  // namespace orvex::app::config
