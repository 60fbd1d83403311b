/*
 * Builds a made-up town with land, water, roads, railway, buildings, points of interest and place
 * names. Everything is laid out in plan coordinates around (0, 0), and `_add` is the one place
 * where `build` moves it into the world. The same few curves and tests for river, railway and park
 * are used both to draw these and to keep streets and lots off them. Random numbers and name stems
 * come from state that all steps share, so adding, removing or reordering a draw changes what
 * follows it.
 */
#include "service/data/SampleTown.h"

#include <functional>
#include <numbers>
#include <random>

namespace orvex::service {

namespace {

// The town is planned on a square grid, in world units from its centre. `build` then turns and
// bends the whole plan, which is what makes streets curve.

constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kBlock = 190;
// The outermost lines lie at 14 * 190 = 2660, just within the ring's radius of 2750.
constexpr int kBlocksOut = 14;  ///< From the centre to the edge of the grid.
constexpr double kRingRadius = 2750;
constexpr double kCountryside = 7000;
constexpr double kRiverHalfWidth = 85;

// The two halves are joined separately, stem with word, so a name has the same meaning in both
// languages.
struct Name {
    const char* korean;
    const char* english;
};

constexpr Name kStems[] = {
    {"한빛", "Hanbit"}, {"새봄", "Saebom"},   {"은행", "Ginkgo"},  {"달빛", "Moonlight"},
    {"솔내", "Pine"},   {"가람", "Garam"},    {"미르", "Mir"},     {"누리", "Nuri"},
    {"버들", "Willow"}, {"하늘", "Skyline"},  {"노을", "Sunset"},  {"마루", "Maru"},
    {"별빛", "Star"},   {"단풍", "Maple"},    {"나루", "Ferry"},   {"아람", "Aram"},
    {"이슬", "Dew"},    {"매화", "Blossom"},  {"등불", "Lantern"}, {"샘터", "Fountain"},
    {"온새", "Onsae"},  {"여울", "Millrace"}, {"고운", "Goun"}};

/// In the order of `kPoiClasses`.
constexpr Name kPoiWords[] = {{"회관", "Hall"},    {"역", "Station"},    {"병원", "Clinic"},
                              {"학교", "School"},  {"미술관", "Museum"}, {"공원", "Park"},
                              {" 카페", "Coffee"}, {"상회", "Market"}};
constexpr std::size_t kStation = 1;
constexpr std::size_t kPark = 5;
// Indices into `kPoiClasses`, where repeats act as weights: three of the nine are cafes and two
// are shops. The order matters too, since `_addBlock` picks from the first four alone.
constexpr std::size_t kShopClasses[] = {0, 2, 3, 4, 6, 6, 6, 7, 7};

/// The great park takes up these blocks.
constexpr Box kGreatPark{{1 * kBlock, 0 * kBlock}, {4 * kBlock, 2 * kBlock}};

// The middle of the river, which stays between y = -755 and y = -365.
double riverY(double x) {
    return -560 + 150 * std::sin(x / 620 + 0.9) + 45 * std::sin(x / 270);
}

// At the centre's height the track is at x = -665, halfway between two grid lines. It bends west
// in both directions.
double railX(double y) {
    return -3.5 * kBlock - 0.00006 * y * y;
}

double radiusOf(Point p) {
    return distance(p, {});
}

// Measured straight north or south, not at right angles to the bank.
bool isByRiver(Point p, double margin) {
    return std::abs(p.y - riverY(p.x)) < kRiverHalfWidth + margin;
}

// Shifts x by up to 70 and y by up to 60 in slow waves, then turns the plan by about 12 degrees
// counter-clockwise. It moves points only, so a long edge bends only if it has points along it.
// The direction in which a ring runs is kept.
Point build(Point plan) {
    constexpr double cosine = 0.978, sine = 0.208;
    static const Point origin = toWorld(kTownCentre);
    const double x = plan.x + 70 * std::sin(plan.y / 640);
    const double y = plan.y + 60 * std::sin(plan.x / 760);
    return {origin.x + x * cosine - y * sine, origin.y + x * sine + y * cosine};
}

/// Samples a curve from 0 to 1.
Path trace(int steps, const std::function<Point(double)>& curve) {
    Path path;
    for (int i = 0; i <= steps; ++i) {
        path.push_back(curve(double(i) / steps));
    }
    return path;
}

// Leaves at most 40 units between points, so that `build` can bend the line: a block's side of 190
// gets five steps of 38.
Path straight(Point a, Point b) {
    return trace(1 + int(distance(a, b) / 40), [&](double t) { return mix(a, b, t); });
}

// An ellipse, counter-clockwise from its eastern end, whose radius swells and shrinks with
// `wobble`; 0 gives the plain ellipse.
Path blob(Point centre, double radiusX, double radiusY, double wobble) {
    Path ring = trace(24 + int(radiusX / 8), [&](double t) {
        const double swell = 1 + wobble * (std::sin(3 * kTurn * t + 1) + std::sin(2 * kTurn * t));
        return Point{centre.x + radiusX * swell * std::cos(kTurn * t),
                     centre.y + radiusY * swell * std::sin(kTurn * t)};
    });
    // The sine of a full turn isn't exactly 0 in floating point, so the last point is set equal to
    // the first.
    ring.back() = ring.front();
    return ring;
}

Path outlineOf(const Box& b) {
    return {b.min, {b.max.x, b.min.y}, b.max, {b.min.x, b.max.y}, b.min};
}

/// The line that keeps `offset` north of the river's middle.
Path alongRiver(double offset, double reach) {
    // Runs from west to east with points about 30 apart in x.
    return trace(int(reach / 15), [=](double t) {
        const double x = reach * (2 * t - 1);
        return Point{x, riverY(x) + offset};
    });
}

// Goes east along the south bank and back along the north bank, which makes the ring
// counter-clockwise.
Path riverBand(double halfWidth, double reach) {
    Path ring = alongRiver(-halfWidth, reach);
    const Path north = alongRiver(halfWidth, reach);
    ring.insert(ring.end(), north.rbegin(), north.rend());
    ring.push_back(ring.front());
    return ring;
}

class TownBuilder {
public:
    // Callable only on a temporary, because it moves the features out and leaves the builder
    // spent.
    std::vector<Feature> make() && {
        _addLandscape();
        _addGreatPark();
        _addThroughRoutes();
        for (int i = -kBlocksOut; i <= kBlocksOut; ++i) {
            _addGridRoad(i, false);
            _addGridRoad(i, true);
            for (int j = -kBlocksOut; j <= kBlocksOut; ++j) {
                _addBlock({{i * kBlock, j * kBlock}, {(i + 1) * kBlock, (j + 1) * kBlock}});
            }
        }
        _addPlaces();
        return std::move(_features);
    }

private:
    /// From 0 up to 1. The standard distributions differ between libraries; the engine does not.
    double _random() { return double(_engine()) / (double(std::mt19937::max()) + 1); }

