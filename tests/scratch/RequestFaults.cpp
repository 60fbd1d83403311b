// Scratch, built by nothing: a bad minute of the local service for one kind of request, then honest
// answers with the camera still, and what it cost. To run it, copy it into tests/app/config/, build
// config_tests, and run `config_tests --gtest_filter=Scratch.Cell` with SCRATCH_CELL naming a cell
// ("view kind fault", as cells.sh lists them); it appends one line of figures to SCRATCH_OUT, and
// SCRATCH_PICTURES names a folder for the last and the honest picture. run-cells.sh runs cells
// four at a time, and table.py turns the lines into the table of requests.

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/api/map/MapViewInfoManager.h"
#include "app/event/IAppEventManager.h"
#include "app/event/PanoramaEvent.h"
#include "base/event/Subscription.h"
#include "content/AsyncContentManager.h"
#include "content/asset/AssetManager.h"
#include "geometry/font/IFontManager.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "panorama/app/api/DepthMapManager.h"
#include "panorama/app/api/PanoramaViewInfoManager.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "panorama/scene/layer/PanoramaSphereLayers.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "service/Json.h"
#include "service/data/Atlas.h"
#include "service/data/SampleTown.h"
#include "service/panorama/PanoramaPictures.h"
#include "service/payload/ModelWriter.h"
#include "service/payload/TileWriter.h"
#include "service/style/Styles.h"
#include "service/tiles/Tiles.h"
#include "support/Paths.h"
#include "support/base/LogCapture.h"
#include "support/config/TownView.h"
#include "support/panorama/PanoramaStage.h"
#include "view/RenderViewEvent.h"

