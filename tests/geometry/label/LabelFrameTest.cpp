#include <malloc.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "LabelTest.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/polyline/PolylineLabel.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "support/base/FailingAllocation.h"
#include "support/image/Texels.h"

namespace orvex::geometry::label {
namespace {

/// Offers nothing, but notes the thread that each frame asks it on.
struct ThreadProbe final : ILabelLayer {
    void extractVisibleLables(const PolicyTable&) override {
        threads.push_back(std::this_thread::get_id());
    }
    void updateTerrainHeight(const scene::TileKey&) override {}

    std::vector<std::thread::id> threads;
};

/// Has every allocation of one thread fail for as long as it lives, that thread's own failures
/// aside.
class FailingOn {
public:
    explicit FailingOn(std::thread::id thread) {
        _thread = thread;
        test::FailingAllocation::alsoFails = [] { return std::this_thread::get_id() == _thread; };
    }
    ~FailingOn() { test::FailingAllocation::alsoFails = nullptr; }
    FailingOn(const FailingOn&) = delete;
    FailingOn& operator=(const FailingOn&) = delete;

private:
    static inline std::thread::id _thread;
};

/// Labels are placed beside the frame thread while it draws the passes before theirs.
class LabelFrames : public LabelTest {
protected:
    LabelFrames() {
        addPolicy({.name = "p"});
        manager().addLabelLayer("probe", probe);
    }

    /// The pixels of that colour that the next frame draws.
    int drawn(std::uint32_t color) { return snapshot().count(color); }

    std::shared_ptr<ThreadProbe> probe = std::make_shared<ThreadProbe>();
};

TEST_F(LabelFrames, EachFrameDrawsTheLabelsThatItWasGiven) {
    constexpr int kIconPixels = 20 * 20;
    add("p", {.at = {100, 100}, .iconColor = kRed});
    EXPECT_EQ(drawn(kRed), kIconPixels);

    add("p", {.at = {300, 200}, .iconColor = kGreen});
    const test::Picture both = snapshot();
    EXPECT_EQ(both.count(kRed), kIconPixels);
    EXPECT_EQ(both.count(kGreen), kIconPixels);

    labels("p").erase(labels("p").begin());
    const test::Picture second = snapshot();
    EXPECT_EQ(second.count(kRed), 0);
    EXPECT_EQ(second.count(kGreen), kIconPixels);

    labels("p").clear();
    EXPECT_EQ(drawn(kGreen), 0);
    EXPECT_FALSE(view().getGeometryManager()->isExtracting());
}

TEST_F(LabelFrames, AreWorkedOutOnOneThreadOfTheirOwn) {
    add("p", {.at = {100, 100}, .iconColor = kRed});
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(drawn(kRed), 20 * 20);
    }
    ASSERT_EQ(probe->threads.size(), 5u);
    EXPECT_NE(probe->threads.front(), std::this_thread::get_id());
    for (const std::thread::id thread : probe->threads) {
        EXPECT_EQ(thread, probe->threads.front());
    }
}

TEST_F(LabelFrames, APolicyThatCameWhileMemoryRanShortForItsOrderIsDrawnOnceMemoryIsBack) {
    add("p", {.at = {100, 100}, .iconColor = kRed});
    EXPECT_EQ(drawn(kRed), 20 * 20);
    ASSERT_FALSE(probe->threads.empty());
    addPolicy({.name = "q"});
    add("q", {.at = {300, 200}, .iconColor = kGreen});
    {
        // The frame that orders the policies anew finds no memory on the labels' thread.
        const FailingOn failing(probe->threads.back());
        try {
            snapshot();
        } catch (const std::bad_alloc&) {
            // The frame's own failure, which the engine's frame takes.
        }
    }
    const test::Picture whole = snapshot();
    EXPECT_EQ(whole.count(kRed), 20 * 20);
    EXPECT_EQ(whole.count(kGreen), 20 * 20);
}

/// The work done for a frame beside it.
enum class Beside {
    SideTask,  ///< Where the labels are placed and their images taken into the atlases.
    /// Where the atlases' new images are painted: the painter's thread, and the frame's, which
    /// lends it a hand while it waits for the side task and paints what is left before uploading.
    Painter,
};

/// Has the allocations made for a frame beside it fail from the N-th on, for as long as it lives:
/// those of the labels' side task, or else those of every other thread, the painter's among them.
class FailingBeside {
public:
    FailingBeside(Beside which, std::thread::id sideTask, long allowed) {
        _which = which;
        _sideTask = sideTask;
        _left = allowed;
        test::FailingAllocation::alsoFails = [] {
            const bool onTheSideTask = std::this_thread::get_id() == _sideTask;
            return onTheSideTask == (_which == Beside::SideTask) && _left.fetch_sub(1) <= 0;
        };
    }
    ~FailingBeside() { test::FailingAllocation::alsoFails = nullptr; }
    FailingBeside(const FailingBeside&) = delete;
    FailingBeside& operator=(const FailingBeside&) = delete;

