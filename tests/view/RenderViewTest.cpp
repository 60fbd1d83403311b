/*
 * Checks how a view works with its camera, tiles, render targets and listeners, mostly through
 * MapView, a support class that brings them up together. A typical test changes the view, runs
 * map.frame() or updateScene(), then compares the resulting values and the event types that
 * EventLog wrote down. Taking the log also empties it, so each comparison covers only what
 * happened since the one before. Many tests repeat a call with the same arguments to show that
 * only a real change has an effect.
 */
#include <gtest/gtest.h>

#include "content/IContentManager.h"
#include "content/reader/ReaderFactory.h"
#include "geometry/IGeometryManager.h"
#include "graphics/device/IRenderTarget.h"
#include "graphics/texture/ITexture.h"
#include "math/intersection/Ray.h"
#include "scene/factory/CameraFactory.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/traverser/IShapeCollector.h"
#include "support/base/WaitUntil.h"
#include "support/map/MapView.h"
#include "support/math/Matchers.h"
#include "view/IRenderViewTouchManager.h"
#include "view/RenderTargetManager.h"

namespace orvex::view {

namespace {

using base::toolkit::RectangleI;
using graphics::effect::ViewEffectParameterType;
using test::IsNear;
using test::MapView;
using testing::ElementsAre;
using testing::IsEmpty;
using enum RenderViewEventType;

constexpr math::Vector2d kSeoul(14135126.0, 4518366.0);

/// Writes down the type of every event of a view.
class EventLog {
public:
    // The listeners capture this, so a log has to stay where it was built.
    explicit EventLog(IRenderView& view) {
        for (const auto type : {PreDraw, PostDraw, SceneUpdated, ViewportChanged,
                                VirtualViewportChanged, VisibilityChanged, FocusChanged, Tap}) {
            _listeners.push_back(view.subscribe(type, [this, type] { _types.push_back(type); }));
        }
    }

