#pragma once

#include <memory>
#include <string>

#include "app/api/label/ILodPointLabel.h"
#include "app/api/label/animation/PathData.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::api::shape {
class IShape;
}

namespace orvex::app::api::label {

/// A point label of a label layer, which can also be moved and turned, and lead other labels and
/// shapes, which then take its position or its whole transform. Frame thread only.
class IPointLabel : public ILodPointLabel {
public:
    // Timed changes, which stop those that they would fight; the label's setters stop them too.

    /// Along the path with rounded corners, keeping the label's orientation. A path without
    /// points changes nothing; a path given while one is travelled is joined onto it.
    virtual void moveOnPath(const animation::PathData& path) = 0;
    /// The same, turning the label along the path.
    virtual void moveAndRotateOnPath(const animation::PathData& path) = 0;
    virtual void moveTo(const math::Vector3d& position, std::uint32_t milliseconds) = 0;
    /// To an angle in radians, the shorter way round.
    virtual void rotateTo(float radians, std::uint32_t milliseconds) = 0;
    virtual void scaleTo(const math::Vector2f& scale, std::uint32_t milliseconds) = 0;

    // Followers, one of each id in each set. Each takes every position that this label takes; a
    // follower of the transform also the orientations that its timed changes give it. An add
    // that would make a label follow itself, through any chain of followers, is ignored.

    virtual void addPositionShareLabel(std::shared_ptr<IPointLabel> label) = 0;
    virtual void removePositionShareLabel(const std::string& id) = 0;
    virtual void addTransformShareLabel(std::shared_ptr<IPointLabel> label) = 0;
    virtual void removeTransformShareLabel(const std::string& id) = 0;
    virtual void addTransformShareShape(std::shared_ptr<shape::IShape> shape) = 0;
    virtual void removeTransformShareShape(const std::string& id) = 0;
    /// Whether `label` is this one, or follows it through any chain of followers.
    virtual bool leads(const IPointLabel& label) const = 0;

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
