/*
 * Checks shape animators of two owners, the ShapeManager and the dim screen, which have tables and
 * bridge mocks of their own but give out the same ShapeAnimator type. Only wave effects make an
 * animator. What it sends depends on its owner: layer and shape IDs for the manager, bare shape
 * IDs for the dim screen. As the mocks run nothing, the tests store the completion passed to
 * startAnimator and call it to end a run. Removing or clearing detaches an animator, while
 * disposing of the manager only empties its table.
 */
#include <orvex/maps.h>

#include "public_api/views/LanInterface.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using bridge::ShapeAnimatorCompletion;
using testing::_;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Return;
using testing::SaveArg;
using Key = bridge::MapVectorShapeManagerProtocol::ShapeKey;
using Ids = std::vector<std::string>;

/// An effect for shapes that is no wave.
class Sparkle final : public ShapeAnimationEffect {
public:
    const AnimationInterpolation& interpolation() const override { return _interpolation; }
    void setInterpolation(const AnimationInterpolation& interpolation) override {
        _interpolation = interpolation;
    }
    // Fixed answers and setters without effect are enough, because both owners turn this effect
    // down for its type and none of its values reaches the bridge.
    bool hideAtStop() const override { return false; }
    void setHideAtStop(bool /*hide*/) override {}
    std::uint64_t playCount() const override { return 1; }
    void setPlayCount(std::uint64_t /*count*/) override {}

private:
    AnimationInterpolation _interpolation;
};

class ShapeAnimators : public testing::Test {
protected:
    // Expects the creation on the mock of the chosen owner, so an animator sent to the wrong one
    // fails the test. The effect's values are not checked here.
    std::shared_ptr<ShapeAnimator> addWave(const std::string& id, bool dimmed = false) {
        if (dimmed) {
            EXPECT_CALL(bridge->dimScreen, createShapeAnimator(id, _, _, _, _, "main", _));
            return map->dimScreen()->addShapeAnimator(id, WaveAnimationEffect());
        }
        EXPECT_CALL(shapes, createShapeAnimator(id, _, _, _, _, "main", _));
        return manager.addShapeAnimator(id, WaveAnimationEffect());
    }

    std::shared_ptr<test::MockBridge> bridge = std::make_shared<test::MockBridge>();
    test::MockVectorShapeManager& shapes = bridge->shapes;
    std::shared_ptr<OrvexMap> map =
        LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
    // A reference that keeps nothing alive; it must not be used after map is reset.
    ShapeManager& manager = *map->getShapeManager();
};

TEST_F(ShapeAnimators, AWaveEffectIsSentAsItIsAtTheCallAndAnIdInUseKeepsItsAnimator) {
    WaveAnimationEffect effect;
    EXPECT_THAT(effect.datas(), IsEmpty());
    EXPECT_EQ(effect.playCount(), 1u);
    EXPECT_EQ(effect.interpolation(), AnimationInterpolation{});
    EXPECT_FALSE(effect.hideAtStop());
    const WaveAnimationData a(1.0f, 0.0f, 0.0f, 40.0f, 12);
    const WaveAnimationData b(0.5f, 0.0f, 10.0f, 20.0f, 3);
    // The list keeps its order and its duplicates.
    EXPECT_THAT(WaveAnimationEffect({a, b, a}).datas(), ElementsAre(a, b, a));

    // The same values as a and b, added singly. ElementsAre(a, b) below shows that they are
    // appended in the order of the calls.
    effect.addAnimationData(1.0f, 0.0f, 0.0f, 40.0f, 12);
    effect.addAnimationData(0.5f, 0.0f, 10.0f, 20.0f, 3);
    effect.setPlayCount(3);
    effect.setInterpolation({.duration = 800, .method = InterpolationMethodType::CubicOut});
    effect.setHideAtStop(true);
    EXPECT_CALL(shapes, createShapeAnimator(
                            "w", AnimationInterpolation{800, InterpolationMethodType::CubicOut}, 3u,
                            ElementsAre(a, b), true, "main", _));
    const auto animator = manager.addShapeAnimator("w", effect);
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->animatorID(), "w");
    // Taken over from the effect at creation; from here on the animator has its own flag.
    EXPECT_TRUE(animator->hideAtStop());
    EXPECT_FALSE(animator->dimmed());
    EXPECT_EQ(manager.getShapeAnimator("w"), animator);

    // Too late to matter: the 3 plays have been sent.
    effect.setPlayCount(7);
    // The ID is looked up before the kind of effect matters. "w" is taken, so its animator is
    // returned even for an effect that makes none; the free ID "other" gives nullptr and leaves no
    // entry.
    EXPECT_EQ(manager.addShapeAnimator("w", Sparkle()), animator) << "nothing is sent";
    EXPECT_EQ(manager.addShapeAnimator("other", Sparkle()), nullptr);
    EXPECT_EQ(manager.getShapeAnimator("other"), nullptr);
}

