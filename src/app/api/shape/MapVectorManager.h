#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/api/ApiManagerBase.h"
#include "app/api/shape/ShapeData.h"
#include "app/api/shape/VectorLayer.h"
#include "app/api/shape/animation/ShapeAnimatorTable.h"
#include "app/api/shape/style/ShapeStyles.h"
#include "app/api/shape/style/StyleTable.h"
#include "math/algebra/Vector2.h"

namespace orvex::app::api {

namespace shape {

/// A circle's outline, in metres.
struct CircleData {
    float radius = 0;
    std::int32_t numPoints = 0;  ///< Distinct points on the circle.
    bool cw = false;             ///< Clockwise.
};

/// A rectangle's outline, in metres.
struct RectangleData {
    float width = 0;
    float height = 0;
    bool cw = false;
};

}  // namespace shape

/// A map view's layers of the host's polygons and polylines, and their style sets. Ids that name
/// nothing reach stand-ins: the layer, which is never drawn, and the polygon and polyline styles
/// of an opaque white without outline. Frame thread only.
class MapVectorManager final : public NamedApiManager<MapVectorManager> {
public:
    static constexpr std::string_view _Name = "map_vector_manager";
    using NamedApiManager::NamedApiManager;

    /// An id that is taken keeps its layer, z-order and pass.
    std::shared_ptr<shape::IVectorLayer> addLayer(const shape::LayerData& data);
    std::shared_ptr<shape::IVectorLayer> getLayer(const std::string& id) const;
    /// Null for an id that names no layer.
    std::shared_ptr<shape::IVectorLayer> findLayer(const std::string& id) const;
    void removeLayer(const std::string& id);
    /// Of every layer but the stand-in.
    void clearAllShapes();

    std::shared_ptr<shape::style::IPolygonStyle> addPolygonStyle(
        shape::style::PolygonMultiStyleDatas datas);
    std::shared_ptr<shape::style::IPolygonStyle> addPolygonStyle(
        shape::style::PolygonStyleDatas datas);
    std::shared_ptr<shape::style::IPolygonStyle> getPolygonStyle(const std::string& id) const;
    void removePolygonStyle(const std::string& id);

    std::shared_ptr<shape::style::IPolylineStyle> addPolylineStyle(
        shape::style::PolylineMultiStyleDatas datas);
    std::shared_ptr<shape::style::IPolylineStyle> addPolylineStyle(
        shape::style::PolylineStyleDatas datas);
    std::shared_ptr<shape::style::IPolylineStyle> getPolylineStyle(const std::string& id) const;
    void removePolylineStyle(const std::string& id);

    /// Offsets from a centre, in Web Mercator units as at the equator: `numPoints` points from due
    /// east, then the first again. Empty for fewer than one point.
    static std::vector<math::Vector2f> getCirclePoints(const shape::CircleData& data);
    /// The north-west corner, round the rectangle, and that corner again.
    static std::vector<math::Vector2f> getRectanglePoints(const shape::RectangleData& data);
    /// From degrees.
    static math::Vector2f convert4326DegreeTo3857(const math::Vector2f& degrees);

    /// An id in use keeps its animator, which is answered. Ids are this manager's own.
    std::shared_ptr<shape::animation::IShapeAnimator> addCircleWaveAnimator(
        const shape::animation::PerLevelCircleWaveDatas& data) {
        return _animators.addCircleWaveAnimator(_engine, _renderView, data);
    }
    /// For an unknown id, a stand-in that times one cycle of 500 ms. Null once released.
    std::shared_ptr<shape::animation::IShapeAnimator> getAnimator(const std::string& id) const {
        return _animators.getAnimator(id);
    }
    /// Whether an animator of its own holds the id: not the stand-in.
    bool holdsAnimator(const std::string& id) const { return _animators.holds(id); }
    void removeAnimator(const std::string& id) { _animators.removeAnimator(id); }
    void clearAllAnimators() { _animators.clearAllAnimators(); }

private:
    void _doInitialize() override;
    void _doEnable() override;
    void _doDisable() override;
    void _doRelease() override;

    shape::style::StyleTable<shape::style::PolygonStyle, shape::style::IPolygonStyle>
        _polygonStyles;
    shape::style::StyleTable<shape::style::PolylineStyle, shape::style::IPolylineStyle>
        _polylineStyles;
    std::map<std::string, std::shared_ptr<shape::VectorLayer>, std::less<>> _layers;
    std::shared_ptr<shape::VectorLayer> _defaultLayer;
    shape::style::StylesSetPtr _stylesSet;
    shape::animation::ShapeAnimatorTable _animators;
};

/// The stand-in styles of both managers: opaque white from level 0, without an outline.
shape::style::PolygonStyleDatas DefaultPolygonStyleDatas();
shape::style::PolylineStyleDatas DefaultPolylineStyleDatas();

}  // namespace orvex::app::api
