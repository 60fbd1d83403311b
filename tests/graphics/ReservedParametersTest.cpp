/*
 * Checks the shader parameters that are derived from the camera and a model transform instead of
 * being set by hand. Scales and shifts along x keep each matrix product small enough to work out
 * on paper. The first case compares every listed parameter with such a result, split into values
 * of the view and values of the model. The second runs a cached and an uncached instance side by
 * side while the view and the transform change, and demands equal floats from both.
 */
#include "graphics/effect/ReservedParameters.h"

#include <gmock/gmock.h>

#include "support/graphics/StageView.h"

namespace orvex::graphics::effect {
namespace {

using Floats = std::vector<float>;

/// Scales x, then translates along x.
math::Matrix4d alongX(double scale, double translation) {
    // The constructor takes its numbers row by row, so the translation is the fourth of them.
    return {scale, 0, 0, translation, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The same matrix as a shader receives it, column by column, which moves the translation to index
// 12.
Floats columnsAlongX(float scale, float translation) {
    return {scale, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, translation, 0, 0, 1};
}

Floats floatsOf(const ParameterValue& value) {
    return {value.data(), value.data() + value.size() / sizeof(float)};
}

// Vp is 2 * 4x + 1 = 8x + 1. M is taken relative to the reference centre, 3x + 0.25, so Mv is 4 *
// (3x + 0.25) = 12x + 1 and Mvp is 2 * (12x + 1) + 1 = 24x + 3.
TEST(ReservedParameters, FollowFromTheViewAndTheModel) {
    test::StageView view;
    view.viewport = {5, 5, 200, 100};
    view.lense = {.projection = alongX(2, 1), .fov = 0.8, .aspectRatio = 1.5, .near = 3, .far = 9};
    view.viewMatrix = alongX(4, 0);
    view.referenceCenter = {14135000, 0, 0};
    // Floats of this size lie a whole unit apart, so PureM loses the quarter. M keeps it because
    // the centre is subtracted in double precision before the result is narrowed.
    const math::Matrix4d model = alongX(3, 14135000.25);
    // The rectangle's size gives TexelIncrement, 1 / 50 = 0.02 and 1 / 25 = 0.04, while Viewport
    // uses the view's own 200 by 100.
    const ReservedParameters reserved(view, {0, 0, 50, 25});

    using enum EffectParameterType;
    const struct {
        EffectParameterType type;
        Floats perView, perModel;
    } cases[] = {
        {P, columnsAlongX(2, 1), {}},
        {V, columnsAlongX(4, 0), {}},
        {Vp, columnsAlongX(8, 1), {}},
        {InvP, columnsAlongX(0.5, -0.5), {}},
        {InvV, columnsAlongX(0.25, 0), {}},
        {RefCenter, {14135000, 0, 0, 1}, {}},
        {TexelIncrement, {0.02f, 0.04f, 0, 0}, {}},
        {Viewport, {0.005f, 0.01f, 200, 100}, {}},
        {CameraLense, {1.2f, 0.8f, 3, 9}, {}},
        {Mvp, {}, columnsAlongX(24, 3)},
        {Mv, {}, columnsAlongX(12, 1)},
        {M, {}, columnsAlongX(3, 0.25)},
        {PureM, {}, columnsAlongX(3, 14135000)},
        {Translation, {}, {0.25, 0, 0, 1}},
        {Scale, {}, {3, 1, 1, 1}},
        {LightDirection, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(GetParameterName(c.type));
        ParameterValue perView;
        ParameterValue perModel;
        // An empty expectation means the lookup must refuse the type, so each parameter answers on
        // one side only and LightDirection on neither.
        EXPECT_EQ(reserved.tryGetViewValue(c.type, perView), !c.perView.empty());
        EXPECT_EQ(reserved.tryGetModelValue(c.type, model, perModel), !c.perModel.empty());
        EXPECT_THAT(floatsOf(perView), testing::Pointwise(testing::FloatEq(), c.perView));
        EXPECT_THAT(floatsOf(perModel), testing::Pointwise(testing::FloatEq(), c.perModel));
    }

    view.lense.useFovY = false;
    ParameterValue lense;
    ReservedParameters(view, {}).tryGetViewValue(CameraLense, lense);
    EXPECT_EQ(floatsOf(lense), (Floats{0.8f, 1.2f, 3, 9}));
}

/// What a pass gets with a cache shared across passes must be what it gets without one, whatever
/// moved in between: the camera, the reference centre, or the numbers of a transform.
TEST(ReservedParameters, KeptProductsFollowTheCameraAndTheTransform) {
    test::StageView view;
    view.lense = {.projection = alongX(2, 1)};
    view.viewMatrix = alongX(4, 0);
    view.referenceCenter = {100, 0, 0};
    math::Matrix4d model = alongX(3, 100.5);
    ModelParameterCache cache;

    using enum EffectParameterType;
    const auto expectSameAsUncached = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const ReservedParameters cached(view, {}, &cache);
        const ReservedParameters fresh(view, {});
        // Mvp is read at both ends of the list, so the last reading comes after the other products
        // have been asked for.
        for (const EffectParameterType type : {Mvp, M, Mv, Mvp}) {
            SCOPED_TRACE(GetParameterName(type));
            ParameterValue kept;
            ParameterValue computed;
            ASSERT_TRUE(cached.tryGetModelValue(type, model, kept));
            ASSERT_TRUE(fresh.tryGetModelValue(type, model, computed));
            EXPECT_EQ(floatsOf(kept), floatsOf(computed));
        }
    };
    expectSameAsUncached("first pass");
    expectSameAsUncached("same camera");
    view.viewMatrix = alongX(5, 0);
    expectSameAsUncached("view matrix moved");
    view.lense.projection = alongX(2, 2);
    expectSameAsUncached("projection changed");
    view.referenceCenter = {90, 0, 0};
    expectSameAsUncached("reference centre moved");
    // The matrix object stays at the same address and only its numbers change, so recognising a
    // transform by address alone would return old products here.
    model = alongX(6, 99);
    expectSameAsUncached("transform changed in place");

    // More transforms than the cache holds at once: each still gets its own products.
    std::vector<math::Matrix4d> models;
    for (int i = 0; i < 300; ++i) {
        models.push_back(alongX(1 + i, 100 + i));
    }
    const ReservedParameters cached(view, {}, &cache);
    const ReservedParameters fresh(view, {});
    // The second round asks again for transforms whose products may have been displaced by later
    // ones in the first.
    for (int round = 0; round < 2; ++round) {
        for (const math::Matrix4d& each : models) {
            ParameterValue kept;
            ParameterValue computed;
            cached.tryGetModelValue(Mvp, each, kept);
            fresh.tryGetModelValue(Mvp, each, computed);
            ASSERT_EQ(floatsOf(kept), floatsOf(computed));
        }
    }
}

}  // namespace
}  // namespace orvex::graphics::effect
