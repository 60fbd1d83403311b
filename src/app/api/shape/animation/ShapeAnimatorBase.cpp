/*
 * Keeps the shapes of one run: they are gathered while the animator stands still, shown at the
 * start and let go at the stop, so the next run needs them added again.
 */
#include "app/api/shape/animation/ShapeAnimatorBase.h"

#include "app/api/shape/Shapes.h"

namespace orvex::app::api::shape::animation {

ShapeAnimatorBase::ShapeAnimatorBase(IAppEngine* engine, view::IRenderView* renderView,
                                     std::string id, const api::animation::InterpolationData& data,
                                     bool hideAtStop)
    : AnimatorBase(engine, renderView, std::move(id), data), _hideAtStop(hideAtStop) {}

void ShapeAnimatorBase::addShape(const std::shared_ptr<IShape>& shape) {
    if (isStart() || !shape) {
        return;
    }
    _shapes.push_back(shape);
    _initializeShape(*shape);
}

void ShapeAnimatorBase::clearPolygons() {
    if (!isStart()) {
        _shapes.clear();
    }
}

void ShapeAnimatorBase::_doStart() {
    for (const auto& shape : _shapes) {
        shape->show();
    }
    _start();
}

void ShapeAnimatorBase::_doStop() {
    // The derived class stops first, while the list still holds the shapes it may want to reset.
    _stop();
    if (_hideAtStop) {
        for (const auto& shape : _shapes) {
            shape->hide();
        }
    }
    _shapes.clear();
}

}  // namespace orvex::app::api::shape::animation