    // Hands over the events so far and leaves an empty list for the next stretch of the test.
    std::vector<RenderViewEventType> take() { return std::exchange(_types, {}); }

private:
    // Declared before the subscriptions, so it is destroyed after them: the listeners write into
    // it.
    std::vector<RenderViewEventType> _types;
    std::vector<base::event::Subscription> _listeners;
};

// With no terrain there are no tile levels to report, yet the view has to draw and answer every
// query with a neutral value.
TEST(RenderView, DrawsWithoutATerrainAndOnlyAfterAChange) {
    MapView map({.terrain = std::nullopt});
    EventLog log(map.view());
    map.frame();
    EXPECT_THAT(log.take(), ElementsAre(SceneUpdated, PreDraw, PostDraw));
    // frame() tells whether it drew. Nothing has changed since the first frame, so this one does
    // not.
    EXPECT_FALSE(map.frame());

    map.lookAt(kSeoul, 500);
    EXPECT_TRUE(map.frame());
    EXPECT_FALSE(map.frame());
    // The last argument of IsNear is the tolerance; 0 asks for exactly these ones.
    EXPECT_THAT(map.view().getEffectParameter(ViewEffectParameterType::ViewLevel),
                IsNear(1, 1, 1, 1, 0));
    EXPECT_THAT(map.view().getReferenceCenter(), IsNear(kSeoul.x, kSeoul.y, 500, 1e-6));
    EXPECT_EQ(map.view().getReferenceViewMatrix(), math::Matrix4d::Identity());
    // An unknown name still gives a collector that can be asked, and it is empty.
    EXPECT_EQ(map.view().getShapeCollector("unknown")->getRenderableCount(), 0u);
}

TEST(RenderView, AReplacedCameraTakesOverRedrawsAndTileUpdates) {
    MapView map;
    const auto oldCamera = map.scene().getCamera();
    map.scene().setCamera(scene::factory::CameraFactory::CreateCamera());
    // Uses up the redraw that the replacement itself asks for; otherwise the check below could not
    // tell it from one caused by the old camera.
    map.frame();

    // The scene no longer uses this camera, so moving it must neither mark the terrain for an
    // update nor cause a draw.
    oldCamera->updateTransform();
    EXPECT_FALSE(map.terrain().isUpdate());
    EXPECT_FALSE(map.frame());

    map.lookAtLevel(kSeoul, 7);
    EXPECT_TRUE(map.frame());
    EXPECT_EQ(map.tileSystem().getCurrentLevel(), 7);
}

TEST(RenderView, AHiddenViewStillGetsItsContent) {
    MapView map;
    EventLog log(map.view());
    map.view().setVisible(false);
    // The second call changes nothing, so the log below holds a single VisibilityChanged.
    map.view().setVisible(false);
    // Clearing runs through PreDraw and PostDraw even while the view is hidden.
    map.view().clearArea(true);
    EXPECT_THAT(log.take(), ElementsAre(VisibilityChanged, PreDraw, PostDraw));
    EXPECT_FALSE(map.view().getNeedDrawingAtNextFrame());

    bool delivered = false;
    content::IContentManager& loader = *map.view().getContentManager();
    loader.addTypeReader(content::factory::ReaderFactory::CreateReaderToByteArray());
    const auto command =
        loader.load({.uri = "svc/images/grid_32x32.png", .contentType = "byteArray"},
                    [&](const auto&) { delivered = true; });
    // The content arrives through updateScene, so the condition itself keeps the view updating
    // until the callback has run.
    ASSERT_TRUE(test::waitUntil([&] {
        map.view().updateScene();
        return delivered;
    }));
    // Updates of a hidden view send no events, not even SceneUpdated, but the need to draw is
    // remembered for when it is shown.
    EXPECT_THAT(log.take(), IsEmpty());
    EXPECT_TRUE(map.view().getNeedDrawingAtNextFrame());
}

// Goes from a screen point to the ground and back, for both kinds of lense, upright and tilted,
// with the viewport at the origin and away from it.
TEST(RenderView, ProjectUndoesGetViewPosition) {
    MapView map;
    for (const bool orthogonal : {false, true}) {
        // The lense stays replaced once set, so the perspective pass has to come first.
        if (orthogonal) {
            map.camera().setLense(
                scene::factory::CameraFactory::CreateOrthogonalLense(map.camera()));
        }
        for (const RectangleI viewport :
             {RectangleI(0, 0, 300, 500), RectangleI(40, 30, 700, 400)}) {
            map.view().setViewport(viewport);
            for (const double tilt : {0.0, 60.0}) {
                map.lookAt(kSeoul, 800, tilt, 25);
                // The centre of the view stays on the ground point looked at, whatever the tilt
                // and the kind of lense.
                EXPECT_THAT(map.view().getViewCenterPosition(),
                            IsNear(kSeoul.x, kSeoul.y, 0, 1e-4));
                // Points count from the viewport's own corner. (299, 399) lies inside both sizes:
                // it is the last column of the one 300 wide and the last row of the one 400 high.
                for (const math::Vector2d point :
                     {math::Vector2d(0, 100), {299, 399}, {123.5, 250.25}}) {
                    EXPECT_THAT(map.view().project2d(map.view().getViewPosition(point)),
                                IsNear(point, 1e-4))
                        << "tilt " << tilt << ", width " << viewport.width << ", orthogonal "
                        << orthogonal;
                }
            }
        }
    }
}

TEST(RenderView, PixelsAreSquareAndNorthIsUpInBothOrientations) {
    MapView map;
    for (const RectangleI viewport : {RectangleI(0, 0, 600, 800), RectangleI(0, 0, 800, 600)}) {
        map.view().setViewport(viewport);
        // Half of 60 degrees has a tangent of 1/√3, so this height sees 400 units to each side of
        // the centre. Over the 800 pixels of the long side, that makes one unit per pixel.
        map.lookAt({}, 400 * std::sqrt(3.0));  // 800 units along the 60 degrees of the long side.
        map.frame();
        // The field of view belongs to the long side, so it is vertical only in the upright
        // viewport. The aspect ratio is short over long, 600 / 800, in both.
        EXPECT_EQ(map.camera().getLense()->getUseFovY(), viewport.width < viewport.height);
        EXPECT_EQ(map.camera().getLense()->getAspectRatio(), 0.75);
        EXPECT_NEAR(map.view().getDistancePerPixel(), 1, 1e-6);
        // At 600 by 800 the point 100 units east and north lands at (400, 300): right of the
        // centre and above it, as screen y grows downwards.
        EXPECT_THAT(map.view().project2d({100, 100, 0}),
                    IsNear(viewport.width / 2 + 100, viewport.height / 2 - 100, 1e-6));
    }
}

// Around a touch at (100, 100) the rectangle reaches 6 to each side, 21.6 up and 2.4 down, so nine
// tenths of its height lie above the touch.
TEST(RenderView, ThePickRectangleLiesMostlyAboveTheTouch) {
    MapView map({.screenScale = 4});
    math::Rayd ray;
    map.view().unproject(&ray, {100, 100});
    EXPECT_THAT(ray.screenAreaMin, IsNear(94, 78.4, 1e-6));
    EXPECT_THAT(ray.screenAreaMax, IsNear(106, 102.4, 1e-6));
}

// Each case jumps straight to its height and gets a single frame, so a level left over from the
// frame before would show up here.
TEST(RenderView, ShadersGetTheLevelAsAFractionInTheFrameOfAJump) {
    MapView map;
    // The camera height that belongs to level 13; the cases are set relative to it.
    const double top = map.tileSystem().getTileInfoPerLevel(13)->height;
    const struct {
        double height, whole, fraction, scale;
    } cases[] = {
        {top, 12, 12.5, 0.25},
        {top * 0.625, 13, 13.25, 0.125},
        {0.001, 21, 21, 1.0 / 2048},
    };
    for (const auto& c : cases) {
        map.lookAt(kSeoul, c.height);
        map.frame();
        EXPECT_THAT(map.view().getEffectParameter(ViewEffectParameterType::ViewLevel),
                    IsNear(c.whole, c.fraction, c.scale, 1, 1e-5));
    }

    map.lookAt(kSeoul, top, 60);  // A tilt weight of a half stretches a pixel by 1.75.
    map.frame();
    // Level 13 divides the width of the world by 2 to the power of 13, 8192, and then by 512
    // pixels; 1.75 is the stretch from the tilt.
    const double unitsPerPixel = 2 * test::kHalfWorld / 8192 / 512 * 1.75;
    EXPECT_THAT(map.view().getEffectParameter(ViewEffectParameterType::ViewInfo),
                IsNear(unitsPerPixel, 1, unitsPerPixel, 1, 1e-4));
}

TEST(RenderView, AViewportChangeResetsTheVirtualViewportAndTellsTheOldLevel) {
    MapView map;
    map.lookAtLevel(kSeoul, 9);
    // Made after the camera has been placed, so that only the viewport calls are logged.
    EventLog log(map.view());
    int level = 0;
    const auto listener = map.view().subscribe(
        ViewportChanged, [&](const base::event::Event& event) { level = event.detail; });

    map.view().setVirtualViewport({10, 10, 50, 50});
    map.view().setViewport({100, 50, 200, 100});
    // The same rectangle again sends no event. The reset of the virtual viewport is not told
    // separately either: its one event comes from the explicit call above.
    map.view().setViewport({100, 50, 200, 100});
    EXPECT_THAT(log.take(), ElementsAre(VirtualViewportChanged, ViewportChanged));
    // The event carries the level from before the change, 9, although the camera's height now
    // stands for level 7 in the smaller viewport.
    EXPECT_EQ(level, 9);
    EXPECT_EQ(map.tileSystem().getLevelAtHeight(map.camera().getAbsolutePosition().z), 7);
    // The virtual viewport is whole again and local: the middle of 200 by 100 is (100, 50),
    // without the viewport's own offset.
    EXPECT_THAT(map.view().getVirtualViewport().getCenter(), IsNear(100, 50, 1e-6));
}

TEST(RenderView, AViewportThatAListenerCouldNotTakeIsTakenWholeAtTheNextUpdate) {
    // The first listener runs short of memory the first time it hears the new size: the one after
    // it does not hear it then, and both hear it at the next update, as the same call makes it.
    MapView map;
    map.lookAtLevel(kSeoul, 9);
    // Counts down with each call: 1 throws once, then 0 and below let the listener finish.
    int shortOnce = 1;
    std::vector<int> first;
    std::vector<int> second;
    const auto throwing = map.view().subscribe(ViewportChanged, [&] {
        first.push_back(map.view().getViewport().getRectangle().width);
        if (shortOnce-- > 0) {
            throw std::bad_alloc();
        }
    });
    const auto after = map.view().subscribe(
        ViewportChanged, [&] { second.push_back(map.view().getViewport().getRectangle().width); });
    // The exception reaches the caller of setViewport, and the second listener has not been told
    // yet.
    EXPECT_THROW(map.view().setViewport({0, 0, 200, 100}), std::bad_alloc);
    EXPECT_THAT(second, ElementsAre());
    map.view().updateScene();
    // The first listener hears the same width twice, as the retry starts again from the first one.
    EXPECT_THAT(first, ElementsAre(200, 200));
    EXPECT_THAT(second, ElementsAre(200));
    map.view().updateScene();
    map.view().setViewport({0, 0, 200, 100});
    EXPECT_THAT(second, ElementsAre(200)) << "taken whole, the same rectangle changes nothing";

    // Armed again for the other way to recover: repeating the same call, without an update
    // between.
    shortOnce = 1;
    EXPECT_THROW(map.view().setViewport({0, 0, 300, 100}), std::bad_alloc);
    map.view().setViewport({0, 0, 300, 100});
    EXPECT_THAT(second, ElementsAre(200, 300)) << "or the same call";
}

TEST(RenderView, AVisibilityOrVirtualViewportThatAListenerCouldNotHearIsToldAtTheNextUpdate) {
    // The first listener runs short of memory the first time it hears of the change: the one
    // after it does not hear of it then, the view keeps the change, and both hear of it at the
    // next update, once; the same call made meanwhile tells it too.
    for (const auto type : {VisibilityChanged, VirtualViewportChanged}) {
        SCOPED_TRACE(static_cast<int>(type));
        MapView map;
        map.lookAtLevel(kSeoul, 9);
        // Starts at 0, so nothing throws until a round below arms it.
        int shortOnce = 0;
        int first = 0;
        int second = 0;
        const auto throwing = map.view().subscribe(type, [&] {
            ++first;
            if (shortOnce-- > 0) {
                throw std::bad_alloc();
            }
        });
        const auto after = map.view().subscribe(type, [&] { ++second; });
        bool visible = true;
        int width = 100;
        // Uses the current visible and width, so calling it twice in a round repeats the very same
        // change.
        const auto change = [&] {
            if (type == VisibilityChanged) {
                map.view().setVisible(visible);
            } else {
                map.view().setVirtualViewport({0, 0, width, 50});
            }
        };
        // Shows that the view holds the new value even though telling of it failed.
        const auto kept = [&] {
            return type == VisibilityChanged
                       ? map.view().getVisible() == visible
                       : map.view().getVirtualViewport().getRectangle().width == width;
        };
        // Each round needs a value that differs from the last, so visible flips and width goes
        // 100, 110, 120. The counters start afresh, which lets both rounds expect the same
        // numbers.
        for (const bool byUpdate : {true, false}) {
            SCOPED_TRACE(byUpdate ? "at the update" : "by the same call");
            visible = !visible;
            width += 10;
            shortOnce = 1;
            first = 0;
            second = 0;
            EXPECT_THROW(change(), std::bad_alloc);
            EXPECT_TRUE(kept());
            EXPECT_EQ(second, 0);
            if (byUpdate) {
                map.view().updateScene();
            } else {
                change();
            }
            // Two calls for the first listener, the one that threw and the retry; one for the
            // second, which only the retry reached.
            EXPECT_EQ(first, 2);
            EXPECT_EQ(second, 1);
            map.view().updateScene();
            EXPECT_EQ(second, 1) << "told whole, it is not told again";
        }
        // Shown again, so that the view updates.
        map.view().setVisible(true);
    }
}

TEST(RenderView, AnEmptyViewportKeepsTheLenseAndTheLevels) {
    MapView map;
    map.lookAtLevel(kSeoul, 9);
    // Taken before the viewport is emptied, as the value that must survive.
    const double height = map.tileSystem().getTileInfoPerLevel(9)->height;
    EventLog log(map.view());

    map.view().setViewport({0, 0, 0, 0});
    // Called directly, as a recalculation from a size of zero must leave the heights as they were.
    map.tileSystem().calculateHeightPerLevel();
    map.frame();
    // Only the change itself is told: the frame neither updates the scene nor draws.
    EXPECT_THAT(log.take(), ElementsAre(ViewportChanged));
    EXPECT_FALSE(map.view().isValid());
    // The ratio from before is kept, where 0 / 0 would give no number.
    EXPECT_EQ(map.camera().getLense()->getAspectRatio(), 0.75);
    EXPECT_EQ(map.tileSystem().getTileInfoPerLevel(9)->height, height);
    EXPECT_THAT(map.view().getViewCenterPosition().xy(), IsNear(kSeoul, 1e-3));
}

TEST(RenderView, ReleaseCanBeRepeatedAndFramesAfterItDoNothing) {
    MapView map;
    map.lookAtLevel(kSeoul, 5);
    map.frame();
    // Weak, so that the test does not keep the terrain alive itself: that it has expired shows
    // that release let go of the last owner.
    const std::weak_ptr<scene::ITerrain> terrain = map.scene().getTerrain();
    // Fetched beforehand, so that its managers can still be asked for after the release.
    const auto geometry = map.view().getGeometryManager();
    EventLog log(map.view());

    // The view is released with its content manager already released, and then once more.
    map.view().getContentManager()->release();
    map.view().release();
    map.view().release();
    map.view().updateScene();
    map.view().draw(true);
    map.view().clearArea(true);
    EXPECT_THAT(log.take(), IsEmpty());
    EXPECT_TRUE(terrain.expired());
    EXPECT_FALSE(geometry->getStyleManager() || geometry->getLabelStyleManager() ||
                 geometry->getLabelManager());
}

TEST(RenderView, TapsAndRealFocusChangesBecomeEvents) {
    MapView map;
    EventLog log(map.view());
    math::Vector2f point;
    const auto listener =
        map.view().subscribe<FocusChangedEvent>(FocusChanged, [&](const FocusChangedEvent& event) {
            EXPECT_TRUE(event.isFocused());
            EXPECT_EQ(event.getRenderView(), &map.view());
            point = event.getCenterPoint();
        });

    IRenderViewTouchManager& touches = *map.view().getRenderViewTouchManager();
    // The view starts without focus, so this is no change and sends nothing.
    touches.setFocus(false, {});
    touches.setFocus(true, {3, 4});
    // Already focused: another point sends no second event, and the listener keeps (3, 4).
    touches.setFocus(true, {5, 6});
    touches.sendTapEvent({5, 6});
    EXPECT_THAT(log.take(), ElementsAre(FocusChanged, Tap));
    EXPECT_THAT(point, IsNear(3, 4, 1e-6));
}

TEST(Viewport, MarginsGrowTheLocalRectangle) {
    Viewport viewport;
    viewport.setRectangle({10, 20, 300, 200});
    // The margins are left, right, top and bottom: 300 + 1 + 2 = 303 and 200 + 3 + 4 = 207, from
    // (-1, -3). The rectangle's own position, (10, 20), plays no part.
    EXPECT_EQ(viewport.getLocalMarginedViewport({1, 2, 3, 4}), RectangleI(-1, -3, 303, 207));
    // The corners run top left, bottom left, bottom right, top right.
    EXPECT_THAT(viewport.getLocalMarginedViewportEdges(5),
                ElementsAre(IsNear(-5, -5, 1e-6), IsNear(-5, 205, 1e-6), IsNear(305, 205, 1e-6),
                            IsNear(305, -5, 1e-6)));
}

TEST(RenderTargetManager, TargetsFollowTheViewportAtTheirOwnScale) {
    MapView map;
    RenderTargetManager& targets = *map.view().getRenderTargetManager();
    const auto full = targets.createScreenRenderTarget(map.view().getViewport(), {});
    const auto half = targets.createScreenRenderTarget(map.view().getViewport(), {});
    // Targets are numbered from 0 in the order they were created, so 1 is the half-sized one.
    targets.setRenderTargetScale(1, 0.5f);

    map.view().setViewport({0, 0, 301, 200});
    EXPECT_EQ(full->getColorTexture(0)->getWidth(), 301);
    // Half of 301 is 150.5, which is cut down to 150.
    EXPECT_EQ(half->getColorTexture(0)->getWidth(), 150);
    EXPECT_EQ(map.view().getScreenRenderTarget(1), half);
    EXPECT_EQ(map.view().getScreenRenderTarget(2), nullptr);
}

TEST(RenderTargetManager, TheScreenTakesANumberButStaysTheDevices) {
    MapView map({.width = 64, .height = 64});
    RenderTargetManager& targets = *map.view().getRenderTargetManager();
    // Takes number 0, so the target created next gets number 1.
    const auto screen = targets.createDefaultScreenRenderTarget();
    const auto offScreen = targets.createScreenRenderTarget(map.view().getViewport(), {});
    EXPECT_EQ(screen, map.view().getGraphicsDevice()->getDefaultRenderTarget());
    EXPECT_EQ(targets.getScreenRenderTarget(1), offScreen);

    // Only the off-screen target follows the viewport; the device's own keeps its 64 pixels and
    // has no texture to offer.
    map.view().setViewport({0, 0, 32, 32});
    EXPECT_EQ(offScreen->getWidth(), 32);
    EXPECT_EQ(screen->getWidth(), 64);
    EXPECT_FALSE(screen->getColorTexture(0));
}

TEST(RenderTargetManager, HoldsTwentyFiveTargetsUntilReleased) {
    MapView map({.width = 16, .height = 16});
    RenderTargetManager& targets = *map.view().getRenderTargetManager();
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(targets.createScreenRenderTarget(map.view().getViewport(), {}));
    }
    // The 26th is refused with an empty pointer, not an exception.
    EXPECT_FALSE(targets.createScreenRenderTarget(map.view().getViewport(), {}));
    targets.release();
    EXPECT_FALSE(targets.screenRenderTargetExists(0));
}

}  // namespace

}  // namespace orvex::view
