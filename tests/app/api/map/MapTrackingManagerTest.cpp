/*
 * Runs a tracking manager against a camera rig with one point label and checks where the camera's
 * target lands and which gestures have a fixed middle. The fixture places the label at (120, -80)
 * before it adds the tracker; the tests then start, stop, disable and enable tracking, or move the
 * label. Camera results are read after a call to engine.frame(), while the gesture switches are
 * also read straight after stop() and disable().
 */
#include "app/api/map/MapTrackingManager.h"

#include <gmock/gmock.h>

#include "app/api/label/ILabelGroup.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/map/MapLabelManager.h"
#include "image/ImageData.h"
#include "support/engine_api/CameraRig.h"

namespace orvex::test {
namespace {

namespace api = app::api;
using app::GestureType;

// centred() walks this array and the matchers compare in order, so the order here is also the
// order of the expected lists.
constexpr std::array kCentredGestures = {GestureType::TapAndPan, GestureType::Zoom,
                                         GestureType::Rotate, GestureType::OneFingerDoubleTap,
                                         GestureType::TwoFingerSingleTap};

class Tracking : public CameraRig {
protected:
    Tracking() {
        labels = engine.addManager<api::MapLabelManager>(*view);
        api::label::style::PointLabelStyleData entry;
        auto icon = std::make_shared<image::ImageData>(8, 8, image::PixelFormat::RGBA);
        icon->fillColor(image::Color(0xFF0000FF));
        entry.unit.icon.symbol = std::move(icon);
        const auto style = labels->addStyle({.id = "dot", .styles = {entry}});
        const auto group = labels->addGroup({.id = "pois"});
        api::label::PointLabelData data;
        data.id = "walker";
        data.style = style;
        data.position = {120.0, -80.0, 0.0};
        label = group->addLabel(data, {});
        engine.finishProcessing();
        tracking = engine.addManager<api::MapTrackingManager>(*view);
    }

    /// The gestures whose middle stays fixed, of those that tracking switches.
    std::vector<GestureType> centred() const {
        std::vector<GestureType> on;
        for (const GestureType type : kCentredGestures) {
            if (navigation->getEnableFixedCenterPoint(type)) {
                on.push_back(type);
            }
        }
        return on;
    }

    bool centredOnLabel() const {
        const math::Vector3d middle = target();
        // The label starts at y = -80, so y + 80 is the distance from it. The numbers repeat the
        // constructor's position: this tests for the starting place, not for where the label is
        // now.
        return std::abs(middle.x - 120.0) < 1e-3 && std::abs(middle.y + 80.0) < 1e-3;
    }

    std::shared_ptr<api::MapLabelManager> labels;
    std::shared_ptr<api::label::IPointLabel> label;
    std::shared_ptr<api::MapTrackingManager> tracking;
};

TEST_F(Tracking, FixesTheMiddleOfEveryGestureWhileItTracksAndLeavesTheHostsOwnOn) {
    // One gesture is fixed before tracking starts, so stop() has to put back the earlier state;
    // switching all five off would fail the check below.
    navigation->enableFixedCenterPoint(GestureType::Zoom);
    tracking->start(label);
    engine.frame();
    EXPECT_TRUE(centredOnLabel());
    EXPECT_THAT(centred(), ::testing::ElementsAreArray(kCentredGestures));

    tracking->stop();
    EXPECT_THAT(centred(), ::testing::ElementsAre(GestureType::Zoom));
    tracking->stop();
    EXPECT_THAT(centred(), ::testing::ElementsAre(GestureType::Zoom)) << "a second stop";
}

TEST_F(Tracking, WaitsWhileDisabledAndResumesOnceEnabled) {
    tracking->disable();
    tracking->start(label);
    engine.frame();
    EXPECT_FALSE(centredOnLabel());
    EXPECT_THAT(centred(), ::testing::IsEmpty());

    tracking->enable();
    engine.frame();
    EXPECT_TRUE(centredOnLabel());
    EXPECT_THAT(centred(), ::testing::ElementsAreArray(kCentredGestures));

    // Disabled mid-track, the gestures get their own middles back and the camera goes free.
    tracking->disable();
    EXPECT_THAT(centred(), ::testing::IsEmpty());
    // The label moves while tracking is off. centredOnLabel() still compares with (120, -80), so
    // true here means that the camera did not follow.
    label->setPosition({-300.0, 200.0, 0.0});
    engine.frame();
    EXPECT_TRUE(centredOnLabel()) << "the camera stays where the label was";
    tracking->enable();
    engine.frame();
    EXPECT_NEAR(target().x, -300.0, 1e-3);
    EXPECT_NEAR(target().y, 200.0, 1e-3);
}

TEST_F(Tracking, RefusesAnEmptyLabelAndKeepsTheOneItFollows) {
    tracking->start(label);
    tracking->start(nullptr);
    EXPECT_TRUE(tracking->isTracking());
    // Moving the label after the null start shows that the old label is really followed, which
    // isTracking() alone would not prove.
    label->setPosition({-50.0, 40.0, 0.0});
    engine.frame();
    EXPECT_NEAR(target().x, -50.0, 1e-3);
    EXPECT_NEAR(target().y, 40.0, 1e-3);
}

}  // namespace
}  // namespace orvex::test
