#pragma once

#include <orvex/maps/Animator.h>
#include <orvex/maps/ShapeOptions.h>
#include <orvex/maps/ShapeStyles.h>
#include <orvex/maps/Shapes.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvex::bridge {
class EngineInterfaceProtocol;
class MapVectorShapeManagerProtocol;
}  // namespace orvex::bridge

namespace orvex::maps {

class OrvexMap;
class ViewBase;

/// The pass that draws a layer: with the map's own areas and lines, over them, or with routes.
enum class ShapeLayerPassType : std::int64_t { Vector = 0, Overlay = 1, Route = 2 };

/// One layer of a map's polygons and polylines, and the shapes that it made, by id. A shape id
/// names one shape of the layer, whatever its kind. A shape added without an id gets "ags", the
/// layer's id and a number. UI thread only.
///
/// A callback of an add runs in a later frame, once the engine has built the shapes, with those
/// that the layer still holds (not one removed meanwhile, nor one gone with a layer that the engine
/// could not make); an add that is refused here calls it at once with nothing. A shape that the
/// engine could not build (memory ran short) is not among them: it leaves the layer, draws nothing,
/// its handle does nothing (nor reaches a later shape of its id), and its id is free again, so
/// that adding it again makes it. A layer made with its own
/// constructor keeps its table, but reaches no map, and calls nothing back.
class ShapeLayer : public std::enable_shared_from_this<ShapeLayer> {
public:
    template <class Kind>
    using AddCallback = std::function<void(std::shared_ptr<Kind>)>;
    template <class Kind>
    using AddManyCallback = std::function<void(std::optional<std::vector<std::shared_ptr<Kind>>>)>;
    using RemoveCallback = std::function<void()>;

    ShapeLayer(std::string layerID, std::int64_t zOrder);

    const std::string& layerID() const { return _layerID; }
    /// The order that the layer was made with. Writing it changes only what is read here.
    std::int64_t zOrder() const { return _zOrder; }
    void setZOrder(std::int64_t zOrder) { _zOrder = zOrder; }

    /// Asks the engine. False without a map.
    bool visible() const;
    void setVisible(bool visible);

    void showAllPolygonShapes();
    void hideAllPolygonShapes();
    void showAllPolylineShapes();
    void hideAllPolylineShapes();
    void showAllShapes();
    void hideAllShapes();

    /// Takes every shape off the map, and out of the table. Unlike a removal by id, it leaves the
    /// shapes their map: see `Shape`.
    void clearAllShapes();
    /// Empties the table, and leaves the map as it is.
    void removeAllItems();

    // Each kind has the same nine members. A shape that an add makes is hidden until shown, and
    // a show or a hide takes effect in a later frame. Removing, showing and hiding skip ids that
    // the layer does not hold; removing also skips ids of shapes of another kind. A removal
    // callback runs once the engine has removed every listed shape; never for a list that is left
    // empty.

    std::shared_ptr<MapPolygonShape> addMapPolygonShape(MapPolygonShapeOptions options,
                                                        AddCallback<MapPolygonShape> callback = {});
    /// Options that name a shape of this kind already here give that shape; invalid ones, and
    /// those that name a shape of another kind, are skipped.
    std::optional<std::vector<std::shared_ptr<MapPolygonShape>>> addMapPolygonShapes(
        std::vector<MapPolygonShapeOptions> options,
        AddManyCallback<MapPolygonShape> callback = {});
    void removeMapPolygonShape(const std::string& shapeID, RemoveCallback callback = {});
    void removeMapPolygonShapes(const std::vector<std::string>& shapeIDs,
                                RemoveCallback callback = {});
    void showMapPolygonShapes(const std::vector<std::string>& shapeIDs);
    void hideMapPolygonShapes(const std::vector<std::string>& shapeIDs);
    std::shared_ptr<MapPolygonShape> getMapPolygonShape(const std::string& shapeID) const;
    /// Nothing if none is found.
    std::optional<std::vector<std::shared_ptr<MapPolygonShape>>> getMapPolygonShapes(
        const std::vector<std::string>& shapeIDs) const;
    std::vector<std::shared_ptr<MapPolygonShape>> getAllMapPolygonShapes() const;

