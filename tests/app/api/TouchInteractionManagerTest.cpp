/*
 * Plays finger strokes over pickable squares and checks which gestures the layers hear and which
 * still reach the events that the rig records. The fixture's `addLayer` puts a square in the
 * scene, listens to its picks and registers it by name with the manager under test. `stroke` then
 * sends a touch sequence and hands back the gestures gathered in `heard`. Each pick also
 * overwrites `hitId` and `dragVector`, so these tell of the last one only.
 */
#include "app/api/TouchInteractionManager.h"

#include "app/api/ObjectSelectionManager.h"
#include "physics/pick/ICollisions.h"
#include "physics/pick/IPicker.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/layer/LayerEvent.h"
#include "scene/node/shape/IShape.h"
#include "support/engine_api/CameraRig.h"
#include "support/map/PickableShapes.h"
#include "support/math/Matchers.h"

namespace orvex::app::api {
namespace {

using enum GestureType;
using testing::ElementsAre;
using testing::IsEmpty;
using Point = test::TestEngine::Point;

// `kAlsoOn` is 20 pixels across and 10 up from `kOn`, still on the square of some 120. `kOff` is
// 300 to the right, more than the square's whole width.
constexpr Point kOn(400, 300);
constexpr Point kAlsoOn(420, 290);
constexpr Point kOff(700, 300);

class TouchInteraction : public test::CameraRig {
protected:
    /// A layer with a square of some 120 pixels in the middle of the view, `z` above the ground.
    void addLayer(const std::string& name, const InteractionOptions& options, float z = 0) {
        const auto layer = scene::factory::LayerFactory::CreateOrderedLayer(name);
        view->getSceneManager()->addLayer(layer, false);
        layer->setEnable(true);
        layer->setVisible(true);
        layer->setCollisionable(true);
        layer->addShape({}, test::makePickableShape({test::makeSquareChunk(name, 50, z)}));
        listeners.push_back(layer->subscribe<scene::layer::LayerEvent>(
            physics::pick::PickEventType::Pick,
            [this](const scene::layer::LayerEvent& event,
                   const std::shared_ptr<base::object::IObject>& hits) {
                heard.push_back(static_cast<GestureType>(event.detail));
                dragVector = event.getDragVec();
                // Collision 0 is the hit that the tests of distance and order compare.
                hitId = dynamic_cast<physics::ICollisions&>(*hits).getCollision(0)->id;
            }));
        interaction->addInteractionLayer(name, options);
        view->needDrawingAtNextFrame();
        engine.frame();
    }

    /// One finger along `path`. Returns what the layers heard.
    std::vector<GestureType> stroke(std::initializer_list<Point> path) {
        // `path` needs at least one point. With just one, as in `{kOn}`, the loop sends no move
        // and the stroke is a tap.
        engine.touchDown(0, *path.begin());
        for (auto point = path.begin() + 1; point != path.end(); ++point) {
            engine.touchMove({{0, *point}});
            engine.frame();
        }
        engine.touchUp(0, *std::rbegin(path));
        engine.frame();
        // Emptying `heard` here keeps strokes apart, but gestures heard before the stroke began
        // are returned with its own; some tests rely on that.
        return std::exchange(heard, {});
    }

