#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "LabelTest.h"
#include "geometry/IGeometryManager.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "support/base/FailingAllocation.h"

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