TEST_F(ShapeAnimators, ShapesOfLayersCrossByLayerAndIdAndHighlightsAreSkipped) {
    const auto animator = addWave("w");
    const auto polygon = std::make_shared<PolygonShape>("L", "p", PolygonShapeOptions{});
    const auto place = std::make_shared<MapPolygonShape>("L", "m");
    const auto line = std::make_shared<PolylineShape>("K", "l", PolylineShapeOptions{});
    const auto mapLine = std::make_shared<MapPolylineShape>("K", "ml");
    // Has no layer ID, so no key of layer and shape can be made for it.
    const auto lit = std::make_shared<PolygonShape>(std::nullopt, "h", PolygonShapeOptions{});

    EXPECT_CALL(shapes, addPolygonShapes(ElementsAre(Key{"L", "p"}), "w", "main"));
    animator->addPolygonShape(polygon);
    // From {polygon, lit, nullptr, polygon} the highlight and the null are left out, while the
    // repeated polygon crosses twice.
    EXPECT_CALL(shapes, addPolygonShapes(ElementsAre(Key{"L", "p"}, Key{"L", "p"}), "w", "main"));
    animator->addPolygonShapes({polygon, lit, nullptr, polygon});
    EXPECT_CALL(shapes, addMapPolygonShapes(ElementsAre(Key{"L", "m"}), "w", "main"));
    animator->addMapPolygonShape(place);
    EXPECT_CALL(shapes, addPolylineShapes(ElementsAre(Key{"K", "l"}), "w", "main"));
    animator->addPolylineShapes({line});
    EXPECT_CALL(shapes, addMapPolylineShapes(ElementsAre(Key{"K", "ml"}), "w", "main"));
    animator->addMapPolylineShape(mapLine);
    // An empty list is sent too. Each of the four kinds of shape has a bridge call of its own.
    EXPECT_CALL(shapes, addMapPolygonShapes(IsEmpty(), "w", "main"));
    animator->addMapPolygonShapes({});
    EXPECT_CALL(shapes, clearAllShapesInAnimator("w", "main"));
    animator->clearAllShapes();
    EXPECT_CALL(shapes, getIsStartAnimator("w", "main")).WillOnce(Return(true));
    EXPECT_TRUE(animator->isStart());

    // Only a change is sent.
    EXPECT_CALL(shapes, setHideAtStop(true, "w", "main"));
    EXPECT_CALL(shapes, setHideAtStop(false, "w", "main"));
    animator->setHideAtStop(false);
    animator->setHideAtStop(true);
    animator->setHideAtStop(false);
}

TEST_F(ShapeAnimators, TheDimScreensAnimatorsSendIdsToItsManagerAndNoPolylines) {
    const auto animator = addWave("w", true);
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->dimmed());
    EXPECT_EQ(map->dimScreen()->getShapeAnimator("w"), animator);
    // The two owners do not share their IDs: "w" of the dim screen is unknown to the shape
    // manager.
    EXPECT_EQ(manager.getShapeAnimator("w"), nullptr);
    EXPECT_EQ(map->dimScreen()->addShapeAnimator("x", Sparkle()), nullptr);

    const auto lit = std::make_shared<PolygonShape>(std::nullopt, "h", PolygonShapeOptions{});
    const auto ofLayer = std::make_shared<MapPolygonShape>("L", "m");
    EXPECT_CALL(bridge->dimScreen, addPolygonShapes(Ids{"h"}, "w", "main"));
    animator->addPolygonShape(lit);
    // The layer is left out even for a shape that has one: "m" of layer "L" crosses as "m".
    EXPECT_CALL(bridge->dimScreen, addMapPolygonShapes(Ids{"m"}, "w", "main"));
    animator->addMapPolygonShapes({ofLayer});
    // A dimmed animator passes on polygons only, so neither of these two calls sends its line.
    animator->addPolylineShape(std::make_shared<PolylineShape>("K", "l", PolylineShapeOptions{}));
    animator->addMapPolylineShapes({std::make_shared<MapPolylineShape>("K", "ml")});

    ShapeAnimatorCompletion completion;
    EXPECT_CALL(bridge->dimScreen, startAnimator("w", "main", _)).WillOnce(SaveArg<2>(&completion));
    animator->start();
    EXPECT_CALL(bridge->dimScreen, stopAnimator("w", "main"));
    animator->stop();
    EXPECT_CALL(bridge->dimScreen, setHideAtStop(true, "w", "main"));
    animator->setHideAtStop(true);
    EXPECT_CALL(bridge->dimScreen, getIsStartAnimator("w", "main")).WillOnce(Return(false));
    EXPECT_FALSE(animator->isStart());

    int calls = 0;
    // Set after start() and stop(), and still heard, since the callback is read when the
    // completion runs. calls grows only if the animator handed over is this one.
    animator->setStopCallback(
        [&](const std::shared_ptr<Animator>& stopped) { calls += stopped == animator; });
    ASSERT_TRUE(completion);
    // stop() ends nothing on a mock, so the test ends the run by hand.
    completion();
    EXPECT_EQ(calls, 1);

    EXPECT_CALL(bridge->dimScreen, removeShapeAnimator("w", "main"));
    map->dimScreen()->removeShapeAnimator("w");
    EXPECT_EQ(animator->view(), nullptr);
    // The startAnimator expectation allowed a single call, so a start that still reached the
    // bridge would fail here.
    animator->start();
    EXPECT_EQ(calls, 1) << "a removed animator starts nothing";
    // Sent although the only animator has just been removed.
    EXPECT_CALL(bridge->dimScreen, clearAllShapeAnimators("main"));
    map->dimScreen()->clearAllShapeAnimators();
}

