#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/ShapeGeometry.h>
#include <orvex/maps/ShapeOptions.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvex::bridge {
class MapDimScreenManagerProtocol;
class MapVectorShapeManagerProtocol;
}  // namespace orvex::bridge

namespace orvex::maps {

class ViewBase;

/// What every shape of a layer or of the dim screen answers. A shape is a handle: what it shows,
/// where it is and how it is turned live in the engine, and its getters ask there. Once its view
/// has gone, or a removal by its id has taken it, it still holds its ids but changes nothing, and
/// its getters answer zero. One that left its table otherwise (by `clearAllShapes`,
/// `clearAllHighlightShapes`, `removeAllItems` or its layer's removal) still reaches the map
/// under its ids, and so whatever shape is made under them later. A `changeStyleAndData` is built
/// in a later frame; where memory is too short to build the new look, the old one stays, with one
/// error line: make the change again. UI thread only.
class Shape {
public:
    virtual ~Shape() = default;

    /// A new shape is hidden until shown. Either call takes effect in a later frame.
    virtual void show() = 0;
    virtual void hide() = 0;
    /// Asks the engine as it is now: false until a frame has run a `show`, true until a frame has
    /// run a `hide`.
    virtual bool isShow() const = 0;

    virtual const std::string& shapeID() const = 0;
    /// Without one, the shape is a highlight of the dim screen.
    virtual const std::optional<std::string>& layerID() const = 0;

    /// Radians about the vertical, counter-clockwise; read back from -pi to pi.
    virtual double orientation() const = 0;
    virtual void setOrientation(double orientation) = 0;

    /// Anything of the host's. The framework never looks at it.
    virtual const std::shared_ptr<void>& userObject() const = 0;
    virtual void setUserObject(std::shared_ptr<void> object) = 0;
};

namespace detail {

/// The body of the four kinds of shape.
class ShapeHandle : public Shape {
public:
    void show() override;
    void hide() override;
    bool isShow() const override;
    const std::string& shapeID() const override { return _shapeID; }
    const std::optional<std::string>& layerID() const override { return _layerID; }
    double orientation() const override;
    void setOrientation(double orientation) override;
    const std::shared_ptr<void>& userObject() const override { return _userObject; }
    void setUserObject(std::shared_ptr<void> object) override { _userObject = std::move(object); }

    /// The view that the shape belongs to. Set by whatever made it.
    std::shared_ptr<ViewBase> view() const { return _view.lock(); }
    void setView(const std::shared_ptr<ViewBase>& view) { _view = view; }

protected:
    ShapeHandle(std::optional<std::string> layerID, std::string shapeID, std::int64_t shapeType);

    /// The managers of a shape of a layer and of a highlight, with the view's name. Null if the
    /// view has gone, or the shape belongs to the other.
    std::shared_ptr<bridge::MapVectorShapeManagerProtocol> _vectors(std::string& viewName) const;
    std::shared_ptr<bridge::MapDimScreenManagerProtocol> _dim(std::string& viewName) const;

    std::int64_t _shapeType;

private:
    std::optional<std::string> _layerID;
    std::string _shapeID;
    std::shared_ptr<void> _userObject;
    std::weak_ptr<ViewBase> _view;
};

/// A shape drawn around a base position, which can be moved.
class PlacedShapeHandle : public ShapeHandle {
public:
    /// Where the shape was made. It does not follow the shape's moves.
    const MapPoint& basePosition() const { return _basePosition; }

    /// Where the shape's base point is now.
    MapPoint position() const;
    void setPosition(const MapPoint& position);

protected:
    PlacedShapeHandle(std::optional<std::string> layerID, std::string shapeID,
                      std::int64_t shapeType, const MapPoint& basePosition)
        : ShapeHandle(std::move(layerID), std::move(shapeID), shapeType),
          _basePosition(basePosition) {}

private:
    MapPoint _basePosition;
};

}  // namespace detail

/// Polygons around a base position. Made by `ShapeLayer::addPolygonShape` and by the dim screen.
class PolygonShape final : public detail::PlacedShapeHandle {
public:
    /// For the framework's own use: a shape is made by its layer or by the dim screen.
    PolygonShape(std::optional<std::string> layerID, std::string shapeID,
                 const PolygonShapeOptions& options);

    /// Draws the shape anew with these polygons and the style set of that id.
    void changeStyleAndData(const std::string& styleID, const std::vector<Polygon>& polygons);
};

/// Polylines around a base position. They always belong to a layer.
class PolylineShape final : public detail::PlacedShapeHandle {
public:
    PolylineShape(std::optional<std::string> layerID, std::string shapeID,
                  const PolylineShapeOptions& options);

    void changeStyleAndData(const std::string& styleID, const std::vector<Polyline>& lines);
};

/// Polygons of places. Their points place them: they have no base position to move.
class MapPolygonShape final : public detail::ShapeHandle {
public:
    MapPolygonShape(std::optional<std::string> layerID, std::string shapeID);

    void changeStyleAndData(const std::string& styleID, const std::vector<MapPolygon>& polygons);
};

/// Polylines of places. They always belong to a layer.
class MapPolylineShape final : public detail::ShapeHandle {
public:
    MapPolylineShape(std::optional<std::string> layerID, std::string shapeID);

    void changeStyleAndData(const std::string& styleID, const std::vector<MapPolyline>& lines);
};

}  // namespace orvex::maps
