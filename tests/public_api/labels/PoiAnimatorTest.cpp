/*
 * Checks how poi animators are made from effects, what they send for their items, and when their
 * stop callback runs. The bridge is a mock, so no run ends by itself: a test takes the completion
 * that start() hands to startAnimator and calls it in the engine's place. The label manager finds
 * animators by ID, and removing one there also cuts it off from its map. From then on its calls
 * send nothing, but a completion handed out earlier still reaches its callback.
 */
#include <orvex/maps/Animator.h>
#include <orvex/maps/LabelManager.h>
#include <orvex/maps/OrvexMap.h>

#include "public_api/views/LanInterface.h"
#include "support/base/LogCapture.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using bridge::MapLabelManagerProtocol;
using testing::_;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SaveArg;
using Key = MapLabelManagerProtocol::PoiKey;

class PoiAnimators : public testing::Test {
protected:
    // Matches only the animator ID and the map name, so tests that use it say nothing about the
    // effect's values.
    std::shared_ptr<PoiAnimator> addDrop(const std::string& id) {
        EXPECT_CALL(labels, createDropPoiAnimator(id, _, _, _, _, _, "main", _));
        return manager->addPoiAnimator(id, DropAnimationEffect(10.0f));
    }

    /// Starts the animator and answers what the engine would run when it stops.
    MapLabelManagerProtocol::Completion started(PoiAnimator& animator) {
        MapLabelManagerProtocol::Completion completion;
        EXPECT_CALL(labels, startAnimator(animator.animatorID(), "main", _))
            .WillOnce(SaveArg<2>(&completion));
        animator.start();
        // The expectation's action writes to the local completion, so it must be gone before this
        // returns. This clears every expectation on labels, including those of the calling test:
        // they have to be met before started() is called, and new ones set after it.
        testing::Mock::VerifyAndClearExpectations(&labels);
        return completion;
    }

    test::LogCapture log;
    std::shared_ptr<test::MockBridge> bridge = std::make_shared<test::MockBridge>();
    test::MockLabelManager& labels = bridge->labels;
    std::shared_ptr<OrvexMap> map =
        LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
    // A plain pointer that keeps nothing alive; it must not be used once map is reset.
    LabelManager* manager = map->getLabelManager().get();
};

TEST_F(PoiAnimators, ADropEffectIsSentAsItIsAtTheCallAndAnIdInUseKeepsItsAnimator) {
    DropAnimationEffect drop(30.0f);
    // A new effect plays once with the default interpolation and has both stop flags off; a value
    // that is not set crosses as this default.
    EXPECT_EQ(drop.playCount(), 1u);
    EXPECT_EQ(drop.interpolation(), AnimationInterpolation{});
    EXPECT_FALSE(drop.hideAtStop());
    EXPECT_FALSE(drop.removeAtStop());
    drop.setPlayCount(3);
    drop.setInterpolation({.duration = 800, .method = InterpolationMethodType::CubicOut});
    drop.setRemoveAtStop(true);
    EXPECT_CALL(labels, createDropPoiAnimator(
                            "d", AnimationInterpolation{800, InterpolationMethodType::CubicOut}, 3u,
                            30.0f, false, true, "main", _));
    const auto animator = manager->addPoiAnimator("d", drop);
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->animatorID(), "d");
    EXPECT_EQ(manager->getPoiAnimator("d"), animator);

    // Comes after the effect was sent, so the 3 plays that the expectation saw stand. An ID in use
    // also wins over an effect of another kind: the first animator comes back and the refusal is
    // logged.
    drop.setPlayCount(7);
    EXPECT_EQ(manager->addPoiAnimator("d", ScaleAnimationEffect()), animator);
    EXPECT_EQ(log.count("PoiAnimator d already exists."), 1u);
}

TEST_F(PoiAnimators, KeyFramesCrossAsACopyInOrderAndPlayOnce) {
    TransformAnimationEffect effect;
    const auto a = std::make_shared<TransformAnimationKeyFrame>(
        Vector2{10.0, -4.0}, 0.5f, Vector2{2.0, 2.0}, 0.3f, AnimationInterpolation{100});
    const auto b = std::make_shared<TransformAnimationKeyFrame>(Vector2{}, 0.0f, Vector2{1.0, 1.0},
                                                                1.0f, AnimationInterpolation{400});
    // A frame may be added more than once and counts each time, while null is skipped: a, b, a,
    // null makes three frames.
    effect.addKeyframe(a);
    effect.addKeyframe(b);
    effect.addKeyframe(a);
    effect.addKeyframe(nullptr);
    effect.setResetToInitialState(true);
    bridge::PoiKeyFrames sent;
    EXPECT_CALL(labels, createKeyFramePoiAnimator("k", _, 1u, false, false, true, "main", _))
        .WillOnce(SaveArg<1>(&sent));
    ASSERT_NE(manager->addPoiAnimator("k", effect), nullptr);
    // Changes the caller's object after the call. The first frame sent must still read {10, -4},
    // so the bridge has been given values and not the shared key frames.
    a->setTranslation({99.0, 99.0});

    // The frame list is a variant whose alternative tells the kind of effect. get_if gives null
    // for another kind, so the pointer is checked before it is read.
    const auto* frames = std::get_if<std::vector<bridge::TransformKeyFrame>>(&sent);
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->size(), 3u);
    EXPECT_EQ((*frames)[0].translation, (Vector2{10.0, -4.0})) << "copied at the call";
    EXPECT_EQ((*frames)[1].interpolation.duration, 400u);
    // Frame a once more: its alpha is 0.3 where that of b is 1.0, so a wrong order would show
    // here.
    EXPECT_EQ((*frames)[2].alpha, 0.3f);

    ScaleAlphaAnimationEffect fades;
    fades.addKeyframe(std::make_shared<ScaleAlphaAnimationKeyFrame>(Vector2{2.0, 3.0}, 0.5f,
                                                                    AnimationInterpolation{}));
    EXPECT_CALL(labels, createKeyFramePoiAnimator("f", _, 1u, _, _, _, _, _))
        .WillOnce(SaveArg<1>(&sent));
    manager->addPoiAnimator("f", fades);
    EXPECT_TRUE(std::holds_alternative<std::vector<bridge::ScaleAlphaKeyFrame>>(sent));

    EXPECT_CALL(labels, createKeyFramePoiAnimator("none", _, 1u, _, _, _, _, _))
        .WillOnce(SaveArg<1>(&sent));
    // An effect of no particular frame type still makes an animator; its frames cross as
    // monostate.
    EXPECT_NE(manager->addPoiAnimator("none", KeyFrameAnimationEffect()), nullptr);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(sent));
}

