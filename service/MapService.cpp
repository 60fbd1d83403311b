/*
 * Answers map clients with view documents, styles, tiles, panorama data and fonts. The constructor
 * hashes the data and the styles into _root, then registers a handler for each family of paths. A
 * client asks for a view document, which needs a decodable app_info, and follows its addresses to
 * the tiles below _root. tilePath() builds both those addresses and the tile routes, so the two
 * agree. Tiles, styles and panorama pictures are made on first request and held by _kept(), which
 * guards _bodies with a mutex so that handlers on several threads can share it.
 */
#include "service/MapService.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>

#include "base/DocumentNames.h"
#include "base/LibName.h"
#include "base/io/PercentEncoding.h"
#include "base/toolkit/BlowFish.h"
#include "math/coords/GeoCoords2.h"
#include "service/Hash.h"
#include "service/Json.h"
#include "service/data/SampleTown.h"
#include "service/style/Styles.h"
#include "service/tiles/Tiles.h"

namespace orvex::service {

namespace names = base::names;

namespace {

constexpr const char* kViewPath = "/v1/view/ZELv2/";
constexpr const char* kFontPath = "/mapstyle/z/font";

/// Raise this when the same data comes to give other tiles or label styles.
constexpr std::uint64_t kEdition = 1;
// Bounds what parseTile() accepts, whatever the layer: a level past a layer's maxLevel but within
// this one still gets a tile. Keep it at 30 or less, since 1 << level is an int.
constexpr int kDeepestLevel = 24;

// One row feeds both the view document and the routes. Rows in kShapeLayers must set both
// functions, because rootFor() and _routeStyles() use makeStyle without a check. kLabels leaves
// them null, which sends its tiles to makeLabelTile() instead.
struct Layer {
    const char* id;
    const char* type;  ///< Names one of the bundle's layer documents.
    int minLevel;
    int maxLevel;
    std::string (*makeTile)(const Atlas&, const Tile&) = nullptr;
    Json::Value (*makeStyle)(Theme) = nullptr;
};

constexpr int kBuildingLevel = firstLevel(Kind::Building);
constexpr Layer kBase{"base", names::kVectorLayer, 0, 18, makeBaseTile, makeBaseStyle};
constexpr Layer kFootprints{"footprints", names::kVectorLayer, kBuildingLevel,
                            17,           makeFootprintTile,   makeFootprintStyle};
constexpr Layer kBuildings{"buildings", names::kBuildingLayer, kBuildingLevel,
                           16,          makeBuildingTile,      makeBuildingStyle};
constexpr Layer kTransit{"transit", names::kVectorLayer, firstLevel(Kind::Rail),
                         16,        makeTransitTile,     makeTransitStyle};
constexpr Layer kPictures{"pictures", names::kRasterLayer, 0, 19, makeRasterTile, makeRasterStyle};
constexpr Layer kShapeLayers[] = {kBase, kFootprints, kBuildings, kTransit, kPictures};

/// The engine knows the map's own POIs by this id.
constexpr Layer kLabels{"landcover_label", names::kLabelLayer, 0, 18};

constexpr std::pair<const char*, Theme> kThemes[] = {{"default", Theme::Day},
                                                     {"night", Theme::Night}};
constexpr std::pair<const char*, double> kLabelScales[] = {
    {"@1.5x", 0.8}, {"@2x", 1.0}, {"@2.5x", 1.25}, {"@3x", 1.5}};

// Shape styles are hashed as text, so a changed colour moves the root by itself. Tiles and label
// styles are not hashed, which is why kEdition has to speak for them.
std::string rootFor(const Atlas& atlas) {
    Hash hash;
    hash.add(std::array{kEdition, atlas.fingerprint()});
    for (const Layer& layer : kShapeLayers) {
        for (const auto& [key, theme] : kThemes) {
            hash.add(toText(layer.makeStyle(theme)));
        }
    }
    return "/" + std::to_string(hash.value());
}

std::string tilePath(const Layer& layer) {
    return std::string("/tiles/") + layer.id + "/";
}

std::string stylePath(const Layer& layer, const char* key, const char* scale = "") {
    return std::string("/styles/") + layer.id + "/" + key + scale + ".json";
}

Json::Value describe(const Layer& layer, const std::string& root) {
    // The template's order, level then row then column, is the one that parseTile() reads back.
    // Swapping y and x here would fetch mirrored places without an error.
    Json::Value json = object({{"id", layer.id},
                               {"type", layer.type},
                               {"minLevel", layer.minLevel},
                               {"maxLevel", layer.maxLevel},
                               {"tile", root + tilePath(layer) + "[z]/[y]/[x]"}});
    for (const auto& [key, theme] : kThemes) {
        json["styles"].append(object({{"key", key}, {"url", root + stylePath(layer, key)}}));
    }
    return json;
}

/// The first layer is the terrain's.
Json::Value viewDocument(std::initializer_list<Layer> layers, const std::string& root) {
    // `layers` must not be empty, and the terrain layer must come first, because the terrain flag
    // and the empty colour go to index 0 whatever layer stands there.
    Json::Value base = object({{"name", "base"}});
    for (const Layer& layer : layers) {
        base["layers"].append(describe(layer, root));
    }
    base["layers"][0]["terrain"] = true;
    base["layers"][0]["emptyColor"] = toHex(colourOf(Kind::Ground, Theme::Day));
    // Transit is an overlay of its own and not a base layer, so the vector view and the raster
    // view both carry it.
    const Json::Value overlay =
        object({{"name", kTransit.id}, {"layers", array({describe(kTransit, root)})}});
    return object({{"terrain", object({{"system", "world"}})},
                   {"technique", "map"},
                   {"languages", array({"ko", "en"})},
                   {"maps", object({{"basemap", base}, {"overlays", array({overlay})}})}});
}

constexpr const char* kPanoramaView = "/orvex_wayscape";
constexpr int kDefaultSearchRange = 100;
constexpr int kExtendedSearchRange = 400;

/// Where the panoramas stand: at the middle of the data, to the metre.
GridPoint panoramaOrigin(const Atlas& atlas) {
    const LonLat centre = toLonLat(atlas.centre());
    math::coords::GeoCoords2 place(centre.longitude * math::DegToRad,
                                   centre.latitude * math::DegToRad);
    const math::Vector2d grid = place.to5181();
    return {std::round(grid.x), std::round(grid.y)};
}

/// The three addresses that a panorama view asks, below `root`, and the layers of its sphere: the
/// whole picture alone, then its tiles.
Json::Value panoramaViewDocument(const std::string& root) {
    // The folders info/, search/ and images/ named here must match the routes in
    // _routePanoramas(). Depth maps share the folder of the pictures.
    const std::string pictures = root + "/images/";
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
    return object({{"terrain", object({{"system", "panorama"}})},
                   {"technique", "panorama"},
                   {"default_search_range", kDefaultSearchRange},
                   {"extended_search_range", kExtendedSearchRange},
                   {"request_uris",
                    array({uri("wayscape_info", root + "/info/"),
                           uri("wayscape_search", root + "/search/"), uri("depthmap", pictures)})},
                   {"panorama",
                    object({{"basepanorama",
                             object({{"name", "basepanorama"},
                                     {"layers", array({layer("preview", "pano_preview", 0, 0),
                                                       layer("tile", "pano_tile", 1, 2)})}})}})}});
}

/// A whole number of the query, or nothing when it is missing or is no number.
std::optional<int> integerParameter(const Request& request, std::string_view name) {
    const std::optional<std::string> text = request.parameter(name);
    int value = 0;
    if (!text) {
        return std::nullopt;
    }
    // from_chars takes no leading space or plus sign and reports overflow as an error. The test of
    // `end` refuses trailing text: "-5" gives -5, but "5.0" stops at the point and gives nothing.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) {
        return std::nullopt;
    }
    return value;
}

/// Reads "level/row/column".
std::optional<Tile> parseTile(std::string_view text) {
    // "3/2/5" gives level 3, row 2, column 5. "3/8/0" gives nothing, since level 3 has only the
    // rows 0 to 7, and neither does "3/2/5/", since text is left over.
    std::array<int, 3> numbers{};
    for (int& number : numbers) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // Done before the error test, which needs to see what follows the number. When no digits
        // are found, `end` is the start and nothing is removed.
        text.remove_prefix(end - text.data());
        const bool isLast = &number == &numbers.back();
        if (error != std::errc() || number < 0 ||
            !(isLast ? text.empty() : text.starts_with('/'))) {
            return std::nullopt;
        }
        text.remove_prefix(isLast ? 0 : 1);
    }
    const auto [level, row, column] = numbers;
    // The level is tested first so that the shift stays in range. Negative numbers were refused in
    // the loop.
    if (level > kDeepestLevel || std::max(row, column) >= 1 << level) {
        return std::nullopt;
    }
    return Tile(level, row, column);
}

