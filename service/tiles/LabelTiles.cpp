/*
 * Picks the places and POIs that a tile labels and writes them as one label document. Both kinds
 * take the same path: the features found for the tile are filtered, scored, sorted and cut to a
 * count that depends on the level. Scores are compared here only within one kind.
 */
#include <algorithm>
#include <sstream>

#include "service/Hash.h"
#include "service/payload/LabelDocument.h"
#include "service/style/Styles.h"
#include "service/tiles/Tiles.h"

namespace orvex::service {

using payload::PointLabel;

namespace {

constexpr std::size_t kLineLetters = 16;
constexpr std::size_t kMostLines = 3;
constexpr int kLastLevelOfPlaces = 15;
constexpr std::size_t kPlacesPerTile = 6;

/// Few enough to leave the map readable, until the deepest levels show all.
std::size_t poisPerTile(int level) {
    constexpr std::size_t counts[] = {2, 3, 5, 12, 1000};
    // Levels before the first one of POIs are clamped to 2, and from four levels past it the count
    // stays at 1000.
    return counts[std::clamp<int>(level - firstLevel(Kind::Poi), 0, std::size(counts) - 1)];
}

std::size_t letterCount(std::string_view utf8) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so a three-byte Hangul syllable
    // counts once.
    return std::ranges::count_if(utf8, [](char byte) { return (byte & 0xC0) != 0x80; });
}

std::vector<std::string> wrapped(const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream words(name);
    for (std::string word; words >> word;) {
        // The strict comparison leaves room for the space: 9 and 6 letters join into a line of 16,
        // but 9 and 7 do not. A longer single word stays whole.
        if (!lines.empty() && letterCount(lines.back()) + letterCount(word) < kLineLetters) {
            lines.back() += ' ' + word;
        } else if (lines.size() < kMostLines) {
            lines.push_back(word);
        } else {
            // The remaining words are dropped, and the dots may take the last line past the limit.
            lines.back() += "...";
            break;
        }
    }
    return lines;
}

/// The same at every level, so that what wins in one tile also wins in the tiles below it. Central
/// places come first, then stations, then the other POIs in an order that only looks random.
std::int64_t scoreOf(const Feature& feature, const Atlas& atlas, std::uint64_t id) {
    constexpr std::int64_t range = 1'000'000;
    if (feature.kind == Kind::Place) {
        // A place at the centre scores 1000001, and one 1000 world units away 500001.
        return 1 + std::int64_t(range / (1 + distance(feature.paths[0][0], atlas.centre()) / 1000));
    }
    // Stations score from 1000001 up and other POIs at most 1000000, so the two never mix.
    return 1 + std::int64_t(id % range) + (kPoiClasses[feature.poiClass] == "station" ? range : 0);
}

std::vector<PointLabel> best(const Atlas& atlas, const Tile& tile, Kind kind, std::size_t count,
                             bool inEnglish) {
    std::vector<PointLabel> labels;
    for (const Feature* feature : atlas.find(tile.bounds(), tile.level())) {
        const Point at = feature->paths[0][0];
        if (feature->kind != kind || feature->name.empty() || !tile.bounds().contains(at)) {
            continue;
        }
        // Hashes the original name even when the translated one is shown, so the id does not
        // depend on the language.
        const std::uint64_t id = Hash().add(feature->paths[0]).add(feature->name).value();
        const LonLat position = toLonLat(at);
        const bool translated = inEnglish && !feature->englishName.empty();
        labels.push_back({.id = std::to_string(id),
                          .style = int(feature->poiClass) + 1,
                          .score = scoreOf(*feature, atlas, id),
                          .longitude = position.longitude,
                          .latitude = position.latitude,
                          .lines = wrapped(translated ? feature->englishName : feature->name)});
    }
    std::ranges::stable_sort(labels, std::greater(), &PointLabel::score);
    labels.resize(std::min(count, labels.size()));
    return labels;
}

}  // namespace

std::string makeLabelTile(const Atlas& atlas, const Tile& tile, bool inEnglish) {
    const std::size_t placeCount = tile.level() <= kLastLevelOfPlaces ? kPlacesPerTile : 0;
    std::vector<PointLabel> places = best(atlas, tile, Kind::Place, placeCount, inEnglish);
    for (PointLabel& place : places) {
        // Replaces the style that was derived from the POI class, so that all places share one.
        place.style = 1;
    }
    return payload::writeLabelDocument(
        {{category::kPlace, std::move(places)},
         {category::kPoi, best(atlas, tile, Kind::Poi, poisPerTile(tile.level()), inEnglish)}});
}

}  // namespace orvex::service