namespace orvex::scratch {
namespace {

using namespace std::chrono_literals;
using namespace service::payload;
using service::array;
using service::object;
using service::toText;
using Clock = std::chrono::steady_clock;

// Counts user and system time of the whole process, all threads together. Only the difference of
// two calls is of use, as the total includes what ran before.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Drops empty parts, so two spaces in a row do not yield an extra word.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, by);) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// The three words of SCRATCH_CELL, in this order. Besides the names listed at the fields,
// makeStage knows the view panoview, faultOf knows page2, and the test itself handles html and
// empty.
struct Cell {
    std::string view;   // map, tilted, raster, models, meshes, font, panorama
    std::string kind;   // a key of the view's kinds, or "all"
    std::string fault;  // 503, 429, 429-5, 429-120, reset, goaway, goaway-close, timeout, cut,
                        // nolistener, page, refuse
};

// Gives none for an unknown name and also for the faults that the test sets up by itself, such as
// goaway or nolistener. The caller therefore tries those first and treats none as a misspelt cell.
std::optional<service::Fault> faultOf(const std::string& name) {
    if (name == "503")
        return service::Fault{.status = 503};
    if (name == "429")
        return service::Fault{.status = 429};
    // The header counts in seconds. This wait ends within the bad minute, while the 120 of the
    // next case outlasts it.
    if (name == "429-5")
        return service::Fault{.status = 429, .headers = {{"retry-after", "5"}}};
    if (name == "429-120")
        return service::Fault{.status = 429, .headers = {{"retry-after", "120"}}};
    if (name == "reset")
        return service::Fault{.cutAfter = 0};
    if (name == "cut")
        return service::Fault{.cutAfter = 10};
    if (name == "timeout")
        return service::Fault{.hold = true};
    // Status 200 looks like success to a client that goes by the status, so only the body can show
    // that the answer is wrong.
    if (name == "page")
        return service::Fault{.status = 200};
    if (name == "page2")
        return service::Fault{.status = 200, .times = 2};
    if (name == "refuse")
        return service::Fault{.refuse = true};
    return std::nullopt;
}

const service::Point kCentre{test::townCentre().x, test::townCentre().y};
// Uses kCentre, so it must stay below it: constants of one source file are initialised in the
// order in which they are written.
const Placement kAtCentre{.position = {kCentre.x, kCentre.y, 0}};
// A square of 100 by 100 around the placement, raised by 5. The last two numbers of a vertex are
// its texture coordinates; the second of them falls from kUvOne at the south edge to 0 at the
// north.
const std::vector<TexturedVertex> kQuad{{-50, -50, 5, 0, 0, kUvOne},
                                        {50, -50, 5, 0, kUvOne, kUvOne},
                                        {50, 50, 5, 0, kUvOne, 0},
                                        {-50, 50, 5, 0, 0, 0}};
// Two triangles that share the diagonal from corner 0 to corner 2, both counter-clockwise seen
// from above.
const std::vector<std::uint16_t> kQuadIndices{0, 1, 2, 0, 2, 3};

std::string png(std::uint32_t colour) {
    return test::makePng(16, 16, image::PixelFormat::RGBA, colour);
}

// The smallest style document for one category: `id` appears in both lists and ties the category
// to its style set, which has a single entry under "1" whose only style is a JSON null.
Json::Value styleOf(const char* id, const char* type) {
    return object(
        {{"category_list", array({object({{"id", id}, {"type", type}})})},
         {"style_set", array({object({{"category_id", id},
                                      {"type", "LOD_set"},
                                      {"styles", object({{"1", array({Json::Value()})}})}})})}});
}

// Each add returns the handle that the next call needs, so the texture is made before the material
// and the mesh before its entities and renderable. The range 0, 6 takes in all six indices, hence
// both triangles.
std::string modelBody() {
    ModelWriter writer(kAtCentre);
    const auto mesh = writer.addMesh(kQuad, kQuadIndices);
    writer.addEntities(mesh, {{0, 6, {-50, -50, 0}, {50, 50, 5}}});
    writer.addRenderable(mesh, writer.addMaterial({writer.addTexture(png(0xFF0000FF))}), 0, 6);
    return writer.finish();
}

std::string meshBody() {
    TileWriter mesh(kAtCentre);
    mesh.addTexture(0, png(0xFF0000FF));
    // The mesh name "solid" is the category id that _serveCustom gives to the style of this view.
    // The innermost 0 is the number under which the texture was added.
    mesh.addRasterMesh("solid",
                       {.vertices = kQuad, .indices = kQuadIndices, .ranges = {{0, 6, {0}}}});
    return mesh.finish();
}

/// What one run measured.
struct Figures {
    std::map<std::string, int> requests;  // by kind, in the bad minute
    std::size_t connections = 0;          // new, in the bad minute
    // Measured from before the faulty stage is built, so it includes the building of the stage but
    // not the honest run.
    double badCpu = 0;
    double caseCpu = 0;      // the bad minute and the time until whole
    double whole = -1;       // engine seconds after honest; -1 never
    double wholeInBad = -1;  // engine seconds from the opening, while faulty
    // Taken from the last picture compared after the faults end, which is every fifth frame.
    int differing = -1;      // pixels unlike the honest picture at the end
    std::string heard;
    std::size_t errorLines = 0;
    std::string firstError;
    // Stays 0 for the kind "all", which has no prefixes to count.
    std::size_t requestsToWhole = 0;  // of the kind, after honest
};

/// The honest setting of a case, made twice: once for its picture, once with the fault.
class Stage {
public:
    virtual ~Stage() = default;
    virtual service::Http2Server& server() = 0;
    virtual test::TestEngine& engine() = 0;
    // Called once, after the faults are in place, so that the very first request already meets
    // them.
    virtual void open() = 0;
    // Must be called every frame, at whatever pace: some stages also use it to carry out a look or
    // a request that had to wait for the view.
    virtual bool idle() = 0;
    /// What the picture does not show, which must be held too.
    virtual std::string holds() { return ""; }
    /// Whether an honest run has all that it asks for.
    virtual bool ready() { return true; }
    virtual std::string heard() = 0;
    // Maps each kind to the path prefixes that are counted and made faulty for it. A path may
    // belong to several kinds; icon sheets, for example, also count as styles.
    virtual std::map<std::string, std::vector<std::string>> kinds() = 0;
    /// The honest answer to a path of `kind`, made here as the service makes it, for routes that
    /// take the service's place; none where this cannot make it.
    virtual std::optional<service::Response> honestAnswer(const std::string&,
                                                          const service::Request&) {
        return std::nullopt;
    }
    /// Routes the kind's paths to a long HTML page, such as a portal sends, while `bad`.
    void serveHtml(const std::string& kind, const std::vector<std::string>& prefixes,
                   const std::vector<std::string>& exact, bool empty = false) {
        // Where a stage lists exact paths, those are routed in place of the prefixes.
        for (const auto& prefix : exact.empty() ? prefixes : exact) {
            // The handler copies the shared pointer to the flag, not its value, so clearing the
            // flag turns the route honest without routing anew. It also keeps this, so the stage
            // must live as long as its routes are in use.
            server().route(prefix, [this, kind, empty, bad = bad](const service::Request& request) {
                if (*bad && empty) {
                    return service::Response{};
                }
                if (*bad) {
                    // The title "Sign in to the network" is what the test later looks for in the
                    // disk cache, so both places must change together.
                    std::string page =
                        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Sign in to "
                        "the network</title></head><body><h1>Welcome</h1><p>";
                    // Pads the page until it has at least 1200 characters.
                    while (page.size() < 1200) {
                        page += "Please accept the terms of use to reach the internet. ";
                    }
                    page +=
                        "</p><form method=\"post\"><button>Accept</button></form></body></html>\n";
                    return service::Response{.headers = {{"content-type", "text/html"}},
                                             .body = page};
                }
                // A path that the stage cannot answer itself becomes a 404.
                return honestAnswer(kind, request).value_or(service::Response{.status = 404});
            });
        }
    }
    /// The paths that the service routes one by one, for `serveHtml`.
    virtual std::vector<std::string> exactPaths(const std::string&) { return {}; }
    // Atomic, so that the test can flip it while handlers read it, and shared, because the routes
    // hold it too.
    std::shared_ptr<std::atomic<bool>> bad = std::make_shared<std::atomic<bool>>(false);
    // Counts each request once, even if several prefixes match it. With `from`, the requests
    // before that index are skipped, which separates those made after the faults ended from the
    // earlier ones.
    int count(const std::vector<std::string>& prefixes, std::size_t from = 0) {
        const auto requests = server().requests();
        int n = 0;
        for (std::size_t i = from; i < requests.size(); ++i) {
            for (const auto& prefix : prefixes) {
                if (requests[i].path.starts_with(prefix)) {
                    ++n;
                    break;
                }
            }
        }
        return n;
    }
};

// Serves the views map, tilted and raster from the sample town, and models, meshes and font from
// documents of its own. Creating the view, looking at the town and counting are the same for all.
// A name that it does not know behaves like map.
class MapStage final : public Stage {
public:
    explicit MapStage(std::string which) : _which(std::move(which)) {
        town.emplace(test::TownViewOptions{});
        const std::string base = town->server().baseAddress();
        // The panorama address without the server's base is a path; what stands before
        // "/wayscape/" in it is the root that styles and tiles share.
        const std::string pano = town->service().panoramaAddress().substr(base.size());
        _root = pano.substr(0, pano.find("/wayscape/"));
        if (_which == "models" || _which == "meshes" || _which == "font") {
            _serveCustom();
        }
    }
    service::Http2Server& server() override { return town->server(); }
    test::TestEngine& engine() override { return town->engine; }

