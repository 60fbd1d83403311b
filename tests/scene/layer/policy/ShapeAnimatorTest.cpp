/*
 * Checks the animators that bring a shape into view by reading one value off the shape at the
 * start and after each quarter of the duration. A Case pairs a kind of animator with the function
 * that reads its value and the five values expected. The fixture puts one shape on a map, start()
 * hands it to an enabled animator, and the frames of the map then drive the animation.
 */
#include <gmock/gmock.h>

#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "scene/factory/LayerFactory.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/LabelContainerMesh.h"
#include "scene/node/shape/IShape.h"
#include "support/map/MapView.h"
#include "support/map/PickableShapes.h"

namespace orvex::scene::layer::policy::animation {

namespace {

using graphics::material::MaterialType;

double alphaOf(const IShape& shape) {
    // The constructor adds the block's mesh after the label mesh, so back() reaches the block;
    // swapping the two would read the wrong mesh.
    const auto& material = shape.getMeshes().back()->getRenderables().front()->getMaterial();
    return material->getParameter(MaterialType::DiffuseColor).w;
}

// GrowUp starts the block its whole drawn height below its place: 10 tall, scaled by 3 and doubled
// by the map, gives -60. After one quarter 27/64 of that is left, -25.3125.
double heightOf(const IShape& shape) {
    return shape.getAbsoluteModelTransform().getTranslation().z;
}

double scaleOf(const IShape& shape) {
    return shape.getAbsoluteScale().z;
}

struct Case {
    const char* name;
    ShapeAnimatorType type;
    double (*read)(const IShape&);
    std::array<double, 5> values;  // At the start, and after each quarter of the duration.
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ShapeAnimator : public testing::TestWithParam<Case> {
protected:
    /// A block 30 tall behind a label mesh, on a map whose heights are doubled.
    ShapeAnimator() {
        const auto block = test::makePickableShape({test::makeSquareChunk("roof", 1, 10)});
        _shape->addMesh(std::make_shared<mesh::LabelContainerMesh>(nullptr));
        _shape->addMesh(block->getMeshes().front());
        _shape->setScale({1, 1, 3});
        _shape->updateTransform();
        _map.view().setEffectParameter(graphics::effect::ViewEffectParameterType::ViewScale,
                                       {1, 1, 2, 1});
        _map.frame();
    }

    std::shared_ptr<IShapeAnimator> start(int duration) {
        const ShapeAnimatorOption option{GetParam().type, duration, 0.2f, 1.0f};
        auto animator = factory::LayerFactory::CreateShapeAnimator(_map.view(), option)->clone();
        animator->enable();
        // Enabling twice must give the same curve as enabling once.
        animator->enable();
        animator->addShape(_shape);
        return animator;
    }

    void expectQuarter(std::size_t quarter) {
        EXPECT_NEAR(GetParam().read(*_shape), GetParam().values[quarter], 1e-6) << quarter;
    }

    test::MapView _map;
    const std::shared_ptr<IShape> _shape = factory::ShapeFactory::CreateShape();
};

TEST_P(ShapeAnimator, FollowsItsCurveAndThenLetsTheViewRest) {
    const auto animator = start(400);
    expectQuarter(0);
    for (std::size_t quarter = 1; quarter <= 4; ++quarter) {
        // Adding a shape that is already animated must not restart it, or every quarter would read
        // like the first.
        animator->addShape(_shape);
        EXPECT_TRUE(_map.frame(100));
        expectQuarter(quarter);
    }
    EXPECT_FALSE(_map.frame(100));
}

TEST_P(ShapeAnimator, StandsStillWhileDisabledAndLeavesARemovedShapeAtTheEnd) {
    const auto animator = start(400);
    _map.frame(100);
    animator->disable();
    EXPECT_FALSE(_map.frame(100));
    expectQuarter(1);

    // Removal completes the animation even while the animator is disabled, so no shape is left
    // half faded or sunk.
    animator->removeShape(_shape);
    expectQuarter(4);
}

TEST_P(ShapeAnimator, EndsInOneFrameWithoutADurationAndPassesOverAnEmptyShape) {
    const auto animator = start(0);
    animator->addShape(factory::ShapeFactory::CreateShape());
    _map.frame(16);
    expectQuarter(4);
}

// The cubic curve has gone 37/64, 7/8 and 63/64 of its way after each quarter.
const Case kCases[] = {
    {"FadeIn", ShapeAnimatorType::FadeIn, alphaOf, {0.2, 0.4, 0.6, 0.8, 1.0}},
    {"GrowUp", ShapeAnimatorType::GrowUp, heightOf, {-60, -25.3125, -7.5, -0.9375, 0}},
    {"ScaleUp", ShapeAnimatorType::ScaleUp, scaleOf, {0.03, 1.74703125, 2.62875, 2.95359375, 3}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ShapeAnimator, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace orvex::scene::layer::policy::animation
