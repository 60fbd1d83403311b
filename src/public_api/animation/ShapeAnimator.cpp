/*
 * Runs animators of shapes against one of two bridge managers: the dim screen's for a dimmed
 * animator, the vector shapes' for the others. Calls that both managers take alike go through
 * _send, while adding shapes goes through _add, because the two managers identify shapes
 * differently and accept different kinds. The public add methods differ only in the kind they
 * pass, and each single-shape form wraps its shape in a list for the plural one. With no view or
 * manager to reach, nothing is sent.
 */
#include <orvex/maps/Animator.h>
#include <orvex/maps/Shapes.h>
#include <orvex/maps/ViewBase.h>

#include "public_api/animation/AnimatorBridge.h"
#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapDimScreenManagerProtocol.h"
#include "public_api/values/protocols/MapVectorShapeManagerProtocol.h"

namespace orvex::maps {

namespace {

using Vectors = bridge::MapVectorShapeManagerProtocol;
using Dim = bridge::MapDimScreenManagerProtocol;

/// Shapes of layers, by layer and id. A highlight of the dim screen has no layer, and is skipped.
template <class Shape>
std::vector<Vectors::ShapeKey> KeysOf(const std::vector<std::shared_ptr<Shape>>& shapes) {
    std::vector<Vectors::ShapeKey> keys;
    keys.reserve(shapes.size());
    for (const auto& shape : shapes) {
        // The layer is tested before it is dereferenced below. A null, a highlight h and a shape s
        // of layer L together give the single key {L, s}.
        if (shape && shape->layerID()) {
            keys.push_back({*shape->layerID(), shape->shapeID()});
        }
    }
    return keys;
}

/// Highlights, by id alone.
template <class Shape>
std::vector<std::string> IdsOf(const std::vector<std::shared_ptr<Shape>>& shapes) {
    std::vector<std::string> ids;
    ids.reserve(shapes.size());
    for (const auto& shape : shapes) {
        // Only null entries are dropped here; the layer is not looked at, since the dim screen's
        // calls take no layer.
        if (shape) {
            ids.push_back(shape->shapeID());
        }
    }
    return ids;
}

}  // namespace

// The dimmed flag decides which manager every later call looks up. Nothing is sent from here:
// hideAtStop is only stored, as the value that setHideAtStop compares against.
ShapeAnimator::ShapeAnimator(const std::shared_ptr<ViewBase>& view, std::string animatorID,
                             bool hideAtStop, bool dimmed)
    : _view(view), _animatorID(std::move(animatorID)), _hideAtStop(hideAtStop), _dimmed(dimmed) {}

// The callable is compiled against both managers whichever one is used at run time, so a call sent
// this way must exist on both with matching arguments. It runs at most once, before _send returns,
// which lets callers capture locals by reference. When the view or manager is missing it does not
// run at all.
template <class Call>
void ShapeAnimator::_send(const Call& call) const {
    // Both bridge managers take the animator's own calls alike.
    if (_dimmed) {
        if (const auto bridge = AnimatorBridge<Dim>::Of(_view)) {
            call(*bridge->manager, bridge->viewName);
        }
    } else if (const auto bridge = AnimatorBridge<Vectors>::Of(_view)) {
        call(*bridge->manager, bridge->viewName);
    }
}

void ShapeAnimator::start() {
    detail::DoOrDrop("ShapeAnimator::start", [&] {
        // Built once, ahead of the choice of manager, so that both get the same completion. It
        // refers to the animator weakly and looks up _callback only when the run stops.
        auto completion = StopCompletion(weak_from_this(), &ShapeAnimator::_callback);
        _send([&](auto& manager, const std::string& viewName) {
            manager.startAnimator(_animatorID, viewName, completion);
        });
    });
}

void ShapeAnimator::stop() {
    detail::DoOrDrop("ShapeAnimator::stop", [&] {
        _send([&](auto& manager, const std::string& viewName) {
            manager.stopAnimator(_animatorID, viewName);
        });
    });
}

void ShapeAnimator::setStopCallback(StopCallback callback) {
    _callback = std::move(callback);
}

// The kind, not the shape's type, selects the manager's method, so a caller must pass the two in
// agreement. Both branches are compiled for each shape type, which therefore needs layerID() and
// shapeID() even if it is never used with a dimmed animator.
template <class Shape>
void ShapeAnimator::_add(Kind kind, const std::vector<std::shared_ptr<Shape>>& shapes) {
    if (_dimmed) {
        const auto bridge = AnimatorBridge<Dim>::Of(_view);
        if (!bridge) {
            return;
        }
        // The dim screen is sent polygons of either sort. For a dimmed animator the two polyline
        // kinds match neither test, so adding polylines sends nothing.
        if (kind == Kind::MapPolygon) {
            bridge->manager->addMapPolygonShapes(IdsOf(shapes), _animatorID, bridge->viewName);
        } else if (kind == Kind::Polygon) {
            bridge->manager->addPolygonShapes(IdsOf(shapes), _animatorID, bridge->viewName);
        }
        return;
    }
    const auto bridge = AnimatorBridge<Vectors>::Of(_view);
    if (!bridge) {
        return;
    }
    auto& vectors = *bridge->manager;
    // There is no default case: a kind added to the enum needs its own case here, or its shapes
    // would be left unsent.
    switch (kind) {
        case Kind::MapPolygon:
            vectors.addMapPolygonShapes(KeysOf(shapes), _animatorID, bridge->viewName);
            break;
        case Kind::Polygon:
            vectors.addPolygonShapes(KeysOf(shapes), _animatorID, bridge->viewName);
            break;
        case Kind::MapPolyline:
            vectors.addMapPolylineShapes(KeysOf(shapes), _animatorID, bridge->viewName);
            break;
        case Kind::Polyline:
            vectors.addPolylineShapes(KeysOf(shapes), _animatorID, bridge->viewName);
            break;
    }
}

void ShapeAnimator::addMapPolygonShape(const std::shared_ptr<MapPolygonShape>& shape) {
    detail::DoOrDrop("ShapeAnimator::addMapPolygonShape", [&] { addMapPolygonShapes({shape}); });
}

void ShapeAnimator::addMapPolygonShapes(
    const std::vector<std::shared_ptr<MapPolygonShape>>& shapes) {
    detail::DoOrDrop("ShapeAnimator::addMapPolygonShapes", [&] { _add(Kind::MapPolygon, shapes); });
}

void ShapeAnimator::addPolygonShape(const std::shared_ptr<PolygonShape>& shape) {
    detail::DoOrDrop("ShapeAnimator::addPolygonShape", [&] { addPolygonShapes({shape}); });
}

void ShapeAnimator::addPolygonShapes(const std::vector<std::shared_ptr<PolygonShape>>& shapes) {
    detail::DoOrDrop("ShapeAnimator::addPolygonShapes", [&] { _add(Kind::Polygon, shapes); });
}

void ShapeAnimator::addMapPolylineShape(const std::shared_ptr<MapPolylineShape>& shape) {
    detail::DoOrDrop("ShapeAnimator::addMapPolylineShape", [&] { addMapPolylineShapes({shape}); });
}

void ShapeAnimator::addMapPolylineShapes(
    const std::vector<std::shared_ptr<MapPolylineShape>>& shapes) {
    detail::DoOrDrop("ShapeAnimator::addMapPolylineShapes",
                     [&] { _add(Kind::MapPolyline, shapes); });
}

void ShapeAnimator::addPolylineShape(const std::shared_ptr<PolylineShape>& shape) {
    detail::DoOrDrop("ShapeAnimator::addPolylineShape", [&] { addPolylineShapes({shape}); });
}

void ShapeAnimator::addPolylineShapes(const std::vector<std::shared_ptr<PolylineShape>>& shapes) {
    detail::DoOrDrop("ShapeAnimator::addPolylineShapes", [&] { _add(Kind::Polyline, shapes); });
}

void ShapeAnimator::clearAllShapes() {
    detail::DoOrDrop("ShapeAnimator::clearAllShapes", [&] {
        _send([&](auto& manager, const std::string& viewName) {
            manager.clearAllShapesInAnimator(_animatorID, viewName);
        });
    });
}

void ShapeAnimator::setHideAtStop(bool hideAtStop) {
    // Repeating the current value sends nothing: with false stored, setHideAtStop(false) ends
    // here.
    if (hideAtStop == _hideAtStop) {
        return;
    }
    // The new value is stored only after the send has passed. Storing it first would make a retry
    // after a failed send look like a repeat, and the check above would drop it.
    if (detail::Passed("ShapeAnimator::setHideAtStop", [&] {
            _send([&](auto& manager, const std::string& viewName) {
                manager.setHideAtStop(hideAtStop, _animatorID, viewName);
            });
        })) {
        _hideAtStop = hideAtStop;
    }
}

bool ShapeAnimator::isStart() const {
    return detail::AnswerOr(
        "ShapeAnimator::isStart",
        [&]() -> bool {
            // Stays false when _send finds no manager and the lambda never runs, so an animator
            // whose view has gone reads as not started.
            bool started = false;
            _send([&](auto& manager, const std::string& viewName) {
                started = manager.getIsStartAnimator(_animatorID, viewName);
            });
            return started;
        },
        bool());
}

}  // namespace orvex::maps
