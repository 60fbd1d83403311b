/*
 * Checks what info window animators send to the engine, with a mock bridge in the engine's place.
 * The manager creates an animator and sends its effect; after that the animator sends its own
 * calls under its id and the map's name, "main". Starting one hands the bridge a completion, which
 * the tests keep and call by hand to play the end of a run. Expectations have to be set before the
 * call that they are about, and are often verified and cleared midway so that a later step can set
 * its own.
 */
#include <gmock/gmock.h>
#include <orvex/maps/Animator.h>
#include <orvex/maps/GuiManager.h>
#include <orvex/maps/InfoWindow.h>
#include <orvex/maps/OrvexMap.h>

#include "public_api/views/LanInterface.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using bridge::MapGuiManagerProtocol;
using testing::_;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SaveArg;

/// An effect of the application's own, which info windows do not take.
struct Sway final : InfoWindowAnimationEffect {
    const AnimationInterpolation& interpolation() const override { return _interpolation; }
    void setInterpolation(const AnimationInterpolation& interpolation) override {
        _interpolation = interpolation;
    }
    bool hideAtStop() const override { return false; }
    void setHideAtStop(bool) override {}
    std::uint64_t playCount() const override { return 1; }
    void setPlayCount(std::uint64_t) override {}

    AnimationInterpolation _interpolation;
};

class InfoWindowAnimators : public testing::Test {
protected:
    // Expects exactly one creation, and checks the id and the map's name only; the effect's values
    // are the business of the first test.
    std::shared_ptr<InfoWindowAnimator> addDrop(const std::string& id) {
        EXPECT_CALL(gui, createInfoWindowAnimator(id, _, _, _, _, "main", _));
        return manager->addInfoWindowAnimator(id, DropAnimationEffect(10.0f));
    }

    /// Starts the animator and answers what the engine would run when it stops.
    MapGuiManagerProtocol::Completion started(InfoWindowAnimator& animator) {
        MapGuiManagerProtocol::Completion completion;
        // SaveArg<2> keeps the third argument, the completion, which the test can then run
        // whenever it wants the engine to have stopped.
        EXPECT_CALL(gui, startAnimator(animator.animatorID(), "main", _))
            .WillOnce(SaveArg<2>(&completion));
        animator.start();
        // Cleared here so that the same animator can be started again under a new expectation.
        testing::Mock::VerifyAndClearExpectations(&gui);
        return completion;
    }

    std::shared_ptr<test::MockBridge> bridge = std::make_shared<test::MockBridge>();
    // The members are initialised in this order, and each needs the one before it: this refers
    // into the bridge, the map is made over the bridge, and the manager comes from the map.
    test::MockGuiManager& gui = bridge->gui;
    std::shared_ptr<OrvexMap> map =
        LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
    // A plain pointer, which does not keep the manager alive once the map is reset.
    GuiManager* manager = map->getGuiManager().get();
};

TEST_F(InfoWindowAnimators, ADropIsSentAsItIsAtTheCallAndNothingElseMakesOne) {
    DropAnimationEffect drop(30.0f);
    drop.setPlayCount(2);
    drop.setInterpolation({.duration = 800, .method = InterpolationMethodType::QuadraticIn});
    drop.setHideAtStop(true);
    EXPECT_CALL(gui, createInfoWindowAnimator(
                         "d", AnimationInterpolation{800, InterpolationMethodType::QuadraticIn}, 2u,
                         30.0f, true, "main", _));
    const auto animator = manager->addInfoWindowAnimator("d", drop);
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->animatorID(), "d");
    EXPECT_EQ(animator->view(), map);
    EXPECT_EQ(manager->getInfoWindowAnimator("d"), animator);
    testing::Mock::VerifyAndClearExpectations(&gui);

    // The effect was read when the animator was added, so changing it now must send nothing.
    drop.setPlayCount(7);
    EXPECT_CALL(gui, createInfoWindowAnimator(_, _, _, _, _, _, _)).Times(0);
    // The id is looked up before the effect is judged: an id in use gives back its animator even
    // for a Sway, while a new id with a Sway gives null.
    EXPECT_EQ(manager->addInfoWindowAnimator("d", Sway()), animator) << "an id in use";
    EXPECT_EQ(manager->addInfoWindowAnimator("sway", Sway()), nullptr);
    EXPECT_EQ(manager->getInfoWindowAnimator("sway"), nullptr);
    // Ids are compared with their case.
    EXPECT_EQ(manager->getInfoWindowAnimator("D"), nullptr);
}

