#pragma once

#include "app/api/label/ILodPointLabel.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::api::label {

/// A point label of a label layer, which can also be moved and turned. Frame thread only.
class IPointLabel : public ILodPointLabel {
public:
    /// Web Mercator metres; z is a height above the ground.
    virtual void setPosition(const math::Vector3d& position) = 0;
    virtual const math::Vector3d& getPosition() const = 0;

    /// Of the icon, in radians.
    virtual void setOrientation(float radians) = 0;
    virtual float getOrientation() const = 0;

    /// Of the icon.
    virtual void setScale(const math::Vector2f& scale) = 0;
    virtual const math::Vector2f& getScale() const = 0;

    /// Moves the label on the screen, in pixels.
    virtual void setPixelOffset(const math::Vector2f& offset) = 0;
    virtual const math::Vector2f& getPixelOffset() const = 0;

    /// Of icon and text, from 0 to 1.
    virtual void setAlpha(float alpha) = 0;
    virtual float getAlpha() const = 0;
};

}  // namespace orvex::app::api::label
