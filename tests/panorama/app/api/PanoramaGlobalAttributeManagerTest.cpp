/*
 * Checks the viewport, margin, tilt and save-data state that the attribute manager of a panorama
 * view holds. The tests build an engine, add a bare view and attach a manager, then read the state
 * back or look the manager up with Get. A virtual viewport is set in the coordinates of the view's
 * own rectangle but read back relative to the view's corner, and the margins are taken off that.
 */
#include "panorama/app/api/PanoramaGlobalAttributeManager.h"

#include <gmock/gmock.h>

#include "app/api/map/MapGlobalAttributeManager.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderView.h"

namespace orvex::app::api {
namespace {

using Rectangle = PanoramaGlobalAttributeManager::Rectangle;

void expectRectangle(const Rectangle& actual, Rectangle expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
}

TEST(PanoramaGlobalAttributes, EnablingSetsTheDefaultsForTheScreen) {
    // The expected margin is 5 times screenScale, so 3.0 gives 15.
    const struct {
        float screenScale;
        int margin;  ///< 10 pixels at display scale 1
    } cases[] = {{2.0f, 10}, {3.0f, 15}, {1.0f, 5}};
    for (const auto& c : cases) {
        test::TestEngine engine({.width = 400, .height = 300, .screenScale = c.screenScale});
        const auto view = engine.addBareView("pano", base::toolkit::RectangleI{50, 20, 200, 100});
        const auto attributes = engine.addManager<PanoramaGlobalAttributeManager>(*view);
        // 54 degrees, kept as a float.
        EXPECT_EQ(attributes->getMaxTilt(), static_cast<double>(0.9424778f));
        EXPECT_EQ(attributes->getMinTilt(), 0.0);
        expectRectangle(attributes->getVirtualViewport(), {0, 0, 200, 100});
        expectRectangle(attributes->getViewportWithMargin(),
                        {c.margin, c.margin, 200 - 2 * c.margin, 100 - 2 * c.margin});
        EXPECT_EQ(attributes->getVirtualViewportCenter(), math::Vector2d(100, 50));
        EXPECT_EQ(PanoramaGlobalAttributeManager::Get(engine.get(), view.get()), attributes);
    }
}

TEST(PanoramaGlobalAttributes, FollowTheViewportAndTheMargins) {
    test::TestEngine engine;
    const auto view = engine.addBareView("pano", base::toolkit::RectangleI{100, 50, 400, 300});
    const auto attributes = engine.addManager<PanoramaGlobalAttributeManager>(*view);

    attributes->setVirtualViewport({150, 60, 200, 100});
    // The order is left, right, top, bottom: the width is 200 - 10 - 30 = 160 and the height 100 -
    // 5 - 15 = 80. The centre is that of the rectangle inside the margins: 60 + 160 / 2 = 140.
    attributes->setViewportMargin(10, 30, 5, 15);
    expectRectangle(attributes->getVirtualViewport(), {50, 10, 200, 100});
    expectRectangle(attributes->getViewportWithMargin(), {60, 15, 160, 80});
    EXPECT_EQ(attributes->getVirtualViewportCenter(), math::Vector2d(140, 55));

    // A new view rectangle resets the virtual viewport to the whole view, while the margins stay:
    // 600 - 10 - 30 = 560.
    view->setViewport({0, 0, 600, 200});
    expectRectangle(attributes->getVirtualViewport(), {0, 0, 600, 200});
    expectRectangle(attributes->getViewportWithMargin(), {10, 5, 560, 180});

    int saves = 0;
    const auto listening = attributes->subscribe(
        PanoramaGlobalAttributeEventType::SaveDataModeChanged, [&] { ++saves; });
    // The mode starts off, so the first, third and fifth calls change it, and it is left on.
    for (bool save : {true, true, false, false, true}) {
        attributes->setSaveDataMode(save);
    }
    EXPECT_EQ(saves, 3) << "only changes are announced";

    // Enabling again restores the defaults, dropping both the mode left on above and the tilt set
    // while disabled.
    attributes->disable();
    attributes->setMaxTilt(0.1);
    attributes->enable();
    EXPECT_FALSE(attributes->getSaveDataMode());
    EXPECT_EQ(attributes->getMaxTilt(), static_cast<double>(0.9424778f));
}

TEST(PanoramaGlobalAttributes, AMapViewsManagerIsNotThePanoramas) {
    test::TestEngine engine;
    const auto view = engine.addBareView();
    engine.addManager<MapGlobalAttributeManager>(*view);
    EXPECT_EQ(PanoramaGlobalAttributeManager::Get(engine.get(), view.get()), nullptr);
}

}  // namespace
}  // namespace orvex::app::api
