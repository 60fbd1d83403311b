/*
 * Follows the view-wide attributes through one life cycle: values set too early are replaced at
 * initialization, later changes reach the view's effect parameters, and subscribers hear of them.
 */
#include "app/api/map/MapGlobalAttributeManager.h"

#include <gmock/gmock.h>

#include "graphics/effect/EffectParameterType.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderView.h"

namespace orvex::app::api {
namespace {

using graphics::effect::ViewEffectParameterType;

TEST(GlobalAttributes, StartFromTheDefaultsAndAnnounceWhatChanges) {
    test::TestEngine engine;
    const auto view = engine.addBareView();
    const auto attributes = std::make_shared<MapGlobalAttributeManager>(engine.get(), view.get());
    // Set before initialize() on purpose, to show that it puts the defaults back.
    attributes->setMaxTilt(0.2);
    attributes->setMinTilt(0.1);
    attributes->initialize();
    // 54 degrees, kept as a float.
    EXPECT_EQ(attributes->getMaxTilt(), static_cast<double>(0.9424778f));
    EXPECT_EQ(attributes->getMinTilt(), 0.0);

    int heightEvents = 0;
    int saveEvents = 0;
    const auto heights = attributes->subscribe(GlobalAttributeEventType::HeightScaleChanged,
                                               [&] { ++heightEvents; });
    const auto saves =
        attributes->subscribe(GlobalAttributeEventType::SaveDataModeChanged, [&] { ++saveEvents; });

    // Zeroed so that the ones read back below must have been written by the call that follows,
    // although the height scale itself does not change.
    view->setEffectParameter(ViewEffectParameterType::ViewScale, {0.0f, 0.0f, 0.0f, 0.0f});
    attributes->setMapHeightScale(attributes->getMapHeightScale());
    EXPECT_EQ(heightEvents, 1) << "announced although it is the same";
    EXPECT_EQ(view->getEffectParameter(ViewEffectParameterType::ViewScale),
              math::Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    // Only the third component carries the height scale.
    attributes->setMapHeightScale(0.25f);
    EXPECT_EQ(heightEvents, 2);
    EXPECT_EQ(view->getEffectParameter(ViewEffectParameterType::ViewScale),
              math::Vector4f(1.0f, 1.0f, 0.25f, 1.0f));

    // The mode starts switched off, so only the first true and the first false are changes; the
    // repeated values stay silent.
    for (bool save : {true, true, false, false}) {
        attributes->setSaveDataMode(save);
    }
    EXPECT_EQ(saveEvents, 2) << "only changes are announced";
    attributes->release();
}

}  // namespace
}  // namespace orvex::app::api