    std::shared_ptr<PolygonShape> addPolygonShape(PolygonShapeOptions options,
                                                  AddCallback<PolygonShape> callback = {});
    std::optional<std::vector<std::shared_ptr<PolygonShape>>> addPolygonShapes(
        std::vector<PolygonShapeOptions> options, AddManyCallback<PolygonShape> callback = {});
    void removePolygonShape(const std::string& shapeID, RemoveCallback callback = {});
    void removePolygonShapes(const std::vector<std::string>& shapeIDs,
                             RemoveCallback callback = {});
    void showPolygonShapes(const std::vector<std::string>& shapeIDs);
    void hidePolygonShapes(const std::vector<std::string>& shapeIDs);
    std::shared_ptr<PolygonShape> getPolygonShape(const std::string& shapeID) const;
    std::optional<std::vector<std::shared_ptr<PolygonShape>>> getPolygonShapes(
        const std::vector<std::string>& shapeIDs) const;
    std::vector<std::shared_ptr<PolygonShape>> getAllPolygonShapes() const;

    std::shared_ptr<MapPolylineShape> addMapPolylineShape(
        MapPolylineShapeOptions options, AddCallback<MapPolylineShape> callback = {});
    std::optional<std::vector<std::shared_ptr<MapPolylineShape>>> addMapPolylineShapes(
        std::vector<MapPolylineShapeOptions> options,
        AddManyCallback<MapPolylineShape> callback = {});
    void removeMapPolylineShape(const std::string& shapeID, RemoveCallback callback = {});
    void removeMapPolylineShapes(const std::vector<std::string>& shapeIDs,
                                 RemoveCallback callback = {});
    void showMapPolylineShapes(const std::vector<std::string>& shapeIDs);
    void hideMapPolylineShapes(const std::vector<std::string>& shapeIDs);
    std::shared_ptr<MapPolylineShape> getMapPolylineShape(const std::string& shapeID) const;
    std::optional<std::vector<std::shared_ptr<MapPolylineShape>>> getMapPolylineShapes(
        const std::vector<std::string>& shapeIDs) const;
    std::vector<std::shared_ptr<MapPolylineShape>> getAllMapPolylineShapes() const;

    std::shared_ptr<PolylineShape> addPolylineShape(PolylineShapeOptions options,
                                                    AddCallback<PolylineShape> callback = {});
    std::optional<std::vector<std::shared_ptr<PolylineShape>>> addPolylineShapes(
        std::vector<PolylineShapeOptions> options, AddManyCallback<PolylineShape> callback = {});
    void removePolylineShape(const std::string& shapeID, RemoveCallback callback = {});
    void removePolylineShapes(const std::vector<std::string>& shapeIDs,
                              RemoveCallback callback = {});
    void showPolylineShapes(const std::vector<std::string>& shapeIDs);
    void hidePolylineShapes(const std::vector<std::string>& shapeIDs);
    std::shared_ptr<PolylineShape> getPolylineShape(const std::string& shapeID) const;
    std::optional<std::vector<std::shared_ptr<PolylineShape>>> getPolylineShapes(
        const std::vector<std::string>& shapeIDs) const;
    std::vector<std::shared_ptr<PolylineShape>> getAllPolylineShapes() const;

    /// For the framework's own use: what the shape manager gives the layer.
    const std::shared_ptr<bridge::MapVectorShapeManagerProtocol>& manager() const {
        return _manager;
    }
    void setManager(std::shared_ptr<bridge::MapVectorShapeManagerProtocol> manager);
    std::shared_ptr<OrvexMap> map() const { return _map.lock(); }
    void setMap(const std::shared_ptr<OrvexMap>& map);

private:
    /// An id that the table does not hold.
    std::string _makeAutoID();

