#include "app/api/shape/DimScreen.h"

#include <new>
#include <utility>

#include "app/AppObjectKey.h"
#include "app/IAppEngine.h"
#include "app/api/SceneLayerNames.h"
#include "app/api/shape/MapVectorManager.h"
#include "geometry/primitive/PrimitiveData.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/StyleFactory.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/ITexture.h"
#include "image/ImageData.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

namespace shape {

namespace {

constexpr std::string_view kPassName = "dim_screen";
constexpr std::string_view kDimLayerName = "dim_screen_rect";
constexpr image::Color kDefaultDimColor{0x00000060u};
constexpr std::uint32_t kDimImageSide = 2;
/// The unit square, doubled: its model transform alone takes it to the whole of clip space.
const math::Vector3d kWholeView{2, 2, 1};

}  // namespace

DimScreenLayer::DimScreenLayer(IAppEngine* engine, view::IRenderView* renderView,
                               const LayerData& data)
    : VectorLayerBase(engine, renderView, data), _dimKey(AppObjectKey::Next()) {}

void DimScreenLayer::_doInitialize() {
    VectorLayerBase::_doInitialize();
    _dimLayer = scene::factory::LayerFactory::CreateLayer(
        UniqueSceneLayerId(*_renderView->getSceneManager(), std::string(kDimLayerName)));
    // The quad lies nowhere in the world: it must not be culled by the camera.
    _dimLayer->setCheckFrustum(false);
    _dimLayer->setEnable(true);

    _dimColor = kDefaultDimColor;
    _dimImage =
        std::make_shared<image::ImageData>(kDimImageSide, kDimImageSide, image::PixelFormat::RGBA);
    _dimImage->fillColor(_dimColor);
    _dimQuad = geometry::serialization::PrimitiveData::MakeXYUnitPlaneShape_P4T2(
        *_renderView, physics::bound::BoundType::Largest, {0, 0}, _dimImage);
    _dimQuad->setScale(kWholeView);
    _dimQuad->updateTransform();
    // The quad stays in its layer, which only its visibility turns on and off: a change that
    // allocates nothing cannot be lost to a short memory while the host believes it made.
    _dimLayer->addShape(_dimKey, _dimQuad);
    if (!_dimLayer->getContentTiles().contains(_dimKey)) {
        throw std::bad_alloc();  // The layer left it out, and has said why.
    }
    _dimLayer->setVisible(false);
}

std::pair<graphics::effect::IEffectPass*, graphics::effect::IEffectPass*> DimScreenLayer::_passes()
    const {
    const auto& passes = _renderView->getEffectTechnique()->getPasses(std::string(kPassName));
    if (passes.size() != 2) {
        return {nullptr, nullptr};
    }
    return {passes.front().get(), passes.back().get()};
}

bool DimScreenLayer::_isWhole() const {
    return _sceneLayer && _dimLayer && _dimQuad;
}

void DimScreenLayer::_doEnable() {
    // A layer whose initialization ran out of memory shows nothing.
    if (!_isWhole()) {
        return;
    }
    _addToScene();
    _renderView->getSceneManager()->addLayer(_dimLayer, false);
    if (const auto [highlights, quad] = _passes(); highlights) {
        highlights->addLayerInfo({_sceneLayer->getId(), _zOrder});
        quad->addLayerInfo({_dimLayer->getId(), _zOrder});
    }
}

void DimScreenLayer::_doDisable() {
    if (!_isWhole()) {
        return;
    }
    _removeFromScene();
    _renderView->getSceneManager()->removeLayer(_dimLayer);
    if (const auto [highlights, quad] = _passes(); highlights) {
        highlights->removeLayerInfo(_sceneLayer->getId());
        quad->removeLayerInfo(_dimLayer->getId());
    }
}

void DimScreenLayer::_doRelease() {
    if (const auto layer = std::exchange(_dimLayer, nullptr)) {
        layer->release();
    }
    VectorLayerBase::_doRelease();
}

void DimScreenLayer::setVisible(bool visible) {
    if (!_isWhole()) {
        return;
    }
    _sceneLayer->setVisible(visible);
    _dimLayer->setVisible(visible);
    _engine->needDrawing();
}

bool DimScreenLayer::isVisible() const {
    return _sceneLayer && _sceneLayer->getVisible();
}

void DimScreenLayer::setDimColor(const image::Color& color) {
    if (color == _dimColor || !_dimQuad) {
        return;
    }
    _dimColor = color;
    _dimImage->fillColor(color);
    const auto& meshes = _dimQuad->getMeshes();
    if (!meshes.empty() && !meshes.front()->getRenderables().empty()) {
        const auto& material = meshes.front()->getRenderables().front()->getMaterial();
        if (const auto& texture = material->getTexture(graphics::texture::TextureLayer::Diffuse)) {
            texture->upload(_dimImage);
        }
    }
    // The colour shows at once, also on a map that stands still.
    if (_engine) {
        _engine->needDrawing();
    }
}

}  // namespace shape

std::shared_ptr<shape::IDimScreenLayer> MapDimScreenManager::getDimScreenLayer() {
    if (!_layer && !_released) {
        auto layer = std::make_shared<shape::DimScreenLayer>(
            _engine, _renderView,
            shape::LayerData{.id = "highlight_on_dim_screen", .zOrder = 0, .passType = {}});
        if (!InitializeHolds(*layer)) {
            return nullptr;  // Made again at the next call.
        }
        _layer = std::move(layer);
        _layer->enable();
        _layer->setVisible(false);
    }
    return _layer;
}

void MapDimScreenManager::clearAllShapes() {
    if (_layer) {
        _layer->clearAllShapes();
        _layer->setVisible(false);
    }
}

std::shared_ptr<shape::style::IPolygonStyle> MapDimScreenManager::addPolygonStyle(
    shape::style::PolygonMultiStyleDatas datas) {
    return _polygonStyles.add(_engine, _renderView, std::move(datas), _stylesSet);
}

std::shared_ptr<shape::style::IPolygonStyle> MapDimScreenManager::addPolygonStyle(
    shape::style::PolygonStyleDatas datas) {
    return _polygonStyles.add(_engine, _renderView, std::move(datas), _stylesSet);
}

std::shared_ptr<shape::style::IPolygonStyle> MapDimScreenManager::getPolygonStyle(
    const std::string& id) const {
    return _polygonStyles.get(id);
}

void MapDimScreenManager::removePolygonStyle(const std::string& id) {
    _polygonStyles.remove(id);
}

void MapDimScreenManager::_doInitialize() {
    _stylesSet = geometry::factory::StyleFactory::CreateStylesSet();
    _stylesSet->initialize();
    _polygonStyles.makeFallback(_engine, _renderView, DefaultPolygonStyleDatas(), _stylesSet);
    _animators.initialize(_engine, _renderView);
}

void MapDimScreenManager::_doEnable() {
    if (_layer) {
        _layer->enable();
    }
}

void MapDimScreenManager::_doDisable() {
    if (_layer && _layer->isEnable()) {
        _layer->disable();
    }
}

void MapDimScreenManager::_doRelease() {
    // Animators first: a stop may still hide their shapes.
    _animators.release();
    // The layer next: its builds read the styles.
    if (_layer) {
        _layer->release();
    }
    _released = true;
    _polygonStyles.releaseAll();
    // An initialization that ran out of memory may not have made it.
    if (const auto stylesSet = std::exchange(_stylesSet, nullptr)) {
        stylesSet->release(_renderView->getGraphicsDevice());
    }
}

}  // namespace orvex::app::api