// Counts a piece of work for as long as the object lives. The destructor takes it off again even
// when the work throws, so isBusy() can't stick at true.
class CountedIn {
public:
    explicit CountedIn(std::atomic<int>& count) : _count(count) { ++_count; }
    ~CountedIn() { --_count; }

private:
    std::atomic<int>& _count;
};

// The max-age is in seconds: 604800 is seven days.
Response cacheable(std::string body) {
    // What a path holds never changes, so any date will do.
    return {.headers = {{"cache-control", "max-age=604800"},
                        {"last-modified", "Thu, 01 Jan 2026 00:00:00 GMT"}},
            .body = std::move(body)};
}

Response notFound(const Request& request) {
    return {.status = 404, .body = "The map service has nothing at " + request.path + "\n"};
}

}  // namespace

// Members are initialised in the order the class declares them, and several read earlier ones:
// _root needs _atlas, _pictures needs _panoramas, _panoramaRoot needs _root. Only fontDirectory is
// moved out of `options`, so its other fields can still be read afterwards.
MapService::MapService(std::vector<Feature> features, Options options)
    : _atlas(std::move(features)),
      _fontDirectory(std::move(options.fontDirectory)),
      _root(rootFor(_atlas)),
      _panoramas(panoramaOrigin(_atlas)),
      _pictures(_panoramas, options.panoramaTileSide),
      _panoramaRoot(_root + "/wayscape/" + std::to_string(options.panoramaTileSide)),
      _server({.port = options.port, .logRequests = options.logRequests}) {
    _server.route(kViewPath, [this](const Request& request) { return _view(request); });
    _server.route(kFontPath, [this](const Request& request) { return _font(request); });
    _routeStyles();
    _routeTiles();
    _routePanoramas();
}