    static bool hasFailed() { return _left < 0; }

private:
    static inline Beside _which = Beside::SideTask;
    static inline std::thread::id _sideTask;
    static inline std::atomic<long> _left = -1;
};

/// Has the blocks that the program allocates filled with a pattern for as long as it lives, rather
/// than with what they held last: a block that held the same pixels before would hide pixels that
/// were never painted.
class PatternedBlocks {
public:
    PatternedBlocks() { mallopt(M_PERTURB, kPattern); }
    ~PatternedBlocks() { mallopt(M_PERTURB, 0); }
    PatternedBlocks(const PatternedBlocks&) = delete;
    PatternedBlocks& operator=(const PatternedBlocks&) = delete;

private:
    static constexpr int kPattern = 0xA5;
};

/// The labels of a town: shops with a name under their icon, bus stops that give way to them, and
/// a road's name in the background, all still, with no fades.
class Town : public test::LabelStage {
public:
    Town() : LabelStage({.width = 400, .height = 300}) {
        using enum policy::CompetitionType;
        addPolicy({.name = "shops", .competitionType = Same, .zOrder = 3});
        addPolicy({.name = "stops", .competitionType = UpperSame, .zOrder = 2});
        addPolicy({.name = "roads", .competitionType = Same, .zOrder = 1, .background = true});
        manager().addLabelLayer("probe", probe);
        for (int shop = 0; shop < 4; ++shop) {
            addShop(shop, kRed);
        }
        for (int stop = 0; stop < 3; ++stop) {
            add("stops", {.at = {50.0 + 100 * stop, 90}, .icon = {16, 16}, .iconColor = kGreen});
        }
        addRoad({{40, 250}, {360, 250}}, kBlue);
    }

    void addShop(int shop, std::uint32_t textColor, std::uint32_t textWidth = 36,
                 float scale = 1.0f) {
        const test::PlainLabel plain{.at = {60.0 + 90 * shop, 70},
                                     .score = shop,
                                     .iconColor = kRed,
                                     .text = {textWidth, 10},
                                     .textColor = textColor};
        PointLabelStyleResult look = makeLook(plain);
        look.scale = scale;
        add("shops", plain, look);
    }

    /// A road's name of three glyphs of 20 x 20 along the line, on the screen.
    void addRoad(const std::vector<math::Vector2d>& onScreen, std::uint32_t color) {
        PolylineLabelStyleResult look;
        look.image = test::solidImage(60, 20, color);
        look.vImage = test::solidImage(20, 60, color);
        for (const float start : {0.0f, 20.0f, 40.0f}) {
            look.hChunks.push_back({{10, 10}, {start + 10, 10}, 10, {}});
            look.vChunks.push_back({{10, 10}, {10, start + 10}, 10, {}});
        }
        look.iconTransition = manager().getIconTransition({});
        std::vector<math::Vector4d> points;
        for (const math::Vector2d& point : onScreen) {
            points.emplace_back(ground(point).x, ground(point).y, 0, 0);
        }
        const auto label = std::make_shared<PolylineLabel>(view());
        label->makeLine(points);
        label->bindStyleResult(look);
        labels("roads").push_back(label);
    }

