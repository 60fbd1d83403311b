/*
 * Checks how physics models turn a ray or a touch into a hit on a mesh. Triangle models test world
 * rays against the triangles of the chunks, the plane model hits the ground, and pixel models look
 * a screen point up in a tree of GUI components or sprites. Tests fill a shape's mesh with chunks,
 * query the model of that mesh and compare the reported id, point and distance. For GUI items,
 * chunks and renderables must be added before the root is set, since the tree is laid out from
 * them.
 */
#include "physics/PhysicsModel.h"

#include <gtest/gtest.h>

#include "graphics/renderable/IRenderable.h"
#include "math/Algebra.h"
#include "math/intersection/Ray.h"
#include "physics/bvh/GuiBVHNode.h"
#include "physics/factory/BoundFactory.h"
#include "physics/factory/PhysicsFactory.h"
#include "physics/pick/Collision.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "support/map/MapView.h"
#include "support/map/PickableShapes.h"
#include "support/math/Matchers.h"

namespace orvex::physics {

namespace {

using bound::BoundType;
using factory::BoundFactory;
using factory::PhysicsFactory;
using graphics::effect::EffectParameterType;
using scene::factory::ShapeFactory;
using test::IsNear;
using test::makeChunk;
using test::makePickableShape;
using test::makeSquareChunk;

math::Rayd rayDownFrom(const math::Vector3d& origin) {
    return {origin, {0, 0, -1}};
}

// Asks the model of the shape's first mesh. The collision is passed on only after a hit, so
// callers do not read the fields of a miss.
std::optional<Collision> intersect(const scene::IShape& shape, const math::Rayd& ray) {
    Collision hit;
    if (!shape.getMeshes().front()->getPhysicsModel()->intersectRay(&hit, ray)) {
        return std::nullopt;
    }
    return hit;
}

TEST(Chunk, BoundAddsTheFourthComponentToTheHeight) {
    // The first vertex has a height of 1 + 2 = 3 and the second of 0, so the box runs from 0 to 3
    // in z.
    const auto chunk = makeChunk("a", {{0, 0, 1, 2}, {4, 5, 0, 0}}, {});
    EXPECT_THAT(chunk->getBound()->getMin(), IsNear(0, 0, 0, 1e-6));
    EXPECT_THAT(chunk->getBound()->getMax(), IsNear(4, 5, 3, 1e-6));
}

TEST(Chunk, ResetForgetsTagsAndNameButKeepsTheId) {
    const auto chunk = makeSquareChunk("a", 1, 0);
    chunk->setName("name");
    chunk->setTagInfo(7, "first");
    chunk->setTagInfo(7, "second");
    EXPECT_EQ(chunk->getTagInfo(7), "second");

    chunk->reset();
    EXPECT_EQ(chunk->getTagInfo(7), "");
    EXPECT_EQ(chunk->getName(), "");
    EXPECT_EQ(chunk->getId(), "a");
    EXPECT_EQ(chunk->getVertices().size(), 4u);
}

TEST(Chunk, SharedVerticesAreClearedForEveryChunk) {
    const auto vertices = std::make_shared<chunk::ChunkVertices>(3);
    chunk::ChunkIndices indices{0, 1, 2};
    const auto bound = BoundFactory::CreateBoundingVolume(BoundType::Largest);
    // The call takes the indices out of the caller's vector, which is empty afterwards, whereas
    // the vertices stay shared. Clearing them through one chunk therefore empties the other as
    // well.
    const auto first = ShapeFactory::CreateSharedVerticesChunk(vertices, &indices, bound);
    const auto second = ShapeFactory::CreateSharedVerticesChunk(vertices, &indices, bound);
    EXPECT_EQ(first->getIndices().size(), 3u);
    EXPECT_TRUE(indices.empty());

    first->clearVertices();
    EXPECT_TRUE(second->getVertices().empty());
}

TEST(TrianglesModel, ReportsTheNearestHitInWorldCoordinates) {
    // The nearest square is listed in the middle, so a search that kept its first or last hit
    // would fail.
    const auto shape =
        makePickableShape({makeSquareChunk("floor", 2, 0), makeSquareChunk("roof", 2, 3),
                           makeSquareChunk("cellar", 2, -1)});
    shape->setPosition({10, 0, 0});
    shape->setScale({2, 2, 2});
    shape->updateTransform();

    // At a scale of 2 the roof lies at z = 6, which is 94 below the ray's start. The squares reach
    // from x = 6 to 14, so the ray at 14.1 misses. A square has only four vertices, so 3, 4, 5 are
    // places in its index list, those of the second triangle.
    const auto hit = intersect(*shape, rayDownFrom({9, 2, 100}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, "roof");
    EXPECT_THAT(hit->point, IsNear(9, 2, 6, 1e-6));
    EXPECT_DOUBLE_EQ(hit->distance, 94);
    EXPECT_THAT(hit->indices, testing::ElementsAre(3, 4, 5));
    EXPECT_FALSE(intersect(*shape, rayDownFrom({14.1, 0, 100})));
}

TEST(TrianglesModel, PassesOverTrianglesThatTheListsDoNotHold) {
    const chunk::ChunkVertices vertices{{-1, -1, 0, 0}, {1, -1, 0, 0}, {0, 1, 0, 0}};
    const struct {
        chunk::ChunkIndices indices;
        bool hit;
    } cases[] = {
        {{0, 1, 65535}, false},
        {{0, 1}, false},
        {{3, 1, 2, 0, 1, 2, 0}, true},
    };
    for (const auto& c : cases) {
        const auto shape = makePickableShape({makeChunk("a", vertices, c.indices)});
        EXPECT_EQ(intersect(*shape, rayDownFrom({0, 0, 5})).has_value(), c.hit) << c.indices.size();
    }
}

TEST(TrianglesModel, AnEmptyChunkDoesNotStretchTheBound) {
    const auto shape = makePickableShape({makeChunk("empty", {}, {}), makeSquareChunk("a", 1, 7)});
    EXPECT_THAT(shape->getMeshes()[0]->getPhysicsModel()->getBound()->getMax(),
                IsNear(1, 1, 7, 1e-6));
}

TEST(PhysicsModel, MissesWithoutARootOrOnceItsMeshIsGone) {
    Collision hit;
    const math::Rayd ray = rayDownFrom({0, 0, 5});
    for (const auto type : {PhysicsModelType::Triangles, PhysicsModelType::Pixel}) {
        EXPECT_FALSE(
            PhysicsFactory::CreatePhysicsModel(type, BoundType::Largest)->intersectRay(&hit, ray));
    }
    auto shape = makePickableShape({makeSquareChunk("a", 1, 0)});
    const auto model = shape->getMeshes()[0]->getPhysicsModel();
    // This drops the shape while the test still holds the model, so the model outlives its mesh
    // and has to report a miss instead of reading it.
    shape.reset();
    EXPECT_FALSE(model->intersectRay(&hit, ray));
    EXPECT_THROW(PhysicsFactory::CreatePhysicsModel(PhysicsModelType{2}, BoundType::Largest),
                 std::logic_error);
}

TEST(XYPlaneModel, HitsTheGroundUpToTheFarDistance) {
    const auto shape = makePickableShape({makeChunk("", {}, {})});
    shape->getMeshes()[0]->setPhysicsModel(std::make_shared<XYPlanePhysicsModel>());
    // From a height of 100, a far distance of exactly 100 still hits and 50 does not. A level ray
    // has no crossing, and one that points up reports the plane behind it with a distance of -100.
    const struct {
        math::Vector3d direction;
        double far;
        std::optional<double> distance;
    } cases[] = {
        {{0, 0, -1}, 100, 100},
        {{0, 0, -1}, 50, std::nullopt},
        {{1, 0, 0}, 1e9, std::nullopt},
        {{0, 0, 1}, 100, -100},
    };
    for (const auto& c : cases) {
        math::Rayd ray({0, 0, 100}, c.direction);
        ray.farDistance = c.far;
        const auto hit = intersect(*shape, ray);
        ASSERT_EQ(hit.has_value(), c.distance.has_value());
        if (hit) {
            EXPECT_EQ(hit->id, "terrain");
            EXPECT_EQ(hit->distance, *c.distance);
            EXPECT_THAT(hit->point, IsNear(0, 0, 0, 1e-6));
        }
    }
}

/// An item that is laid out in pixels, and a finger on it.
class ScreenItem : public testing::Test {
protected:
    ScreenItem() { _shape->addMesh(_mesh); }

    /// Adds a component with the next six indices.
    void addBox(const std::string& id, float left, float top, float right, float bottom) {
        const auto chunk = makeChunk(id, {{left, top, 0, 0}, {right, bottom, 0, 0}}, {});
        chunk->setIndexOffset(6 * _mesh->getChunkCount());
        chunk->setIndexLength(6);
        _mesh->addChunk(chunk);
    }

    /// Adds the renderable of a top-level component, which draws `count` chunks from `first` on.
    void addRenderable(std::uint32_t first, std::uint32_t count,
                       math::Vector4f translationAndScale = {0, 0, 1, 1}) {
        const auto renderable = ShapeFactory::CreateRenderable();
        renderable->setIndexOffset(6 * first);
        renderable->setIndexLength(6 * count);
        renderable->setParameter(EffectParameterType::PixelTranslationScale, translationAndScale);
        renderable->setParameter(EffectParameterType::PixelRotation, {0, 0, 0, 1});
        _mesh->addRenderable(renderable);
    }

    // The root goes into the model before the model goes to the mesh.
    void setRoot(const std::shared_ptr<IBoundingVolumeHierachy>& root) {
        const auto model = PhysicsFactory::CreatePixelModel(BoundType::Largest);
        model->setRoot(root);
        _mesh->setPhysicsModel(model);
    }

    // The start indices name the chunks that begin a top-level component and are handed over
    // before the root is put to use. A layout that cannot be built throws from here, not from a
    // later touch.
    template <class Node = bvh::GuiBVHNode>
    void buildGui(std::vector<int> rootStartIndices) {
        const auto root = std::make_shared<Node>(
            _map.view(), BoundFactory::CreateBoundingVolume(BoundType::AxisAlignedBox));
        root->setRootStartIndex(std::move(rootStartIndices));
        setRoot(root);
    }

    // Only the screen point is set, as the pixel models find the component by it.
    std::string touch(double x, double y) const {
        math::Rayd ray;
        ray.screenPoint = {x, y};
        const auto hit = intersect(*_shape, ray);
        return hit ? hit->id : "nothing";
    }

    test::MapView _map;
    std::shared_ptr<scene::IShape> _shape = ShapeFactory::CreateShape();
    std::shared_ptr<scene::IMesh> _mesh = ShapeFactory::CreateMesh();
};

TEST_F(ScreenItem, TheInnermostDrawnComponentIsHit) {
    addBox("panel", 0, 0, 100, 100);
    addBox("group", 0, 0, 50, 50);
    addBox("button", 10, 10, 20, 20);
    addBox("sibling", 60, 60, 90, 90);
    // The fifth chunk has indices 24 to 29, while the renderable draws 0 to 23. It therefore takes
    // no touches, and (70, 10) falls to the panel behind it.
    addBox("hidden", 60, 0, 90, 30);
    addRenderable(0, 4);
    buildGui({0});

    EXPECT_EQ(touch(15, 15), "button");
    EXPECT_EQ(touch(40, 40), "group");
    EXPECT_EQ(touch(70, 70), "sibling");
    EXPECT_EQ(touch(70, 10), "panel");
    EXPECT_EQ(touch(101, 50), "nothing");
}

TEST_F(ScreenItem, OfOverlappingComponentsTheNearestCentreWins) {
    addBox("left", 0, 0, 60, 20);
    addBox("right", 40, 0, 100, 20);
    addRenderable(0, 2);
    buildGui({0});

    // The centres are at x = 30 and x = 70. At 45 they are 15 and 25 away, so "left" wins; at 55
    // it is the other way round. At 50 both are 20 away, and the first one added wins.
    EXPECT_EQ(touch(45, 10), "left");
    EXPECT_EQ(touch(55, 10), "right");
    EXPECT_EQ(touch(50.5, 10), "right");  // 20 whole pixels from one centre, 19 from the other.
    EXPECT_EQ(touch(50, 10), "left");
}

TEST_F(ScreenItem, EachTopLevelComponentIsHitWhereItsOwnRenderablePutsIt) {
    addBox("first", 0, 0, 100, 100);
    addBox("second", 0, 0, 50, 50);
    addBox("inside", 10, 10, 20, 20);    // Also inside the box of "first".
    addBox("outside", 120, 0, 140, 20);  // Inside neither.
    addRenderable(0, 1);
    // Points of this component end up at 300 + 2x and 2y. "inside" thus covers 320 to 340 by 20 to
    // 40, and "outside" covers 540 to 580 by 0 to 40, where it is hit though no parent box holds
    // it.
    addRenderable(1, 3, {300, 0, 2, 2});
    buildGui({0, 1});

    EXPECT_EQ(touch(15, 15), "first");
    EXPECT_EQ(touch(330, 30), "inside");
    EXPECT_EQ(touch(390, 90), "second");
    EXPECT_EQ(touch(560, 20), "outside");
}

/// Walks the hierarchy for the first innermost component under the touch, as a caller that wants
/// no ranking does.
class FirstHitProbe final : public bvh::BilboardGuiBvhNode {
public:
    using BilboardGuiBvhNode::BilboardGuiBvhNode;

    // Takes the components in their stored order and returns at the first hit, without comparing
    // distances to centres. The ray position is worked out once and shared by the checks.
    std::optional<Collision> firstHit(const math::Rayd& ray) const {
        const math::Vector3d rayPosition = _getRayPosition(ray);
        Collision hit;
        for (const Component& component : _getComponents()) {
            if (_doIntersectRay(component, &hit, rayPosition, ray)) {
                return hit;
            }
        }
        return std::nullopt;
    }

private:
    // Hands the touch on in plain screen pixels, so the boxes are hit at their layout coordinates
    // wherever the item's position projects.
    math::Vector3d _getRayPosition(const math::Rayd& ray) const override {
        return {ray.screenPoint, 0.0};
    }
};

TEST_F(ScreenItem, TheFirstHitWalkTakesTheFirstInnermostDrawnComponent) {
    // The position does not move the boxes for this probe, but it is what the hit point and the
    // distance are measured with further down.
    _shape->setPosition({0, 0, 30});
    addBox("left", 0, 0, 60, 20);
    addBox("left button", 50, 5, 58, 15);
    addBox("right", 40, 0, 100, 20);
    addBox("hidden", 0, 30, 20, 40);
    addRenderable(0, 3);
    const auto probe = std::make_shared<FirstHitProbe>(
        _map.view(), BoundFactory::CreateBoundingVolume(BoundType::AxisAlignedBox));
    probe->setRootStartIndex({0});
    setRoot(probe);

    const auto idAt = [&](double x, double y) -> std::string {
        math::Rayd ray({0, 40, 30}, {0, 0, -1});
        ray.screenPoint = {x, y};
        const auto hit = probe->firstHit(ray);
        return hit ? hit->chunk->getId() : "nothing";
    };
    // The ranking walk prefers "right" here, whose centre is nearer; the first-hit walk stops at
    // the first component that holds the touch, and goes down into it.
    EXPECT_EQ(touch(55, 2), "right");
    EXPECT_EQ(idAt(55, 2), "left");
    EXPECT_EQ(idAt(55, 10), "left button");
    EXPECT_EQ(idAt(80, 10), "right");
    EXPECT_EQ(idAt(10, 35), "nothing");  // Outside what its renderable draws.
    EXPECT_EQ(idAt(101, 10), "nothing");

    math::Rayd ray({0, 40, 30}, {0, 0, -1});
    ray.screenPoint = {10, 10};
    const auto hit = probe->firstHit(ray);
    ASSERT_TRUE(hit);
    EXPECT_THAT(hit->point, IsNear(math::Vector3d(0, 0, 30)));
    EXPECT_DOUBLE_EQ(hit->distance, 40.0);  // From the ray's origin to the item's position.
}

TEST_F(ScreenItem, ABillboardIsHitAroundWhereItsPositionProjects) {
    // The map looks at the item's own position. The pin's box reaches 30 pixels up from where that
    // projects, so it holds the touch at y = 280, while y = 305 is already below the anchor.
    _map.lookAt({1000, 2000}, 500);
    _shape->setPosition({1000, 2000, 0});
    addBox("pin", -10, -30, 10, 0);
    addRenderable(0, 1);
    buildGui<bvh::BilboardGuiBvhNode>({0});

    EXPECT_EQ(touch(400, 280), "pin");
    EXPECT_EQ(touch(400, 305), "nothing");
}

TEST_F(ScreenItem, ABadLayoutThrowsSomethingThatCanBeCaught) {
    addBox("far away", 20000, 0, 20010, 10);
    EXPECT_THAT([&] { buildGui({0}); },
                testing::ThrowsMessage<std::logic_error>("chunk is not exist."));
    // Only chunk 0 exists, so a root that starts at chunk 1 is out of range.
    EXPECT_THROW(buildGui({1}), std::out_of_range);
}

TEST_F(ScreenItem, TheLastOfOverlappingSpritesIsHit) {
    _shape->setPosition({100, 100, 0});
    // The first vertex shifts the sprite and the second holds its box. With the item at (100,
    // 100), "below" covers x from 80 to 120 and "above" from 110 to 150, so both hold the touch at
    // 115 and the later one wins.
    _mesh->addChunk(makeChunk("below", {{0, 0, 0, 0}, {-20, 0, 20, 40}}, {}));
    _mesh->addChunk(makeChunk("above", {{30, 0, 0, 0}, {-20, 0, 20, 40}}, {}));
    // A chunk with a single vertex has no box. Coming last, it would be the first choice if it
    // could be hit, so the touches below also show that it is passed over.
    _mesh->addChunk(makeChunk("without a box", {{0, 0, 0, 0}}, {}));
    setRoot(PhysicsFactory::CreateBVH(_map.view(), bvh::BVHType::Sprite, BoundType::Largest));

    EXPECT_EQ(touch(90, 70), "below");
    EXPECT_EQ(touch(115, 70), "above");
    EXPECT_EQ(touch(90, 105), "nothing");  // The box reaches up from the anchor.
    EXPECT_THROW(PhysicsFactory::CreateBVH(_map.view(), bvh::BVHType{1}, BoundType::Largest),
                 std::logic_error);
}

}  // namespace

}  // namespace orvex::physics