    std::map<std::string, std::vector<std::string>> kinds() override {
        const std::string type = _viewType();
        std::map<std::string, std::vector<std::string>> k{
            {"view", {"/v1/view/ZELv2/orvexmap/" + type}}};
        if (_which == "models" || _which == "meshes" || _which == "font") {
            // Two prefixes catch the style at its plain and its scaled name, without also catching
            // the tiles below "/things/".
            k["styles"] = {"/things.json", "/things@"};
            k["things"] = {"/things/"};
            k["fonts"] = {"/mapstyle/z/font/"};
            return k;
        }
        k["styles"] = {_root + "/styles/"};
        // The icon sheet comes in the label layer's style document, as its "icon_set".
        k["iconsheet"] = {_root + "/styles/landcover_label/"};
        k["labels"] = {_root + "/tiles/landcover_label/"};
        k["fonts"] = {"/mapstyle/z/font/"};
        if (_which == "raster") {
            k["raster"] = {_root + "/tiles/pictures/"};
        } else {
            k["base"] = {_root + "/tiles/base/"};
            k["footprints"] = {_root + "/tiles/footprints/"};
            k["buildings"] = {_root + "/tiles/buildings/"};
            // The union of the two kinds above, so that both can be made faulty in one cell.
            k["vector"] = {_root + "/tiles/base/", _root + "/tiles/footprints/"};
        }
        return k;
    }

    void open() override {
        app::api::ViewData data;
        data.name = "town";
        data.viewType = _viewType();
        data.viewport = {0, 0, int(town->engine->getViewSize().width),
                         int(town->engine->getViewSize().height)};
        data.cameraPosition = {test::townCentre(), 1500};
        // One delegate serves both outcomes and tells them apart by the event's type. It only
        // notes that a look is due, because town->view is not set until CreateMapView returns.
        data.viewInfoChanged = data.viewInfoFailed =
            std::make_shared<base::event::EventDelegate>([this](const base::event::Event& event) {
                const auto type = static_cast<view::RenderViewEventType>(event.type);
                _heard +=
                    type == view::RenderViewEventType::ViewInfoChanged ? "changed " : "failed ";
                if (type == view::RenderViewEventType::ViewInfoChanged) {
                    _lookPending = true;
                }
            });
        town->view = app::api::MapViewInfoManager::CreateMapView(town->engine.get(), data);
        // Covers a view whose document was already in when CreateMapView returned.
        look();
    }
    // Does nothing until there is a view to move, and keeps the request pending until then. Each
    // change of the view's document leads to one look.
    void look() {
        if (_lookPending && town->view && !town->view->isReleasing()) {
            _lookPending = false;
            test::TownView::lookAt(*town->view, 16, _which == "tilted" ? 50 : 0);
        }
    }
    bool idle() override {
        look();
        // Without a view nothing counts as loading, so the Pacer may take its longer steps.
        if (!town->view) {
            return true;
        }
        // The cast is to a reference, so a content manager of another type throws instead of
        // passing for idle.
        return dynamic_cast<content::AsyncContentManager&>(*town->view->getContentManager())
            .isIdle();
    }
    std::string holds() override {
        if (_which != "font") {
            return "";
        }
        const auto& fonts = town->engine->getFontManager();
        // "other" is a name that no style here provides. While "Display" gives the same font as
        // that, the real one has not arrived.
        return fonts->getFont("Display") != fonts->getFont("other") ? "font" : "";
    }
    // An idle moment is not enough for the font view, as it can come before the font has been
    // asked for.
    bool ready() override { return _which != "font" || !holds().empty(); }
    std::vector<std::string> exactPaths(const std::string& kind) override {
        if (kind == "fonts") {
            return {"/mapstyle/z/font/Display.otf"};
        }
        if (kind == "view") {
            return {"/v1/view/ZELv2/orvexmap/" + _viewType()};
        }
        if (kind == "iconsheet") {
            std::vector<std::string> paths;
            // Two themes by four scales make eight paths, all carrying a scale; honestAnswer
            // relies on that when it cuts the name at '@'.
            for (const char* key : {"default", "night"}) {
                for (const char* scale : {"@1.5x", "@2x", "@2.5x", "@3x"}) {
                    paths.push_back(_root + "/styles/landcover_label/" + key + scale + ".json");
                }
            }
            return paths;
        }
        // The custom views have no list of style paths, so serveHtml falls back on their prefixes.
        if (kind != "styles" || _which == "models" || _which == "meshes" || _which == "font") {
            return {};
        }
        std::vector<std::string> paths;
        // Nine paths for each theme: five layers without a scale and the label layer at four
        // scales, 18 in all.
        for (const char* key : {"default", "night"}) {
            for (const char* layer : {"base", "footprints", "buildings", "transit", "pictures"}) {
                paths.push_back(_root + "/styles/" + layer + "/" + key + ".json");
            }
            for (const char* scale : {"@1.5x", "@2x", "@2.5x", "@3x"}) {
                paths.push_back(_root + "/styles/landcover_label/" + key + scale + ".json");
            }
        }
        return paths;
    }
    std::optional<service::Response> honestAnswer(const std::string& kind,
                                                  const service::Request& request) override {
        // The headers allow a week in the cache, 7 * 24 * 3600 = 604800 seconds.
        const auto cacheable = [](std::string body) {
            return service::Response{
                .headers = {{"cache-control", "max-age=604800"},
                            {"last-modified", "Thu, 01 Jan 2026 00:00:00 GMT"}},
                .body = std::move(body)};
        };
        if (_which == "models" || _which == "meshes" || _which == "font") {
            if (kind == "view") {
                return service::Response{.headers = {{"cache-control", "max-age=0"}},
                                         .body = _customView};
            }
            if (kind == "things") {
                int level = 0, row = 0, column = 0;
                // Skips the 8 characters of "/things/"; the rest is level, row and column, in the
                // order of the address template in _serveCustom.
                std::sscanf(request.path.c_str() + 8, "%d/%d/%d", &level, &row, &column);
                // Only a tile that contains the centre has content, as in the tiles that
                // _serveCustom registers.
                if (!service::Tile(level, row, column).bounds().contains(kCentre)) {
                    return service::Response{.status = 404};
                }
                return service::Response{.body = _which == "models" ? modelBody() : meshBody()};
            }
            if (kind == "fonts") {
                return service::Response{
                    .headers = {{"cache-control", "max-age=0"}},
                    .body =
                        test::readFile(test::bundlePath() + "/svc/fonts/Noto Sans KR Medium.otf")};
            }
            return std::nullopt;
        }
        if (kind == "styles" || kind == "iconsheet") {
            const std::string rest = request.path.substr(_root.size() + 8);  // after "/styles/"
            const std::string layer = rest.substr(0, rest.find('/'));
            std::string name = rest.substr(rest.find('/') + 1);
            name = name.substr(0, name.size() - 5);
            const service::Theme theme =
                name.starts_with("night") ? service::Theme::Night : service::Theme::Day;
            Json::Value style;
            if (layer == "base")
                style = service::makeBaseStyle(theme);
            if (layer == "footprints")
                style = service::makeFootprintStyle(theme);
            if (layer == "buildings")
                style = service::makeBuildingStyle(theme);
            if (layer == "transit")
                style = service::makeTransitStyle(theme);
            if (layer == "pictures")
                style = service::makeRasterStyle(theme);
            if (layer == "landcover_label") {
                // Needs a '@' in the name: without one, find gives npos and substr throws.
                const std::string scale = name.substr(name.find('@'));
                // Scales other than the three named, such as @2x, give 1.0.
                const double value = scale == "@1.5x"   ? 0.8
                                     : scale == "@2.5x" ? 1.25
                                     : scale == "@3x"   ? 1.5
                                                        : 1.0;
                style = service::makeLabelStyle(theme, value);
            }
            return cacheable(toText(style));
        }
        for (const auto& prefix : kinds().at(kind)) {
            if (!request.path.starts_with(prefix)) {
                continue;
            }
            int level = 0, row = 0, column = 0;
            // All three numbers must be there; a path that does not name a tile gets a 404 instead
            // of the tile 0, 0, 0.
            if (std::sscanf(request.path.c_str() + prefix.size(), "%d/%d/%d", &level, &row,
                            &column) != 3) {
                return service::Response{.status = 404};
            }
            const service::Tile tile(level, row, column);
            // The maker is chosen by the end of the prefix and not by the kind, since the kind
            // "vector" covers both base and footprint tiles.
            if (prefix.ends_with("/base/"))
                return cacheable(service::makeBaseTile(_atlas, tile));
            if (prefix.ends_with("/footprints/"))
                return cacheable(service::makeFootprintTile(_atlas, tile));
            if (prefix.ends_with("/buildings/"))
                return cacheable(service::makeBuildingTile(_atlas, tile));
            if (prefix.ends_with("/pictures/"))
                return cacheable(service::makeRasterTile(_atlas, tile));
            if (prefix.ends_with("/landcover_label/"))
                return cacheable(service::makeLabelTile(
                    _atlas, tile,
                    request.parameter("language") == std::optional<std::string>("en")));
        }
        return std::nullopt;
    }
    std::string heard() override { return _heard; }

