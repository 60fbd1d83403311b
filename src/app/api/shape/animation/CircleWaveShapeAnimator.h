#pragma once

#include <vector>

#include "app/api/shape/animation/ShapeAnimationData.h"
#include "app/api/shape/animation/ShapeAnimatorBase.h"
#include "math/algebra/Vector4.h"

namespace orvex::app::api::shape::animation {

/// Circles that grow and fade like a ripple, whose radius on the screen holds while the map zooms.
/// Each shape is a circle of radius 1 in map units round its position, which the animator scales.
class CircleWaveShapeAnimator final : public ShapeAnimatorBase {
public:
    CircleWaveShapeAnimator(IAppEngine* engine, view::IRenderView* renderView,
                            const PerLevelCircleWaveDatas& data);

    /// The wave of each zoom level, from 0 to the engine's highest.
    const std::vector<CircleWaveData>& getWaves() const { return _waves; }

private:
    void _initializeShape(const IShape& /*shape*/) override {}
    void _start() override { _apply(0.0f); }
    void _stop() override {}
    void _doUpdate(float progress) override { _apply(progress); }

    void _apply(float progress);

    std::vector<CircleWaveData> _waves;
    math::Vector4f _diffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
};

/// Stands for an unknown id. Its managers enable it: given shapes and started, it shows them,
/// times one cycle of 500 ms that changes nothing, and calls back.
class NullShapeAnimator final : public ShapeAnimatorBase {
public:
    NullShapeAnimator(IAppEngine* engine, view::IRenderView* renderView);

private:
    void _initializeShape(const IShape& /*shape*/) override {}
    void _start() override {}
    void _stop() override {}
    void _doUpdate(float /*progress*/) override {}
};

}  // namespace orvex::app::api::shape::animation
