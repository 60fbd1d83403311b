/*
 * Generates a square city of any size, for loads heavier than a small town gives. makeDenseCity()
 * runs a CityBuilder once: land first, then a park or sixteen buildings and a POI for each block,
 * then the streets between the blocks. Positions are in metres from the town's centre and become
 * world units in _at(). The random engine has a fixed seed, so a given size yields the same city
 * each time.
 */
#include "service/data/DenseCity.h"

#include <array>
#include <random>
#include <string>

#include "service/data/SampleTown.h"

namespace orvex::service {

namespace {

// Measured from street middle to street middle. A block is thus 60 - 12 = 48 metres wide, and each
// of its four lots a side is 12.
constexpr double kBlockMetres = 60;
constexpr double kStreetMetres = 12;
constexpr int kBuildingsASide = 4;

/// Street names of 20 to 40 letters, in four scripts.
constexpr std::array<const char*, 8> kStreetNames{
    "Avenue of the Illuminated Manuscripts", "Boulevard Saint-Germain-des-Prés Nord",
    "Проспект Независимости Республики",     "Улица Академика Королёва Южная",
    "세종대왕기념관앞큰길동쪽방면도로",      "광화문광장서측보행자전용거리",
    "شارع الملك عبد العزيز بن عبد الرحمن",   "طريق الأمير محمد بن سلمان الشمالي",
};

constexpr std::array<const char*, 8> kPoiNames{
    "Municipal Library of Contemporary Arts",  "Café de la Grande Horloge Astronomique",
    "Центральный Универсальный Магазин",       "Городская Клиническая Больница",
    "국립현대미술관서울관부속전시실",          "한국전통문화예술진흥원본관",
    "مستشفى الملك فيصل التخصصي ومركز الأبحاث", "مكتبة الملك فهد الوطنية العامة",
};

class CityBuilder {
public:
    explicit CityBuilder(int blocks)
        : _blocks(blocks),
          _origin(toWorld(kTownCentre)),
          _unit(unitsPerMetre(_origin)),
          _half(blocks * kBlockMetres / 2) {}

    std::vector<Feature> make() {
        _add(Kind::Land, {_box(-_half - 100, -_half - 100, _half + 100, _half + 100)});
        for (int row = 0; row < _blocks; ++row) {
            for (int column = 0; column < _blocks; ++column) {
                _addBlock(row, column);
            }
        }
        for (int line = 0; line <= _blocks; ++line) {
            _addStreets(line);
        }
        // Moves the features out, so make() is good for one call per builder.
        return std::move(_features);
    }

private:
    /// A point `x`, `y` metres east and north of the centre.
    Point _at(double x, double y) const { return {_origin.x + x * _unit, _origin.y + y * _unit}; }

    // Runs counter-clockwise and repeats the first point to close the ring.
    Path _box(double x0, double y0, double x1, double y1) const {
        return {_at(x0, y0), _at(x1, y0), _at(x1, y1), _at(x0, y1), _at(x0, y0)};
    }

    // The reference lasts only until the next _add(), which may move the vector's storage.
    Feature& _add(Kind kind, std::vector<Path> paths, std::string name = {}) {
        return _features.emplace_back(Feature{kind, std::move(paths), std::move(name)});
    }

    // In [0, 1), since the divisor is one more than the engine's maximum. The standard fixes the
    // engine's output but not that of its distributions, so plain division gives the same numbers
    // with every library.
    double _random() { return double(_engine()) / (double(std::mt19937::max()) + 1); }

    void _addBlock(int row, int column) {
        const double x0 = -_half + column * kBlockMetres + kStreetMetres / 2;
        const double y0 = -_half + row * kBlockMetres + kStreetMetres / 2;
        const double side = kBlockMetres - kStreetMetres;
        // Scatters parks in a fixed pattern: row 0, column 0 is one, and so is row 2, column 3,
        // where 14 + 9 = 23.
        if ((row * 7 + column * 3) % 23 == 0) {
            _add(Kind::Park, {_box(x0, y0, x0 + side, y0 + side)});
        } else {
            const double lot = side / kBuildingsASide;
            for (int i = 0; i < kBuildingsASide * kBuildingsASide; ++i) {
                const double x = x0 + (i % kBuildingsASide) * lot;
                const double y = y0 + (i / kBuildingsASide) * lot;
                // One metre is left free on each side, so a 12 metre lot holds a 10 metre
                // building. The product of two random numbers favours low heights, from 8 to just
                // under 68 metres.
                _add(Kind::Building, {_box(x + 1, y + 1, x + lot - 1, y + lot - 1)}).height =
                    8 + 60 * _random() * _random();
            }
        }
        // Every name its own, as a real city's are: a tile shows a name once.
        Feature& poi = _add(Kind::Poi, {{_at(x0 + side / 2, y0 + side / 2)}},
                            std::string(kPoiNames[(row * 5 + column) % kPoiNames.size()]) + " " +
                                std::to_string(row * _blocks + column + 1));
        // Gives 1 up to the last index and never 0.
        poi.poiClass = 1 + (row + column) % (kPoiClasses.size() - 1);
    }

    /// The street along row line `line` and the one along column line `line`, in segments of four
    /// to eight blocks, each named.
    void _addStreets(int line) {
        const double at = -_half + line * kBlockMetres;
        const Kind kind = line % 5 == 0 ? Kind::MajorRoad : Kind::Street;
        for (int from = 0; from < _blocks;) {
            const int length = 4 + (from + line) % 5;
            const int to = std::min(_blocks, from + length);
            const double a = -_half + from * kBlockMetres;
            const double b = -_half + to * kBlockMetres;
            const std::string number = " " + std::to_string(line + 1);
            _add(kind, {{_at(a, at), _at(b, at)}},
                 kStreetNames[line % kStreetNames.size()] + number);
            // The shift by three gives the crossing street of the same number another name.
            _add(kind, {{_at(at, a), _at(at, b)}},
                 kStreetNames[(line + 3) % kStreetNames.size()] + number);
            from = to;
        }
    }

    int _blocks;
    // _unit is computed from _origin, so it must stay declared after it.
    Point _origin;
    double _unit;
    double _half;
    std::mt19937 _engine{20270101};
    std::vector<Feature> _features;
};

}  // namespace

std::vector<Feature> makeDenseCity(int blocks) {
    return CityBuilder(blocks).make();
}

}  // namespace orvex::service