    std::optional<test::TownView> town;

private:
    std::string _viewType() const {
        if (_which == "raster")
            return "raster";
        if (_which == "models" || _which == "meshes" || _which == "font")
            return "custom";
        return "map";
    }
    // Publishes the style, the tiles and finally the view document that points to both. The three
    // views differ only in layer type, category and tile content; the font view leaves its tiles
    // empty and names a font in its style instead.
    void _serveCustom() {
        const char* type = _which == "models"   ? "model"
                           : _which == "meshes" ? "raster-mesh"
                                                : "label";
        const char* category = _which == "meshes" ? "solid" : "things";
        Json::Value style = styleOf(category, type);
        std::string body;
        if (_which == "font") {
            // The name given here is the one that holds() asks for and the file name under which
            // the font is served.
            style["font_set"] = object({{"1", "Display"}});
            town->serve("/mapstyle/z/font/Display.otf",
                        test::readFile(test::bundlePath() + "/svc/fonts/Noto Sans KR Medium.otf"));
        } else {
            body = _which == "models" ? modelBody() : meshBody();
        }
        // The same document under both names, so the client finds it with or without a scale.
        town->serve("/things.json", toText(style));
        town->serve("/things@2x.json", toText(style));
        // The lambda takes its own copy of the body, as the local one ends with this function
        // while the route stays.
        town->serveTiles("/things/", [body](const service::Tile& tile) {
            return tile.bounds().contains(kCentre) ? body : std::string();
        });
        const Json::Value address =
            object({{"key", "default"}, {"url", town->url("/things.json")}});
        const Json::Value layer = object({{"id", "things"},
                                          {"type", type},
                                          {"maxLevel", 20},
                                          {"tile", town->url("/things/[z]/[y]/[x]")},
                                          {"styles", array({address})}});
        const Json::Value overlay = object({{"name", "extra"}, {"layers", array({})}});
        // Kept as a member so that honestAnswer can send exactly the text that is served here.
        _customView =
            toText(object({{"terrain", object({{"system", "world"}})},
                           {"technique", "map"},
                           {"maps", object({{"basemap", object({{"layers", array({layer})}})},
                                            {"overlays", array({overlay})}})}}));
        town->serveView("custom", _customView);
    }

