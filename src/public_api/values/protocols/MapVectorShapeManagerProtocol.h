#pragma once

#include <orvex/maps/Animation.h>
#include <orvex/maps/Coordinates.h>
#include <orvex/maps/ShapeGeometry.h>
#include <orvex/maps/ShapeOptions.h>
#include <orvex/maps/ShapeStyles.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::bridge {

/// Which kind of shape an operation means: this for polygons, anything else for polylines.
inline constexpr std::int64_t kPolygonShapeType = 0;
inline constexpr std::int64_t kPolylineShapeType = 1;

/// Runs once, inside a later frame, when every shape of one call has been built or removed.
using ShapeCompletion = std::function<void()>;

/// Runs once, inside a later frame, when the build of every shape of one call has ended, and tells
/// of each shape by its place whether it was built: one whose build failed (memory ran short) is
/// forgotten by the engine already, so that the same id makes it again. A shape that the engine
/// builds nothing for now (its id is taken there, or its layer could not be made) is answered as
/// the engine holds it, without waiting.
using ShapesBuilt = std::function<void(std::span<const bool> built)>;

/// Runs once, inside a later frame, when the run of a shape animator that a start began has
/// stopped.
using ShapeAnimatorCompletion = std::function<void()>;

/// The host's polygons and polylines, in layers. Layers, style sets and shapes are found by id when
/// a change is carried out: an id that names nothing reaches a stand-in, which is never drawn.
/// Shape options, styles and points are copied at the call.
class MapVectorShapeManagerProtocol : public ManagerProtocol {
public:
    static constexpr std::string_view kName = "MapVectorShapeManagerProtocol";

    /// A shape as an animator finds it: by its layer's id and its own.
    struct ShapeKey {
        std::string layerID;
        std::string shapeID;

        bool operator==(const ShapeKey&) const = default;
    };

    /// Runs in the frame in which the engine has made a layer or an animator, and tells whether the
    /// engine holds one under its id: not where it could not be made (memory ran short), which the
    /// engine does not keep, so that the same id makes it again.
    using Made = std::function<void(bool made)>;

    /// `passType` 0, 1 or 2 draws the layer with the map's vectors, over them, or with routes. An
    /// id that is taken keeps its layer, and `made` hears true.
    virtual void createShapeLayer(const std::string& layerID, std::int32_t zOrder,
                                  std::int64_t passType, const std::string& viewName,
                                  Made made) = 0;
    virtual void removeShapeLayer(const std::string& layerID, const std::string& viewName) = 0;
    virtual void setShapeLayerVisible(bool visible, const std::string& layerID,
                                      const std::string& viewName) = 0;
    virtual bool getShapeLayerVisible(const std::string& layerID, const std::string& viewName) = 0;

    virtual void showAllPolygonShapes(const std::string& layerID, const std::string& viewName) = 0;
    virtual void hideAllPolygonShapes(const std::string& layerID, const std::string& viewName) = 0;
    virtual void showAllPolylineShapes(const std::string& layerID, const std::string& viewName) = 0;
    virtual void hideAllPolylineShapes(const std::string& layerID, const std::string& viewName) = 0;
    virtual void showAllShapes(const std::string& layerID, const std::string& viewName) = 0;
    virtual void hideAllShapes(const std::string& layerID, const std::string& viewName) = 0;

    /// An id that is taken keeps its set.
    virtual void createPolygonStyleSet(const std::vector<maps::PolygonStyle>& styles,
                                       const std::string& styleSetID,
                                       const std::string& viewName) = 0;
    virtual void createPolylineStyleSet(const std::vector<maps::PolylineStyle>& styles,
                                        const std::string& styleSetID, std::int64_t capType,
                                        const std::string& viewName) = 0;

    /// Builds the shape anew from these points and the style set of that id. It keeps its id, its
    /// z-order and where the host has moved it.
    virtual void changeMapPolygonStyle(const std::string& styleSetID,
                                       const std::vector<maps::MapPolygon>& data,
                                       const std::string& shapeID, const std::string& layerID,
                                       const std::string& viewName) = 0;
    virtual void changePolygonStyle(const std::string& styleSetID,
                                    const std::vector<maps::Polygon>& data,
                                    const std::string& shapeID, const std::string& layerID,
                                    const std::string& viewName) = 0;
    virtual void changeMapPolylineStyle(const std::string& styleSetID,
                                        const std::vector<maps::MapPolyline>& data,
                                        const std::string& shapeID, const std::string& layerID,
                                        const std::string& viewName) = 0;
    virtual void changePolylineStyle(const std::string& styleSetID,
                                     const std::vector<maps::Polyline>& data,
                                     const std::string& shapeID, const std::string& layerID,
                                     const std::string& viewName) = 0;