MapService::MapService() : MapService(makeSampleTown(), {.logRequests = true}) {}

std::string MapService::ViewPrefix(const std::string& baseAddress) {
    return baseAddress + kViewPath;
}

std::string MapService::FontEndpoint(const std::string& baseAddress) {
    return baseAddress + kFontPath;
}

void MapService::_routeStyles() {
    const auto route = [this](const std::string& path, std::function<Json::Value()> make) {
        _server.route(_root + path, [this, path, make](const Request&) {
            // The key leaves out _root, which is fixed for the service's life. It begins with
            // "/styles/", while the other handlers use full request paths that begin with _root,
            // so the keys can't meet.
            return _kept(path, [&] { return toText(make()); });
        });
    };
    for (const auto& [key, theme] : kThemes) {
        for (const Layer& layer : kShapeLayers) {
            // bind_front copies the function pointer and the theme, so the handler doesn't depend
            // on the loop's variables.
            route(stylePath(layer, key), std::bind_front(layer.makeStyle, theme));
        }
        for (const auto& [suffix, scale] : kLabelScales) {
            route(stylePath(kLabels, key, suffix), std::bind_front(makeLabelStyle, theme, scale));
        }
    }
}

void MapService::_routeTiles() {
    const auto route = [this](const Layer& layer) {
        const std::string prefix = _root + tilePath(layer);
        // `layer` and `prefix` are captured by copy because the handler outlives this call.
        // Cutting off the prefix relies on the server passing only paths that begin with it.
        _server.route(prefix, [this, layer, prefix](const Request& request) {
            const auto tile = parseTile(std::string_view(request.path).substr(prefix.size()));
            if (!tile) {
                return notFound(request);
            }
            if (layer.makeTile) {
                return _kept(request.path, [&] { return layer.makeTile(_atlas, *tile); });
            }
            // The language is reduced to English or not before it enters the key. A tile therefore
            // has at most two label bodies, whatever values clients send.
            const bool inEnglish = request.parameter("language") == "en";
            return _kept(request.path + (inEnglish ? "?en" : ""),
                         [&] { return makeLabelTile(_atlas, *tile, inEnglish); });
        });
    };
    std::ranges::for_each(kShapeLayers, route);
    route(kLabels);
}

