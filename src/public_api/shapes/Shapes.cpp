/*
 * Gives the app handles to shapes that live in the map engine: a handle keeps only the shape's ID,
 * type, optional layer ID and a weak link to its view. Each call looks up the engine manager that
 * owns the shape and forwards to it with the view's name, so no drawing state is cached here. The
 * vector shape manager is tried first and the dim screen manager second, and the two lookups
 * accept opposite cases, so at most one answers. When the view is gone, setters do nothing and
 * getters return a default value.
 */
#include <orvex/maps/Shapes.h>
#include <orvex/maps/ViewBase.h>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapDimScreenManagerProtocol.h"
#include "public_api/values/protocols/MapVectorShapeManagerProtocol.h"

namespace orvex::maps {

namespace detail {

// Layer ID and type are what later calls route by. Routing tests whether the optional holds a
// value, not what that value is, so a caller with no layer must pass nullopt.
ShapeHandle::ShapeHandle(std::optional<std::string> layerID, std::string shapeID,
                         std::int64_t shapeType)
    : _shapeType(shapeType), _layerID(std::move(layerID)), _shapeID(std::move(shapeID)) {}

// Returns the vector shape manager, or null if the shape belongs to the dim screen or the view is
// gone. A polygon on a layer passes, and so does a polyline with or without one; only the polygon
// without a layer is turned away. Callers must test the pointer before using viewName, which stays
// empty on both early returns.
std::shared_ptr<bridge::MapVectorShapeManagerProtocol> ShapeHandle::_vectors(
    std::string& viewName) const {
    // Polygons without a layer are the dim screen's.
    if (!_layerID && _shapeType == bridge::kPolygonShapeType) {
        return nullptr;
    }
    // The handle does not own the view, so it is locked anew on each call; the local pointer keeps
    // the view alive while its name and engine interface are read.
    const auto view = _view.lock();
    if (!view) {
        return nullptr;
    }
    viewName = view->viewName();
    return view->engineInterface()->fetch<bridge::MapVectorShapeManagerProtocol>();
}

std::shared_ptr<bridge::MapDimScreenManagerProtocol> ShapeHandle::_dim(
    std::string& viewName) const {
    // Exact opposite of the test in _vectors. Change both together, or a shape could reach the
    // wrong manager or none. For example, a polygon with nullopt passes here, while a polygon on
    // layer "roads" returns null.
    if (_layerID || _shapeType != bridge::kPolygonShapeType) {
        return nullptr;
    }
    const auto view = _view.lock();
    if (!view) {
        return nullptr;
    }
    viewName = view->viewName();
    return view->engineInterface()->fetch<bridge::MapDimScreenManagerProtocol>();
}

void ShapeHandle::show() {
    detail::DoOrDrop("Shape::show", [&] {
        std::string viewName;
        if (const auto vectors = _vectors(viewName)) {
            // The manager takes a list of IDs, hence the braces around the single one. The type
            // goes along with the ID here, whereas the dim screen call needs neither type nor
            // layer.
            vectors->showShapes({_shapeID}, _shapeType, _layerID.value_or(""), viewName);
        } else if (const auto dim = _dim(viewName)) {
            dim->showShapes({_shapeID}, viewName);
        }
    });
}

void ShapeHandle::hide() {
    detail::DoOrDrop("ShapeHandle::hide", [&] {
        std::string viewName;
        if (const auto vectors = _vectors(viewName)) {
            vectors->hideShapes({_shapeID}, _shapeType, _layerID.value_or(""), viewName);
        } else if (const auto dim = _dim(viewName)) {
            dim->hideShapes({_shapeID}, viewName);
        }
    });
}

// False means either that the manager reports the shape as hidden or that no manager could be
// reached; the caller cannot tell the two apart.
bool ShapeHandle::isShow() const {
    return detail::AnswerOr(
        "ShapeHandle::isShow",
        [&]() -> bool {
            std::string viewName;
            if (const auto vectors = _vectors(viewName)) {
                return vectors->getShapeIsShow(_shapeID, _shapeType, _layerID.value_or(""),
                                               viewName);
            }
            if (const auto dim = _dim(viewName)) {
                return dim->getShapeIsShow(_shapeID, viewName);
            }
            return false;
        },
        bool());
}

double ShapeHandle::orientation() const {
    return detail::AnswerOr(
        "ShapeHandle::orientation",
        [&]() -> double {
            std::string viewName;
            if (const auto vectors = _vectors(viewName)) {
                return vectors->getShapeOrientation(_shapeID, _shapeType, _layerID.value_or(""),
                                                    viewName);
            }
            if (const auto dim = _dim(viewName)) {
                return dim->getShapeOrientation(_shapeID, viewName);
            }
            // Reached when neither manager is available, for instance after the view has been
            // destroyed, so 0 is not proof of an unrotated shape.
            return 0;
        },
        double());
}

void ShapeHandle::setOrientation(double orientation) {
    detail::DoOrDrop("ShapeHandle::setOrientation", [&] {
        std::string viewName;
        if (const auto vectors = _vectors(viewName)) {
            // The setter takes the value first and the type before the shape ID, unlike the getter
            // above. Shape ID, layer ID and view name are all strings, so a mix-up among them is
            // easy to miss.
            vectors->setShapeOrientation(orientation, _shapeType, _shapeID, _layerID.value_or(""),
                                         viewName);
        } else if (const auto dim = _dim(viewName)) {
            dim->setShapeOrientation(orientation, _shapeID, viewName);
        }
    });
}

// Asks the engine each time rather than returning the base position given at construction. Without
// a manager the result is a default MapPoint.
MapPoint PlacedShapeHandle::position() const {
    return detail::AnswerOr(
        "PlacedShapeHandle::position",
        [&]() -> MapPoint {
            std::string viewName;
            if (const auto vectors = _vectors(viewName)) {
                return vectors->getShapePosition(shapeID(), _shapeType, layerID().value_or(""),
                                                 viewName);
            }
            if (const auto dim = _dim(viewName)) {
                return dim->getShapePosition(shapeID(), viewName);
            }
            return {};
        },
        MapPoint());
}

void PlacedShapeHandle::setPosition(const MapPoint& position) {
    detail::DoOrDrop("PlacedShapeHandle::setPosition", [&] {
        std::string viewName;
        if (const auto vectors = _vectors(viewName)) {
            vectors->setShapePosition(position, _shapeType, shapeID(), layerID().value_or(""),
                                      viewName);
        } else if (const auto dim = _dim(viewName)) {
            dim->setShapePosition(position, shapeID(), viewName);
        }
    });
}

}  // namespace detail

// Fixes the type to polygon, so the layer ID alone decides the manager: with one the vector
// manager serves the shape, without one the dim screen does. Only basePosition is taken from the
// options here.
PolygonShape::PolygonShape(std::optional<std::string> layerID, std::string shapeID,
                           const PolygonShapeOptions& options)
    : PlacedShapeHandle(std::move(layerID), std::move(shapeID), bridge::kPolygonShapeType,
                        options.basePosition) {}

void PolygonShape::changeStyleAndData(const std::string& styleID,
                                      const std::vector<Polygon>& polygons) {
    detail::DoOrDrop("PolygonShape::changeStyleAndData", [&] {
        std::string viewName;
        if (const auto vectors = _vectors(viewName)) {
            // Style and geometry go to the engine in one call, and the handle keeps no copy of
            // either.
            vectors->changePolygonStyle(styleID, polygons, shapeID(), layerID().value_or(""),
                                        viewName);
        } else if (const auto dim = _dim(viewName)) {
            dim->changePolygonStyle(styleID, polygons, shapeID(), viewName);
        }
    });
}

PolylineShape::PolylineShape(std::optional<std::string> layerID, std::string shapeID,
                             const PolylineShapeOptions& options)
    : PlacedShapeHandle(std::move(layerID), std::move(shapeID), bridge::kPolylineShapeType,
                        options.basePosition) {}

void PolylineShape::changeStyleAndData(const std::string& styleID,
                                       const std::vector<Polyline>& lines) {
    detail::DoOrDrop("PolylineShape::changeStyleAndData", [&] {
        std::string viewName;
        // No dim screen branch is needed: the constructor fixes the polyline type, which _dim
        // always refuses.
        if (const auto vectors = _vectors(viewName)) {
            vectors->changePolylineStyle(styleID, lines, shapeID(), layerID().value_or(""),
                                         viewName);
        }
    });
}

// Derives from ShapeHandle directly, so unlike PolygonShape it has no base position and no
// position calls; its geometry comes as MapPolygon values.
MapPolygonShape::MapPolygonShape(std::optional<std::string> layerID, std::string shapeID)
    : ShapeHandle(std::move(layerID), std::move(shapeID), bridge::kPolygonShapeType) {}

void MapPolygonShape::changeStyleAndData(const std::string& styleID,
                                         const std::vector<MapPolygon>& polygons) {
    detail::DoOrDrop("MapPolygonShape::changeStyleAndData", [&] {
        std::string viewName;
        if (const auto vectors = _vectors(viewName)) {
            vectors->changeMapPolygonStyle(styleID, polygons, shapeID(), layerID().value_or(""),
                                           viewName);
        } else if (const auto dim = _dim(viewName)) {
            dim->changeMapPolygonStyle(styleID, polygons, shapeID(), viewName);
        }
    });
}

MapPolylineShape::MapPolylineShape(std::optional<std::string> layerID, std::string shapeID)
    : ShapeHandle(std::move(layerID), std::move(shapeID), bridge::kPolylineShapeType) {}

void MapPolylineShape::changeStyleAndData(const std::string& styleID,
                                          const std::vector<MapPolyline>& lines) {
    detail::DoOrDrop("MapPolylineShape::changeStyleAndData", [&] {
        std::string viewName;
        // As with PolylineShape, the vector manager is the sole target, even when the shape has no
        // layer.
        if (const auto vectors = _vectors(viewName)) {
            vectors->changeMapPolylineStyle(styleID, lines, shapeID(), layerID().value_or(""),
                                            viewName);
        }
    });
}

}  // namespace orvex::maps
