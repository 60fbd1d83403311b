/*
 * Turns GeoJSON text or a file into map features in world coordinates, and features back into
 * GeoJSON. Reading goes from bytes to text to a jsoncpp tree and then feature by feature: the
 * properties settle the kind, and the kind decides which geometry is accepted. Two sorts of
 * failure are kept apart: a `Json::LogicError` costs one feature, which is counted as skipped,
 * while a `std::runtime_error` ends the whole read. The writer uses the property names that the
 * reader looks up.
 */
#include "service/data/GeoJson.h"

#include <json/reader.h>
#include <json/writer.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>

#include "service/data/SampleTown.h"

namespace orvex::service {

namespace {

// Just past the edge of the Web Mercator square, at about 85.05 degrees. Nearer the pole the
// projection runs off towards infinity.
constexpr double kHighestLatitude = 85.06;
constexpr double kDefaultHeight = 6;
constexpr double kGreatestHeight = 1000;

/// One feature can't be used. jsoncpp reports a value of the wrong kind in the same way.
void require(bool condition) {
    if (!condition) {
        throw Json::LogicError("bad feature");
    }
}

// Only a road is refined by its "class". A road with an unknown or missing class stays a Street,
// and a "poi" of class "service" stays a Poi. A missing "kind" reads as an empty string, which is
// not in the table, so the feature is rejected.
Kind kindOf(const Json::Value& properties) {
    static const std::map<std::string, Kind> kinds{
        {"land", Kind::Land},   {"park", Kind::Park},         {"water", Kind::Water},
        {"river", Kind::River}, {"building", Kind::Building}, {"rail", Kind::Rail},
        {"road", Kind::Street}, {"place", Kind::Place},       {"poi", Kind::Poi}};
    static const std::map<std::string, Kind> roads{{"highway", Kind::Highway},
                                                   {"major", Kind::MajorRoad},
                                                   {"service", Kind::ServiceRoad},
                                                   {"path", Kind::Trail}};
    const auto kind = kinds.find(properties["kind"].asString());
    require(kind != kinds.end());
    const auto road = roads.find(properties["class"].asString());
    return kind->second == Kind::Street && road != roads.end() ? road->second : kind->second;
}

// Fills in all but the paths, which `readFeature` adds for each part. A missing, null, zero or
// negative height becomes 6 and a height of 1500 becomes 1000, while a height given as text makes
// `asDouble` throw and so rejects the feature.
Feature describe(const Json::Value& properties) {
    // A class not in the list gives index 8, which the remainder below turns into 0, "other".
    const auto poiClass = std::ranges::find(kPoiClasses, properties["class"].asString());
    const double height = properties.get("height", kDefaultHeight).asDouble();
    return {.kind = kindOf(properties),
            .name = properties["name"].asString(),
            .englishName = properties["name:en"].asString(),
            .height = height > 0 ? std::min(height, kGreatestHeight) : kDefaultHeight,
            .poiClass = std::size_t(poiClass - kPoiClasses.begin()) % kPoiClasses.size()};
}

Point readPoint(const Json::Value& position) {
    // `asDouble` turns null into 0, so without this test a position with a longitude alone would
    // land on the equator. A third number, such as an altitude, is ignored.
    require(position[0].isNumeric() && position[1].isNumeric());
    const LonLat degrees{position[0].asDouble(), position[1].asDouble()};
    // Degrees out of range reject the feature, but a latitude of 89 is merely moved to 85.06.
    require(std::abs(degrees.longitude) <= 180 && std::abs(degrees.latitude) <= 90);
    return toWorld(
        {degrees.longitude, std::clamp(degrees.latitude, -kHighestLatitude, kHighestLatitude)});
}

Path readLine(const Json::Value& positions) {
    Path path;
    for (const Json::Value& position : positions) {
        path.push_back(readPoint(position));
    }
    require(path.size() >= 2);
    return path;
}

std::vector<Path> readPaths(Kind kind, const Json::Value& coordinates) {
    if (!isArea(kind)) {
        return {isPoint(kind) ? Path{readPoint(coordinates)} : readLine(coordinates)};
    }
    std::vector<Path> rings;
    for (const Json::Value& positions : coordinates) {
        Path& ring = rings.emplace_back(readLine(positions));
        // An open ring A B C becomes A B C A.
        if (ring.front() != ring.back()) {
            ring.push_back(ring.front());
        }
    }
    // Four points make a closed triangle. An outer ring of two positions closes to A B A and is
    // rejected.
    require(!rings.empty() && rings[0].size() >= 4);
    return rings;
}

// The kind allows one geometry type, alone or as its "Multi" form. A park given as a LineString
// leaves `parts` empty and is rejected, and so is an empty MultiPolygon. One bad part rejects the
// whole feature, since `parts` is lost when the exception passes.
std::vector<Feature> readFeature(const Json::Value& json) {
    const Feature described = describe(json["properties"]);
    const Kind kind = described.kind;
    const std::string single = isArea(kind) ? "Polygon" : isLine(kind) ? "LineString" : "Point";
    const std::string type = json["geometry"]["type"].asString();
    const Json::Value& coordinates = json["geometry"]["coordinates"];

    std::vector<Feature> parts;
    if (type == single) {
        parts.emplace_back(described).paths = readPaths(kind, coordinates);
    } else if (type == "Multi" + single) {
        for (const Json::Value& part : coordinates) {
            parts.emplace_back(described).paths = readPaths(kind, part);
        }
    }
    require(!parts.empty());
    return parts;
}

Json::Value parse(std::string_view text) {
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    Json::Value root;
    std::string errors;
    // Nesting beyond jsoncpp's limit throws instead of returning false. `Json::Exception` is no
    // `std::runtime_error`, so it has to be turned into one here for the callers that catch that
    // type.
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
            return root;
        }
    } catch (const Json::Exception& tooDeep) {
        errors = tooDeep.what();
    }
    // jsoncpp's report begins "* Line 1, Column 2".
    const std::string place = errors.substr(0, errors.find('\n'));
    throw std::runtime_error("not JSON: " + place.substr(place.starts_with("* ") ? 2 : 0));
}

