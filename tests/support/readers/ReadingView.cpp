/*
 * Shows a single tile in a map view, so that what readers and importers produce can be drawn and
 * then checked by colour, ray or name. The constructor registers the styles, sets up the clearing
 * of the frame and places the camera. Payload bytes become shapes through a reader or importer,
 * and showing them draws one frame with a layer and pass kept for each effect name. Positions are
 * given in tile units from the centre of kTile and converted in one place. Styles, reading and
 * importing share kLayerId.
 */
#include "support/readers/ReadingView.h"

#include "geometry/IGeometryManager.h"
#include "geometry/serialization/IImporter.h"
#include "geometry/serialization/SerializationFactory.h"
#include "geometry/style/LabelStyleFactory.h"
#include "geometry/style/StyleBuilder.h"
#include "geometry/style/StyleFactory.h"
#include "graphics/factory/EffectFactory.h"
#include "graphics/gles/EffectTechnique.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "math/intersection/Ray.h"
#include "physics/IPhysicsModel.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/node/camera/lense/ILense.h"
#include "support/content/Loading.h"
#include "support/image/Texels.h"

namespace orvex::test {
namespace {

using geometry::factory::LabelStyleFactory;
using geometry::factory::StyleFactory;
using graphics::factory::EffectFactory;

MapViewOptions toMapOptions(const ReadingViewOptions& options,
                            std::shared_ptr<geometry::font::IFontManager> fonts) {
    scene::TerrainOption terrain = webMercatorOption();
    // Sets the scale so that the root tile measures unitsPerTile units across.
    terrain.root_scale = terrain.root_size / options.unitsPerTile;
    // Half the window matches the camera height chosen in the constructor, which makes the tile
    // fill half of the view.
    terrain.visible_tile_resolution = options.size / 2;
    return {.width = options.size,
            .height = options.size,
            .terrain = terrain,
            .assets = options.assets,
            .fontManager = std::move(fonts)};
}

geometry::style::StyleData look(std::uint32_t color, float size, float strokeSize = 0) {
    geometry::style::StyleData data;
    data.color = image::Color(color);
    data.size = size;
    data.strokeSize = strokeSize;
    // A look without a stroke gets the clear colour, so black appears only where a stroke size is
    // given.
    data.strokeColor = image::Color(strokeSize > 0 ? kBlack : geometry::style::kClearColor);
    return data;
}

}  // namespace

ReadingView::ReadingView(const ReadingViewOptions& options)
    : MapView(toMapOptions(options, manager)) {
    _addStyles();
    _addLabelStyles();

    const auto technique = std::make_shared<graphics::effect::EffectTechnique>();
    technique->addRenderPass(std::make_shared<graphics::effect::RenderPass>());
    view().setEffectTechnique(technique);
    // Each frame starts from white with depth 1 and stencil 0, so white in a picture means that
    // nothing was drawn there.
    technique->addCommand(
        EffectFactory::CreateClearAllBufferCommand(view(), image::Color(kWhite), 1, 0), 0);

    const double side = tileSystem().getTileInfoPerLevel(kTile.level)->tileSize;
    // At this height half of the view spans height * tan(fov / 2), which is one tile side. The
    // whole view is thus two sides wide, and in a window of 400 pixels the tile takes the middle
    // 200.
    const double height = side / std::tan(camera().getLense()->getFov() / 2);
    lookAt(toWorld(0, 0).xy(), height);
}

void ReadingView::_addStyles() {
    const int maxLevel = terrain().getOption().max_level;
    const auto styles = StyleFactory::CreatePalletePerLevelStyles("shapes", 0, maxLevel, {});
    const auto addStyle = [&](std::uint32_t id, const geometry::style::StyleData& data) {
        // Levels run from 0 to maxLevel inclusive, so there are maxLevel + 1 of them: 21 for a
        // maximum of 20. The same look serves them all.
        styles->addStyle(id, StyleFactory::CreatePalletePerLevelStyle({maxLevel + 1u, data}));
    };
    addStyle(kRedFill, look(kRed, 0));
    addStyle(kCasedRoad, look(kBlue, 20, 4));
    addStyle(kGreenLine, look(kGreen, 6));

    const auto set = StyleFactory::CreateStylesSet();
    set->initialize();
    // The set is named after the layer id that read and import pass on, and "shapes" above is the
    // name under which the sample tiles add their geometry. Change these together.
    set->setName(kLayerId);
    set->addStyles(styles);
    view().getGeometryManager()->getStyleManager()->addStylesSet(set);
}

void ReadingView::_addLabelStyles() {
    geometry::style::LabelStyleData plain;
    plain.text.formats.resize(2);
    plain.text.layouts = {geometry::style::LayoutType::Bottom};
    // Copied after the text settings are filled in, so both styles share them; what follows
    // changes the badged one alone.
    geometry::style::LabelStyleData badged = plain;
    badged.icon.image = solidImage(8, 8, kRed);
    badged.icon.badges["exit"] = {solidImage(4, 4, kBlue), {1, 0}, 7, plain.text.formats};
    badged.offset = {10, 0};
    badged.orientationMethod = geometry::style::OrientationMethod::Upright;

    const auto styles = LabelStyleFactory::CreateStyles("names");
    styles->addStyle(kPlainName, LabelStyleFactory::CreateStyle(plain));
    styles->addStyle(kBadgedName, LabelStyleFactory::CreateStyle(badged));

    const auto set = LabelStyleFactory::CreateStylesSet();
    set->initialize();
    set->setName(kLayerId);
    set->addStyles(styles);
    view().getGeometryManager()->getLabelStyleManager()->addStylesSet(set);
}

// Registers the reader with the view's content and hands it back, so that a caller can make one,
// add it and keep it for read in a single step.
ReadingView::Reader ReadingView::add(Reader reader) {
    content().addTypeReader(reader);
    return reader;
}

ReadingView::Shape ReadingView::read(content::reader::ITypeReader& reader, std::string_view bytes,
                                     const content::TileKey& key) {
    // Waits for the reader to finish. The cast gives null when the result is null or is not a
    // shape, so callers should check before using it.
    return std::dynamic_pointer_cast<scene::IShape>(
        readAndWait(content(), reader, bytes, {.tileKey = key, .layerId = kLayerId}));
}

std::shared_ptr<geometry::serialization::IShapeData> ReadingView::import(std::string_view payload) {
    const auto importer =
        geometry::factory::SerializationFactory::CreateVyrImporter(view(), kTile, kLayerId);
    // The shape data is fetched from the importer only after the import call. Unlike read, this
    // goes around the content's readers and always uses kTile.
    importer->import(content::ByteArray::CopyOf(payload), nullptr);
    return importer->getShapeData();
}

std::shared_ptr<graphics::effect::IEffectPass> ReadingView::addPass(
    const std::string& name, const std::string& vertexShader, const std::string& fragmentShader) {
    using graphics::BlendFactor;
    const auto source = [&](const std::string& shader) {
        return *gl().assets()->getStringResource("svc/config/effects/" + shader + ".glsl", true);
    };
    // Both shaders are registered under their names before the pass is created, because the pass
    // refers to them by those names.
    gl().device().addVertexShader(vertexShader, source(vertexShader));
    gl().device().addFragmentShader(fragmentShader, source(fragmentShader));
    auto pass = EffectFactory::CreateEffectPass(view(), name, vertexShader, fragmentShader);
    pass->setCulling(graphics::CullFaceType::None);
    // Colour is blended by the source's alpha, while alpha itself uses the factor One.
    // Half-transparent over opaque then gives 0.5 + 1 * 0.5 = 1, so an opaque frame stays opaque.
    pass->setBlendState({BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha,
                         BlendFactor::One, BlendFactor::OneMinusSourceAlpha});
    view().getEffectTechnique()->addPass(pass, 0);
    return pass;
}

Picture ReadingView::show(const std::vector<Shape>& shapes, const std::string& effect) {
    // This is a reference into the map, so the assignment below stores the new layer. A later call
    // with the same effect finds it and skips the setup, which keeps a pass from being added
    // twice.
    std::shared_ptr<scene::ILayer>& layer = _layers[effect];
    if (!layer) {
        // The textured mesh has a vertex shader of its own but shares the fragment shader of
        // "raster".
        const std::string fragments = effect == "textured_mesh" ? "raster" : effect;
        const auto pass = addPass(effect, effect + "/vertex", fragments + "/fragment");
        // The pass names the layer by the effect, the same string the layer is created with below.
        pass->addLayerInfo({effect, 0});
        // Passes draw both sides of a face by default; buildings hide the back ones.
        if (effect == "building") {
            pass->setCulling(graphics::CullFaceType::Back);
        }
        layer = scene::factory::LayerFactory::CreateOrderedLayer(effect);
        layer->setCheckFrustum(true);
        scene().addLayer(layer, false);
        layer->setEnable(true);
    }
    for (int i = 0; i < std::ssize(shapes); ++i) {
        layer->addShape({0, 0, i}, shapes[i]);
    }
    draw();
    // Takes the shapes out again under the ids they were added with. The layer outlives the call,
    // so shapes left in it would show up in the next picture of this effect.
    for (int i = 0; i < std::ssize(shapes); ++i) {
        layer->removeShape({0, 0, i});
    }
    return gl().picture();
}

math::Vector3d ReadingView::toWorld(double x, double y, double z) const {
    const double unit = tileSystem().getTileInfoPerLevel(kTile.level)->scale;
    // Only x and y are scaled from tile units; z is added as it is, in world units. With a unit of
    // 2, (10, -5, 3) lies at the centre plus (20, -10, 3).
    return tileSystem().getTileCenter(kTile) + math::Vector3d(x * unit, y * unit, z);
}

image::Color ReadingView::colorAt(const Picture& picture, double x, double y, double z) const {
    const math::Vector2d point = view().project2d(toWorld(x, y, z));
    // The casts drop the fraction, so a point at 120.7 reads pixel 120.
    return picture.at(static_cast<int>(point.x), static_cast<int>(point.y));
}

physics::Collision ReadingView::pick(const scene::IMesh& mesh, double x, double y) const {
    physics::Collision hit;
    // The ray starts at a height of 1000 and points straight down, so it meets the mesh from
    // above, and only parts below that height. The call's own result is not passed on; a caller
    // has to tell a miss from the collision.
    mesh.getPhysicsModel()->intersectRay(&hit, {toWorld(x, y, 1000), {0, 0, -1}});
    return hit;
}

std::vector<std::string> meshNamesOf(const scene::IShape& shape) {
    std::vector<std::string> names;
    // Names keep the order of the meshes, and repeated names stay in the list.
    for (const auto& mesh : shape.getMeshes()) {
        names.push_back(mesh->getName());
    }
    return names;
}

std::shared_ptr<graphics::texture::ITexture> diffuseOf(const scene::IMesh& mesh, int renderable) {
    return mesh.getRenderables()
        .at(renderable)
        ->getMaterial()
        ->getTexture(graphics::texture::TextureLayer::Diffuse);
}

}  // namespace orvex::test