TEST_F(InfoWindowAnimators, SendTheNamesOfTheirWindowsAndAskTheEngineWhetherTheyRun) {
    const auto animator = addDrop("d");
    const auto a = InfoWindow::make("a");
    const auto b = InfoWindow::make("b");
    EXPECT_CALL(gui, addInfoWindows(ElementsAre("a"), "d", "main"));
    animator->addInfoWindow(a);
    // The null is left out, while the order and the repeated window stay: b, null, a, b goes out
    // as "b", "a", "b".
    EXPECT_CALL(gui, addInfoWindows(ElementsAre("b", "a", "b"), "d", "main"));
    animator->addInfoWindows({b, nullptr, a, b});
    // An empty list is still sent.
    EXPECT_CALL(gui, addInfoWindows(IsEmpty(), "d", "main"));
    animator->addInfoWindows({});
    EXPECT_CALL(gui, clearAllInfoWindowsInAnimator("d", "main"));
    animator->clearAllInfoWindows();
    EXPECT_CALL(gui, stopAnimator("d", "main"));
    animator->stop();
    EXPECT_CALL(gui, getIsStartAnimator("d", "main")).WillOnce(testing::Return(true));
    EXPECT_TRUE(animator->isStart());

    std::vector<std::shared_ptr<Animator>> heard;
    animator->setStopCallback([&](const std::shared_ptr<Animator>& who) { heard.push_back(who); });
    auto completion = started(*animator);
    ASSERT_TRUE(completion);
    completion();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], animator);
    completion = started(*animator);
    // Without an argument this clears the callback. The run under way then ends in silence, so the
    // callback is looked up when the run ends and not when it starts.
    animator->setStopCallback();
    completion();
    EXPECT_EQ(heard.size(), 1u) << "cleared during the run";
}

TEST_F(InfoWindowAnimators, RemovedOrClearedTheySendNothingButTheRunThatTheyStoppedCallsBack) {
    // Removing an id that the manager does not know sends nothing, unlike clearing, which is sent
    // below even when no animator is left.
    EXPECT_CALL(gui, removeInfoWindowAnimator(_, _)).Times(0);
    manager->removeInfoWindowAnimator("unknown");
    testing::Mock::VerifyAndClearExpectations(&gui);

    const auto animator = addDrop("d");
    int calls = 0;
    animator->setStopCallback([&](const std::shared_ptr<Animator>&) { ++calls; });
    const auto completion = started(*animator);
    EXPECT_CALL(gui, removeInfoWindowAnimator("d", "main"));
    manager->removeInfoWindowAnimator("d");
    testing::Mock::VerifyAndClearExpectations(&gui);
    EXPECT_EQ(animator->view(), nullptr);
    EXPECT_EQ(manager->getInfoWindowAnimator("d"), nullptr);
    // The completion outlives the removal, and the callback is still heard once.
    completion();
    EXPECT_EQ(calls, 1) << "the engine stopped the run as it removed the animator";
    // With no view the animator has no map to send to; isStart() answers false without the engine.
    animator->start();
    animator->stop();
    animator->addInfoWindows({InfoWindow::make("a")});
    animator->clearAllInfoWindows();
    EXPECT_FALSE(animator->isStart());
    EXPECT_EQ(calls, 1);

    const auto kept = addDrop("kept");
    kept->setStopCallback([&](const std::shared_ptr<Animator>&) { ++calls; });
    const auto late = started(*kept);
    EXPECT_CALL(gui, clearAllInfoWindowAnimators("main")).Times(2);
    manager->clearAllInfoWindowAnimators();
    manager->clearAllInfoWindowAnimators();
    EXPECT_EQ(kept->view(), nullptr);
    EXPECT_EQ(manager->getInfoWindowAnimator("kept"), nullptr);
    late();
    EXPECT_EQ(calls, 2);

    const auto orphan = addDrop("orphan");
    const auto last = started(*orphan);
    // Set after the start, and still heard when last() runs at the end.
    orphan->setStopCallback([&](const std::shared_ptr<Animator>&) { ++calls; });
    manager->dispose();
    EXPECT_EQ(manager->getInfoWindowAnimator("orphan"), nullptr) << "a disposed manager forgets";
    EXPECT_EQ(orphan->view(), map) << "but the animator keeps its map";
    EXPECT_EQ(manager->addInfoWindowAnimator("new", DropAnimationEffect(1.0f)), nullptr);
    // The animator had the map as its view but does not keep it alive, so this ends the map. The
    // manager must not be used from here on.
    map.reset();
    orphan->start();
    EXPECT_EQ(calls, 2) << "without its map it starts nothing";
    last();
    EXPECT_EQ(calls, 3) << "the bridge, not the animator, runs nothing for a map that has gone";
}

}  // namespace
}  // namespace orvex::maps