TEST_F(PoiAnimators, SendTheirItemsAndAskTheEngineWhetherTheyRun) {
    const auto animator = addDrop("d");
    EXPECT_CALL(labels, createLabelLayer(_, _, _));
    const auto layer = manager->addLabelLayer({.layerID = "L"});
    EXPECT_CALL(labels, createPoi(_, _, _, _, _, _, _)).Times(2);
    const auto p = layer->addPoi({.styleID = "s", .itemID = "p"}, {127.0, 37.5});
    const auto q = layer->addPoi({.styleID = "s", .itemID = "q"}, {127.0, 37.5});

    // A poi crosses as a key of its layer ID and then its item ID.
    EXPECT_CALL(labels, addPois(ElementsAre(Key{"L", "p"}), "d", "main"));
    animator->addPoi(p);
    // The caller's order is kept and null is dropped: {q, nullptr, p} crosses as q, p.
    EXPECT_CALL(labels, addPois(ElementsAre(Key{"L", "q"}, Key{"L", "p"}), "d", "main"));
    animator->addPois({q, nullptr, p});
    // An empty list is sent as well, not swallowed.
    EXPECT_CALL(labels, addPois(IsEmpty(), "d", "main"));
    animator->addPois({});
    EXPECT_CALL(labels, clearAllPoisInAnimator("d", "main"));
    animator->clearAllPois();
    EXPECT_CALL(labels, stopAnimator("d", "main"));
    animator->stop();
    // start() was not called in this test, so the true can only be the engine's answer.
    EXPECT_CALL(labels, getIsStartAnimator("d", "main")).WillOnce(testing::Return(true));
    EXPECT_TRUE(animator->isStart());
}

TEST_F(PoiAnimators, TheStopCallbackIsReadWhenTheRunEndsAndGivenTheAnimator) {
    const auto animator = addDrop("d");
    std::vector<std::shared_ptr<Animator>> heard;
    animator->setStopCallback([&](const std::shared_ptr<Animator>& who) { heard.push_back(who); });
    auto completion = started(*animator);
    ASSERT_TRUE(completion);
    completion();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], animator);

    // Begins a second run and clears the callback before it ends. The completion looks the
    // callback up when it is called; had it kept the one set at the start, heard would grow to 2.
    completion = started(*animator);
    animator->setStopCallback();
    completion();
    EXPECT_EQ(heard.size(), 1u) << "cleared during the run";
}

TEST_F(PoiAnimators, OnceRemovedTheySendNothingButTheRunThatTheRemovalStoppedCallsBack) {
    const auto animator = addDrop("d");
    int calls = 0;
    animator->setStopCallback([&](const std::shared_ptr<Animator>&) { ++calls; });
    // Must come before the removal is expected, because started() clears the expectations on
    // labels.
    const auto completion = started(*animator);
    EXPECT_CALL(labels, removePoiAnimator("d", "main"));
    manager->removePoiAnimator("d");
    EXPECT_EQ(animator->view(), nullptr);
    EXPECT_EQ(manager->getPoiAnimator("d"), nullptr);
    completion();
    EXPECT_EQ(calls, 1) << "the engine stopped the run as it removed the animator";
    // The animator is detached now, so these calls end without the bridge and isStart() answers
    // false by itself. A start that does nothing does not run the stop callback either: calls
    // stays 1.
    animator->start();
    animator->stop();
    animator->addPois({});
    EXPECT_FALSE(animator->isStart());
    EXPECT_EQ(calls, 1);

    const auto kept = addDrop("kept");
    kept->setStopCallback([&](const std::shared_ptr<Animator>&) { ++calls; });
    const auto late = started(*kept);
    // Sent on both calls, although the second finds no animator left.
    EXPECT_CALL(labels, clearAllPoiAnimators("main")).Times(2);
    manager->clearAllPoiAnimators();
    manager->clearAllPoiAnimators();
    EXPECT_EQ(kept->view(), nullptr);
    late();
    EXPECT_EQ(calls, 2);

    const auto orphan = addDrop("orphan");
    const auto last = started(*orphan);
    // Set when the run is already under way; it still counts, as the callback is read at the end
    // of the run.
    orphan->setStopCallback([&](const std::shared_ptr<Animator>&) { ++calls; });
    map.reset();
    orphan->start();
    EXPECT_EQ(calls, 2) << "without its map it starts nothing";
    // Called directly, so nothing stands between the completion and the callback. The completion
    // does not look at the map itself, and calls goes from 2 to 3.
    last();
    EXPECT_EQ(calls, 3) << "the bridge, not the animator, runs nothing for a map that has gone";
}

}  // namespace
}  // namespace orvex::maps
