/*
 * Declares the host's control of a view's dim screen, from its switch, color and depth to its
 * polygons and their wave animators. Ids chosen by the caller tie the calls together: polygons
 * name their styles, and animators are given polygons. Styles therefore come before the shapes
 * that use them, and an animator before the shapes added to it. Commands return nothing, so their
 * effect shows through a completion or a later query. The class has no fields of its own.
 */
#pragma once

#include "bridge/APIManager.h"
#include "public_api/values/protocols/MapDimScreenManagerProtocol.h"

namespace orvex::bridge {

/// Drives the engine's dim-screen manager and its one layer, which it makes when first needed.
/// Everything is converted at the call. A change that names a polygon that is not there does
/// nothing, and a query about one answers zero.
class MapDimScreenManager final : public APIManager, public MapDimScreenManagerProtocol {
public:
    using APIManager::APIManager;

    void setDimScreenEnabled(bool enabled, const std::string& viewName) override;
    void setDimColor(const maps::Color& color, const std::string& viewName) override;
    // 0 and 1 select the two lower depths; any other value selects the top one.
    void setDimScreenCover(std::int64_t cover, const std::string& viewName) override;

    void createPolygonStyleSet(const std::vector<maps::PolygonStyle>& styles,
                               const std::string& styleSetID, const std::string& viewName) override;
    // Replaces points and style together, so `data` has to hold the whole outline even when only
    // the style is to change.
    void changeMapPolygonStyle(const std::string& styleSetID,
                               const std::vector<maps::MapPolygon>& data,
                               const std::string& shapeID, const std::string& viewName) override;
    void changePolygonStyle(const std::string& styleSetID, const std::vector<maps::Polygon>& data,
                            const std::string& shapeID, const std::string& viewName) override;

    // `shapeIDs` and `options` are paired by place, and entries beyond the shorter list are
    // ignored. `createPolygonShapes` pairs them in the same way.
    void createMapPolygonShapes(const std::vector<std::string>& shapeIDs,
                                const std::vector<maps::MapPolygonShapeOptions>& options,
                                ShapesBuilt completion, const std::string& viewName) override;
    void createPolygonShapes(const std::vector<std::string>& shapeIDs,
                             const std::vector<maps::PolygonShapeOptions>& options,
                             ShapesBuilt completion, const std::string& viewName) override;
    // The count behind `callback` covers every entry, unknown ids and repeats included.
    void removeShapes(const std::vector<std::string>& shapeIDs, ShapeCompletion callback,
                      const std::string& viewName) override;
    // Takes no completion, unlike `removeShapes`.
    void clearAllShapes(const std::string& viewName) override;
    void showShapes(const std::vector<std::string>& shapeIDs, const std::string& viewName) override;
    void hideShapes(const std::vector<std::string>& shapeIDs, const std::string& viewName) override;
    bool getShapeIsShow(const std::string& shapeID, const std::string& viewName) override;
    void setShapePosition(const maps::MapPoint& position, const std::string& shapeID,
                          const std::string& viewName) override;
    void setShapeOrientation(double orientation, const std::string& shapeID,
                             const std::string& viewName) override;
    maps::MapPoint getShapePosition(const std::string& shapeID,
                                    const std::string& viewName) override;
    double getShapeOrientation(const std::string& shapeID, const std::string& viewName) override;

    // An empty `datas` makes no animator. Otherwise `made` rests on whether the manager holds
    // `animatorID` afterwards.
    void createShapeAnimator(const std::string& animatorID,
                             const maps::AnimationInterpolation& interpolation,
                             std::uint64_t playCount,
                             const std::vector<maps::WaveAnimationData>& datas, bool hideAtStop,
                             const std::string& viewName, Made made) override;
    void removeShapeAnimator(const std::string& animatorID, const std::string& viewName) override;
    void clearAllShapeAnimators(const std::string& viewName) override;
    // Does the same as `addPolygonShapes`: ids of either kind of polygon are looked up on the one
    // layer.
    void addMapPolygonShapes(const std::vector<std::string>& shapeIDs,
                             const std::string& animatorID, const std::string& viewName) override;
    void addPolygonShapes(const std::vector<std::string>& shapeIDs, const std::string& animatorID,
                          const std::string& viewName) override;
    void clearAllShapesInAnimator(const std::string& animatorID,
                                  const std::string& viewName) override;
    // `completion` is bound to the hosted view before the animator receives it.
    void startAnimator(const std::string& animatorID, const std::string& viewName,
                       ShapeAnimatorCompletion completion) override;
    void stopAnimator(const std::string& animatorID, const std::string& viewName) override;
    bool getIsStartAnimator(const std::string& animatorID, const std::string& viewName) override;
    void setHideAtStop(bool hideAtStop, const std::string& animatorID,
                       const std::string& viewName) override;

    /// The depth of the dim screen for a value of `DimScreenCover`.
    static int CoverZOrder(std::int64_t cover);
};

}  // namespace orvex::bridge
