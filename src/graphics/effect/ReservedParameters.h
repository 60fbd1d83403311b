#pragma once

#include "base/toolkit/Rectangle.h"
#include "graphics/IDrawableView.h"
#include "graphics/effect/EffectParameterType.h"
#include "graphics/effect/ParameterValue.h"

namespace orvex::graphics::effect {

/// Computes the shader parameters that follow from a view and a model transform. It holds the
/// camera as it was at construction, so a pass makes one each time it runs.
///
/// World positions are too large for floats. Every product is formed in double, after the reference
/// centre has been subtracted, and only the result is narrowed.
class ReservedParameters {
public:
    /// `targetViewport` is the part of the bound render target that is drawn into.
    ReservedParameters(const IDrawableView& view, const base::toolkit::RectangleI& targetViewport);

    /// The values that are the same for every draw of the pass. False for any other type.
    bool tryGetViewValue(EffectParameterType type, ParameterValue& out) const;

    /// The values that depend on the model transform. False for any other type.
    bool tryGetModelValue(EffectParameterType type, const math::Matrix4d& model,
                          ParameterValue& out) const;

private:
    math::Matrix4d _relativeToCenter(const math::Matrix4d& model) const;
    math::Vector4f _getLenseVector() const;

    LenseState _lense;
    math::Matrix4d _viewMatrix;
    math::Matrix4d _viewProjection;
    math::Vector3d _center;
    base::toolkit::RectangleI _viewport;
    base::toolkit::RectangleI _targetViewport;
};

}  // namespace orvex::graphics::effect