    // Goes through the 23 stems in turn and starts again, so names repeat.
    Name _nextStem() { return kStems[_stemsUsed++ % std::size(kStems)]; }

    // Takes plan coordinates, so a path that `build` has already moved must not be passed. The
    // reference returned lasts only until the next `_add`, which may move the whole vector;
    // callers set further fields at once.
    Feature& _add(Kind kind, std::vector<Path> paths, std::string name = {}) {
        for (Path& path : paths) {
            std::ranges::transform(path, path.begin(), build);
        }
        return _features.emplace_back(Feature{kind, std::move(paths), std::move(name)});
    }

    void _addPoi(Point at, std::size_t poiClass) {
        const Name stem = _nextStem();
        const Name word = kPoiWords[poiClass];
        const std::string english = std::string(stem.english) + " " + word.english;
        // Four in ten signs carry the English name, which then equals `englishName`.
        const bool hasLatinSign = _random() < 0.4;
        Feature& poi = _add(Kind::Poi, {{at}},
                            hasLatinSign ? english : std::string(stem.korean) + word.korean);
        poi.englishName = english;
        poi.poiClass = poiClass;
    }

    void _addLandscape() {
        _add(Kind::Land, {blob({}, kRingRadius, kRingRadius, 0)});
        for (int i = 0; i < 9; ++i) {
            // Each wood keeps to the first half of its own ninth of the circle. With centres at
            // least 4100 out and radii of at most 1000 * 1.28, none reaches back to the ring road
            // at 2750.
            const double angle = kTurn * (i + _random() / 2) / 9;
            const double out = 4100 + 1300 * _random();
            const Point centre{out * std::cos(angle), out * std::sin(angle)};
            _add(Kind::Park, {blob(centre, 600 + 400 * _random(), 500 + 400 * _random(), 0.14)});
        }
        // From the river's middle, water reaches 85, the trails run at 105, the green band ends at
        // 127 and the streets run at 135. The margins in `_addGridRoad` and `_isBuildable` fit
        // these distances.
        _add(Kind::Park, {riverBand(kRiverHalfWidth + 42, kRingRadius)});
        _add(Kind::Water, {riverBand(kRiverHalfWidth, 2 * kCountryside)});
        _add(Kind::River, {alongRiver(0, 2 * kCountryside)}, "푸른강 Pureun River");
        _add(Kind::Trail, {alongRiver(-kRiverHalfWidth - 20, kRingRadius)});
        _add(Kind::Trail, {alongRiver(kRiverHalfWidth + 20, kRingRadius)});
        _add(Kind::Street, {alongRiver(-kRiverHalfWidth - 50, kRingRadius - 110)}, "강변남로");
        _add(Kind::Street, {alongRiver(kRiverHalfWidth + 50, kRingRadius - 60)}, "Riverside Drive");
    }

