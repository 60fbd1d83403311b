#pragma once

#include <memory>
#include <string>
#include <utility>

#include "app/api/ApiManagerBase.h"
#include "app/api/shape/VectorLayer.h"
#include "app/api/shape/animation/ShapeAnimatorTable.h"
#include "app/api/shape/style/ShapeStyles.h"
#include "app/api/shape/style/StyleTable.h"
#include "image/Color.h"
#include "scene/TileKey.h"

namespace orvex::image {
class ImageData;
}
namespace orvex::graphics::effect {
class IEffectPass;
}

namespace orvex::app::api {

namespace shape {

/// A colour over the whole view, under which the highlight polygons let the view show through.
/// Both are drawn by the two passes "dim_screen": the polygons by the first, which marks where
/// they are, the colour by the second, which leaves those places out. How much of the view the
/// colour covers is where those passes stand among the view's others. Frame thread only.
class DimScreenLayer final : public VectorLayerBase<IDimScreenLayer> {
public:
    DimScreenLayer(IAppEngine* engine, view::IRenderView* renderView, const LayerData& data);

    /// Shows or hides the colour and the polygons together.
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setDimColor(const image::Color& color) override;
    const image::Color& getDimColor() const { return _dimColor; }

private:
    void _doInitialize() override;
    void _doEnable() override;
    void _doDisable() override;
    void _doRelease() override;

    /// The two "dim_screen" passes, or none if the technique has not exactly two.
    std::pair<graphics::effect::IEffectPass*, graphics::effect::IEffectPass*> _passes() const;
    /// Whether the initialization made the layers and the quad: one that ran out of memory part
    /// of the way counts as initialized, yet is put in no scene and shows no quad.
    bool _isWhole() const;

    std::shared_ptr<scene::ILayer> _dimLayer;
    std::shared_ptr<scene::IShape> _dimQuad;
    scene::TileKey _dimKey;
    std::shared_ptr<image::ImageData> _dimImage;
    image::Color _dimColor{0xFFFFFFFFu};
};

}  // namespace shape

/// A map view's dim screen: its one layer, made when first asked for, and the style sets of its
/// polygons. Frame thread only.
class MapDimScreenManager final : public NamedApiManager<MapDimScreenManager> {
public:
    static constexpr std::string_view _Name = "map_dim_screen_manager";
    using NamedApiManager::NamedApiManager;

    /// Made off and black at alpha 96 of 255, on first use. Once the manager is released, the layer
    /// is too, and does nothing. Null where it could not be made, as memory ran short, and the
    /// next call makes it again; and after a release that came before it was made.
    std::shared_ptr<shape::IDimScreenLayer> getDimScreenLayer();

    /// Also switches the dim screen off.
    void clearAllShapes();

    std::shared_ptr<shape::style::IPolygonStyle> addPolygonStyle(
        shape::style::PolygonMultiStyleDatas datas);
    std::shared_ptr<shape::style::IPolygonStyle> addPolygonStyle(
        shape::style::PolygonStyleDatas datas);
    std::shared_ptr<shape::style::IPolygonStyle> getPolygonStyle(const std::string& id) const;
    void removePolygonStyle(const std::string& id);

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
    std::shared_ptr<shape::DimScreenLayer> _layer;
    shape::style::StylesSetPtr _stylesSet;
    shape::animation::ShapeAnimatorTable _animators;
    bool _released = false;
};

}  // namespace orvex::app::api