std::string readWhole(const std::string& path) {
    // zlib hands a plain file through unchanged, so both sorts take the same route. The pointer
    // also closes the file when a line below throws.
    const std::unique_ptr<gzFile_s, decltype(&gzclose)> file(gzopen(path.c_str(), "rb"), gzclose);
    if (!file) {
        throw std::runtime_error(std::strerror(errno));
    }
    std::string text;
    std::vector<char> block(1 << 16);
    for (int count; (count = gzread(file.get(), block.data(), block.size())) > 0;) {
        text.append(block.data(), count);
    }
    // The loop ends in the same way at the end of the file and on an error, and a gzip stream cut
    // short may already have delivered text. Only the status tells these apart.
    int status = Z_OK;
    gzerror(file.get(), &status);
    if (status != Z_OK) {
        throw std::runtime_error("damaged or unreadable");
    }
    return text;
}

}  // namespace

GeoJsonData parseGeoJson(std::string_view text) {
    const Json::Value root = parse(text);
    // The test for an object comes first because looking up a name in an array or a number throws
    // `Json::LogicError`, which nothing catches at this point.
    if (!root.isObject() || !root["features"].isArray()) {
        throw std::runtime_error("not a GeoJSON FeatureCollection");
    }
    GeoJsonData data;
    for (const Json::Value& json : root["features"]) {
        try {
            // `readFeature` returns all its parts or throws, so a skipped feature leaves none
            // behind and counts once, however many parts it had.
            std::ranges::move(readFeature(json), std::back_inserter(data.features));
        } catch (const Json::LogicError&) {
            ++data.skipped;
        }
    }
    return data;
}

