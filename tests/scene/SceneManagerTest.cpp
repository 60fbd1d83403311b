/*
 * Checks a scene's layers from three sides: which layer the manager finds, draws or treats as
 * terrain, which pixels a mesh leaves in the picture, and which square a touch hits. The tests
 * share a fixture that owns one map view and fills it with layers of one square each. Drawing
 * comes before looking at the result: collected renderables, pictures and picks are all read after
 * a draw or a frame. The fixture is built anew for each test, so layers and pickers do not carry
 * over.
 */
#include <gtest/gtest.h>

#include <array>

#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/factory/EffectFactory.h"
#include "graphics/gles/EffectTechnique.h"
#include "graphics/renderable/IRenderable.h"
#include "math/intersection/Ray.h"
#include "physics/pick/Collisions.h"
#include "physics/pick/Picker.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/traverser/IShapeCollector.h"
#include "support/map/MapView.h"
#include "support/map/PickableShapes.h"
#include "support/math/Matchers.h"

namespace orvex::scene {

namespace {

using physics::ICollisions;
using physics::pick::Collisions;
using physics::pick::NearestAndLayerOrderPicker;
using physics::pick::NearestPicker;
using test::IsNear;

/// A camera 10 above the origin, and layers of squares below it.
class LayeredScene : public testing::Test {
protected:
    // From a height of 10, a square at height z lies 10 - z away from the camera: one at z = 1 is
    // 9 away, one at z = 5 is 5 away.
    LayeredScene() { _map.lookAt({}, 10); }

    std::shared_ptr<ILayer> addLayer(const std::string& id, const std::string& squareId, float z,
                                     bool isTerrainLayer = false) {
        const auto layer = factory::LayerFactory::CreateLayer(id);
        _map.scene().addLayer(layer, isTerrainLayer);
        layer->setVisible(true);
        layer->setEnable(true);
        // The square is stored under the default tile key, and the tests use the same `{}` to
        // fetch it with `getContentTiles().at({})` or to take it out with `removeShape({})`.
        layer->addShape({}, test::makePickableShape({test::makeSquareChunk(squareId, 1, z)}));
        return layer;
    }

    /// The layer and the id that a touch in the middle of the view hits.
    static std::string touch(physics::IPicker& picker, const std::vector<std::string>& layerIds) {
        // Among equal candidates the picker decides, so only collision 0 is read. The last
        // argument is the code that a pick event would carry, which does not matter here.
        const auto& hits = picker.pickScreenPoint({400, 300}, layerIds, 0);
        return hits->getCollisionCount() == 0 ? "nothing"
                                              : hits->getLayer() + "/" + hits->getCollision(0)->id;
    }

    /// A technique of one pass that draws the layer "squares" in plain red.
    void drawSquaresRed() {
        graphics::device::IGraphicsDevice& device = _map.gl().device();
        device.addVertexShader("plain",
                               "attribute vec3 a_position; uniform mat4 u_mvp;"
                               "void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }");
        device.addFragmentShader("red", "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }");
        const auto technique = std::make_shared<graphics::effect::EffectTechnique>();
        technique->addRenderPass(std::make_shared<graphics::effect::RenderPass>());
        _map.view().setEffectTechnique(technique);
        const auto pass = graphics::factory::EffectFactory::CreateEffectPass(_map.view(), "squares",
                                                                             "plain", "red");
        // The pass finds its layer by id, so the tests can call this before they add "squares".
        pass->addLayerInfo({"squares", 0});
        technique->addPass(pass, 0);
    }

