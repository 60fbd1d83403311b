// Honest data never meets a bound of what a view builds or draws, at any screen, scale or tilt: the
// bounds are for hostile services only.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "scene/layer/ILayer.h"
#include "scene/layer/VyrLayer.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/CoverTable.h"
#include "scene/terrain/ITerrain.h"
#include "service/data/DenseCity.h"
#include "support/base/LogCapture.h"
#include "support/config/BoundLines.h"
#include "support/config/TownView.h"

namespace orvex::app::config {
namespace {

using test::TownView;

/// The dense city of 100 blocks is 7.2 km a side, a downtown as dense that fills a coarse tile.
enum class Data { Town, DenseCity, LargeDenseCity };

struct HonestView {
    Data data;
    int width;  ///< In device pixels, as the height.
    int height;
    float screenScale;
    int level;
    double tilt;  ///< Degrees; 54 is the steepest that a host may set.
    /// Once settled, the view changes to each of these levels in turn and settles at each, with
    /// the stale labels of the level before beside what the next shows, and the tiles of the level
    /// before drawn over the same ground until those of the next have come. Each level is judged
    /// as the first is, and nothing may wait on the way to it either.
    std::vector<int> thenLevels = {};
};

std::string nameOf(const testing::TestParamInfo<HonestView>& info) {
    const HonestView& v = info.param;
    return std::string(v.data == Data::Town        ? "Town"
                       : v.data == Data::DenseCity ? "DenseCity"
                                                   : "LargeDenseCity") +
           "_" + std::to_string(v.width) + "x" + std::to_string(v.height) + "_scale" +
           std::to_string(int(v.screenScale)) + "_level" + std::to_string(v.level) + "_tilt" +
           std::to_string(int(v.tilt)) + (v.thenLevels.empty() ? "" : "_then") + [&] {
               std::string levels;
               for (const int level : v.thenLevels) {
                   levels += (levels.empty() ? "" : "_") + std::to_string(level);
               }
               return levels;
           }();
}

using test::kBoundLines;

class HonestViews : public testing::TestWithParam<HonestView> {};

/// Each tile that a vector layer of the view holds and that waits to be drawn, held but not drawn,
/// with why: a tile that gives its room to another waits with no line.
std::vector<std::string> waitingTiles(TownView& view) {
    using scene::terrain::CoverTable;
    const CoverTable& cover = view.scene().getTerrain()->getCover();
    std::vector<std::string> waiting;
    for (const auto& [id, layer] : view.scene().getLayers()) {
        const auto* vyr = dynamic_cast<const scene::layer::VyrLayer*>(layer.get());
        if (!vyr) {
            continue;
        }
        for (const auto& [key, shape] : layer->getContentTiles()) {
            const CoverTable::Wait wait = cover.waitingOf(vyr, key).wait;
            if (wait != CoverTable::Wait::None) {
                waiting.push_back("tile " + std::to_string(key.level) + "/" +
                                  std::to_string(key.row) + "/" + std::to_string(key.column) +
                                  " of layer " + id + " waits for " +
                                  (wait == CoverTable::Wait::Place   ? "its place"
                                   : wait == CoverTable::Wait::Frame ? "the frame"
                                                                     : "its turn"));
            }
        }
    }
    return waiting;
}

/// No line of any bound has come since the view last settled, now at `level`; every tile that a
/// layer of the view holds came whole, and none waits to be drawn.
void expectAllDrawn(TownView& view, test::LogCapture& log, int level) {
    for (const std::string& line : log.lines()) {
        for (const char* bound : kBoundLines) {
            EXPECT_EQ(line.find(bound), std::string::npos) << "at level " << level << ": " << line;
        }
    }
    log.clear();
    for (const auto& [id, layer] : view.scene().getLayers()) {
        for (const auto& [key, shape] : layer->getContentTiles()) {
            EXPECT_TRUE(!shape || shape->getShortfall().isWhole())
                << "at level " << level << ", tile " << key.level << "/" << key.row << "/"
                << key.column << " of layer " << id << " lacks room";
        }
    }
    for (const std::string& tile : waitingTiles(view)) {
        ADD_FAILURE() << "at level " << level << ", " << tile;
    }
}

/// Settles the view at `level`, to which it has just turned. The tiles of the level that it leaves
/// stay drawn until those of the new one have come: none of them may give its room to a new tile,
/// which would leave the ground that it stands for bare, and no new tile may wait, in any frame.
void settleWithNoneWaiting(TownView& view, int level) {
    std::vector<std::string> waited;
    view.settle([&] {
        if (waited.empty()) {
            waited = waitingTiles(view);
        }
    });
    for (const std::string& tile : waited) {
        ADD_FAILURE() << "on the way to level " << level << ", " << tile;
    }
}

TEST_P(HonestViews, MeetNoBoundAndDrawAllThatTheyShow) {
    const HonestView& v = GetParam();
    test::LogCapture log;
    TownView view({.width = v.width,
                   .height = v.height,
                   .screenScale = v.screenScale,
                   .features = v.data == Data::Town        ? std::vector<service::Feature>{}
                               : v.data == Data::DenseCity ? service::makeDenseCity()
                                                           : service::makeDenseCity(100)});
    view.open();
    view.lookAt(v.level, v.tilt);
    settleWithNoneWaiting(view, v.level);
    expectAllDrawn(view, log, v.level);
    for (const int level : v.thenLevels) {
        view.lookAt(level, v.tilt);
        settleWithNoneWaiting(view, level);
        expectAllDrawn(view, log, level);
    }
    EXPECT_GT(view.countRequests("/tiles/"), 0);
}

/// One level in, the labels of the first beside what the second shows.
const std::vector<int> kOneIn = {18};
/// Out to level 13, then in level by level to 19: the label atlas holds the labels of each level
/// beside the stale ones of the level before.
const std::vector<int> kOutAndIn = {13, 14, 15, 16, 17, 18, 19};
/// Out, level by level, through the densest downtown tilted: a tile of the new level comes over the
/// four places of the level before under it, whose tiles stay drawn until it has come, each such
/// place then covered by its own tiles and the new level's over it, up to 16.83 times.
const std::vector<int> kOutTilted = {16, 15};

INSTANTIATE_TEST_SUITE_P(
    All, HonestViews,
    testing::Values(HonestView{Data::Town, 800, 600, 1, 16, 0},
                    HonestView{Data::Town, 1920, 1080, 1, 16, 60},
                    HonestView{Data::Town, 1920, 1080, 2, 15, 45},
                    HonestView{Data::Town, 2560, 1600, 2, 15, 54},
                    HonestView{Data::Town, 3840, 2160, 1, 16, 0},
                    HonestView{Data::Town, 3840, 2160, 2, 17, 54},
                    HonestView{Data::Town, 3840, 2160, 3, 15, 45},
                    HonestView{Data::DenseCity, 800, 600, 1, 15, 45},
                    HonestView{Data::DenseCity, 1920, 1080, 2, 16, 0},
                    HonestView{Data::DenseCity, 1920, 1080, 1, 15, 60},
                    HonestView{Data::DenseCity, 3840, 2160, 1, 17, 54},
                    HonestView{Data::DenseCity, 3840, 2160, 3, 16, 45},
                    HonestView{Data::LargeDenseCity, 800, 600, 1, 13, 0},
                    HonestView{Data::LargeDenseCity, 3840, 2160, 1, 17, 0, kOneIn},
                    HonestView{Data::LargeDenseCity, 3840, 2160, 1, 17, 0, kOutAndIn},
                    HonestView{Data::LargeDenseCity, 1920, 1080, 1, 17, 54, kOutTilted}),
    nameOf);

/// Every size, scale and tilt, each data at the levels where it is densest: at 3840 by 2160 tilted
/// 54 degrees, the town's frame counts the most indices at level 16; the dense city's tiles hold
/// the most labels each at 15, and its views hold the most labels at 17; the city of 100 blocks,
/// which fills the largest screens, holds the most meshes at 15 (185 MB) and labels at 17 (235 MB).
std::vector<HonestView> everyScreen() {
    std::vector<HonestView> views;
    for (const auto& [data, level] :
         {std::pair{Data::Town, 16}, std::pair{Data::DenseCity, 15}, std::pair{Data::DenseCity, 17},
          std::pair{Data::LargeDenseCity, 15}, std::pair{Data::LargeDenseCity, 17}}) {
        for (const auto& [width, height] : {std::pair{800, 600}, {1920, 1080}, {3840, 2160}}) {
            for (const float scale : {1.0f, 2.0f, 3.0f}) {
                for (const double tilt : {0.0, 45.0, 54.0}) {
                    views.push_back({data, width, height, scale, level, tilt});
                }
            }
        }
    }
    return views;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, HonestViews, testing::ValuesIn(everyScreen()), nameOf);

}  // namespace
}  // namespace orvex::app::config
