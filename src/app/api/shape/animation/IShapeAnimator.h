#pragma once

#include <memory>

#include "app/api/animation/IAnimator.h"

namespace orvex::app::api::shape {
class IShape;
}

namespace orvex::app::api::shape::animation {

/// An animator of polygons and polylines. Frame thread only.
class IShapeAnimator : public api::animation::IAnimator {
public:
    /// Ignored while it runs; a shape added twice is animated twice.
    virtual void addShape(const std::shared_ptr<IShape>& shape) = 0;
    /// Of every shape, polylines too. Ignored while it runs.
    virtual void clearPolygons() = 0;
    /// Whether the shapes are hidden when the animation stops; also while it runs.
    virtual void setHideAtStop(bool hide) = 0;
};

}  // namespace orvex::app::api::shape::animation