    const std::shared_ptr<ThreadProbe> probe = std::make_shared<ThreadProbe>();
};

/// What changes in the town, as a tile's labels come and go, the camera moves, or the language or
/// the labels' scale changes, before the frames that run short.
struct Change {
    const char* name;
    void (*make)(Town& town);
};

const Change kChanges[] = {
    {"a policy added",
     [](Town& town) {
         town.addPolicy({.name = "parks", .zOrder = 4});
         town.add("parks", {.at = {200, 160}, .icon = {24, 24}, .iconColor = kWhite});
     }},
    {"policies added that compete",
     [](Town& town) {
         // Each new to the placement, with a name too long to be kept in place, and placed before
         // the bus stops, which give way to them: the first has its label off the screen, the last
         // hides a stop.
         using enum policy::CompetitionType;
         const struct {
             int rank;
             math::Vector2d at;
         } landmarks[] = {{7, {-300, 90}}, {6, {60, 70}}, {5, {240, 70}}, {4, {150, 90}}};
         for (const auto& landmark : landmarks) {
             const std::string name = "district landmarks of rank " + std::to_string(landmark.rank);
             town.addPolicy({.name = name, .competitionType = Lower, .zOrder = landmark.rank});
             town.add(name, {.at = landmark.at, .icon = {12, 12}, .iconColor = kWhite});
         }
     }},
    {"labels added",
     [](Town& town) {
         town.add("stops", {.at = {100, 200}, .icon = {16, 16}, .iconColor = kGreen});
         town.add("shops", {.at = {220, 190},
                            .score = 9,
                            .iconColor = kRed,
                            .text = {30, 10},
                            .textColor = kWhite});
         town.addRoad({{60, 140}, {60, 240}}, kGreen);
     }},
    {"labels removed", [](Town& town) { town.labels("shops").resize(2); }},
    {"the camera moved",
     [](Town& town) {
         town.lookAt(town.ground({230, 140}), test::LabelStage::kCameraHeight);
     }},
    {"new names",
     [](Town& town) {
         town.labels("shops").clear();
         for (int shop = 0; shop < 4; ++shop) {
             town.addShop(shop, kWhite, 44);
         }
     }},
    {"a larger scale",
     [](Town& town) {
         town.labels("shops").clear();
         for (int shop = 0; shop < 4; ++shop) {
             town.addShop(shop, kBlue, 36, 1.5f);
         }
     }},
};

/// How many frames after a change run short, one at a time.
constexpr int kShortFrames = 3;

struct ShortCase {
    const Change* change;
    Beside beside;
};

class LabelFramesShortOfMemory : public testing::TestWithParam<ShortCase> {};

/// Every allocation of a thread beside the frame fails from the N-th on for one frame, one of the
/// first after a change: once memory is back, the frames draw what a run that never ran short
/// draws, with nothing missing nor drawn from an image that was never painted.
TEST_P(LabelFramesShortOfMemory, DrawOnceMemoryIsBackWhatARunThatNeverRanShortDraws) {
    const auto [change, beside] = GetParam();
    const PatternedBlocks patterned;
    const test::Picture honest = [&] {
        Town town;
        town.settle();
        change->make(town);
        town.settle();
        return town.snapshot();
    }();
    int failures = 0;
    for (int shortFrame = 0; shortFrame < kShortFrames; ++shortFrame) {
        for (long point = 0;; ++point) {
            Town town;
            town.settle();
            change->make(town);
            for (int frame = 0; frame < shortFrame; ++frame) {
                town.draw();
            }
            bool failed = false;
            {
                const FailingBeside failing(beside, town.probe->threads.back(), point);
                try {
                    town.draw();
                } catch (const std::bad_alloc&) {
                    // The frame's own failure, which the engine's frame takes.
                }
                failed = FailingBeside::hasFailed();
            }
            town.settle();
            EXPECT_EQ(town.snapshot().countDifferences(honest), 0)
                << change->name << ", frame " << shortFrame << ", point " << point;
            if (!failed) {
                break;
            }
            ++failures;
        }
    }
    EXPECT_GT(failures, 0) << "nothing ran short";
}

std::vector<ShortCase> shortCases() {
    std::vector<ShortCase> cases;
    for (const Change& change : kChanges) {
        for (const Beside beside : {Beside::SideTask, Beside::Painter}) {
            cases.push_back({&change, beside});
        }
    }
    return cases;
}

std::string shortCaseName(const testing::TestParamInfo<ShortCase>& info) {
    std::string name = info.param.change->name;
    std::erase(name, ' ');
    return name + (info.param.beside == Beside::SideTask ? "_SideTask" : "_Painter");
}

INSTANTIATE_TEST_SUITE_P(Labels, LabelFramesShortOfMemory, testing::ValuesIn(shortCases()),
                         shortCaseName);

/// Labels of one policy that compete with each other, of which the first placed hides the second:
/// a frame whose placement learns the policy's name as memory runs short leaves them competing all
/// the same once memory is back.
TEST(LabelPlacementShortOfMemory, KeepsItsCompetitorsOnceMemoryIsBack) {
    const PatternedBlocks patterned;
    const std::string name = "landmarks that give way to each other";
    const auto build = [&name](Town& town) {
        town.addPolicy({.name = name, .competitionType = policy::CompetitionType::Same});
        town.add(name, {.at = {200, 250}, .score = 2, .iconColor = kWhite});
        town.add(name, {.at = {205, 252}, .score = 1, .iconColor = kGreen});
    };
    const auto alone = [](Town& town) {
        for (const char* other : {"shops", "stops", "roads"}) {
            town.labels(other).clear();
        }
    };
    const test::Picture honest = [&] {
        Town town;
        alone(town);
        town.settle();
        build(town);
        town.settle();
        return town.snapshot();
    }();
    ASSERT_EQ(honest.count(kGreen), 0) << "the second gives way";
    for (long point = 0;; ++point) {
        Town town;
        alone(town);
        town.settle();
        build(town);
        bool failed = false;
        {
            const FailingBeside failing(Beside::SideTask, town.probe->threads.back(), point);
            try {
                town.draw();
            } catch (const std::bad_alloc&) {
                // The frame's own failure, which the engine's frame takes.
            }
            failed = FailingBeside::hasFailed();
        }
        town.settle();
        EXPECT_EQ(town.snapshot().countDifferences(honest), 0) << "point " << point;
        if (!failed) {
            break;
        }
    }
}

TEST_F(LabelFrames, AreStillPlacedWhereNoPassDrawsThem) {
    add("p", {.at = {100, 100}, .iconColor = kRed});
    EXPECT_EQ(drawn(kRed), 20 * 20);

    graphics::effect::IEffectTechnique& technique = *view().getEffectTechnique();
    const auto passes = technique.getPasses("label");
    ASSERT_EQ(passes.size(), 1u);
    const std::shared_ptr<graphics::effect::IEffectPass> pass = passes.front();
    technique.removePass(pass);
    EXPECT_EQ(drawn(kRed), 0);
    EXPECT_EQ(probe->threads.size(), 2u);
    EXPECT_FALSE(view().getGeometryManager()->isExtracting());
    // What the frame made is in its table all the same, once it has been drawn.
    EXPECT_GT(countBatches(), 0u);
}

}  // namespace
}  // namespace orvex::geometry::label
