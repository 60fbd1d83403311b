/*
 * Makes tile shapes of one plain colour that share a square, a palette texture and a name. The
 * constructor prepares the texture and the vertices once, so that `makeTile` only has to make a
 * shape from them and place it for its key. The sub-layer is added with the first tile and taken
 * away by `removeSubLayer`, after which the next tile adds it again. The sub-layer, the meshes and
 * the layer info of the passes all go by `_name`.
 */
#include "content/reader/map/EmptyTiles.h"

#include <atomic>
#include <utility>

#include "geometry/builder/VectorDataBuilder.h"
#include "geometry/serialization/MeshParts.h"
#include "geometry/style/IStyles.h"
#include "geometry/style/StyleFactory.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/TextureUpload.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/IVyrLayer.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/terrain/TerrainOption.h"
#include "view/IRenderView.h"

namespace orvex::content::reader {
namespace {

namespace serialization = geometry::serialization;

using geometry::factory::StyleFactory;

constexpr const char* kPassName = "vector";
constexpr std::int32_t kLayerOrder = 100;
constexpr std::uint32_t kStyleId = 1;
// Used both to scale the corners and to tell `TileSquare` their extent, so the two agree: at 1 the
// square runs from -1 to 1 on both axes.
constexpr float kHalfSide = 1;

// Removal goes by name, so each instance needs its own. The counter is atomic, which keeps names
// distinct across threads; the first ends in 0.
std::string nextName() {
    static std::atomic<std::uint32_t> counter = 0;
    return "VyrTypeReaderToTileShape_" + std::to_string(counter++);
}

// `x` and `y` are signs, -1 or 1, that pick the corner.
geometry::buffer::DFVertexT<float> makeCorner(float x, float y, std::array<std::int16_t, 2> uv) {
    geometry::buffer::DFVertexT<float> corner;
    corner.position = {x * kHalfSide, y * kHalfSide, 0, 0};
    corner.uv = uv;
    corner.line.scale = 1;
    corner.line.capType = static_cast<float>(geometry::buffer::CapType::Square);
    corner.flag.lineType = geometry::buffer::LineType::Body;
    return corner;
}

graphics::effect::IEffectTechnique::Passes getPasses(const view::IRenderView& view) {
    const auto& technique = view.getEffectTechnique();
    return technique ? technique->getPasses(kPassName)
                     : graphics::effect::IEffectTechnique::Passes{};
}

}  // namespace

// Members are initialised in the order of their declaration, which must keep `_name` before
// `_palette`, whose styles are named after it, and `_palette` before `_square`, whose corners take
// its uv.
EmptyTiles::EmptyTiles(view::IRenderView& view, std::shared_ptr<scene::layer::IVyrLayer> layer,
                       const image::Color& color)
    : _view(view),
      _layer(std::move(layer)),
      _name(nextName()),
      _palette(_makePalette(color)),
      _square(_makeSquare()) {}

std::shared_ptr<scene::IShape> EmptyTiles::makeTile(const TileKey& key) {
    const double tileSize =
        serialization::getTileSystem(_view).getTileInfoPerLevel(key.level)->tileSize;
    // Also true after a failed attempt to create it, so each further tile tries again.
    if (!_subLayer) {
        _addSubLayer();
    }
    auto shape = _square.makeShape(_palette.texture);
    shape->getMeshes().front()->setName(_name);
    TileSquare::GetRenderable(*shape).setParameter(_palette.info.type, _palette.info.value);
    _square.place(*shape, key, tileSize);
    return shape;
}

void EmptyTiles::removeSubLayer() {
    // Cleared first, so that a second call does nothing and a later `makeTile` starts afresh.
    const auto subLayer = std::exchange(_subLayer, nullptr);
    if (!subLayer) {
        return;
    }
    _layer->removeSubLayer(_name);
    if (const auto& scene = _view.getSceneManager()) {
        scene->removeLayer(subLayer);
    }
    for (const auto& pass : getPasses(_view)) {
        pass->removeLayerInfo(_name);
    }
}

EmptyTiles::Palette EmptyTiles::_makePalette(const image::Color& color) const {
    const scene::TerrainOption& terrain = serialization::getTerrainOption(_view);
    geometry::style::StyleData look;
    look.color = color;
    look.strokeColor = color;
    // One entry for each level from 0 to `max_level`, all alike: a `max_level` of 20 gives 21, and
    // the colour is the same at every level.
    const auto style =
        StyleFactory::CreatePalletePerLevelStyle(std::vector(terrain.max_level + 1, look));
    const auto styles = StyleFactory::CreatePalletePerLevelStyles(
        _name + "_styles", terrain.min_level, terrain.max_level, {});
    styles->addStyle(kStyleId, style);
    // Has to follow `addStyle` and come before the image, the palette info and the uv are read
    // below.
    styles->build();

    // Nearest filtering takes a single texel, so neighbouring palette colours do not bleed into
    // the tile.
    return {graphics::texture::uploadTexture(*_view.getGraphicsDevice(), styles->getImage(),
                                             graphics::SamplerFilterType::Nearest),
            serialization::vyr::RenderableParameter::PaletteInfo(*styles),
            geometry::builder::getPaletteUv(*style)};
}

TileSquare EmptyTiles::_makeSquare() const {
    // All four corners carry the same uv, so interpolation across the square stays at one point of
    // the palette.
    const auto uv = _palette.uv;
    const std::array corners{makeCorner(-1, -1, uv), makeCorner(1, -1, uv), makeCorner(1, 1, uv),
                             makeCorner(-1, 1, uv)};
    auto vertices = _view.getGraphicsDevice()->createVertexBuffer(
        graphics::buffer::VertexComponentPreset::GetDFVertex(),
        graphics::BufferUsageType::StaticDraw, corners.size());
    vertices->uploadElements(corners);
    return TileSquare(_view, std::move(vertices), TileSquare::MakeIndices(_view), kHalfSide);
}

void EmptyTiles::_addSubLayer() {
    _subLayer = scene::factory::LayerFactory::CreateSubLayer(_layer.get(), _name);
    // Nothing is registered with the scene or the passes without a sub-layer, which matches
    // `removeSubLayer` returning early when there is none.
    if (!_subLayer) {
        return;
    }
    _view.getSceneManager()->addLayer(_subLayer, /*isTerrainLayer=*/false);
    for (const auto& pass : getPasses(_view)) {
        pass->addLayerInfo({_name, kLayerOrder});
    }
}

}  // namespace orvex::content::reader