    /// Shape i gets id i; the options' own ids are not read. New shapes are hidden. `completion`
    /// runs once the builds of all have ended; never if there are none.
    virtual void createMapPolygonShapes(const std::vector<std::string>& shapeIDs,
                                        const std::vector<maps::MapPolygonShapeOptions>& options,
                                        const std::string& layerID, ShapesBuilt completion,
                                        const std::string& viewName) = 0;
    virtual void createPolygonShapes(const std::vector<std::string>& shapeIDs,
                                     const std::vector<maps::PolygonShapeOptions>& options,
                                     const std::string& layerID, ShapesBuilt completion,
                                     const std::string& viewName) = 0;
    virtual void createMapPolylineShapes(const std::vector<std::string>& shapeIDs,
                                         const std::vector<maps::MapPolylineShapeOptions>& options,
                                         const std::string& layerID, ShapesBuilt completion,
                                         const std::string& viewName) = 0;
    virtual void createPolylineShapes(const std::vector<std::string>& shapeIDs,
                                      const std::vector<maps::PolylineShapeOptions>& options,
                                      const std::string& layerID, ShapesBuilt completion,
                                      const std::string& viewName) = 0;

    /// `callback` runs once after the last id, whether the layer held them or not; never for no
    /// ids.
    virtual void removeShapes(const std::vector<std::string>& shapeIDs, std::int64_t shapeType,
                              const std::string& layerID, ShapeCompletion callback,
                              const std::string& viewName) = 0;
    virtual void clearAllShapes(const std::string& layerID, const std::string& viewName) = 0;
    virtual void showShapes(const std::vector<std::string>& shapeIDs, std::int64_t shapeType,
                            const std::string& layerID, const std::string& viewName) = 0;
    virtual void hideShapes(const std::vector<std::string>& shapeIDs, std::int64_t shapeType,
                            const std::string& layerID, const std::string& viewName) = 0;
    virtual bool getShapeIsShow(const std::string& shapeID, std::int64_t shapeType,
                                const std::string& layerID, const std::string& viewName) = 0;

    /// Puts the shape's base point there.
    virtual void setShapePosition(const maps::MapPoint& position, std::int64_t shapeType,
                                  const std::string& shapeID, const std::string& layerID,
                                  const std::string& viewName) = 0;
    /// Radians about the vertical, counter-clockwise.
    virtual void setShapeOrientation(double orientation, std::int64_t shapeType,
                                     const std::string& shapeID, const std::string& layerID,
                                     const std::string& viewName) = 0;
    virtual maps::MapPoint getShapePosition(const std::string& shapeID, std::int64_t shapeType,
                                            const std::string& layerID,
                                            const std::string& viewName) = 0;
    /// From -pi to pi.
    virtual double getShapeOrientation(const std::string& shapeID, std::int64_t shapeType,
                                       const std::string& layerID, const std::string& viewName) = 0;

    // Wave animators of the layers' shapes, by id within a view; the dim screen has ids of its
    // own. An id in use keeps its animator. An unknown id reaches a stand-in that takes shapes,
    // shows them when started and calls back after half a second, changing nothing.

    /// The waves are copied at the call, in their order, one for each level from which it holds.
    /// A play count of 0 plays once. No waves make no animator, and `made` is not told.
    virtual void createShapeAnimator(const std::string& animatorID,
                                     const maps::AnimationInterpolation& interpolation,
                                     std::uint64_t playCount,
                                     const std::vector<maps::WaveAnimationData>& datas,
                                     bool hideAtStop, const std::string& viewName, Made made) = 0;
    /// A running animator is stopped, and its completion runs.
    virtual void removeShapeAnimator(const std::string& animatorID,
                                     const std::string& viewName) = 0;
    virtual void clearAllShapeAnimators(const std::string& viewName) = 0;
    /// Ignored while the animator runs. Shapes are found when the command runs; one that is not
    /// there is a stand-in that shows nothing. Polygons of places and around a base position are
    /// one set, as are polylines.
    virtual void addMapPolygonShapes(const std::vector<ShapeKey>& shapes,
                                     const std::string& animatorID,
                                     const std::string& viewName) = 0;
    virtual void addPolygonShapes(const std::vector<ShapeKey>& shapes,
                                  const std::string& animatorID, const std::string& viewName) = 0;
    virtual void addMapPolylineShapes(const std::vector<ShapeKey>& shapes,
                                      const std::string& animatorID,
                                      const std::string& viewName) = 0;
    virtual void addPolylineShapes(const std::vector<ShapeKey>& shapes,
                                   const std::string& animatorID, const std::string& viewName) = 0;
    /// Ignored while the animator runs.
    virtual void clearAllShapesInAnimator(const std::string& animatorID,
                                          const std::string& viewName) = 0;
    /// `completion` runs once the run that this start begins has stopped; never if the animator
    /// runs already or has no shapes.
    virtual void startAnimator(const std::string& animatorID, const std::string& viewName,
                               ShapeAnimatorCompletion completion) = 0;
    virtual void stopAnimator(const std::string& animatorID, const std::string& viewName) = 0;
    /// As the engine has it now: false until a start posted in this turn has run.
    virtual bool getIsStartAnimator(const std::string& animatorID, const std::string& viewName) = 0;
    /// For the animator's next stop, also while it runs.
    virtual void setHideAtStop(bool hideAtStop, const std::string& animatorID,
                               const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
