#include "app/api/dev/MapTileGridManager.h"

#include "app/IAppEngine.h"
#include "content/IContentManager.h"
#include "content/reader/ITypeReader.h"
#include "content/reader/map/MapReaderFactory.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/IStyles.h"
#include "geometry/style/LabelStyleFactory.h"
#include "geometry/style/StyleFactory.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/TerrainOption.h"
#include "view/IRenderView.h"

namespace orvex::app::api::dev {

using geometry::factory::LabelStyleFactory;
using geometry::factory::StyleFactory;
using scene::factory::LayerFactory;

namespace {

constexpr const char* kContentType = "map_grid";
constexpr const char* kLines = "map_grid_line";
constexpr const char* kLabels = "map_tile_lrc";
constexpr const char* kPass = "vector";

constexpr std::int32_t kLineOrder = 15000;
constexpr std::int32_t kLabelOrder = 100000;

/// The reader draws with style 1; style 0 is every collection's default.
constexpr std::uint32_t kDefaultStyle = 0;
constexpr std::uint32_t kGridStyle = 1;
constexpr image::Color kRed(0xFF0000FFu);
constexpr image::Color kLightGrey(0xDEDEDEFFu);

}  // namespace

void MapTileGridManager::showGrid() {
    _shown = true;
    _switchGrid();
}

void MapTileGridManager::hideGrid() {
    _shown = false;
    _switchGrid();
}

void MapTileGridManager::_doInitialize() {
    _reader = content::factory::MapReaderFactory::CreateFlatTileGridTypeReaderToShape(
        _renderView, kContentType, kLines, kLabels);
    _renderView->getContentManager()->addTypeReader(_reader);
    _makeLayers();
    _makeLineStyles();
    _makeLabelStyles();
    _labelPolicy = geometry::factory::LabelFactory::CreatePolicy(
        _renderView, {.name = kLabels, .zOrder = kLabelOrder});
    _shown = false;
}

void MapTileGridManager::_doRelease() {
    const geometry::IGeometryManager& geometry = *_renderView->getGeometryManager();
    geometry.getLabelManager()->removeLabelLayer(kLabels);
    for (const auto& layer : {_lineLayer, _labelLayer, _gridLayer}) {
        layer->release();
    }
    _renderView->getContentManager()->removeTypeReader(_reader->getContentType());
    _reader->release();

    geometry.getStyleManager()->removeStylesSet(_lineStyles);
    _lineStyles->release(_renderView->getGraphicsDevice());
    geometry.getLabelStyleManager()->removeStylesSet(_labelStyles);
    _labelStyles->release();
    _shown = false;
    _labelPolicy.reset();
}

void MapTileGridManager::_doEnable() {
    _renderView->getGeometryManager()->getLabelManager()->addPolicy(_labelPolicy);
    _labelPolicy->setVisible(true);
    // A sub-layer draws what its parent chose last, so the parent goes first.
    for (const auto& layer : {_gridLayer, _lineLayer, _labelLayer}) {
        _renderView->getSceneManager()->addLayer(layer, false);
    }
    for (const auto& pass : _renderView->getEffectTechnique()->getPasses(kPass)) {
        pass->addLayerInfo({kLines, kLineOrder});
    }
    _switchGrid();
}

void MapTileGridManager::_doDisable() {
    for (const auto& pass : _renderView->getEffectTechnique()->getPasses(kPass)) {
        pass->removeLayerInfo(kLines);
    }
    _gridLayer->setEnable(false);
    for (const auto& layer : {_lineLayer, _labelLayer, _gridLayer}) {
        _renderView->getSceneManager()->removeLayer(layer);
    }
    _labelPolicy->clearAllLabels();
    _labelPolicy->setVisible(false);
    _renderView->getGeometryManager()->getLabelManager()->removePolicy(kLabels);
}

void MapTileGridManager::_makeLayers() {
    const scene::TerrainOption& terrain = _renderView->getSceneManager()->getTerrain()->getOption();
    _gridLayer = LayerFactory::CreateVyrLayer(getName());
    _gridLayer->setMinLevel(terrain.min_level);
    _gridLayer->setMaxLevel(terrain.max_level);
    _gridLayer->setCollisionable(false);
    _gridLayer->setCheckFrustum(false);
    _gridLayer->setContentOption(
        {.contentType = _reader->getContentType(), .cacheGroup = getName()});

    _lineLayer = LayerFactory::CreateSubLayer(_gridLayer.get(), kLines);
    _labelLayer = LayerFactory::CreateSubLabelLayer(*_renderView, _gridLayer.get(), kLabels);

    _gridLayer->setLayerPolicy(LayerFactory::CreateVisibleNode({.zoomInOut = false}));
    // The reader needs no bytes.
    _gridLayer->setContentUriFunc(std::make_shared<scene::terrain::TileUriFunc>(
        [](const scene::TileKey&, const std::string&) { return base::io::Uri(); }));
}

void MapTileGridManager::_makeLineStyles() {
    const int minLevel = _gridLayer->getMinLevel();
    const int maxLevel = _gridLayer->getMaxLevel();
    // A palette is read by the level itself, so it needs its columns from level 0 on.
    const auto atEveryLevel = [maxLevel](const geometry::style::StyleData& look) {
        return StyleFactory::CreatePalletePerLevelStyle(std::vector(maxLevel + 2, look));
    };
    const auto palette = StyleFactory::CreatePalletePerLevelStyles(kLines, minLevel, maxLevel, {});
    palette->addStyle(kDefaultStyle, atEveryLevel({}));
    palette->addStyle(kGridStyle, atEveryLevel({.color = kRed, .size = 2.0f}));

    _lineStyles = StyleFactory::CreateStylesSet();
    _lineStyles->setName(getName());
    _lineStyles->initialize();
    _lineStyles->addStyles(palette);
    _renderView->getGeometryManager()->getStyleManager()->addStylesSet(_lineStyles);
}

void MapTileGridManager::_makeLabelStyles() {
    const auto style = LabelStyleFactory::CreateStyle(
        {.text = {.formats = {{.size = 24, .color = kRed, .stroke = 2, .strokeColor = kLightGrey}},
                  .layouts = {geometry::style::LayoutType::Center}}});
    const auto styles = LabelStyleFactory::CreateStyles(kLabels);
    styles->addStyle(kDefaultStyle, style);
    styles->addStyle(kGridStyle, style);

    _labelStyles = LabelStyleFactory::CreateStylesSet();
    _labelStyles->setName(getName());
    _labelStyles->initialize();
    _labelStyles->addStyles(styles);
    _renderView->getGeometryManager()->getLabelStyleManager()->addStylesSet(_labelStyles);
}

void MapTileGridManager::_switchGrid() {
    if (isEnable()) {
        _gridLayer->setEnable(_shown);
        _engine->needDrawing();
    }
}

}  // namespace orvex::app::api::dev
