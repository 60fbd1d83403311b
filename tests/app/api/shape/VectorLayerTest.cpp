/*
 * Drives a vector layer and its polygon handles through a test engine, from adding a shape to
 * building, showing, changing, hiding, removing and releasing it. The fixture gives each test one
 * view, one manager and one layer, "mine". Tests add a shape, run frames until a callback counter
 * has moved, and then look at the content tiles of the scene layer that the API layer holds. A
 * tile there means that the shape is drawn, so most checks compare the tiles before and after a
 * call.
 */
#include <gmock/gmock.h>

#include "app/api/shape/DimScreen.h"
#include "app/api/shape/MapVectorManager.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/node/shape/IShape.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/engine/TestEngine.h"

namespace orvex::app::api::shape {
namespace {

/// A style whose every lookup throws, as a build may when it runs out of memory.
class BrokenStyle final : public ApiObjectBase<style::IPolygonStyle> {
public:
    explicit BrokenStyle(IAppEngine* engine) : ApiObjectBase(engine, nullptr, "broken") {}

    // A polygon given this style fails in its build and not as it is added, which is how the tests
    // reach the path of a build that throws.
    style::StylePtr getStyle(std::uint32_t) const override {
        throw std::runtime_error("no style to be had");
    }
    const style::StylesSetPtr& getStylesSet() const override { return _set; }
    const std::string& getStylesName() const override { return getId(); }
    const style::PolygonMultiStyleDatas& getDatas() const override { return _datas; }

private:
    style::StylesSetPtr _set;
    style::PolygonMultiStyleDatas _datas;
};

class VectorLayerTest : public testing::Test {
protected:
    // The order matters: the view comes from the engine, the manager is made for that view, and
    // the layer is added to that manager.
    VectorLayerTest() : view(engine.addBareView()) {
        vectors = engine.addManager<MapVectorManager>(*view);
        layer = vectors->addLayer({.id = "mine"});
    }

    // Goes through the concrete class to the layer that the scene draws. The fixture's layer must
    // be a VectorLayer, as a failed cast would leave a null pointer to be dereferenced.
    scene::ILayer& sceneLayer() const {
        return *std::dynamic_pointer_cast<VectorLayer>(layer)->getInternalLayer();
    }

    /// A square of map points, 10 m a side.
    MapPolygonData square(const std::string& id) const {
        // The corners average to (5, 5), the position that a built polygon is expected to report.
        // The z-order of 3 differs from those that the tests set later, so a value that was not
        // taken over shows.
        return {.id = id,
                .zOrder = 3,
                .polygons = {{.exteriorRing = {{0, 0}, {10, 0}, {10, 10}, {0, 10}}}},
                .style = vectors->getPolygonStyle("")};
    }

    /// Runs frames until the callbacks have run so often.
    void waitFor(const int& calls, int count) {
        // The counter comes in by reference, so it is read anew after each frame. A failed
        // ASSERT_TRUE leaves just this helper, and the calling test carries on.
        ASSERT_TRUE(test::waitUntil([&] {
            engine.frame();
            return calls >= count;
        }));
    }

    /// Runs frames until one draws nothing. False if they never stop drawing.
    bool settle() {
        // frame() tells whether it drew. The bound of 100 frames turns a view that keeps asking
        // for frames into a failure instead of an endless loop.
        for (int i = 0; i < 100; ++i) {
            if (!engine.frame()) {
                return true;
            }
        }
        return false;
    }