    std::string _which;
    std::string _root;
    std::string _customView;
    const service::Atlas _atlas{service::makeSampleTown()};
    std::string _heard;
    // Set by the event of a changed view and cleared by look() once the camera has moved.
    bool _lookPending = false;
};

// Asks for a panorama on a ready-made stage. No view document is requested, so there is no "view"
// among its kinds.
class PanoramaScene final : public Stage {
public:
    PanoramaScene() : stage(test::PanoramaStageOptions{.width = 200, .height = 150}) {
        const std::string base = stage.service.server().baseAddress();
        // Everything after the server's base address. Unlike the root in MapStage it is not cut
        // further, so "/search/", "/info/" and "/images/" follow it directly.
        _root = stage.service.panoramaAddress().substr(base.size());
    }
    service::Http2Server& server() override { return stage.service.server(); }
    test::TestEngine& engine() override { return stage.engine; }
    std::map<std::string, std::vector<std::string>> kinds() override {
        return {{"search", {_root + "/search/"}},
                {"info", {_root + "/info/"}},
                {"tiles", {_root + "/images/2021/07/P101/", _root + "/images/2021/07/P101_HD1/"}},
                {"preview", {_root + "/images/2021/07/P101.jpg"}},
                {"masks", {_root + "/images/WsBottom_"}},
                {"depth", {_root + "/images/2021/07/P101_W.png"}}};
    }
    void open() override {
        const service::Panorama& panorama = *stage.service.panoramas().find("101");
        // The empty id leaves only the place to go by, 3 units from panorama 101, so the search
        // service is needed as well.
        stage.scenes->requestWayscape(
            "", test::PanoramaStage::fromGrid(panorama.place.x + 3, panorama.place.y), {}, {});
    }
    bool idle() override {
        return dynamic_cast<content::AsyncContentManager&>(*stage.view->getContentManager())
            .isIdle();
    }
    std::string holds() override {
        std::string held = stage.terrain->getPanoramaId();
        held += stage.depthMaps->hasDepthmap("101") ? " depth" : " nodepth";
        for (const auto& layer : {std::shared_ptr<scene::ILayer>(stage.preview),
                                  std::shared_ptr<scene::ILayer>(stage.tiles),
                                  std::shared_ptr<scene::ILayer>(stage.masks)}) {
            // Drawn: a picture of its own, not the stand-in of one that failed.
            int drawn = 0;
            int standIns = 0;
            for (const auto& [key, shape] : layer->getContentTiles()) {
                const auto& material =
                    *shape->getMeshes().at(0)->getRenderables().at(0)->getMaterial();
                const bool isDrawn =
                    material.getParameter(graphics::material::MaterialType::DiffuseColor).w ==
                        1.0f &&
                    material.getTexture(graphics::texture::TextureLayer::Diffuse) !=
                        stage.view->getGraphicsDevice()->getDefaultTexture() &&
                    shape->getShortfall().isWhole();
                ++(isDrawn ? drawn : standIns);
            }
            held += " " + std::to_string(drawn) + "/" + std::to_string(standIns);
        }
        return held;
    }
    std::string heard() override {
        std::string text;
        for (const auto& [type, detail] : stage.events) {
            text += "(" + std::to_string(type) + "," + std::to_string(detail) + ")";
        }
        return text;
    }
    std::optional<service::Response> honestAnswer(const std::string& kind,
                                                  const service::Request& request) override {
        const auto& panoramas = stage.service.panoramas();
        if (kind == "info") {
            return service::Response{
                .body = toText(panoramas.info(request.path.substr(_root.size() + 6)))};
        }
        if (kind == "search") {
            // A missing parameter reads as 0; one that is not a number makes std::stoi throw.
            const auto number = [&](const char* name) {
                return std::stoi(request.parameter(name).value_or("0"));
            };
            return service::Response{
                .body = toText(panoramas.search({double(number("PX")), double(number("PY"))},
                                                number("RAD"), number("PAGE_SIZE")))};
        }
        const std::string path = request.path.substr(_root.size() + 8);  // after "/images/"
        const auto body = _pictures.make(path);
        if (!body) {
            return service::Response{.status = 404};
        }
        return service::Response{.headers = {{"cache-control", "max-age=604800"},
                                             {"last-modified", "Thu, 01 Jan 2026 00:00:00 GMT"}},
                                 .body = *body};
    }
    test::PanoramaStage stage;

private:
    std::string _root;
    // Initialised from `stage`, which must therefore stay declared above it.
    const service::PanoramaPictures _pictures{stage.service.panoramas(), 16};
};

/// Of a panorama's layer: its tiles with a picture of their own, and the stand-ins of those that
/// failed, as "drawn/stand-ins".
std::string drawnOf(const scene::ILayer* layer, const graphics::texture::ITexture* standIn) {
    if (!layer) {
        // Never equal to a pair of counts, so a missing layer cannot pass for an empty one, which
        // reads 0/0.
        return "-";
    }
    int drawn = 0;
    int standIns = 0;
    for (const auto& [key, shape] : layer->getContentTiles()) {
        const auto& material = *shape->getMeshes().at(0)->getRenderables().at(0)->getMaterial();
        // The same three conditions as in PanoramaScene::holds; the two must change together for
        // their figures to mean the same.
        const bool isDrawn =
            material.getParameter(graphics::material::MaterialType::DiffuseColor).w == 1.0f &&
            material.getTexture(graphics::texture::TextureLayer::Diffuse).get() != standIn &&
            shape->getShortfall().isWhole();
        ++(isDrawn ? drawn : standIns);
    }
    return std::to_string(drawn) + "/" + std::to_string(standIns);
}

/// A panorama view as a host makes it: its view document asked of the service, then the panorama
/// 3 m from 101 asked by place once the view is built.
class PanoramaViewScene final : public Stage {
public:
    PanoramaViewScene() : town({.width = 200, .height = 150, .panoramaTileSide = 16}) {
        const std::string base = town.server().baseAddress();
        _root = town.service().panoramaAddress().substr(base.size());
    }
    service::Http2Server& server() override { return town.server(); }
    test::TestEngine& engine() override { return town.engine; }
    std::map<std::string, std::vector<std::string>> kinds() override {
        return {{"view", {kDocument}},
                {"search", {_root + "/search/"}},
                {"info", {_root + "/info/"}},
                {"tiles", {_root + "/images/2021/07/P101/", _root + "/images/2021/07/P101_HD1/"}},
                {"preview", {_root + "/images/2021/07/P101.jpg"}},
                {"depth", {_root + "/images/2021/07/P101_W.png"}}};
    }
    // Only the view document has a route of its own here, and it is also the only answer that
    // honestAnswer can make.
    std::vector<std::string> exactPaths(const std::string& kind) override {
        return kind == "view" ? std::vector<std::string>{kDocument} : std::vector<std::string>{};
    }
    void open() override {
        app::api::ViewCreateData data;
        data.name = "wayscape";
        data.viewport = {0, 0, 200, 150};
        data.viewInfoChanged = data.viewInfoFailed =
            std::make_shared<base::event::EventDelegate>([this](const base::event::Event& event) {
                const auto type = static_cast<view::RenderViewEventType>(event.type);
                const bool changed = type == view::RenderViewEventType::ViewInfoChanged;
                _heard += changed ? "changed " : "failed ";
                // Once due, the request stays due: a later failure event does not cancel it.
                _askPending = _askPending || changed;
            });
        view = app::api::PanoramaViewInfoManager::CreatePanoramaView(town.engine.get(), data);
        ask();
    }
    // Runs from open() and from every idle(). Each early return leaves the request pending, so it
    // is tried again on the next frame until the view and its scene manager are there.
    void ask() {
        if (!_askPending || !view || view->isReleasing()) {
            return;
        }
        const auto scenes = app::api::WayscapeSceneManager::Get(town.engine.get(), view.get());
        if (!scenes) {
            return;
        }
        _askPending = false;
        // Subscribes on the first request only; a view that changes again would otherwise have its
        // events written down twice.
        if (_listening.empty()) {
            using app::event::PanoramaEventType;
            const auto dispatcher = app::event::FindEventDispatcher(
                *town.engine.get(), *view, app::event::AppEventCategory::Panorama);
            for (const auto type : {PanoramaEventType::RequestResult,
                                    PanoramaEventType::SearchResult, PanoramaEventType::Updated}) {
                // Each type gets two listeners, one that takes the event's payload and one that
                // does not. The first writes only when there is a payload, so an entry that comes
                // double tells that the event carried one.
                _listening.push_back(dispatcher->subscribe(
                    type, [this, type](const base::event::Event& e,
                                       const std::shared_ptr<base::object::IObject>& payload) {
                        if (payload) {
                            _events += "(" + std::to_string(int(type)) + "," +
                                       std::to_string(e.detail) + ")";
                        }
                    }));
                _listening.push_back(
                    dispatcher->subscribe(type, [this, type](const base::event::Event& e) {
                        _events +=
                            "(" + std::to_string(int(type)) + "," + std::to_string(e.detail) + ")";
                    }));
            }
        }
        const service::Panorama& panorama = *town.service().panoramas().find("101");
        scenes->requestWayscape(
            "", test::PanoramaStage::fromGrid(panorama.place.x + 3, panorama.place.y), {}, {});
    }
    bool idle() override {
        // Comes before the check, so that a request just made can already count as loading.
        ask();
        if (!view) {
            return true;
        }
        return dynamic_cast<content::AsyncContentManager&>(*view->getContentManager()).isIdle();
    }
    // Names what is missing when there is no view or no panorama terrain. Such a text never equals
    // that of a good honest run, so a blank picture alone cannot pass as whole.
    std::string holds() override {
        if (!view || view->isReleasing()) {
            return "no view";
        }
        const auto terrain = std::dynamic_pointer_cast<scene::terrain::PanoramaSphereTerrain>(
            view->getSceneManager()->getTerrain());
        if (!terrain) {
            return "no panorama terrain";
        }
        std::string held = terrain->getPanoramaId();
        const auto depthMaps = app::api::DepthMapManager::Get(town.engine.get(), view.get());
        held += depthMaps && depthMaps->hasDepthmap("101") ? " depth" : " nodepth";
        const auto* standIn = view->getGraphicsDevice()->getDefaultTexture().get();
        const auto& scene = *view->getSceneManager();
        // "preview" and "tile" are the layer names in the view document that honestAnswer builds.
        held += " " + drawnOf(scene.getLayer("preview").get(), standIn);
        held += " " + drawnOf(scene.getLayer("tile").get(), standIn);
        return held;
    }
    // Idle frames also occur before the panorama has been asked for, so the honest run must wait
    // until panorama 101 and its depth map are held.
    bool ready() override { return holds().starts_with("101 depth"); }
    std::string heard() override { return _heard + _events; }
    std::optional<service::Response> honestAnswer(const std::string& kind,
                                                  const service::Request&) override {
        if (kind != "view") {
            return std::nullopt;
        }
        // The service's own document, as it makes it for this run's port.
        const std::string root = town.server().baseAddress() + _root;
        const std::string pictures = root + "/images/";
        // The levels separate the two layers: the preview has level 0 only, the tiles have levels
        // 1 and 2.
        const auto layer = [&](const char* name, const char* document, int minLevel, int maxLevel) {
            return object({{"name", name},
                           {"tile", pictures},
                           {"layer", document},
                           {"effect", "panorama"},
                           {"min_level", minLevel},
                           {"max_level", maxLevel}});
        };
        const auto uri = [](const char* type, const std::string& address) {
            return object({{"type", type}, {"uri", address}});
        };
        const Json::Value document =
            object({{"terrain", object({{"system", "panorama"}})},
                    {"technique", "panorama"},
                    {"default_search_range", 100},
                    {"extended_search_range", 400},
                    {"request_uris",
                     array({uri("wayscape_info", root + "/info/"),
                            uri("wayscape_search", root + "/search/"), uri("depthmap", pictures)})},
                    {"panorama",
                     object({{"basepanorama",
                              object({{"name", "basepanorama"},
                                      {"layers", array({layer("preview", "pano_preview", 0, 0),
                                                        layer("tile", "pano_tile", 1, 2)})}})}})}});
        return service::Response{.headers = {{"cache-control", "max-age=0"}},
                                 .body = toText(document)};
    }

