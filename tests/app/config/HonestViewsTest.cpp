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
    /// Once settled, the view changes to this level and settles again, with the stale labels of
    /// the first beside what the second shows; none where 0.
    int thenLevel = 0;
};

std::string nameOf(const testing::TestParamInfo<HonestView>& info) {
    const HonestView& v = info.param;
    return std::string(v.data == Data::Town        ? "Town"
                       : v.data == Data::DenseCity ? "DenseCity"
                                                   : "LargeDenseCity") +
           "_" + std::to_string(v.width) + "x" + std::to_string(v.height) + "_scale" +
           std::to_string(int(v.screenScale)) + "_level" + std::to_string(v.level) + "_tilt" +
           std::to_string(int(v.tilt)) +
           (v.thenLevel != 0 ? "_then" + std::to_string(v.thenLevel) : std::string());
}

using test::kBoundLines;

class HonestViews : public testing::TestWithParam<HonestView> {};

TEST_P(HonestViews, MeetNoBoundAndDrawAllThatTheyShow) {
    const HonestView& v = GetParam();
    const test::LogCapture log;
    TownView view({.width = v.width,
                   .height = v.height,
                   .screenScale = v.screenScale,
                   .features = v.data == Data::Town        ? std::vector<service::Feature>{}
                               : v.data == Data::DenseCity ? service::makeDenseCity()
                                                           : service::makeDenseCity(100)});
    view.open();
    view.lookAt(v.level, v.tilt);
    view.settle();
    if (v.thenLevel != 0) {
        view.lookAt(v.thenLevel, v.tilt);
        view.settle();
    }
    for (const std::string& line : log.lines()) {
        for (const char* bound : kBoundLines) {
            EXPECT_EQ(line.find(bound), std::string::npos) << line;
        }
    }
    // Nothing waits for room either: every tile that a layer holds came whole, and is drawn, for
    // a tile that gives its room in the frame to a nearer one waits with no line.
    const scene::terrain::CoverTable& cover = view.scene().getTerrain()->getCover();
    for (const auto& [id, layer] : view.scene().getLayers()) {
        const auto* vyr = dynamic_cast<const scene::layer::VyrLayer*>(layer.get());
        for (const auto& [key, shape] : layer->getContentTiles()) {
            EXPECT_TRUE(!shape || shape->getShortfall().isWhole())
                << "tile " << key.level << "/" << key.row << "/" << key.column << " of layer " << id
                << " lacks room";
            EXPECT_TRUE(!vyr ||
                        cover.waitingOf(vyr, key).wait == scene::terrain::CoverTable::Wait::None)
                << "tile " << key.level << "/" << key.row << "/" << key.column << " of layer " << id
                << " waits to be drawn";
        }
    }
    EXPECT_GT(view.countRequests("/tiles/"), 0);
}

INSTANTIATE_TEST_SUITE_P(All, HonestViews,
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
                                         HonestView{Data::LargeDenseCity, 3840, 2160, 1, 17, 0,
                                                    18}),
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