TEST_F(ShapeAnimators, TheStopCallbackIsReadWhenTheRunEndsWhileTheAnimatorIsThere) {
    auto animator = addWave("w");
    ShapeAnimatorCompletion completion;
    // Each start of "w" overwrites completion, so the variable holds the latest run alone.
    EXPECT_CALL(shapes, startAnimator("w", "main", _)).WillRepeatedly(SaveArg<2>(&completion));
    animator->start();
    int calls = 0;
    animator->setStopCallback([&](const std::shared_ptr<Animator>&) { ++calls; });
    completion();
    EXPECT_EQ(calls, 1) << "set after the start, it applies to the run under way";
    animator->start();
    // Clears the callback during the second run; the completion finds none and calls stays 1.
    animator->setStopCallback();
    completion();
    EXPECT_EQ(calls, 1);

    const auto kept = addWave("kept");
    // From here completion belongs to the run of "kept".
    EXPECT_CALL(shapes, startAnimator("kept", "main", _)).WillOnce(SaveArg<2>(&completion));
    kept->start();
    kept->setStopCallback([&](const std::shared_ptr<Animator>&) { ++calls; });
    // Expects one call for two removals: the second finds no "w" in the table and sends nothing.
    EXPECT_CALL(shapes, removeShapeAnimator("w", "main"));
    manager.removeShapeAnimator("w");
    manager.removeShapeAnimator("w");
    // Must not reach the bridge. The expectation for "w" would accept the call and replace the
    // completion of "kept" with one that has no callback, and the last count would stay at 1
    // instead of 2.
    animator->start();
    animator->stop();
    EXPECT_FALSE(animator->isStart()) << "without a map it asks nothing";

    // Disposing lets go of the table, but the animator still reaches its map.
    manager.dispose();
    EXPECT_EQ(manager.getShapeAnimator("kept"), nullptr);
    EXPECT_CALL(shapes, stopAnimator("kept", "main"));
    kept->stop();
    map.reset();
    // Runs the callback of "kept", which is set and was not cleared: calls goes from 1 to 2 though
    // the map is gone.
    completion();
    EXPECT_EQ(calls, 2) << "the bridge, not the animator, runs nothing for a map that has gone";
    // The one start expected for "kept" is used up, so without its map the animator must send
    // nothing.
    kept->start();
}

TEST_F(ShapeAnimators, ClearingDetachesEveryAnimatorAndIsSentEvenForNone) {
    const auto a = addWave("a");
    const auto b = addWave("b");
    EXPECT_CALL(shapes, clearAllShapeAnimators("main")).Times(2);
    // The first call detaches a and b and empties the table; the second has nothing to detach and
    // is sent all the same.
    manager.clearAllShapeAnimators();
    manager.clearAllShapeAnimators();
    EXPECT_EQ(a->view(), nullptr);
    EXPECT_EQ(b->view(), nullptr);
    EXPECT_EQ(manager.getShapeAnimator("a"), nullptr);
    // Calls on a detached animator are allowed and do nothing, so a caller may keep its pointer
    // after the clearing.
    a->addPolygonShape(std::make_shared<PolygonShape>("L", "p", PolygonShapeOptions{}));
}

}  // namespace
}  // namespace orvex::maps
