/*
 * Checks how nodes, cameras and lenses turn their settings into transforms, and how collectors
 * gather what is in view and let go of it. Setters on a node take effect in its matrices once
 * updateTransform() has run, so the tests call it between changing a node and reading its matrix
 * or projecting through it. The later tests follow ownership: what a collector or the table keeps
 * alive, for how long, and what parts report once their owner is gone.
 */
#include <gtest/gtest.h>

#include "graphics/renderable/IRenderable.h"
#include "math/Algebra.h"
#include "scene/factory/CameraFactory.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/node/shape/IShape.h"
#include "scene/traverser/ShapeCollector.h"
#include "scene/traverser/ShapeCollectorTable.h"
#include "support/map/PickableShapes.h"
#include "support/math/Matchers.h"

namespace orvex::scene {

namespace {

using factory::CameraFactory;
using factory::ShapeFactory;
using math::DegToRad;
using test::IsNear;
using traverser::ShapeCollector;

// Builds the quaternion in x, y, z, w order from half the angle; the axis must have unit length.
// For 90 degrees about z it is about (0, 0, 0.707, 0.707).
math::Quaterniond about(const math::Vector3d& axis, double degrees) {
    const double half = degrees * DegToRad / 2;
    const math::Vector3d v = axis * std::sin(half);
    return {v.x, v.y, v.z, std::cos(half)};
}

// The right factor applies first: the tilt is about the x axis, and the turn about z then carries
// the tilted result round.
math::Quaterniond turnedAndTilted(double turn, double tilt) {
    return about({0, 0, 1}, turn) * about({1, 0, 0}, tilt);
}

TEST(Node, MovesAlongItsOwnAxesAndOnlyShowsItAfterAnUpdate) {
    const auto shape = ShapeFactory::CreateShape();
    int updates = 0;
    const auto listener =
        shape->subscribe(node::NodeEventType::TransformUpdated, [&] { ++updates; });

    shape->rotate(about({0, 0, 1}, 90));
    shape->translate({1, 0, 0});
    shape->resize({2, 3, 4});
    // The position follows at once, and along the turned x axis, while the model matrix stays as
    // it was until the update.
    EXPECT_THAT(shape->getAbsolutePosition(), IsNear(0, 1, 0, 1e-6));
    EXPECT_EQ(shape->getAbsoluteModelTransform(), math::Matrix4d::Identity());

    shape->updateTransform();
    // The matrix scales, then turns, then moves: (1, 1, 1) becomes (2, 3, 4), then (-3, 2, 4),
    // then (-3, 3, 4).
    EXPECT_THAT(shape->getAbsoluteModelTransform() * math::Vector3d(1, 1, 1),
                IsNear(-3, 3, 4, 1e-6));
    // Three changes before one update are announced once.
    EXPECT_EQ(updates, 1);
}

TEST(Node, AShapeFacesItsTargetWithZAndACameraWithMinusZ) {
    const auto faceNorth = [](INode& node) {
        node.lookAt({}, {0, 5, 0}, {0, 0, 1});
        node.updateTransform();
        return node.getAxisZ();
    };
    EXPECT_THAT(faceNorth(*ShapeFactory::CreateShape()), IsNear(0, 1, 0, 1e-6));
    // The camera looks north too, but along its minus z axis, so its z axis points south.
    EXPECT_THAT(faceNorth(*CameraFactory::CreateCamera()), IsNear(0, -1, 0, 1e-6));
}

TEST(Camera, SplitsItsOrientationIntoTurnAndTilt) {
    const auto camera = CameraFactory::CreateCamera();
    camera->setPosition({7, 8, 9});
    camera->setOrientation(turnedAndTilted(90, 60));
    camera->updateTransform();

    EXPECT_NEAR(camera->getEulerOrientation().pitch, 60 * DegToRad, 1e-9);
    EXPECT_NEAR(camera->getEulerOrientation().roll, 90 * DegToRad, 1e-9);
    EXPECT_NEAR(camera->getTiltWeight(), 0.5, 1e-9);
    // Right and top lie in the ground plane and follow the turn of 90 degrees alone; the tilt of
    // 60 does not shorten them.
    EXPECT_THAT(camera->getRight(), IsNear(0, 1, 1e-6));
    EXPECT_THAT(camera->getTop(), IsNear(-1, 0, 1e-6));
    EXPECT_THAT(camera->getRollQuaternion() * math::Vector3f::UnitX(), IsNear(0, 1, 0, 1e-6));
    // The third column of this matrix is its translation in the plane, so the camera's height of 9
    // does not appear.
    EXPECT_THAT(camera->getTransformXY() * math::Vector3d::UnitZ(), IsNear(7, 8, 1, 1e-6));
}

TEST(Camera, AnnouncesEachCrossingOfOneDegreeOfTiltOnce) {
    const auto camera = CameraFactory::CreateCamera();
    std::vector<bool> announced;
    const auto listener = camera->subscribe(node::camera::CameraEventType::TiltChanged,
                                            [&] { announced.push_back(camera->isTilt()); });
    for (const double tilt : {0.0, 0.9, 1.0, 30.0, 0.5, 0.0}) {
        camera->setOrientation(turnedAndTilted(40, tilt));
        camera->updateTransform();
    }
    // The rise through 1 and 30 gives one true and the drop to 0.5 one false; 0.9 and the last 0
    // cross nothing and add nothing.
    EXPECT_THAT(announced, testing::ElementsAre(true, false));
}

TEST(Lense, APerspectiveLenseRebuildsOnlyAfterAChange) {
    const auto lense = CameraFactory::CreatePerspectiveLense();
    EXPECT_TRUE(lense->buildTransform());
    EXPECT_FALSE(lense->buildTransform());

    lense->setFov(90 * DegToRad);
    EXPECT_TRUE(lense->buildTransform());
    // The tangent is of half the field of view, 45 degrees, and the cosine is of the whole 90.
    EXPECT_NEAR(lense->getTanWeight(), 1, 1e-12);
    EXPECT_NEAR(lense->getCosWeight(), 0, 1e-12);
}

TEST(Lense, TheFieldOfViewSpansTheChosenSideAndTheRatioGivesTheOther) {
    const auto camera = CameraFactory::CreateCamera();
    camera->setPosition({0, 0, 200});
    const auto perspective = CameraFactory::CreatePerspectiveLense();
    // From a height of 200, half the angle reaches 200 * 0.5 = 100 on the ground.
    perspective->setFov(2 * std::atan(0.5));  // Sees as much of the ground as the orthogonal one.

    for (const auto& lense : {perspective, CameraFactory::CreateOrthogonalLense(*camera)}) {
        camera->setLense(lense);
        lense->setAspectRatio(0.5);
        lense->setUseFovY(true);
        camera->updateTransform();
        // The field of view spans y here, so 100 is the upper edge, and the ratio of 0.5 puts the
        // side edge at x = 50.
        EXPECT_THAT(camera->project({50, 100, 0}).xy(), IsNear(1, 1, 1e-6));

        lense->setUseFovY(false);
        camera->updateTransform();
        // The ratio scales whichever side was not chosen: x now reaches 100 and y reaches 50.
        EXPECT_THAT(camera->project({100, 50, 0}).xy(), IsNear(1, 1, 1e-6));
    }
}

class Collecting : public testing::Test {
protected:
    Collecting() {
        _camera->setPosition({0, 0, 100});
        _camera->updateTransform();
        _collector.setCamera(_camera);
    }

