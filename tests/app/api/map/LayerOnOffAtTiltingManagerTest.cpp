/*
 * Checks a manager that switches layers and label policies on and off with the tilt of the camera.
 * Rules name layers and policies by string and are added as a set; an update or a change of the
 * camera then applies them to whatever carries those names at that moment. The fixture registers
 * the two policies, while each test adds its layers before or after the rules.
 */
#include "app/api/map/LayerOnOffAtTiltingManager.h"

#include <gmock/gmock.h>

#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "math/Scalar.h"
#include "math/algebra/EulerAngle.h"
#include "math/algebra/Quaternion.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/node/camera/ICamera.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderView.h"

namespace orvex::app::api {
namespace {

using scene::factory::LayerFactory;

class TiltSwitching : public testing::Test {
protected:
    void SetUp() override {
        tilting = engine.addManager<LayerOnOffAtTiltingManager>(*view);
        for (const char* name : {"signs", "names"}) {
            view->getGeometryManager()->getLabelManager()->addPolicy(
                geometry::factory::LabelFactory::CreatePolicy(view.get(), {.name = name}));
        }
    }

    std::shared_ptr<scene::ILayer> addLayer(const std::string& id) const {
        auto layer = LayerFactory::CreateLayer(id);
        view->getSceneManager()->addLayer(layer, false);
        return layer;
    }

    void tilt(double degrees) const {
        scene::ICamera& camera = *view->getSceneManager()->getCamera();
        camera.setOrientation(
            math::Quaterniond(math::EulerAngled(0.0, degrees * math::DegToRad, 0.0)));
        // The tests call no update() after tilting, so the new state has to reach the manager
        // through the camera itself.
        camera.updateTransform();
    }

    /// "+" for a layer that is enabled and shown, "-" for one that is neither, "?" for a mixture.
    static char stateOf(const scene::ILayer& layer) {
        if (layer.getEnable() == layer.getVisible()) {
            return layer.getVisible() ? '+' : '-';
        }
        return '?';
    }

    bool isShown(const std::string& policy) const {
        return view->getGeometryManager()->getLabelManager()->getPolicy(policy)->getVisible();
    }

    // The engine comes first because it makes the view, and members are destroyed in reverse
    // order.
    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<LayerOnOffAtTiltingManager> tilting;
    // No layer or policy is called "absent": a rule may name something that does not exist, and
    // the other names must still be served.
    const OnOffSetAtTilting rules{.tiltOnlyLayers = {"raised", "absent"},
                                  .topViewOnlyLayers = {"flat"},
                                  .tiltOnlyLabels = {"signs", "absent"},
                                  .topViewOnlyLabels = {"names"}};
};

TEST_F(TiltSwitching, FollowsTheCameraAndTakesUpLayersThatComeLater) {
    const auto flat = addLayer("flat");
    tilting->addSet(rules);
    EXPECT_EQ(stateOf(*flat), '-') << "nothing happens before an update";

    tilting->update();
    EXPECT_EQ(stateOf(*flat), '+');
    EXPECT_FALSE(isShown("signs"));
    EXPECT_TRUE(isShown("names"));

    // Added after both the rules and the first update, so names have to be looked up again at each
    // change of the camera.
    const auto raised = addLayer("raised");
    tilt(30);
    EXPECT_EQ(stateOf(*flat), '-');
    EXPECT_EQ(stateOf(*raised), '+');
    EXPECT_TRUE(isShown("signs"));
    EXPECT_FALSE(isShown("names"));

    tilt(0);
    EXPECT_EQ(stateOf(*raised), '-');
    EXPECT_EQ(stateOf(*flat), '+');
}

TEST_F(TiltSwitching, RulesThatAreWithdrawnLeaveTheirLayersAsTheyAre) {
    const auto flat = addLayer("flat");
    const auto raised = addLayer("raised");
    tilting->addSet(rules);
    tilting->update();
    ASSERT_EQ(stateOf(*raised), '-');

    // The set is found by its content. Withdrawing it restores nothing: both layers keep their
    // last state and merely stop following the tilt.
    tilting->removeSet(rules);
    tilt(30);
    EXPECT_EQ(stateOf(*raised), '-');
    EXPECT_EQ(stateOf(*flat), '+');
    EXPECT_TRUE(isShown("names"));

    tilting->addSet(rules);
    tilting->disable();
    // The camera already stands at 30 degrees. Going to 0 first makes both calls real changes,
    // which a manager that still listened would act on.
    tilt(0);
    tilt(30);
    EXPECT_EQ(stateOf(*raised), '-') << "a disabled manager does not hear the camera";
    tilting->enable();
    EXPECT_EQ(stateOf(*raised), '+') << "and catches up when it is enabled";
}

}  // namespace
}  // namespace orvex::app::api