    static constexpr const char* kDocument = "/v1/view/ZELv2/orvexmap/orvex_wayscape";
    test::TownView town;
    // Declared after `town`, so the view's pointer is dropped before the engine that it was made
    // with.
    std::shared_ptr<view::IRenderView> view;

private:
    std::string _root;
    std::string _heard;
    std::string _events;
    bool _askPending = false;
    // Declared last, so the subscriptions go before the string that their listeners write to.
    std::vector<base::event::Subscription> _listening;
};

// Any name other than the two panorama views goes to MapStage, so a misspelt view runs as a plain
// map.
std::unique_ptr<Stage> makeStage(const std::string& view) {
    if (view == "panoview") {
        return std::make_unique<PanoramaViewScene>();
    }
    if (view == "panorama") {
        return std::make_unique<PanoramaScene>();
    }
    return std::make_unique<MapStage>(view);
}

/// Frames while anything loads stand the clock nearly still, so that the engine's clock runs
/// ahead of real time only while nothing is on its way; at real pace, each frame is real time.
struct Pacer {
    Stage& stage;
    bool realPace;
    // The sum of the steps given to the engine, not real time. The length of the bad minute and
    // the time until whole are both measured in it.
    double engineSeconds = 0;
    // Starts when the Pacer is made, so one should be made right before its first frame; otherwise
    // the time in between goes into the first step.
    Clock::time_point last = Clock::now();
    /// Fast: the engine's clock runs at most ten times real time, and only a hundredth of a second
    /// a frame while anything loads. Real pace: each frame moves it by the real time since the
    /// last.
    void frame() {
        std::this_thread::sleep_for(realPace ? 10ms : 2ms);
        const auto now = Clock::now();
        const auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last);
        last = now;
        std::chrono::nanoseconds step = real;
        const bool idle = stage.idle();  // Also looks where the view asks, once it is made.
        if (!realPace) {
            // With 2 ms of real time since the last frame, an idle stage moves 20 ms and a loading
            // one 10 ms. After a slow frame of 30 ms the idle step stops at 100 ms instead of 300.
            step = std::min<std::chrono::nanoseconds>(idle ? 100ms : 10ms, 10 * real);
        }
        stage.engine().frame(step);
        engineSeconds += std::chrono::duration<double>(step).count();
    }
};

// Makes its own stage, with no faults, and drops it on return. If the stage is not ready in 120
// real seconds, the picture is whatever there is by then.
std::pair<test::Picture, std::string> honestPicture(const std::string& view) {
    auto stage = makeStage(view);
    stage->open();
    Pacer pacer{*stage, false};
    int quiet = 0;
    const auto end = Clock::now() + 120s;
    while ((quiet < 20 || !stage->ready()) && Clock::now() < end) {
        pacer.frame();
        // Starts over at any sign of loading, so it takes 20 idle frames in a row; a single one
        // may fall between an answer and the requests that follow from it.
        quiet = stage->idle() ? quiet + 1 : 0;
    }
    return {stage->engine().picture(), stage->holds()};
}

TEST(Scratch, Cell) {
    const char* named = std::getenv("SCRATCH_CELL");
    if (!named) {
        return;  // It measures only the cell that it is told of.
    }
    const auto parts = split(named, ' ');
    ASSERT_EQ(parts.size(), 3u);
    const Cell cell{parts[0], parts[1], parts[2]};
    // Up to this many differing pixels still count as the same picture.
    const int threshold = 100;

    // Comes before the CPU clock is read and the log is captured, so the honest run adds to
    // neither.
    const auto [honest, honestHolds] = honestPicture(cell.view);

    const double cpuStart = cpuSeconds();
    auto stage = makeStage(cell.view);
    const test::LogCapture log;
    auto& server = stage->server();
    const auto kinds = stage->kinds();
    // "all" selects no prefixes. Only faults of the whole server, goaway and nolistener, take
    // effect with it; the others are set per prefix.
    const bool whole = cell.kind == "all";
    std::vector<std::string> prefixes;
    if (!whole) {
        ASSERT_TRUE(kinds.contains(cell.kind)) << cell.kind;
        prefixes = kinds.at(cell.kind);
    }
    // For these faults the engine's clock keeps to real time; for the others it may run up to ten
    // times as fast. Setting SCRATCH_REAL, even to an empty value, asks for real time in any case.
    const bool realPace = cell.fault == "timeout" || cell.fault == "refuse" ||
                          cell.fault.starts_with("goaway") || cell.fault == "nolistener" ||
                          std::getenv("SCRATCH_REAL") != nullptr;
    const auto badTime = cell.fault == "nolistener" ? 30s : 60s;
    if (cell.fault == "goaway" || cell.fault == "goaway-close") {
        server.setRetirement(
            {.afterAnswer = 1, .everyAnswer = true, .closesSocket = cell.fault == "goaway-close"});
    } else if (cell.fault == "nolistener") {
        server.closePort();
    } else if (cell.fault == "html" || cell.fault == "empty") {
        *stage->bad = true;
        // Without exact paths for the kind, its prefixes are routed. The flag is already set, so
        // no honest answer slips out in between.
        stage->serveHtml(cell.kind, prefixes, stage->exactPaths(cell.kind), cell.fault == "empty");
    } else {
        const auto fault = faultOf(cell.fault);
        ASSERT_TRUE(fault) << cell.fault;
        for (const auto& prefix : prefixes) {
            server.setFault(prefix, *fault);
        }
    }
    // Read before open(), so that the difference later counts just the connections of the bad
    // time.
    const std::size_t connectionsBefore = server.connectionCount();
    stage->open();
    Pacer pacer{*stage, realPace};
    Figures figures;
    int badFrames = 0;
    // Runs for the full bad time even if the picture becomes whole, because the requests and CPU
    // time are figures for all of it.
    while (pacer.engineSeconds < std::chrono::duration<double>(badTime).count()) {
        pacer.frame();
        // Tests every 25th frame, and only until the first success. The cheap conditions come
        // first, as reading and comparing a picture costs CPU time that would end up in badCpu.
        if (figures.wholeInBad < 0 && ++badFrames % 25 == 0 &&
            stage->engine().picture().countDifferences(honest) <= threshold &&
            stage->holds() == honestHolds) {
            figures.wholeInBad = pacer.engineSeconds;
        }
    }
    for (const auto& [name, paths] : kinds) {
        // Counts from the start of the server. A request that belongs to two kinds appears under
        // both, so the figures do not add up to a total.
        figures.requests[name] = stage->count(paths);
    }
    figures.connections = server.connectionCount() - connectionsBefore;
    figures.badCpu = cpuSeconds() - cpuStart;
    // Marks the end of the bad time in the list of requests. It has to be read before the faults
    // are cleared, or the first honest requests would be left out of requestsToWhole.
    const std::size_t requestsAtHonest = server.requests().size();

    // Honest from now on, the camera still.
    server.clearFaults();
    // The default setting takes the place of the one made for goaway.
    server.setRetirement({});
    *stage->bad = false;
    if (cell.fault == "nolistener") {
        server.reopenPort();
    }
    // A new Pacer counts from zero, so `whole` is the time since the service turned honest.
    Pacer after{*stage, realPace};
    // Engine seconds. This leaves room for a client that was told to wait 120 seconds at the very
    // end of the bad time. The 300 real seconds end a run whose engine clock hardly advances.
    const double limit = 130;
    const auto realEnd = Clock::now() + 300s;
    int frames = 0;
    while (after.engineSeconds < limit && Clock::now() < realEnd) {
        after.frame();
        // Looks at every fifth frame, so `whole` may be up to four frames late.
        if (++frames % 5 == 0) {
            const test::Picture now = stage->engine().picture();
            figures.differing = now.countDifferences(honest);
            // The picture alone is not enough: holds() must match as well, for what the camera
            // does not show.
            if (figures.differing <= threshold && stage->holds() == honestHolds) {
                figures.whole = after.engineSeconds;
                break;
            }
        }
    }
    // If the picture never became whole, this covers the whole wait up to the limit.
    figures.caseCpu = cpuSeconds() - cpuStart;
    figures.heard = stage->heard();
    if (!prefixes.empty()) {
        figures.requestsToWhole = stage->count(prefixes, requestsAtHonest);
    }
    for (const auto& line : log.lines()) {
        if (line.find("[E]") != std::string::npos) {
            // Counts every error line but keeps the text of the first only, cut to 160 characters
            // and with line breaks turned to spaces, so that the output stays on one line.
            if (figures.errorLines++ == 0) {
                figures.firstError = line.substr(0, 160);
                std::ranges::replace(figures.firstError, '\n', ' ');
            }
        }
    }
    // What the disk cache holds of the pages, read whole: any is an unread answer kept.
    int pagesInCache = 0;
    // With an error code passed in, a cache folder that cannot be opened gives an empty walk
    // instead of an exception.
    std::error_code none;
    const std::string cacheFolder = stage->engine()->getAssetManager()->getCacheDirectoryPath();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cacheFolder, none)) {
        // Files of 1 MiB and more are passed over; the pages looked for are far smaller.
        if (entry.is_regular_file(none) && entry.file_size(none) < (1 << 20)) {
            const std::string body = test::readFile(entry.path().string());
            // Looks for the title of the page from serveHtml and for a second marker text. A file
            // with both still counts once.
            if (body.find("Sign in to the network") != std::string::npos ||
                body.find("a forced fault") != std::string::npos) {
                ++pagesInCache;
            }
        }
    }
    // The line is put together in full before it is written, so the console and the file get the
    // same text. Tabs separate the fields, and the first three are the words of the cell.
    std::ostringstream out;
    out << cell.view << "\t" << cell.kind << "\t" << cell.fault << "\treq";
    for (const auto& [name, n] : figures.requests) {
        out << " " << name << "=" << n;
    }
    out << "\tconn=" << figures.connections << "\tcpuBad=" << figures.badCpu
        << "\tcpuCase=" << figures.caseCpu << "\twhole=" << figures.whole
        << "\twholeInBad=" << figures.wholeInBad << "\tdiff=" << figures.differing
        << "\treqAfter=" << figures.requestsToWhole << "\theld=[" << stage->holds() << "] honest=["
        << honestHolds << "]"
        << "\tpagesInCache=" << pagesInCache << "\theard=" << figures.heard
        << "\terrors=" << figures.errorLines << "\tfirst=" << figures.firstError << "\n";
    std::cout << out.str();
    if (const char* file = std::getenv("SCRATCH_OUT")) {
        // Opened for appending, so earlier lines stay, and closed at the end of the statement.
        std::ofstream(file, std::ios::app) << out.str();
    }
    if (const char* pictures = std::getenv("SCRATCH_PICTURES")) {
        // The name is made of the three words of the cell, so running the same cell again replaces
        // its pictures.
        std::string name =
            std::string(pictures) + "/" + cell.view + "-" + cell.kind + "-" + cell.fault;
        stage->engine().picture().writePng(name + ".png");
        honest.writePng(name + "-honest.png");
    }
}

}  // namespace
}  // namespace orvex::scratch