    void _addGreatPark() {
        const Box lawn = kGreatPark.grown(-14);
        Path edge;
        const Path corners = outlineOf(lawn);
        for (std::size_t i = 1; i < corners.size(); ++i) {
            // The sides are sampled one by one so that the lawn bends along with the streets
            // around it.
            std::ranges::copy(straight(corners[i - 1], corners[i]), std::back_inserter(edge));
        }
        edge.back() = edge.front();
        const Point middle = lawn.centre();
        _add(Kind::Park, {edge});
        // The second ring is an island, a little east of the pond's middle.
        _add(Kind::Water,
             {blob(middle, 150, 85, 0.1), blob({middle.x + 35, middle.y}, 36, 24, 0.1)});
        const Path walk = blob(middle, 205, 130, 0.07);
        _add(Kind::Trail, {walk});
        for (std::size_t i = 0; i < 4; ++i) {
            // Joins each corner to the walk's point in the same diagonal direction. Corner 0 is
            // the south-west one, and (0 + 5) % 8 gives 5/8 of a turn, or 225 degrees; corner 2,
            // the north-east one, gives 9 % 8 = 1, or 45 degrees.
            _add(Kind::Trail, {straight(corners[i], walk[walk.size() * ((2 * i + 5) % 8) / 8])});
        }
        _addPoi({middle.x - 60, middle.y + 140}, kPark);
    }

    void _addThroughRoutes() {
        _add(Kind::Highway, {blob({}, kRingRadius, kRingRadius, 0)}, "순환고속도로");
        // Touches the ring road at y = 0 and swings away east, to x = 8630 at both ends.
        const auto bypass = [](double t) {
            const double y = 2 * kCountryside * (2 * t - 1);
            return Point{kRingRadius + 0.00003 * y * y, y};
        };
        _add(Kind::Highway, {trace(200, bypass)}, "Eastern Expressway");
        const auto railway = [](double t) {
            const double y = kCountryside * (2 * t - 1);
            return Point{railX(y), y};
        };
        _add(Kind::Rail, {trace(200, railway)});
        // Stations take their x from `railX`, which puts them on the track.
        for (double y : {-1700.0, 95.0, 1800.0}) {
            _addPoi({railX(y), y}, kStation);
        }
    }

    /// Every fourth line of the grid is a major road, which bridges the river and leaves the town.
    /// The streets between stop at the river and the park.
    void _addGridRoad(int line, bool runsNorth) {
        const auto at = [&](double along) {
            return runsNorth ? Point{line * kBlock, along} : Point{along, line * kBlock};
        };
        // Northward lines are major at 0, 4, 8 and so on, eastward ones at 2, 6, 10, both ways
        // from the centre. Eastward line -2 is left out: at y = -380 it lies in the river's range,
        // and as a street it is cut where the river comes near.
        const bool isMajor = (line + (runsNorth ? 0 : 2)) % 4 == 0 && (runsNorth || line != -2);
        const Name stem = _nextStem();
        const std::string name = line % 3 == 0
                                     ? std::string(stem.english) + (isMajor ? " Avenue" : " Street")
                                     : std::string(stem.korean) + (isMajor ? "대로" : "길");
        const double reach = isMajor && std::abs(line) < 3 ? kCountryside : kRingRadius;
        const auto isOpen = [&](Point p) {
            // The park is shrunk by 1 because `contains` includes its lower borders; otherwise the
            // streets along them would vanish.
            return radiusOf(p) < reach &&
                   (isMajor || (!isByRiver(p, 48) && !kGreatPark.grown(-1).contains(p)));
        };
        Path road;
        // Walks the line in steps of 5 and collects open stretches. The walk ends beyond `reach`,
        // where nothing is open, and that closed point is what adds the last stretch.
        for (double along = -reach - 5; along < reach + 10; along += 5) {
            if (isOpen(at(along))) {
                road.push_back(at(along));
            } else if (!road.empty()) {
                // Only the two ends are used, so the road gets points up to 40 apart instead of 5.
                _add(isMajor ? Kind::MajorRoad : Kind::Street, {straight(road[0], road.back())},
                     name);
                road.clear();
            }
        }
    }