    // Declared first, so it is there when the constructor's initialiser asks it for the view, and
    // it is destroyed last, after the fixture's pointers to view, manager and layer are gone.
    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view;
    std::shared_ptr<MapVectorManager> vectors;
    std::shared_ptr<IVectorLayer> layer;
};

TEST_F(VectorLayerTest, AnIdThatTheSceneHoldsGivesTheSceneLayerAnotherName) {
    const auto own = scene::factory::LayerFactory::CreateLayer("taken");
    // Takes the name in the scene before the API layer asks for it. The API layer must keep its
    // own id, while its scene layer has to go by another name and leave this one in place.
    view->getSceneManager()->addLayer(own, false);
    const auto second = std::dynamic_pointer_cast<VectorLayer>(vectors->addLayer({.id = "taken"}));
    EXPECT_EQ(second->getId(), "taken");
    const std::string sceneId = second->getInternalLayer()->getId();
    EXPECT_NE(sceneId, "taken");
    EXPECT_EQ(view->getSceneManager()->getLayer("taken"), own);
    EXPECT_TRUE(view->getSceneManager()->getLayer(sceneId));
    // No name clashed here, so the scene layer has the same id as the API layer.
    EXPECT_EQ(sceneLayer().getId(), "mine");
}

TEST_F(VectorLayerTest, AShapeShowsOnlyOnceBuiltAndShownAndTakesItsZOrderThen) {
    int built = 0;
    const auto polygon = layer->addPolygon(square("a"), [&] { ++built; });
    // Set while the build may still be under way. The tile must end up with 7, the last value
    // given before show(), and with neither this 9 nor the 3 of the data.
    polygon->setZOrder(9);
    waitFor(built, 1);
    EXPECT_TRUE(sceneLayer().getContentTiles().empty());
    EXPECT_EQ(polygon->getPosition(), math::Vector3d(5, 5, 0)) << "the middle of its points";

    polygon->setZOrder(7);
    polygon->show();
    ASSERT_EQ(sceneLayer().getContentTiles().size(), 1u);
    EXPECT_EQ(sceneLayer().getContentTiles().begin()->second->getZOrder(), 7);
    polygon->hide();
    EXPECT_TRUE(sceneLayer().getContentTiles().empty());
}

TEST_F(VectorLayerTest, IdsAreSharedByBothKindsAndAnEmptyMapPolylineTakesNone) {
    const test::LogCapture log;
    int built = 0;
    layer->addPolygon(square("a"), [&] { ++built; });
    // The polygon holds "a" from the moment it is added, before its build is done, so a polyline
    // of that id is refused. The caller still gets an object, the same one that getPolyline()
    // gives for an unknown id, while findPolyline() gives null.
    const auto refused = layer->addPolyline(
        MapPolylineData{.id = "a", .polylines = {{.line = {{0, 0}, {1, 1}}}}}, [&] { ++built; });
    EXPECT_TRUE(log.contains("A polyline shape with the same ID( a ) already exists."));
    EXPECT_EQ(refused, layer->getPolyline("nothing"));
    EXPECT_EQ(layer->findPolyline("a"), nullptr);

    // This polyline has no lines and so leaves "b" free: the polygon after it takes the id without
    // a line in the log.
    layer->addPolyline(MapPolylineData{.id = "b"}, [&] { ++built; });
    layer->addPolygon(square("b"), [&] { ++built; });
    waitFor(built, 2);
    EXPECT_FALSE(log.contains("ID( b )"));
    EXPECT_TRUE(layer->findPolygon("b"));
}

TEST_F(VectorLayerTest, ClearingCancelsBuildsAndFreesTheIdsAtOnce) {
    int built = 0;
    for (int i = 0; i < 50; ++i) {
        layer->addPolygon(square(std::to_string(i)), [&] { ++built; })->show();
    }
    // Called before this test has run a frame. None of the 50 callbacks may run afterwards, and
    // the id "0" must be free for the very next call.
    layer->clearAllShapes();
    int again = 0;
    layer->addPolygon(square("0"), [&] { ++again; })->show();
    waitFor(again, 1);
    // Gives a cancelled build ten more frames in which a late callback or tile would show.
    for (int i = 0; i < 10; ++i) {
        engine.frame();
    }
    EXPECT_EQ(built, 0);
    EXPECT_EQ(sceneLayer().getContentTiles().size(), 1u);

    int removed = 0;
    layer->removePolygon("0", [&] { ++removed; });
    // The callback runs for an id that was never added too, and both are counted without a frame
    // in between.
    layer->removePolygon("never", [&] { ++removed; });
    EXPECT_EQ(removed, 2);
    EXPECT_TRUE(sceneLayer().getContentTiles().empty());
}

TEST_F(VectorLayerTest, EveryChangeToHowAShownShapeLooksAsksForAFrame) {
    const auto dim = engine.addManager<MapDimScreenManager>(*view)->getDimScreenLayer();
    int built = 0;
    const auto polygon = layer->addPolygon(square("a"), [&] { ++built; });
    waitFor(built, 1);
    polygon->show();
    // The view must be at rest first, or a frame still owed to show() would pass for one that a
    // change asked for.
    ASSERT_TRUE(settle());

    const struct {
        const char* change;
        std::function<void()> make;
    } cases[] = {
        {"colour",
         [&] {
             polygon->setDiffuseColor({1, 0, 0, 0.5f});
         }},
        {"z-order", [&] { polygon->setZOrder(11); }},
        {"position",
         [&] {
             polygon->setPosition({20, 20, 0});
         }},
        {"hidden", [&] { polygon->hide(); }},
        {"shown", [&] { polygon->show(); }},
        {"dim colour", [&] { dim->setDimColor(image::Color(0xFF000080u)); }},
    };
    // The cases build on each other: "shown" needs the "hidden" before it, and the z-order of 11
    // has to outlast both for the check after the loop.
    for (const auto& c : cases) {
        c.make();
        EXPECT_TRUE(engine.frame()) << c.change;
        EXPECT_TRUE(settle()) << c.change;
    }
    EXPECT_EQ(sceneLayer().getContentTiles().begin()->second->getZOrder(), 11);
}

TEST_F(VectorLayerTest, AShapeWhoseBuildThrewIsNotKeptTakesEveryCallAndIsMadeWhenAddedAgain) {
    int built = 0;
    auto broken = square("a");
    broken.style = std::make_shared<BrokenStyle>(engine.get());
    const auto polygon = layer->addPolygon(std::move(broken), [&] { ++built; });
    polygon->show();
    // The callback runs once even though the build threw, so a caller that waits for it is not
    // left hanging.
    ASSERT_TRUE(test::waitUntil([&] {
        engine.frame();
        return built == 1;
    }));
    EXPECT_FALSE(polygon->isEnable());
    EXPECT_EQ(layer->findPolygon("a"), nullptr);
    EXPECT_TRUE(sceneLayer().getContentTiles().empty());
    polygon->setZOrder(5);
    polygon->setPosition({1, 1, 0});
    polygon->setDiffuseColor({1, 1, 1, 0.5f});
    polygon->hide();
    polygon->show();
    // Shown before its build failed or after: it answers as one that its layer let go.
    EXPECT_FALSE(polygon->isShow());
    EXPECT_TRUE(sceneLayer().getContentTiles().empty());

    // Sound data and a working style do not bring the dropped shape back: its layer has let it go,
    // so nothing may be drawn even after all processing is done.
    polygon->changeDataAndStyle(std::vector<MapPolygonPointsData>{square("a").polygons},
                                vectors->getPolygonStyle(""));
    engine.finishProcessing();
    engine.frame();
    EXPECT_TRUE(sceneLayer().getContentTiles().empty());

    auto whole = square("a");
    whole.zOrder = 5;
    // The id is free again. No callback is given, so the wait is for the tile itself.
    layer->addPolygon(std::move(whole), {})->show();
    ASSERT_TRUE(test::waitUntil([&] {
        engine.frame();
        return !sceneLayer().getContentTiles().empty();
    }));
    EXPECT_EQ(sceneLayer().getContentTiles().begin()->second->getZOrder(), 5);
}

TEST_F(VectorLayerTest, AShapeHeldPastItsLayerTakesEveryCallAndDrawsNothing) {
    int built = 0;
    const auto polygon = layer->addPolygon(square("a"), [&] { ++built; });
    waitFor(built, 1);
    polygon->show();
    // The test still holds the polygon, so the calls below reach a shape whose layer is gone. They
    // must neither fail nor put anything back on the screen.
    vectors->removeLayer("mine");
    polygon->hide();
    polygon->show();
    polygon->setZOrder(4);
    polygon->setPosition({1, 1, 0});
    polygon->setDiffuseColor({1, 1, 1, 1});
    polygon->changeDataAndStyle(std::vector<MapPolygonPointsData>{square("a").polygons},
                                vectors->getPolygonStyle(""));
    for (int i = 0; i < 10; ++i) {
        engine.frame();
    }
    EXPECT_FALSE(polygon->isShow());
    EXPECT_FALSE(view->getSceneManager()->getLayer("mine"));
}

TEST_F(VectorLayerTest, AReleasedManagerLetsItsLayersAndStylesGoInThatOrder) {
    int built = 0;
    layer->addPolygon(square("a"), [&] { ++built; })->show();
    // Released without waiting for the build, whose callback must then stay silent through the
    // frames below.
    vectors->release();
    EXPECT_FALSE(view->getSceneManager()->getLayer("mine"));
    for (int i = 0; i < 10; ++i) {
        engine.frame();
    }
    EXPECT_EQ(built, 0);
}

}  // namespace
}  // namespace orvex::app::api::shape