    test::MapView _map;
};

using SceneManager = LayeredScene;
using Picker = LayeredScene;

TEST_F(SceneManager, OfTwoLayersWithOneIdTheFirstIsDrawnAndTheSecondIsManaged) {
    const auto first = addLayer("twin", "first", 0);
    const auto second = addLayer("twin", "second", 0);
    _map.draw();
    // The two lookups disagree on purpose: the view keeps the collector of the layer that came
    // first, while the manager's entry for the id goes to the one added last.
    EXPECT_EQ(_map.view().getShapeCollector("twin"), first->getShapeCollector());
    EXPECT_EQ(_map.scene().getLayer("twin"), second);

    // This works through the manager's entries, so the first twin, which no entry stands for any
    // more, stays enabled.
    _map.scene().disableAllLayer();
    EXPECT_TRUE(first->getEnable());
    EXPECT_FALSE(second->getEnable());

    _map.scene().removeLayer("twin");
    _map.draw();
    EXPECT_EQ(_map.scene().getLayer("twin"), nullptr);
    // Removing by id took away the second twin only. The one renderable left belongs to the first,
    // which is still drawn though the manager no longer finds it.
    EXPECT_EQ(_map.view().getCollectedRenderables("twin").size(), 1u);

    // Unlike removal by id, this reaches the first twin as well, and the terrain with it.
    _map.scene().removeAllLayer();
    _map.draw();
    EXPECT_EQ(_map.scene().getTerrain(), nullptr);
    EXPECT_TRUE(_map.view().getCollectedRenderables("twin").empty());
}

TEST_F(SceneManager, OnlyRemovingTheTerrainLayerClearsIt) {
    EXPECT_EQ(_map.terrain().getTerrainLayer()->getId(), "terrain");
    const auto ground = addLayer("ground", "a", 0, true);
    addLayer("other", "b", 0);
    // The terrain layer shares the view's content manager.
    EXPECT_EQ(ground->getContentManager(), _map.view().getContentManager());

    _map.scene().removeLayer("other");
    _map.scene().removeLayer("unknown");
    EXPECT_EQ(_map.terrain().getTerrainLayer(), ground);
    _map.scene().removeLayer(_map.scene().getLayer("ground"));
    EXPECT_EQ(_map.terrain().getTerrainLayer(), nullptr);
}

TEST_F(SceneManager, ADrawnShapeIsExactToThePixelFarFromTheOrigin) {
    using graphics::BufferUsageType;
    graphics::device::IGraphicsDevice& device = _map.gl().device();
    drawSquaresRed();

    // Each vertex has five floats, three for the position and two for the texture; those not
    // written here are zero, so the square lies at z = 0.
    const float corners[][5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::uint16_t order[] = {0, 1, 2, 0, 2, 3};
    const auto vertices = device.createVertexBuffer(
        graphics::buffer::VertexComponentPreset::GetPT(), BufferUsageType::StaticDraw, 4);
    const auto indices =
        device.createIndexBuffer(graphics::DataType::UInt16, BufferUsageType::StaticDraw, 6);
    vertices->uploadElements(corners);
    indices->uploadElements(order);

    const auto shape = addLayer("squares", "", 0)->getContentTiles().at({});
    IMesh& mesh = *shape->getMeshes()[0];
    mesh.setVertices(vertices);
    mesh.setIndices(indices);
    mesh.getRenderables()[0]->setIndexLength(6);
    EXPECT_EQ(mesh.getVertices(graphics::buffer::VertexSemantic::Uv), vertices);
    // The preset holds positions and texture coordinates, so asking for a semantic that the buffer
    // lacks gives null.
    EXPECT_EQ(mesh.getVertices(graphics::buffer::VertexSemantic::Normal), nullptr);

    // A pixel is a centimetre, where a float has steps of a metre.
    shape->setPosition({14135126.25, 4518366.5, 0});
    shape->updateTransform();
    // At this height 100 pixels show one unit. The square starts 0.25 right of the middle (400,
    // 300) and 0.5 above it, so it covers columns 425 to 524 and rows 150 to 249, the corners
    // checked below. With x rounded to a float, 14135126.25 would become 14135126 and the square
    // would move 25 pixels to the left.
    _map.lookAt({14135126.0, 4518366.0}, 4 * std::sqrt(3.0));
    _map.frame();

    const test::Picture picture = _map.gl().picture();
    constexpr std::uint32_t kRed = 0xFF0000FF;
    EXPECT_EQ(picture.count(kRed), 100 * 100);
    EXPECT_THAT(picture.at(425, 150), test::IsColor(kRed));
    EXPECT_THAT(picture.at(524, 249), test::IsColor(kRed));
}

TEST_F(SceneManager, AMeshDrawsTheBuffersThatItWasGivenLast) {
    using graphics::BufferUsageType;
    graphics::device::IGraphicsDevice& device = _map.gl().device();
    drawSquaresRed();

    const auto square = [&](float side) {
        const float corners[][5] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        auto vertices = device.createVertexBuffer(graphics::buffer::VertexComponentPreset::GetPT(),
                                                  BufferUsageType::StaticDraw, 4);
        vertices->uploadElements(corners);
        return vertices;
    };
    const auto order = [&](std::array<std::uint16_t, 6> indices) {
        auto buffer =
            device.createIndexBuffer(graphics::DataType::UInt16, BufferUsageType::StaticDraw, 6);
        buffer->uploadElements(indices);
        return buffer;
    };
    const auto whole = square(1);
    const auto half = square(0.5f);
    const auto quad = order({0, 1, 2, 0, 2, 3});
    // The same triangle twice keeps the count at six, so the index length set on the renderable
    // stays right while only half of the square is covered.
    const auto triangle = order({0, 1, 2, 0, 1, 2});

    IMesh& mesh = *addLayer("squares", "", 0)->getContentTiles().at({})->getMeshes()[0];
    mesh.setVertices(whole);
    mesh.setIndices(quad);
    mesh.getRenderables()[0]->setIndexLength(6);
    _map.lookAt({0.5, 0.5}, 4 * std::sqrt(3.0));
    constexpr std::uint32_t kRed = 0xFF0000FF;
    const auto drawn = [&] {
        _map.draw();
        return _map.gl().picture().count(kRed);
    };
    // The side of 1 gives 100 pixels, and the side of 0.5 below gives 50.
    EXPECT_EQ(drawn(), 100 * 100);

    // The buffers replaced live on, so nothing but the mesh tells a draw that they are replaced.
    mesh.setVertices(half);
    EXPECT_EQ(drawn(), 50 * 50);
    mesh.setIndices(triangle);
    // Half of 2500 is 1250. The slanted edge crosses about one pixel in each of the 50 rows, and
    // the tolerance leaves room for whichever way those fall.
    EXPECT_NEAR(drawn(), 50 * 50 / 2, 50);
    mesh.setVertices(whole);
    EXPECT_NEAR(drawn(), 100 * 100 / 2, 100);
}

TEST_F(Picker, ChoosesByDistanceOrByLayerOrder) {
    addLayer("first", "at 9", 1);
    addLayer("second", "at 5", 5);
    addLayer("third", "at 5 too", 5);
    _map.draw();
    const std::vector<std::string> layers{"unknown", "first", "second", "third"};

    NearestPicker nearest(_map.view());
    NearestAndLayerOrderPicker ordered(_map.view());
    // "second" and "third" are equally near, and the one named earlier in the list wins. The
    // unknown id is passed over.
    EXPECT_EQ(touch(nearest, layers), "second/at 5");
    EXPECT_EQ(touch(ordered, layers), "first/at 9");
    // Without comparing layers, the nearest picker too settles for the first listed layer that is
    // hit, though its square is 9 away and not 5.
    nearest.setComareLayer(false);
    EXPECT_EQ(touch(nearest, layers), "first/at 9");

    _map.scene().getLayer("first")->setCollisionable(false);
    EXPECT_EQ(touch(ordered, layers), "second/at 5");
    EXPECT_EQ(touch(ordered, {"first"}), "nothing");
}

TEST_F(Picker, AnnouncesAHitOnItsLayerWithTheCodeOfThePick) {
    const auto layer = addLayer("roofs", "roof", 4);
    _map.draw();
    std::vector<int> codes;
    const auto kept = std::make_shared<Collisions>(1);
    const auto listener = layer->subscribe(
        physics::pick::PickEventType::Pick,
        [&](const base::event::Event& event, const std::shared_ptr<base::object::IObject>& hits) {
            codes.push_back(event.detail);
            // The event hands over a plain object, so it is cast to collisions first, and the copy
            // lets the test look at the hits after later picks.
            kept->copyFrom(std::dynamic_pointer_cast<ICollisions>(hits));
        });

    NearestPicker picker(_map.view());
    EXPECT_TRUE(kept->compare(picker.pickScreenPoint({400, 300}, "roofs", 7)));
    // A miss at the corner fires no event, so `kept` still holds the hit of code 7 and differs
    // from this empty result.
    EXPECT_FALSE(kept->compare(picker.pickScreenPoint({0, 0}, "roofs", 8)));
    picker.setFireEvent(false);
    // This touch would hit the roof again, but with events off the code 9 must not reach the
    // listener.
    picker.pickScreenPoint({400, 300}, "roofs", 9);

    EXPECT_THAT(codes, testing::ElementsAre(7));
    EXPECT_THAT(kept->getCollision(0)->point, IsNear(0, 0, 4, 1e-9));
    EXPECT_THAT(kept->getScreenPoint(), IsNear(400, 300, 1e-9));
    // The copy was made for one collision, so a count of two is refused, and index 1 lies past its
    // only entry.
    EXPECT_THROW(kept->setCollisionCount(2), std::logic_error);
    EXPECT_THROW(kept->getCollision(1), std::out_of_range);
}

TEST_F(Picker, SurvivesChangesSinceTheLastFrame) {
    const auto removed = addLayer("removed", "still on screen", 1);
    const auto emptied = addLayer("emptied", "gone", 2);
    const auto bare = addLayer("bare", "without a model", 3);
    _map.draw();

    // No draw follows these changes, so the picker works on what the last frame collected. The
    // removed square is the farthest of the three, at 9 against 8 and 7, so a hit on either of the
    // others would have won; a reset mesh and one without a physics model must be passed over
    // without failing.
    removed->removeShape({});
    emptied->getContentTiles().at({})->getMeshes()[0]->reset();
    bare->getContentTiles().at({})->getMeshes()[0]->setPhysicsModel(nullptr);
    NearestPicker picker(_map.view());
    EXPECT_EQ(touch(picker, {"removed", "emptied", "bare"}), "removed/still on screen");
}

}  // namespace

}  // namespace orvex::scene
