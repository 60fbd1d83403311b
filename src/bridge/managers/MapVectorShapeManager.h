/*
 * Declares the bridge's access to polygons and polylines drawn on a map view, from layers and
 * style sets to the wave animators that play on the shapes. Layers, style sets, shapes and
 * animators refer to each other by string id, and `viewName` picks the view they belong to.
 * Methods that change something post a task and return nothing, so results come through
 * completions or the getters. A layer and its style sets should be created before the shapes that
 * name them, and an animator before shapes are added to it or it is started.
 */
#pragma once

#include "bridge/APIManager.h"
#include "public_api/values/protocols/MapVectorShapeManagerProtocol.h"

namespace orvex::bridge {

/// Drives the engine's vector manager, its layers and their shapes. Everything is converted at the
/// call. A change that names a layer or a shape that is not there does nothing, and a query about
/// one answers zero, but for creation, which puts shapes of an unknown layer into one that is
/// never drawn.
class MapVectorShapeManager final : public APIManager, public MapVectorShapeManagerProtocol {
public:
    using APIManager::APIManager;

    // `passType` is a raw number for the engine's layer pass, and `made` belongs to the step that
    // checks whether the layer exists after the attempt to add it.
    void createShapeLayer(const std::string& layerID, std::int32_t zOrder, std::int64_t passType,
                          const std::string& viewName, Made made) override;
    void removeShapeLayer(const std::string& layerID, const std::string& viewName) override;
    void setShapeLayerVisible(bool visible, const std::string& layerID,
                              const std::string& viewName) override;
    // False does not prove that the layer exists, since a missing one gives the same answer.
    bool getShapeLayerVisible(const std::string& layerID, const std::string& viewName) override;
    // The polygon and polyline pairs touch one kind of shape each, and `showAllShapes` and
    // `hideAllShapes` cover both. They act on the shapes, while `setShapeLayerVisible` acts on the
    // layer.
    void showAllPolygonShapes(const std::string& layerID, const std::string& viewName) override;
    void hideAllPolygonShapes(const std::string& layerID, const std::string& viewName) override;
    void showAllPolylineShapes(const std::string& layerID, const std::string& viewName) override;
    void hideAllPolylineShapes(const std::string& layerID, const std::string& viewName) override;
    void showAllShapes(const std::string& layerID, const std::string& viewName) override;
    void hideAllShapes(const std::string& layerID, const std::string& viewName) override;

    // `styleSetID` is the name by which the `styleID` of shape options and the style changes below
    // find this set again.
    void createPolygonStyleSet(const std::vector<maps::PolygonStyle>& styles,
                               const std::string& styleSetID, const std::string& viewName) override;
    // `capType` holds for the whole set. Lines that need different caps need different sets.
    void createPolylineStyleSet(const std::vector<maps::PolylineStyle>& styles,
                                const std::string& styleSetID, std::int64_t capType,
                                const std::string& viewName) override;

    // Replaces the points along with the style, so `data` must hold the full outline even if just
    // the style is to change. The id is looked up among polygons.
    void changeMapPolygonStyle(const std::string& styleSetID,
                               const std::vector<maps::MapPolygon>& data,
                               const std::string& shapeID, const std::string& layerID,
                               const std::string& viewName) override;
    void changePolygonStyle(const std::string& styleSetID, const std::vector<maps::Polygon>& data,
                            const std::string& shapeID, const std::string& layerID,
                            const std::string& viewName) override;
    // The counterpart for polylines: an id that belongs to a polygon is not found and nothing
    // changes.
    void changeMapPolylineStyle(const std::string& styleSetID,
                                const std::vector<maps::MapPolyline>& data,
                                const std::string& shapeID, const std::string& layerID,
                                const std::string& viewName) override;
    void changePolylineStyle(const std::string& styleSetID, const std::vector<maps::Polyline>& data,
                             const std::string& shapeID, const std::string& layerID,
                             const std::string& viewName) override;

    // `shapeIDs[i]` goes with `options[i]`, and what the longer list has beyond the shorter is
    // ignored: 3 ids with 2 options create 2 shapes. This holds for the other three create methods
    // too.
    void createMapPolygonShapes(const std::vector<std::string>& shapeIDs,
                                const std::vector<maps::MapPolygonShapeOptions>& options,
                                const std::string& layerID, ShapesBuilt completion,
                                const std::string& viewName) override;
    void createPolygonShapes(const std::vector<std::string>& shapeIDs,
                             const std::vector<maps::PolygonShapeOptions>& options,
                             const std::string& layerID, ShapesBuilt completion,
                             const std::string& viewName) override;
    void createMapPolylineShapes(const std::vector<std::string>& shapeIDs,
                                 const std::vector<maps::MapPolylineShapeOptions>& options,
                                 const std::string& layerID, ShapesBuilt completion,
                                 const std::string& viewName) override;
    void createPolylineShapes(const std::vector<std::string>& shapeIDs,
                              const std::vector<maps::PolylineShapeOptions>& options,
                              const std::string& layerID, ShapesBuilt completion,
                              const std::string& viewName) override;