    template <class Kind, class Options, class Callback>
    std::shared_ptr<Kind> _addOne(Options options, Callback callback);
    template <class Kind, class Options, class Callback>
    std::optional<std::vector<std::shared_ptr<Kind>>> _addMany(std::vector<Options> options,
                                                               Callback callback);
    template <class Kind>
    void _remove(const std::vector<std::string>& shapeIDs, RemoveCallback callback, bool single);
    template <class Kind>
    void _showOrHide(const std::vector<std::string>& shapeIDs, bool show);
    template <class Kind>
    std::shared_ptr<Kind> _get(const std::string& shapeID) const;
    template <class Kind>
    std::optional<std::vector<std::shared_ptr<Kind>>> _getMany(
        const std::vector<std::string>& shapeIDs) const;
    template <class Kind>
    std::vector<std::shared_ptr<Kind>> _getAll() const;

    /// Runs `add` with the table of shapes and what sends new ones to the bridge, which is empty
    /// where the layer reaches no map. Where memory is too short for any of it, the addition
    /// answers none and keeps nothing, with one line.
    template <class Options, class Add>
    auto _adding(const char* what, Add add);
    /// The bridge and the map's name, if both are there.
    bool _reach(std::string& viewName) const;
    /// The table of shapes, held as long as the layer is.
    std::weak_ptr<std::map<std::string, std::shared_ptr<Shape>>> _ownTable();

    std::int64_t _idNum = 0;
    std::string _layerID;
    std::int64_t _zOrder;
    std::map<std::string, std::shared_ptr<Shape>> _shapes;
    std::shared_ptr<bridge::MapVectorShapeManagerProtocol> _manager;
    std::weak_ptr<OrvexMap> _map;
};

/// A map's layers of shapes, the style sets that their shapes name, and the animators that play
/// waves on them. UI thread only.
class ShapeManager : public std::enable_shared_from_this<ShapeManager> {
public:
    /// For the framework's own use: the map makes its shape manager.
    explicit ShapeManager(const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface);

    /// A set's id cannot be used again: a later set under it is ignored.
    void addPolygonStyleSet(const PolygonStyleSet& styleSet);
    void addPolylineStyleSet(const PolylineStyleSet& styleSet);

    /// An id that is taken gives the layer already there, with a warning. Otherwise the layer,
    /// which the engine makes in a later frame; shapes may be added to it at once. Where the engine
    /// could not make it (memory ran short), the layer leaves the manager in that frame:
    /// `getShapeLayer` no longer answers it, the shapes added to it meanwhile draw nothing and
    /// leave it, and its id is free again, so that adding it again makes it.
    std::shared_ptr<ShapeLayer> addShapeLayer(const std::string& layerID, std::int64_t zOrder,
                                              ShapeLayerPassType passType = {});
    /// Null if there is none.
    std::shared_ptr<ShapeLayer> getShapeLayer(const std::string& layerID) const;
    /// Takes its shapes off the map; the layer object stays usable as a table.
    void removeShapeLayer(const std::string& layerID);

    /// Makes an animator of the layers' shapes from a copy of the effect's values, or answers the
    /// one of that id, whatever the effect. Null for an effect other than a `WaveAnimationEffect`.
    /// Where the engine could not make it (memory ran short), it leaves the manager in a later
    /// frame: `getShapeAnimator` no longer answers it, what is called on it reaches no map, and
    /// its id is free again, so that adding it again makes it.
    std::shared_ptr<ShapeAnimator> addShapeAnimator(const std::string& animatorID,
                                                    const ShapeAnimationEffect& effect);
    /// A running animator stops, and calls back in a later frame. The animator lives on for
    /// whoever holds it, without its map. `clearAllShapeAnimators` does so to each.
    void removeShapeAnimator(const std::string& animatorID);
    void clearAllShapeAnimators();
    /// Null if there is none.
    std::shared_ptr<ShapeAnimator> getShapeAnimator(const std::string& animatorID) const;

    /// For the framework's own use.
    void setView(const std::shared_ptr<ViewBase>& view) { _view = view; }
    /// Lets go of everything without telling the engine, as the map goes.
    void dispose();

private:
    bool _reach(std::string& viewName) const;

    std::weak_ptr<ViewBase> _view;
    std::shared_ptr<bridge::MapVectorShapeManagerProtocol> _manager;
    std::map<std::string, std::shared_ptr<ShapeLayer>> _shapeLayers;
    std::map<std::string, std::shared_ptr<ShapeAnimator>> _shapeAnimator;
};

}  // namespace orvex::maps
