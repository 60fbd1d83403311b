/*
 * Moves the corners of a label quad by the data set on a transform: turned about a given centre,
 * then scaled, then shifted. Which of these steps run is read from `_selected`, not from
 * `_data.info`. `setData` brings the two into line, and `selectTransform` can then change the
 * steps while the data stays as it is.
 */
#include "geometry/label/LabelTransform.h"

#include <cmath>

#include "math/Scalar.h"
#include "math/algebra/EulerAngle.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::geometry::label {

namespace {

/// About z; w is the cosine of a right angle in single precision.
constexpr math::Quaternionf kHalfTurn(0.0f, 0.0f, 1.0f, -4.3711388e-8f);

struct Steps {
    bool scale = false;
    bool rotate = false;
    bool translate = false;
};

constexpr Steps stepsOf(TransformType type) {
    using enum TransformType;
    return {.scale = type == S || type == SR || type == SRT || type == ST,
            .rotate = type == SR || type == SRT || type == R || type == RT,
            .translate = type == SRT || type == ST || type == RT || type == T};
}

}  // namespace

// A roll of 120 degrees comes out as 300, the same as -60, while one of 80 is returned unchanged.
math::Quaternionf keepUpright(const math::Quaternionf& rotation) {
    return std::abs(rotation.toEulerAngle().roll) > math::PI / 2 ? rotation * kHalfTurn : rotation;
}

void TransformBase::apply(LabelQuad* quad, const math::Vector2f& center) const {
    if (_selected.type == TransformType::None) {
        return;
    }
    const Steps steps = stepsOf(_selected.type);
    const math::Quaternionf rotation = steps.rotate ? _getScreenRotation() : math::Quaternionf();
    const math::Vector2f scale = steps.scale ? _data.scale : math::Vector2f::UnitScale();
    const math::Vector2f target = steps.translate ? center + _data.translation : center;
    for (LabelVertexData& vertex : *quad) {
        // Scaling comes after the turn, so it stretches along the screen's axes and not the quad's
        // own. With a half turn and a scale of (2, 1), a corner 10 pixels right of the centre ends
        // 20 pixels left of it.
        vertex.position = (rotation * (vertex.position - center)) * scale + target;
    }
}

void TransformBase::setData(const TransformData& data) {
    _data = data;
    _selected = data.info;
}

math::Quaternionf TransformBase::_getScreenRotation() const {
    if (_selected.orientation == OrientationMethod::Plain) {
        return _data.rotation;
    }
    const math::Quaternionf rotation =
        _view.getSceneManager()->getCamera()->getRollQuaternion() * _data.rotation;
    // The camera's roll is already in the product, so the test is for what reads upside down on
    // the screen.
    return _selected.orientation == OrientationMethod::Upright ? keepUpright(rotation) : rotation;
}

}  // namespace orvex::geometry::label