void MapService::_routePanoramas() {
    const std::string info = _panoramaRoot + "/info/";
    _server.route(info, [this, info](const Request& request) {
        const std::string id = request.path.substr(info.size());
        // Answered afresh each time and without cache headers, like the searches below, so neither
        // adds to _bodies.
        return Response{.body = toText(_panoramas.info(id))};
    });
    const std::string search = _panoramaRoot + "/search/";
    _server.route(search, [this](const Request& request) {
        const auto x = integerParameter(request, "PX");
        const auto y = integerParameter(request, "PY");
        const auto radius = integerParameter(request, "RAD");
        const auto pageSize = integerParameter(request, "PAGE_SIZE");
        // Tests whether each number is present, not its value: a PX of 0 or below is a valid
        // coordinate.
        if (!x || !y || !radius || !pageSize) {
            return Response{.status = 400,
                            .body = "A search needs the whole numbers PX, PY, RAD and PAGE_SIZE\n"};
        }
        return Response{
            .body = toText(_panoramas.search({double(*x), double(*y)}, *radius, *pageSize))};
    });
    const std::string pictures = _panoramaRoot + "/images/";
    _server.route(pictures, [this, pictures](const Request& request) {
        const std::string path = request.path.substr(pictures.size());
        // Unknown names are turned away before _kept(), which would otherwise store a body for
        // each of them.
        if (!_pictures.knows(path)) {
            return notFound(request);
        }
        return _kept(request.path, [&] { return _pictures.make(path).value_or(""); });
    });
}

Response MapService::_view(const Request& request) const {
    const std::string application =
        base::toolkit::BlowFish::Decode(request.parameter("app_info").value_or(""), base::LibName);
    // The decoded text begins with "id=" only if it was enciphered with the matching key. What
    // follows the prefix isn't examined, so every id is accepted.
    if (!application.starts_with("id=")) {
        return {.status = 403,
                .body = "The app_info parameter is missing or can't be deciphered\n"};
    }
    // Addresses in the document are absolute, so they carry the server's base address as well as
    // _root.
    const std::string root = _server.baseAddress() + _root;
    Json::Value document;
    if (request.path.ends_with("/map")) {
        document = viewDocument({kBase, kFootprints, kBuildings, kLabels}, root);
    } else if (request.path.ends_with("/raster")) {
        document = viewDocument({kPictures, kLabels}, root);
    } else if (request.path.ends_with(kPanoramaView)) {
        document = panoramaViewDocument(_server.baseAddress() + _panoramaRoot);
    } else {
        return notFound(request);
    }
    // It names this run's port but is cached under a key without one, so it must never be fresh.
    return {.headers = {{"cache-control", "max-age=0"}}, .body = toText(document)};
}

Response MapService::_font(const Request& request) const {
    // The request only chooses among the directory's files, so it can't name any other.
    std::error_code none;
    // The folder is read again for each request, so a font added later is found without a restart.
    // If it can't be opened, the error code keeps the constructor from throwing, the loop has no
    // turns and the answer is 404.
    for (const auto& entry : std::filesystem::directory_iterator(_fontDirectory, none)) {
        const std::string name = base::io::PercentEncode(entry.path().filename().string());
        // Names are compared in their encoded form, as they stand in the request's path. The inner
        // parentheses are needed, since two C strings can't be added.
        if (name.ends_with(".otf") && request.path == kFontPath + ("/" + name)) {
            std::ifstream file(entry.path(), std::ios::binary);
            return cacheable({std::istreambuf_iterator<char>(file), {}});
        }
    }
    return notFound(request);
}

// Two threads that miss the same key at once both make the body. Each answers with its own and the
// first one stored stays, so `make` must give the same result every time for a key. Bodies are
// kept until the service is destroyed.
Response MapService::_kept(const std::string& key, const std::function<std::string()>& make) {
    std::unique_lock lock(_bodiesMutex);
    if (const auto known = _bodies.find(key); known != _bodies.end()) {
        return cacheable(known->second);
    }
    // Making a tile can take long, so the lock is dropped meanwhile and other requests go on. If
    // `make` throws, nothing is stored and the next request tries again.
    lock.unlock();
    // Lives to the end of the function, so isBusy() turns false only after the body is in _bodies.
    const CountedIn making(_making);
    std::string body = make();
    lock.lock();
    _bodies.emplace(key, body);
    return cacheable(std::move(body));
}

}  // namespace orvex::service