    std::shared_ptr<TouchInteractionManager> interaction =
        TouchInteractionManager::Get(engine.get(), view.get());
    std::vector<GestureType> heard;
    math::Vector2d dragVector;
    std::string hitId;
    // Declared last, so destroyed before `heard`, `dragVector` and `hitId`, which the listeners
    // write through `this`.
    std::vector<base::event::Subscription> listeners;
};

TEST_F(TouchInteraction, AButtonIsCancelledWhileTheFingerIsOffIt) {
    addLayer("button", {.consumeTouch = true, .cancelOnLeave = true});
    EXPECT_THAT(stroke({kOn, kAlsoOn}), ElementsAre(Press, End));
    // Each of the two moves off the button gives a Cancel, and the lift out there adds nothing.
    EXPECT_THAT(stroke({kOn, kOff, kOff + Point(5, 5)}), ElementsAre(Press, Cancel, Cancel));
    EXPECT_THAT(stroke({kOn, kOff, kOn}), ElementsAre(Press, Cancel, End));
    EXPECT_THAT(takeEvents(), IsEmpty());

    engine.touchDown(0, kOn);
    engine.touchCancel(0, kOn);
    // Press and Cancel come from the finger cancelled just above. This stroke begins off the
    // button, so sliding onto it and lifting there is not heard.
    EXPECT_THAT(stroke({kOff, kOn}), ElementsAre(Press, Cancel));
    EXPECT_THAT(takeEvents(), ElementsAre("begin 5"));
}

TEST_F(TouchInteraction, ADragCountsFromThePressAndMayMoveTheMapToo) {
    addLayer("handle", {.draggable = true});
    EXPECT_THAT(stroke({kOn, kAlsoOn, kOff}), ElementsAre(Press, Drag, Drag, End));
    // Measured from the press: 700 - 400 = 300 across and 0 down. From the previous point,
    // `kAlsoOn`, it would be 280 and 10.
    EXPECT_THAT(dragVector, test::IsNear(300, 0, 1e-6));
    EXPECT_THAT(takeEvents(), ElementsAre("begin 5"));
}

TEST_F(TouchInteraction, ASecondFingerSkipsSingleTouchLayers) {
    addLayer("low", {});
    addLayer("high", {.singleTouchOnly = true}, 10);
    engine.touchDown(0, kOn);
    engine.frame();
    EXPECT_EQ(hitId, "high");
    // The second finger also lands on both squares, but "high" takes a single touch only, so the
    // pick falls through to "low".
    engine.touchDown(1, kAlsoOn);
    engine.frame();
    EXPECT_EQ(hitId, "low");

    // Disabled with both fingers down, so the lift that follows gives no End.
    interaction->disable();
    engine.touchUp(0, kOn);
    engine.frame();
    EXPECT_THAT(heard, ElementsAre(Press, Press));
}

TEST_F(TouchInteraction, LayerOrderCanOutrankDistance) {
    // The manager must be replaced before `addLayer`, which registers the layers with whatever
    // `interaction` holds.
    engine->getViewManager(*view)->removeApiManager(interaction->getName());
    interaction = engine.addManager<TouchInteractionManager>(*view, true);
    addLayer("low", {});
    addLayer("high", {}, 10);
    stroke({kOn});
    // "low" wins though "high" is 10 above it and is the one hit first by distance in the test
    // before.
    EXPECT_EQ(hitId, "low");
}

TEST_F(TouchInteraction, APressPausesSelectionUntilTheNextOrAReset) {
    const auto selection = MapObjectSelectionManager::Get(engine.get(), view.get());
    addLayer("button", {.pauseSelection = true});
    stroke({kOn});
    EXPECT_FALSE(selection->isEnable());
    // The pause outlasts the lift; it takes a new press, here one off the button, to end it.
    stroke({kOff});
    EXPECT_TRUE(selection->isEnable());
    stroke({kOn});
    interaction->resetTouchEvents();
    EXPECT_TRUE(selection->isEnable());
}

TEST_F(TouchInteraction, ARemovedLayerLeavesNothingBehind) {
    addLayer("button", {.consumeTouch = true, .draggable = true});
    // Adding the name again neither doubles what is heard nor drops `draggable`: the Drag expected
    // at the end comes from the move below. One removal then suffices for both additions.
    interaction->addInteractionLayer("button", {});
    engine.touchDown(0, kOn);
    engine.touchMove({{0, kAlsoOn}});
    engine.frame();

    interaction->removeInteractionLayer("button");
    engine.touchDown(1, kOn);
    engine.touchUp(1, kOn);
    engine.touchUp(0, kAlsoOn);
    engine.frame();
    interaction->addInteractionLayer("button", {.draggable = true});
    // Both gestures date from before the removal. The lifts after it, the second finger and this
    // stroke, which starts off the layer added anew, contribute none.
    EXPECT_THAT(stroke({kOff, kOn}), ElementsAre(Press, Drag));
}

}  // namespace
}  // namespace orvex::app::api
