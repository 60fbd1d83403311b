/*
 * Prepares features once, then answers which of them a box shows at a level. The constructor joins
 * lines, sorts by kind, winds rings and only then builds the entries, which point into _features,
 * so nothing may reorder that vector afterwards. _index() splits the entries into a binary tree in
 * place, and _find() walks it by repeating the same halving. After construction nothing changes,
 * so searches need no lock.
 */
#include "service/data/Atlas.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "service/Hash.h"

namespace orvex::service {

namespace {

// _index() and _find() must both use this limit and cut at size / 2, because the nodes don't store
// their ranges. With 40 entries the halves hold 20, then 10, which makes seven nodes.
constexpr std::size_t kLeafSize = 16;

// Outer rings, which come first, end with a positive signed area and holes with a negative one. A
// hole of area +5 is reversed, an outer ring of +5 stays.
void windRings(Feature& area) {
    for (Path& ring : area.paths) {
        const bool isOuter = &ring == &area.paths.front();
        if ((signedArea(ring) > 0) != isOuter) {
            std::ranges::reverse(ring);
        }
    }
}

/// Real roads come in short pieces. Joined, they have room for their names and need fewer caps.
void joinLines(std::vector<Feature>& features) {
    using Start = std::tuple<Kind, std::string_view, double, double>;
    // Keys view the features' names and values point at the features, so the vector must not
    // change until the joining is over. Ends must match exactly, with no tolerance.
    std::multimap<Start, Feature*> lines;
    for (Feature& feature : features) {
        if (isLine(feature.kind)) {
            const Point first = feature.paths[0].front();
            lines.emplace(Start{feature.kind, feature.name, first.x, first.y}, &feature);
        }
    }
    for (Feature& feature : features) {
        // Repeats from the new end, so A-B takes in B-C and then C-D. A line that has already
        // grown can itself be taken in whole, so the order of the input doesn't break a chain.
        while (isLine(feature.kind) && !feature.paths.empty()) {
            Path& path = feature.paths[0];
            const auto [first, last] =
                lines.equal_range({feature.kind, feature.name, path.back().x, path.back().y});
            // Skips the line itself, or a closed loop would be joined to its own start.
            const auto next = std::find_if(
                first, last, [&](const auto& line) { return line.second != &feature; });
            if (next == last) {
                break;
            }
            const Path& rest = next->second->paths[0];
            // The first point of `rest` equals the last of `path`, so it is left out.
            path.insert(path.end(), rest.begin() + 1, rest.end());
            next->second->paths.clear();
            lines.erase(next);
        }
    }
    std::erase_if(features, [](const Feature& feature) { return feature.paths.empty(); });
}

std::uint64_t fingerprintOf(const std::vector<Feature>& features) {
    Hash hash;
    for (const Feature& feature : features) {
        hash.add(std::array{double(feature.kind), feature.height, double(feature.poiClass)});
        hash.add(feature.name).add(feature.englishName);
        for (const Path& path : feature.paths) {
            hash.add(path);
        }
    }
    return hash.value();
}

/// The median on each axis, which a few far-flung features do not move.
Point medianOf(const std::vector<Feature>& features) {
    Path points;
    for (const Feature& feature : features) {
        points.push_back(feature.paths[0][0]);
    }
    Point median;
    // Each axis is taken alone, so the result need not be one of the points: (0,0), (1,9) and
    // (5,2) give (1,2). Without features it stays a default Point.
    for (auto axis : {&Point::x, &Point::y}) {
        if (const auto middle = points.begin() + points.size() / 2; middle != points.end()) {
            std::ranges::nth_element(points, middle, {}, axis);
            median.*axis = (*middle).*axis;
        }
    }
    return median;
}

}  // namespace

Atlas::Atlas(std::vector<Feature> features) : _features(std::move(features)) {
    joinLines(_features);
    std::ranges::stable_sort(_features, {}, &Feature::kind);
    for (Feature& feature : _features) {
        if (isArea(feature.kind)) {
            windRings(feature);
        }
        Entry& entry = _entries.emplace_back(Entry{.feature = &feature});
        for (Point point : feature.paths[0]) {
            entry.bounds.add(point);
        }
    }
    _centre = medianOf(_features);
    _fingerprint = fingerprintOf(_features);
    _index(0, _entries);
}

std::vector<const Feature*> Atlas::find(const Box& box, int level) const {
    std::vector<const Feature*> found;
    _find(0, _entries, box, level, found);
    std::ranges::sort(found);  // the features lie in drawing order
    return found;
}

void Atlas::_index(std::size_t node, std::span<Entry> entries) {
    // With no entries firstLevel keeps this maximum, so _find() turns back at the root.
    Node summary{.firstLevel = std::numeric_limits<int>::max()};
    for (const Entry& entry : entries) {
        summary.bounds.add(entry.bounds.min);
        summary.bounds.add(entry.bounds.max);
        summary.firstLevel = std::min(summary.firstLevel, firstLevel(entry.feature->kind));
    }
    // Only ever grows: the left half's descendants have higher numbers than the right half, which
    // is stored after them.
    _nodes.resize(std::max(_nodes.size(), node + 1));
    _nodes[node] = summary;
    if (entries.size() <= kLeafSize) {
        return;
    }
    const std::size_t half = entries.size() / 2;
    const auto axis = summary.bounds.width() > summary.bounds.height() ? &Point::x : &Point::y;
    std::ranges::nth_element(entries, entries.begin() + half, {},
                             [axis](const Entry& entry) { return entry.bounds.min.*axis; });
    _index(2 * node + 1, entries.first(half));
    _index(2 * node + 2, entries.subspan(half));
}

void Atlas::_find(std::size_t node, std::span<const Entry> entries, const Box& box, int level,
                  std::vector<const Feature*>& found) const {
    if (level < _nodes[node].firstLevel || !_nodes[node].bounds.overlaps(box)) {
        return;
    }
    if (entries.size() > kLeafSize) {
        _find(2 * node + 1, entries.first(entries.size() / 2), box, level, found);
        _find(2 * node + 2, entries.subspan(entries.size() / 2), box, level, found);
        return;
    }
    for (const Entry& entry : entries) {
        if (level >= firstLevel(entry.feature->kind) && entry.bounds.overlaps(box)) {
            found.push_back(entry.feature);
        }
    }
}

}  // namespace orvex::service