    // One `shapeType` applies to the whole list, so polygons and polylines have to be removed in
    // separate calls. Ids that the layer lacks still count towards `callback`.
    void removeShapes(const std::vector<std::string>& shapeIDs, std::int64_t shapeType,
                      const std::string& layerID, ShapeCompletion callback,
                      const std::string& viewName) override;
    void clearAllShapes(const std::string& layerID, const std::string& viewName) override;
    // Ids that are not found are passed over without a report. Use `getShapeIsShow` where the
    // outcome matters.
    void showShapes(const std::vector<std::string>& shapeIDs, std::int64_t shapeType,
                    const std::string& layerID, const std::string& viewName) override;
    void hideShapes(const std::vector<std::string>& shapeIDs, std::int64_t shapeType,
                    const std::string& layerID, const std::string& viewName) override;
    bool getShapeIsShow(const std::string& shapeID, std::int64_t shapeType,
                        const std::string& layerID, const std::string& viewName) override;
    // The position is set as a whole, not added to the present one, so repeating the call with the
    // same point asks for the same place.
    void setShapePosition(const maps::MapPoint& position, std::int64_t shapeType,
                          const std::string& shapeID, const std::string& layerID,
                          const std::string& viewName) override;
    void setShapeOrientation(double orientation, std::int64_t shapeType, const std::string& shapeID,
                             const std::string& layerID, const std::string& viewName) override;
    // Gives a default point for a missing shape, so a caller that must know whether the shape
    // exists needs another source.
    maps::MapPoint getShapePosition(const std::string& shapeID, std::int64_t shapeType,
                                    const std::string& layerID,
                                    const std::string& viewName) override;
    // Returns the shape's rotation as the single angle that `setShapeOrientation` takes, or 0.0
    // for a missing shape.
    double getShapeOrientation(const std::string& shapeID, std::int64_t shapeType,
                               const std::string& layerID, const std::string& viewName) override;

    // An empty `datas` makes no animator, and later calls with that `animatorID` then have nothing
    // to act on.
    void createShapeAnimator(const std::string& animatorID,
                             const maps::AnimationInterpolation& interpolation,
                             std::uint64_t playCount,
                             const std::vector<maps::WaveAnimationData>& datas, bool hideAtStop,
                             const std::string& viewName, Made made) override;
    void removeShapeAnimator(const std::string& animatorID, const std::string& viewName) override;
    void clearAllShapeAnimators(const std::string& viewName) override;
    // Each key names a layer and a shape in it, so one animator can take shapes from several
    // layers. The method must fit the kind of shape: the polygon ones do not find polylines.
    void addMapPolygonShapes(const std::vector<ShapeKey>& shapes, const std::string& animatorID,
                             const std::string& viewName) override;
    void addPolygonShapes(const std::vector<ShapeKey>& shapes, const std::string& animatorID,
                          const std::string& viewName) override;
    void addMapPolylineShapes(const std::vector<ShapeKey>& shapes, const std::string& animatorID,
                              const std::string& viewName) override;
    void addPolylineShapes(const std::vector<ShapeKey>& shapes, const std::string& animatorID,
                           const std::string& viewName) override;
    void clearAllShapesInAnimator(const std::string& animatorID,
                                  const std::string& viewName) override;
    // `completion` is tied to the view named here, so the same `viewName` should be used as for
    // creating the animator.
    void startAnimator(const std::string& animatorID, const std::string& viewName,
                       ShapeAnimatorCompletion completion) override;
    void stopAnimator(const std::string& animatorID, const std::string& viewName) override;
    // Asks the engine for the present state, so a start that was posted but has not run yet does
    // not show.
    bool getIsStartAnimator(const std::string& animatorID, const std::string& viewName) override;
    // Sets the same option as the `hideAtStop` argument of `createShapeAnimator`, for an animator
    // that already exists.
    void setHideAtStop(bool hideAtStop, const std::string& animatorID,
                       const std::string& viewName) override;
};

}  // namespace orvex::bridge