    std::shared_ptr<ICamera> _camera = CameraFactory::CreateCamera();
    std::shared_ptr<IShape> _shape = test::makePickableShape({test::makeSquareChunk("a", 1, 0)});
    ShapeCollector _collector;
};

// At x = 500 the shape is outside the view of a camera 100 above the origin, so it is collected
// only with the frustum check off. An invisible shape is left out even in the middle of the view.
TEST_F(Collecting, AShapeIsCollectedWhileItIsVisibleAndInView) {
    const struct {
        double x;
        bool visible, checkFrustum, collected;
    } cases[] = {
        {0, true, true, true},
        {0, false, true, false},
        {500, true, true, false},
        {500, true, false, true},
    };
    for (const auto& c : cases) {
        _shape->setPosition({c.x, 0, 0});
        _shape->updateTransform();
        _shape->setVisible(c.visible);
        // Without the reset, renderables of an earlier case could count towards this one.
        _collector.reset();
        _collector.checkFrustum(c.checkFrustum);
        EXPECT_EQ(_shape->extractScene(&_collector), c.collected) << c.x;
        EXPECT_EQ(_collector.getRenderables().size(), c.collected ? 1u : 0u) << c.x;
    }
}

TEST_F(Collecting, WhatIsNotCollectedAgainIsLetGo) {
    const std::weak_ptr<IShape> shape = _shape;
    // The exchange empties the fixture's pointer, so that only the collector keeps the shape
    // alive.
    _collector.addShapes(std::exchange(_shape, nullptr));
    EXPECT_FALSE(shape.expired());

    _collector.reset();
    EXPECT_TRUE(_collector.getShapes().empty());
    // The first reset empties the visible list, but the shape need only be gone after a second one
    // with no collecting in between.
    _collector.reset();
    EXPECT_TRUE(shape.expired());
}

TEST_F(Collecting, PartsThatOutliveTheirOwnerDoNotPointToIt) {
    auto mesh = _shape->getMeshes()[0];
    const auto chunk = mesh->getChunks()[0];
    _shape->extractScene(&_collector);

    // Extracting the scene must not keep the shape alive, or the mesh would still find its owner
    // here.
    _shape.reset();
    EXPECT_EQ(mesh->getShape(), nullptr);
    mesh.reset();
    EXPECT_EQ(chunk->getMesh(), nullptr);
    // The collector still holds the renderable after its mesh has gone, so callers must expect
    // null from getMesh().
    EXPECT_EQ(_collector.getRenderables()[0]->getMesh(), nullptr);
}

TEST(ShapeCollectorTable, TheFirstCollectorOfAFrameOwnsAnId) {
    const auto first = std::make_shared<ShapeCollector>();
    const auto second = std::make_shared<ShapeCollector>();
    ShapeCollectorTable table;
    table.insert("roads", first);
    // A second insert under a taken id is ignored and does not replace the first.
    table.insert("roads", second);
    EXPECT_EQ(table.find("roads"), first.get());
    EXPECT_EQ(table.size(), 1u);

    table.clear();
    EXPECT_EQ(table.find("roads"), nullptr);
    table.insert("roads", second);
    EXPECT_EQ(table.find("roads"), second.get());

    // As with a collector's reset, an entry that is not inserted again is released by the second
    // clear at the latest, which leaves the test's own pointer as the one owner.
    table.clear();
    table.clear();
    EXPECT_EQ(second.use_count(), 1);
}

}  // namespace

}  // namespace orvex::scene