    // Tests the corners only, which suffices for boxes no larger than a block. The last condition
    // keeps the track 14 clear of the lot's sides at the height of each corner.
    static bool _isBuildable(const Box& lot) {
        return std::ranges::all_of(outlineOf(lot), [&](Point p) {
            return radiusOf(p) < kRingRadius - 45 && !isByRiver(p, 66) && !kGreatPark.contains(p) &&
                   std::abs(lot.centre().x - railX(p.y)) > lot.width() / 2 + 14;
        });
    }

    void _addBlock(const Box& block) {
        const Box plot = block.grown(-17);
        const Point middle = block.centre();
        // A plot that isn't wholly buildable gets 1, so it skips the park, court and service road
        // but still goes to `_addLots`, which tests its lots singly. This is how building goes on
        // up to the river and the railway.
        const double chance = _isBuildable(plot) ? _random() : 1;
        if (chance < 0.07) {
            _add(Kind::Park, {outlineOf(plot)});
            _add(Kind::Trail, {straight(block.min, block.max)});
            _addPoi(middle, kPark);
        } else if (chance < 0.15) {
            const Box court = plot.grown(-14);
            // The second ring is the courtyard, which leaves wings 28 deep around it.
            _addBuilding({outlineOf(court), outlineOf(court.grown(-28))}, 14 + 10 * _random());
            _addPoi(middle, kShopClasses[int(4 * _random())]);
        } else {
            if (chance < 0.6) {
                _add(Kind::ServiceRoad,
                     {straight({block.min.x, middle.y}, {block.max.x, middle.y})});
            }
            _addLots(plot);
        }
    }

    /// Downtown has few large lots with towers; the outskirts have many small ones.
    void _addLots(const Box& plot) {
        // 1 at the centre, 0.37 at a distance of 800 and about 0.02 at 1600. It serves both as the
        // odds of large lots and as the scale of tall buildings.
        const double downtown = std::exp(-std::pow(radiusOf(plot.centre()) / 800, 2));
        const int across = _random() < downtown ? 2 : 4;
        const double side = plot.width() / across;
        for (int i = 0; i < across * across; ++i) {
            const Point corner{plot.min.x + side * (i % across), plot.min.y + side * (i / across)};
            // Each call draws anew, between 8 and 21 percent of the side, so the four gaps differ
            // and at least 58 percent of the side remains.
            const auto setback = [&] { return side * (0.08 + 0.13 * _random()); };
            const Box lot{{corner.x + setback(), corner.y + setback()},
                          {corner.x + side - setback(), corner.y + side - setback()}};
            if (_isBuildable(lot) && _random() < 0.9) {
                // The power makes towers rare: at the centre a draw of 0.5 adds 21 metres and one
                // of 0.9 adds 92.
                _addLot(lot, 7 + 9 * _random() + 120 * downtown * std::pow(_random(), 2.5));
                if (_random() < (across == 2 ? 0.3 : 0.06)) {
                    _addPoi(lot.centre(), kShopClasses[int(std::size(kShopClasses) * _random())]);
                }
            }
        }
    }

    void _addLot(const Box& lot, double height) {
        const Point m = lot.centre();
        const double shape = _random();
        if (shape < 0.25) {
            // An L shape: the rectangle without its north-eastern quarter.
            const Point a = lot.min;
            const Point b = lot.max;
            // The draws from 0.25 to 0.4 give a round tower above 50 metres and a plain box below.
            _addBuilding({{a, {b.x, a.y}, {b.x, m.y}, m, {m.x, b.y}, {a.x, b.y}, a}}, height);
        } else if (shape < 0.4 && height > 50) {
            _addBuilding({blob(m, lot.width() / 2, lot.height() / 2, 0)}, height);
        } else {
            _addBuilding({outlineOf(lot)}, height);
        }
    }

    void _addBuilding(std::vector<Path> rings, double height) {
        _add(Kind::Building, std::move(rings)).height = height;
    }

    void _addPlaces() {
        _add(Kind::Place, {{{-95, 95}}}, "오르벡스").englishName = "Orvex";
        for (int i = 0; i < 7; ++i) {
            const Name stem = _nextStem();
            // Seven quarters, evenly spaced on a circle well inside the ring road.
            const Point at{1750 * std::cos(kTurn * i / 7), 1750 * std::sin(kTurn * i / 7)};
            _add(Kind::Place, {{at}}, std::string(stem.korean) + "동").englishName =
                std::string(stem.english) + " Quarter";
        }
    }

    // The fixed seed makes the engine give the same sequence on every run.
    std::mt19937 _engine{1789};
    std::size_t _stemsUsed = 0;
    std::vector<Feature> _features;
};

}  // namespace

std::vector<Feature> makeSampleTown() {
    return TownBuilder().make();
}

}  // namespace orvex::service
