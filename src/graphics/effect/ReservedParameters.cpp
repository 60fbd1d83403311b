#include "graphics/effect/ReservedParameters.h"

namespace orvex::graphics::effect {

using math::Matrix4d;
using math::Matrix4f;
using math::Vector4f;

namespace {

Vector4f Narrow(double x, double y, double z, double w) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
            static_cast<float>(w)};
}

Vector4f NarrowPoint(const math::Vector3d& point) {
    return Narrow(point.x, point.y, point.z, 1.0);
}

template <class Value>
bool Give(const Value& value, ParameterValue& out) {
    out.set(value);
    return true;
}

}  // namespace

ReservedParameters::ReservedParameters(const IDrawableView& view,
                                       const base::toolkit::RectangleI& targetViewport)
    : _lense(view.getLenseState()),
      _viewMatrix(view.getReferenceViewMatrix()),
      _viewProjection(_lense.projection * _viewMatrix),
      _center(view.getReferenceCenter()),
      _viewport(view.getViewportRectangle()),
      _targetViewport(targetViewport) {}

bool ReservedParameters::tryGetViewValue(EffectParameterType type, ParameterValue& out) const {
    switch (type) {
        case EffectParameterType::P:
            return Give(Matrix4f(_lense.projection), out);
        case EffectParameterType::V:
            return Give(Matrix4f(_viewMatrix), out);
        case EffectParameterType::Vp:
            return Give(Matrix4f(_viewProjection), out);
        case EffectParameterType::InvP:
            return Give(Matrix4f(_lense.projection).inverse(), out);
        case EffectParameterType::InvV:
            return Give(Matrix4f(_viewMatrix).inverse(), out);
        case EffectParameterType::RefCenter:
            return Give(NarrowPoint(_center), out);
        case EffectParameterType::TexelIncrement:
            return Give(Narrow(1.0 / _targetViewport.width, 1.0 / _targetViewport.height, 0, 0),
                        out);
        case EffectParameterType::Viewport:
            return Give(Narrow(1.0 / _viewport.width, 1.0 / _viewport.height, _viewport.width,
                               _viewport.height),
                        out);
        case EffectParameterType::CameraLense:
            return Give(_getLenseVector(), out);
        default:
            return false;
    }
}

bool ReservedParameters::tryGetModelValue(EffectParameterType type, const Matrix4d& model,
                                          ParameterValue& out) const {
    switch (type) {
        case EffectParameterType::Mvp:
            return Give(Matrix4f(_viewProjection * _relativeToCenter(model)), out);
        case EffectParameterType::PureM:
            return Give(Matrix4f(model), out);
        case EffectParameterType::M:
            return Give(Matrix4f(_relativeToCenter(model)), out);
        case EffectParameterType::Mv:
            return Give(Matrix4f(_viewMatrix * _relativeToCenter(model)), out);
        case EffectParameterType::Translation:
            return Give(NarrowPoint(model.getTranslation() - _center), out);
        case EffectParameterType::Scale:
            return Give(Narrow(model(0, 0), model(1, 1), model(2, 2), model(3, 3)), out);
        default:
            return false;
    }
}

Matrix4d ReservedParameters::_relativeToCenter(const Matrix4d& model) const {
    Matrix4d relative = model;
    relative(0, 3) -= _center.x;
    relative(1, 3) -= _center.y;
    relative(2, 3) -= _center.z;
    return relative;
}

Vector4f ReservedParameters::_getLenseVector() const {
    const double otherFov = _lense.fov * _lense.aspectRatio;
    return _lense.useFovY ? Narrow(otherFov, _lense.fov, _lense.near, _lense.far)
                          : Narrow(_lense.fov, otherFov, _lense.near, _lense.far);
}

}  // namespace orvex::graphics::effect
