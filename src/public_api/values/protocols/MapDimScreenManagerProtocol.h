/*
 * Sets out, as pure virtual calls, how a view's dimming and the highlights cut out of it are
 * controlled. Every call names its view, and highlights, style sets and animators are then reached
 * by string ids, so no object handles pass through here. Style sets and highlights come first,
 * since later calls refer to them by id. An animator is created without highlights, is given them
 * by id, and is then started. Creation, removal and the end of a run report through callbacks,
 * while the getters return their answer directly.
 */
#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/ShapeGeometry.h>
#include <orvex/maps/ShapeOptions.h>
#include <orvex/maps/ShapeStyles.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"
#include "public_api/values/protocols/MapVectorShapeManagerProtocol.h"

namespace orvex::bridge {

/// A view's dim screen: a colour over the whole view, cut out under its highlight polygons. It is
/// off, and black at alpha 96 of 255, until told otherwise. The polygons work as those of
/// `MapVectorShapeManagerProtocol`, in one layer of their own.
class MapDimScreenManagerProtocol : public ManagerProtocol {
public:
    // The text is written out by hand, so renaming the class does not change it.
    static constexpr std::string_view kName = "MapDimScreenManagerProtocol";

    // Separate from the highlights: with the screen on and no highlight shown, the colour covers
    // the whole view.
    virtual void setDimScreenEnabled(bool enabled, const std::string& viewName) = 0;
    // The alpha sets the strength: black at the default 96 of 255 hides about 38 percent of what
    // lies beneath, and 255 would hide all of it.
    virtual void setDimColor(const maps::Color& color, const std::string& viewName) = 0;
    /// 0 dims the map below its labels, 1 also the labels, anything else all that is drawn.
    virtual void setDimScreenCover(std::int64_t cover, const std::string& viewName) = 0;

    virtual void createPolygonStyleSet(const std::vector<maps::PolygonStyle>& styles,
                                       const std::string& styleSetID,
                                       const std::string& viewName) = 0;
    // The style set's id and the highlight's id are both plain strings, so the compiler accepts
    // them swapped: the set comes first, the highlight after the data.
    virtual void changeMapPolygonStyle(const std::string& styleSetID,
                                       const std::vector<maps::MapPolygon>& data,
                                       const std::string& shapeID, const std::string& viewName) = 0;
    virtual void changePolygonStyle(const std::string& styleSetID,
                                    const std::vector<maps::Polygon>& data,
                                    const std::string& shapeID, const std::string& viewName) = 0;

    // The ids travel apart from the options, and nothing in the signature makes the two sizes
    // agree. The vectors are references, good only during the call, so an implementation that
    // works later has to copy them; the completion is passed by value and can be moved along.
    virtual void createMapPolygonShapes(const std::vector<std::string>& shapeIDs,
                                        const std::vector<maps::MapPolygonShapeOptions>& options,
                                        ShapesBuilt completion, const std::string& viewName) = 0;
    virtual void createPolygonShapes(const std::vector<std::string>& shapeIDs,
                                     const std::vector<maps::PolygonShapeOptions>& options,
                                     ShapesBuilt completion, const std::string& viewName) = 0;
    // Takes ids without a kind, so one call can mix highlights from both creators.
    virtual void removeShapes(const std::vector<std::string>& shapeIDs, ShapeCompletion callback,
                              const std::string& viewName) = 0;
    /// The dim screen stays as it is.
    virtual void clearAllShapes(const std::string& viewName) = 0;
    virtual void showShapes(const std::vector<std::string>& shapeIDs,
                            const std::string& viewName) = 0;
    virtual void hideShapes(const std::vector<std::string>& shapeIDs,
                            const std::string& viewName) = 0;
    // A bool has no third value, so the result alone cannot report an id that names no highlight.
    virtual bool getShapeIsShow(const std::string& shapeID, const std::string& viewName) = 0;

    virtual void setShapePosition(const maps::MapPoint& position, const std::string& shapeID,
                                  const std::string& viewName) = 0;
    virtual void setShapeOrientation(double orientation, const std::string& shapeID,
                                     const std::string& viewName) = 0;
    virtual maps::MapPoint getShapePosition(const std::string& shapeID,
                                            const std::string& viewName) = 0;
    virtual double getShapeOrientation(const std::string& shapeID, const std::string& viewName) = 0;

    // Wave animators of the highlights, as those of `MapVectorShapeManagerProtocol` but with ids
    // of their own. A highlight is found by its id alone.

    /// As the layers' animators tell theirs.
    using Made = std::function<void(bool made)>;

    // The wave data describes the effect only; which highlights play it is settled by the add
    // calls. An empty `made` can be passed, but calling it would throw std::bad_function_call.
    virtual void createShapeAnimator(const std::string& animatorID,
                                     const maps::AnimationInterpolation& interpolation,
                                     std::uint64_t playCount,
                                     const std::vector<maps::WaveAnimationData>& datas,
                                     bool hideAtStop, const std::string& viewName, Made made) = 0;
    virtual void removeShapeAnimator(const std::string& animatorID,
                                     const std::string& viewName) = 0;
    virtual void clearAllShapeAnimators(const std::string& viewName) = 0;
    virtual void addMapPolygonShapes(const std::vector<std::string>& shapeIDs,
                                     const std::string& animatorID,
                                     const std::string& viewName) = 0;
    virtual void addPolygonShapes(const std::vector<std::string>& shapeIDs,
                                  const std::string& animatorID, const std::string& viewName) = 0;
    // Empties the animator but leaves it in place under its id, unlike `removeShapeAnimator`.
    virtual void clearAllShapesInAnimator(const std::string& animatorID,
                                          const std::string& viewName) = 0;
    // Here the completion follows the view name, whereas the highlight creators take it before.
    virtual void startAnimator(const std::string& animatorID, const std::string& viewName,
                               ShapeAnimatorCompletion completion) = 0;
    virtual void stopAnimator(const std::string& animatorID, const std::string& viewName) = 0;
    virtual bool getIsStartAnimator(const std::string& animatorID, const std::string& viewName) = 0;
    // Replaces the choice given at creation, without making the animator again.
    virtual void setHideAtStop(bool hideAtStop, const std::string& animatorID,
                               const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
