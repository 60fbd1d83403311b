// The triangles of honest tiles stay exactly what they were before polygons had a bound on their
// clipping: a digest of every vertex and index that the town's tiles build.

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/IGeometryManager.h"
#include "geometry/serialization/vyr/TileShapeData.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/StyleBuilder.h"
#include "scene/terrain/CoverTable.h"
#include "scene/terrain/ITileSystem.h"
#include "service/data/SampleTown.h"
#include "service/style/Styles.h"
#include "service/tiles/Tiles.h"
#include "support/base/LogCapture.h"
#include "support/readers/ReadingView.h"

namespace orvex::test {
namespace {

/// FNV-1a, 64 bits.
class Digest {
public:
    void add(std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) {
            _value = (_value ^ byte) * 0x100000001B3u;
        }
    }

    std::uint64_t value() const { return _value; }

private:
    std::uint64_t _value = 0xCBF29CE484222325u;
};

/// The town's styles under the test layer's name.
void useTownStyles(ReadingView& map) {
    const auto [styles, labelStyles] = geometry::builder::StyleBuilder::BuildStylesSet(
        map.view(), service::makeBaseStyle(service::Theme::Day), 1);
    const auto replace = [](const auto& manager, const auto& set) {
        set->setName(kLayerId);
        manager->removeStylesSet(kLayerId);
        manager->addStylesSet(set);
    };
    replace(map.view().getGeometryManager()->getStyleManager(), styles);
    replace(map.view().getGeometryManager()->getLabelStyleManager(), labelStyles);
}

/// The town's tiles, of each kind that holds polygons, read by a view in the town's styles.
class TownTriangles : public testing::Test {
protected:
    TownTriangles() { useTownStyles(map); }

    /// The tiles of `level` nine a side round the town's middle, those that the level has.
    std::vector<service::Tile> tilesRoundTheMiddle(int level) const {
        const int side = 1 << level;
        const int row = grid.getRow(level, centre.y);
        const int column = grid.getColumn(level, centre.x);
        std::vector<service::Tile> tiles;
        for (int r = std::max(row - 4, 0); r <= std::min(row + 4, side - 1); ++r) {
            for (int c = std::max(column - 4, 0); c <= std::min(column + 4, side - 1); ++c) {
                tiles.emplace_back(level, r, c);
            }
        }
        return tiles;
    }

    using MakeTile = std::string (*)(const service::Atlas&, const service::Tile&);
    static constexpr MakeTile kTileMakers[] = {&service::makeBaseTile, &service::makeFootprintTile,
                                               &service::makeBuildingTile};

    ReadingView map{{.size = 64, .unitsPerTile = 2 * service::Tile::kHalfSide}};
    const service::Atlas town{service::makeSampleTown()};
    const service::Point centre = service::toWorld(service::kTownCentre);
    const scene::ITileSystem& grid = map.tileSystem();
    test::LogCapture log;
};

TEST_F(TownTriangles, AreThoseThatTheTownsTilesAlwaysHad) {
    Digest digest;
    std::size_t indices = 0;
    for (const MakeTile make : kTileMakers) {
        for (int level = 12; level <= 16; ++level) {
            const int row = grid.getRow(level, centre.y);
            const int column = grid.getColumn(level, centre.x);
            for (int i = 0; i < 9; ++i) {
                const service::Tile tile{level, row + i / 3 - 1, column + i % 3 - 1};
                const auto data =
                    std::dynamic_pointer_cast<geometry::serialization::vyr::TileShapeData>(
                        map.import(make(town, tile)));
                ASSERT_TRUE(data);
                for (const auto& buffers : data->takeBuffers()) {
                    digest.add(buffers.vertices->asBytes());
                    digest.add(buffers.indices->asBytes());
                    indices += buffers.indexCount;
                }
            }
        }
    }
    EXPECT_GT(indices, 100000u);
    EXPECT_FALSE(log.contains("drawn only in part"));
#if !defined(__clang__)
    // Taken from a build of GCC before the bound. A build of Clang rounds the town's tiles apart,
    // to other points and so to other triangles: there, only that no polygon was cut short is
    // checked.
    EXPECT_EQ(digest.value(), 8650283357842420851u) << indices << " indices";
#endif
}

TEST_F(TownTriangles, NoFillOfTheTownIsLeftOutAtAnyLevel) {
    // Nine tiles a side around the town's middle, at every level: they hold its densest, whose
    // ground, land, park and water cover it four times. Since what bounds fills only leaves
    // fills out, a tile that leaves none out draws as it always did.
    for (const MakeTile make : kTileMakers) {
        for (int level = 0; level <= 20; ++level) {
            for (const service::Tile& tile : tilesRoundTheMiddle(level)) {
                ASSERT_TRUE(map.import(make(town, tile)));
            }
            ASSERT_FALSE(log.contains("fills may cover")) << "level " << level;
            ASSERT_FALSE(log.contains("vertices for each")) << "level " << level;
        }
    }
}

TEST_F(TownTriangles, TheTownsTilesOfEveryKindCoverEachPlaceWellWithinWhatAViewMayDrawThere) {
    // Nine tiles a side around the town's middle, at every level: what the three kinds of tile
    // cover of one place together, their lines alone, and the indices that they draw there, were
    // they layers of one view, are half of what a view may draw there at most.
    double most = 0;
    int mostLevel = 0;
    double mostLines = 0;
    int mostLinesLevel = 0;
    std::size_t mostIndices = 0;
    int mostIndicesLevel = 0;
    for (int level = 0; level <= 20; ++level) {
        for (const service::Tile& tile : tilesRoundTheMiddle(level)) {
            double cover = 0;
            double lines = 0;
            std::size_t indices = 0;
            for (const MakeTile make : kTileMakers) {
                const auto data =
                    std::dynamic_pointer_cast<geometry::serialization::vyr::TileShapeData>(
                        map.import(make(town, tile)));
                ASSERT_TRUE(data);
                cover += data->cover;
                lines += data->lineCover;
                for (const auto& buffers : data->takeBuffers()) {
                    indices += buffers.indexCount;
                }
            }
            if (indices > mostIndices) {
                mostIndices = indices;
                mostIndicesLevel = level;
            }
            if (cover > most) {
                most = cover;
                mostLevel = level;
            }
            if (lines > mostLines) {
                mostLines = lines;
                mostLinesLevel = level;
            }
        }
    }
    EXPECT_GT(most, 1) << "the tiles count what their lines and fills cover";
    EXPECT_LE(2 * most, scene::terrain::kMaxViewCover) << most << " at level " << mostLevel;
    EXPECT_GT(mostLines, 0) << "the tiles count what their lines cover";
    EXPECT_LE(2 * mostLines, scene::terrain::kMaxViewLineCover)
        << mostLines << " at level " << mostLinesLevel;
    EXPECT_LE(2 * mostIndices, scene::terrain::kMaxViewIndices)
        << mostIndices << " at level " << mostIndicesLevel;
}

}  // namespace
}  // namespace orvex::test
