#pragma once

#include "base/object/IObject.h"
#include "geometry/label/LabelVertexData.h"
#include "geometry/label/TransformData.h"

namespace orvex::geometry::label {

/// Scales, turns and shifts the quad of a label's part on the screen.
///
/// Which steps are applied is chosen apart from the stored info, so that an animation can borrow
/// the transform and hand it back.
class ITransform : public base::object::IObject {
public:
    /// Moves the four positions about `center`.
    virtual void apply(LabelQuad* quad, const math::Vector2f& center) const = 0;

    /// Chooses the steps without storing `info`.
    virtual void selectTransform(const TransformInfo& info) = 0;
    /// Stores `info` without choosing its steps.
    virtual void setInfo(const TransformInfo& info) = 0;

    virtual const TransformData& getData() const = 0;
    /// Stores everything, and chooses the steps of its info.
    virtual void setData(const TransformData& data) = 0;

    virtual void setTranslation(const math::Vector2f& translation) = 0;
    virtual void setScale(const math::Vector2f& scale) = 0;
    virtual void setRotation(const math::Quaternionf& rotation) = 0;

    /// Restores translation, scale and rotation. The info and the chosen steps stay.
    virtual void reset() = 0;
};

}  // namespace orvex::geometry::label
