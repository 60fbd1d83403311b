#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/api/animation/AnimatorBase.h"
#include "app/api/shape/animation/IShapeAnimator.h"

namespace orvex::app::api::shape::animation {

/// What the animators of shapes share: the shapes, in the order they were added, and whether they
/// are hidden at the stop. A shape whose layer has gone takes every call and changes nothing.
/// Frame thread only.
class ShapeAnimatorBase : public api::animation::AnimatorBase<IShapeAnimator> {
public:
    ShapeAnimatorBase(IAppEngine* engine, view::IRenderView* renderView, std::string id,
                      const api::animation::InterpolationData& data, bool hideAtStop);

    void addShape(const std::shared_ptr<IShape>& shape) override;
    void clearPolygons() override;
    void setHideAtStop(bool hide) override { _hideAtStop = hide; }

protected:
    using Shapes = std::vector<std::shared_ptr<IShape>>;

    virtual void _initializeShape(const IShape& shape) = 0;
    /// After the shapes are shown: applies the first state.
    virtual void _start() = 0;
    virtual void _stop() = 0;

    const Shapes& _getShapes() const { return _shapes; }

private:
    void _doStart() override;
    void _doStop() override;
    bool _isValid() const override { return !_shapes.empty(); }

    Shapes _shapes;
    bool _hideAtStop;
};

}  // namespace orvex::app::api::shape::animation