GeoJsonData readGeoJson(const std::string& path) {
    try {
        return parseGeoJson(readWhole(path));
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(path + ": " + error.what());
    }
}

std::string writeGeoJson(const std::vector<Feature>& features) {
    Json::Value root(Json::objectValue);
    root["type"] = "FeatureCollection";
    Json::Value& list = root["features"] = Json::Value(Json::arrayValue);
    const auto position = [](Point world) {
        const LonLat degrees = toLonLat(world);
        Json::Value pair(Json::arrayValue);
        pair.append(degrees.longitude);
        pair.append(degrees.latitude);
        return pair;
    };
    const auto line = [&](const Path& path) {
        Json::Value positions(Json::arrayValue);
        for (const Point& point : path) {
            positions.append(position(point));
        }
        return positions;
    };
    // The "kind" and "class" that `kindOf` reads as each kind; the ground it reads as none.
    static const std::map<Kind, std::pair<std::string, std::string>> names{
        {Kind::Land, {"land", ""}},           {Kind::Park, {"park", ""}},
        {Kind::Water, {"water", ""}},         {Kind::Building, {"building", ""}},
        {Kind::River, {"river", ""}},         {Kind::Rail, {"rail", ""}},
        {Kind::Trail, {"road", "path"}},      {Kind::ServiceRoad, {"road", "service"}},
        {Kind::Street, {"road", "street"}},   {Kind::MajorRoad, {"road", "major"}},
        {Kind::Highway, {"road", "highway"}}, {Kind::Poi, {"poi", ""}},
        {Kind::Place, {"place", ""}}};
    for (const Feature& feature : features) {
        const auto named = names.find(feature.kind);
        if (named == names.end()) {
            continue;
        }
        Json::Value properties(Json::objectValue);
        properties["kind"] = named->second.first;
        if (feature.kind == Kind::Poi) {
            // An index outside `kPoiClasses` throws `std::out_of_range`.
            properties["class"] = std::string(kPoiClasses.at(feature.poiClass));
        } else if (!named->second.second.empty()) {
            // `kindOf` has no entry for "street"; such a road comes back as a Street through its
            // fallback.
            properties["class"] = named->second.second;
        }
        if (feature.kind == Kind::Building) {
            properties["height"] = feature.height;
        }
        if (!feature.name.empty()) {
            properties["name"] = feature.name;
        }
        if (!feature.englishName.empty()) {
            properties["name:en"] = feature.englishName;
        }
        Json::Value geometry(Json::objectValue);
        if (isArea(feature.kind)) {
            geometry["type"] = "Polygon";
            Json::Value& rings = geometry["coordinates"] = Json::Value(Json::arrayValue);
            for (const Path& ring : feature.paths) {
                rings.append(line(ring));
            }
        } else if (isLine(feature.kind)) {
            geometry["type"] = "LineString";
            // Lines and points keep their one path at index 0, and `at` throws if there is none.
            geometry["coordinates"] = line(feature.paths.at(0));
        } else {
            geometry["type"] = "Point";
            geometry["coordinates"] = position(feature.paths.at(0).at(0));
        }
        Json::Value& json = list.append(Json::Value(Json::objectValue));
        json["type"] = "Feature";
        json["properties"] = std::move(properties);
        json["geometry"] = std::move(geometry);
    }
    Json::StreamWriterBuilder builder;
    // An empty indentation puts the collection on one line. With UTF-8, Korean names stay letters
    // instead of escapes, and 17 significant digits bring each double back unchanged.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    builder["precision"] = 17;
    return Json::writeString(builder, root);
}

std::vector<Feature> loadFeatures(const std::string& path) {
    if (path.empty()) {
        return makeSampleTown();
    }
    GeoJsonData data = readGeoJson(path);
    if (data.skipped > 0) {
        std::cerr << path << ": skipped " << data.skipped << " bad features\n";
    }
    // A member of a local variable is not moved by a plain `return`, which would copy all the
    // features.
    return std::move(data.features);
}

}  // namespace orvex::service
