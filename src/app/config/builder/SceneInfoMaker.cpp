/*
 * Makes the parts of a map or panorama scene from JSON: camera lens, layers with their policies
 * and animators, content readers and terrain. The code holds no state; it works on the view it is
 * given and returns new objects, except for the camera, which is changed in place. Order matters
 * to the caller: the terrain has to be in the scene manager before a layer is made, because the
 * layer's levels are limited by it. A detail zone layer likewise looks up its related layer there.
 * Unknown words mostly lead to a plain or empty object, but an unknown reader name gives null.
 */
#include "app/config/builder/SceneInfoMaker.h"

#include <json/value.h>

#include <algorithm>
#include <numbers>

#include "app/config/ConfigData.h"
#include "app/config/builder/Words.h"
#include "base/DocumentNames.h"
#include "content/asset/AssetManager.h"
#include "content/reader/map/MapReaderFactory.h"
#include "graphics/device/IGraphicsDevice.h"
#include "image/ImageData.h"
#include "panorama/content/reader/ImageTypeReaderToPanoramaTileShape.h"
#include "panorama/scene/layer/PanoramaSphereLayers.h"
#include "panorama/scene/layer/policy/PanoramaLayerPolicies.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "scene/ISceneManager.h"
#include "scene/factory/CameraFactory.h"
#include "scene/factory/LayerFactory.h"
#include "scene/factory/MapTerrainFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/TerrainOption.h"
#include "view/IRenderView.h"
#include "view/Viewport.h"

namespace orvex::app::config::builder {

namespace names = base::names;
using scene::factory::CameraFactory;
using scene::factory::LayerFactory;

namespace {

// The near and far distances go to perspective lenses. An orthogonal lens keeps those it has from
// its factory.
constexpr double kNear = 1.0;
constexpr double kMapFar = 100.0;  // until the camera's constraints set it
constexpr double kPanoramaFar = 2000.0;

// The result is the same for both orientations: 1080 x 1920 and 1920 x 1080 both give 0.5625. An
// area with an empty side gives 1, which also avoids dividing by zero. The cast to double is
// needed, as dividing the integers would give 0. std::minmax returns references, which is fine for
// members of area but would dangle if temporaries were passed.
float ShortSideOverLong(const base::toolkit::RectangleI& area) {
    const auto [shorter, longer] = std::minmax(area.width, area.height);
    return shorter > 0 ? static_cast<float>(static_cast<double>(shorter) / longer) : 1.0f;
}

// A missing pair, or a missing half of one, reads as 0, so a document without an "origin" has it
// at (0, 0, 0).
math::Vector3d ReadGroundPoint(const Json::Value& pair) {
    return {pair[0].asDouble(), pair[1].asDouble(), 0.0};
}

// Gives the terrain tile readers a whole image made from the single empty colour of the layer
// data.
std::shared_ptr<image::ImageData> MakeOnePixel(image::PixelFormat format, image::Color color) {
    auto image = std::make_shared<image::ImageData>(1, 1, format);
    image->fillColor(color);
    return image;
}

// The content key decides among three kinds of layer, and any other key gives an ordinary one.
std::shared_ptr<scene::ILayer> MakeVyrLayer(view::IRenderView& view, const LayerData& data) {
    if (data.contentKey == kZoneKey) {
        return LayerFactory::CreateZoneLayer(view, data.id);
    }
    if (data.contentKey == kDetailZoneKey) {
        // The zone layer has to be in the scene manager by now. If it is not, control falls
        // through to the plain layer below, so with the layers created in the wrong order the
        // detail zone is lost without a message.
        if (const auto& zoneLayer = view.getSceneManager()->getLayer(data.relatedLayer)) {
            return LayerFactory::CreateDetailZoneLayer(zoneLayer, data.id);
        }
    }
    return LayerFactory::CreateVyrLayer(data.id);
}

}  // namespace

// "normal" is not in the table and gets its value through the fallback, as does a missing word.
content::LoadingPriority SceneInfoMaker::GetLoadingPriority(std::string_view word) {
    using enum content::LoadingPriority;
    return LookUp(word, Normal, {{"high", High}, {"low", Low}});
}

// Replaces the camera's lens with one set up for the option and for the viewport as it is at this
// call. The scene manager must already have a camera.
void SceneInfoMaker::FillCameraOption(const view::IRenderView& view, const LensOption& option) {
    scene::ICamera& camera = *view.getSceneManager()->getCamera();
    const bool isPanorama = option.type == LensOption::Type::Panorama;

    std::shared_ptr<scene::ILense> lense;
    if (option.type == LensOption::Type::Orthogonal) {
        lense = CameraFactory::CreateOrthogonalLense(camera);
        // A fixed right angle, for which tan(fov / 2) is 1; the fov of the option is not used for
        // this lens.
        lense->setFov(std::numbers::pi / 2);
    } else {
        lense = CameraFactory::CreatePerspectiveLense();
        lense->setFov(option.fov);
        lense->setNear(kNear);
        lense->setFar(isPanorama ? kPanoramaFar : kMapFar);
    }
    const base::toolkit::RectangleI& area = view.getViewport().getRectangle();
    // The ratio below is at most 1 whatever the orientation, so this flag has to tell which side
    // is the longer. At 1080 x 1920 the field of view is taken along Y, at 1920 x 1080 it is not;
    // a square counts as upright.
    lense->setUseFovY(area.width <= area.height);
    lense->setAspectRatio(ShortSideOverLong(area));

    camera.setLense(lense);
    if (isPanorama) {
        // The panorama camera sits at the centre, looks along +Y and has Z up. For the other types
        // the camera's position and direction are left alone.
        camera.lookAt({0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0});
    }
    // This stays last so that the update works with the new lens and direction.
    camera.updateTransform();
}

std::shared_ptr<scene::ILayerPolicy> SceneInfoMaker::MakeLayerPolicy(view::IRenderView& view,
                                                                     const Json::Value& policy,
                                                                     DeviceType deviceType,
                                                                     bool drawWaitingContent) {
    // The options are put together before the type is checked, so the animator is made even if the
    // policy turns out to be the empty one. A null policy reads as an empty type.
    const std::string type = policy["type"].asString();
    const LayerFactory::LayerPolicyOption option{
        .animator = MakeShapeAnimator(view, policy["animation"]),
        .keepMaxLevel = policy["keep_max_level"].asBool(),
        .zoomInOut = type == names::kKeepingZoomInOutPolicy,
        .drawWaitingContent = drawWaitingContent};

    if (type == names::kVisiblePolicy) {
        return LayerFactory::CreateVisibleNode(option);
    }
    // Both zoom policies share this call and are told apart by option.zoomInOut, which is set
    // above from the same type word.
    if (type == names::kKeepingZoomInPolicy || option.zoomInOut) {
        return LayerFactory::CreateKeepingVisibleNode(option);
    }
    if (type == names::kLeafPolicy) {
        return LayerFactory::CreateTreeLeafNode(option);
    }
    if (type == names::kVisibleAndAdjacentPolicy) {
        // A watch uses a range of 1 whatever the document says, so 3 and 0 both become 1.
        // Elsewhere the document's number is taken, and a missing one is 0.
        const int range = deviceType == DeviceType::Watch ? 1 : policy["range"].asInt();
        return LayerFactory::CreateVisibleAndAdjacentNode(option, range);
    }
    if (type == names::kAutoRemovePolicy) {
        return LayerFactory::CreateAutoRemoveUnvisibleContent(option);
    }
    // The three panorama policies go by the same names as the layer types in
    // PanoramaSceneInfoMaker::MakeLayer, so renaming one constant changes both documents.
    if (type == names::kPanoramaPreviewLayerType) {
        return scene::factory::PanoramaLayerPolicyFactory::CreatePanoramaPreviewLayerPolicy(option);
    }
    if (type == names::kPanoramaTileLayerType) {
        return scene::factory::PanoramaLayerPolicyFactory::CreatePanoramaTileLayerPolicy(option);
    }
    if (type == names::kPanoramaMaskingLayerType) {
        return scene::factory::PanoramaLayerPolicyFactory::CreatePanoramaMaskingLayerPolicy(option);
    }
    // An unknown type gives an empty policy, not null, and nothing is logged.
    return LayerFactory::CreateEmptyLayerPolicy();
}

std::shared_ptr<SceneInfoMaker::IShapeAnimator> SceneInfoMaker::MakeShapeAnimator(
    view::IRenderView& view, const Json::Value& animation) {
    using enum scene::layer::policy::animation::ShapeAnimatorType;
    LayerFactory::ShapeAnimatorOption option{
        .type = LookUp(animation["type"].asString(), None,
                       {{"fade_in", FadeIn}, {"grow_up", GrowUp}, {"scale_up", ScaleUp}})};
    // Without a known type the duration keeps the default of the option, and the factory is still
    // called with None.
    if (option.type != None) {
        option.duration = animation["duration"].asInt();
    }
    // Only a fade reads the alphas. If it names no "end_alpha", the value becomes 0 and not the
    // default of the option.
    if (option.type == FadeIn) {
        option.startAlpha = animation["start_alpha"].asFloat();
        option.endAlpha = animation["end_alpha"].asFloat();
    }
    return LayerFactory::CreateShapeAnimator(view, option);
}

// Narrows the layer's levels to those the terrain has: a layer of 3 to 20 on a terrain of 5 to 18
// gets 5 to 18. A missing "max_level" reads as 0 and caps the layer there, so layers need to state
// it.
void SceneInfoMaker::FillLayerOption(scene::ILayer* layer, const scene::ITerrain& terrain,
                                     const Json::Value& layerInfo) {
    const scene::TerrainOption& ground = terrain.getOption();
    layer->setMinLevel(std::max(layerInfo["min_level"].asInt(), ground.min_level));
    layer->setMaxLevel(std::min(layerInfo["max_level"].asInt(), ground.max_level));
    layer->setCheckFrustum(layerInfo["check_frustum"].asBool());
    layer->setCollisionable(true);
}

// Reads what maps and panoramas have in common. min_level and camera_min_level are not among it;
// the map adds them itself, and a panorama keeps the defaults of TerrainOption.
scene::TerrainOption SceneInfoMaker::ReadTerrainOption(const view::IRenderView& view,
                                                       const Json::Value& document) {
    const float displayScale = view.getGraphicsDevice()->getInfo().display.displayScale;
    // The document gives tile resolutions for a display scale of 1, so 256 becomes 512 on a
    // display with scale 2.
    const auto readPixels = [&](const char* key) {
        return static_cast<float>(document[key].asInt()) * displayScale;
    };
    return {.origin = ReadGroundPoint(document["origin"]),
            .max_level = document["max_level"].asInt(),
            .base_level = document["base_level"].asInt(),
            .root_size = document["root_size"].asDouble(),
            .root_scale = document["root_scale"].asDouble(),
            .unvisible_tile_resolution = readPixels("unvisible_tile_resolution"),
            .visible_tile_resolution = readPixels("visible_tile_resolution"),
            .tile_system = document["tile_system"].asString(),
            .type = document["type"].asString()};
}

// A type that matches none of the names still gives a plain layer, so the result can be filled
// below without a check.
std::shared_ptr<scene::ILayer> MapSceneInfoMaker::MakeLayer(view::IRenderView& view,
                                                            const LayerData& data,
                                                            const Json::Value& layerInfo) {
    const std::string type = layerInfo["type"].asString();
    std::shared_ptr<scene::ILayer> layer;
    if (type == names::kVyrLayerType) {
        layer = MakeVyrLayer(view, data);
    } else if (type == names::kLabelLayerType) {
        layer = LayerFactory::CreateLabelLayer(view, data.id);
    } else if (type == names::kWtmTerrainLayerType) {
        layer = scene::factory::MapLayerFactory::CreateWtmTerrain2dLayer(data.id);
    } else {
        layer = LayerFactory::CreateLayer(data.id);
    }
    // The terrain is dereferenced here, so it must have been given to the scene manager first.
    SceneInfoMaker::FillLayerOption(layer.get(), *view.getSceneManager()->getTerrain(), layerInfo);
    return layer;
}

// Picks the reader by name; null means the name is unknown, and the caller has to check for it.
// The layer is used for the Vyr reader alone.
std::shared_ptr<content::reader::ITypeReader> MapSceneInfoMaker::MakeReader(
    view::IRenderView* view, const std::string& name, const LayerData& data,
    const std::shared_ptr<scene::ILayer>& layer) {
    namespace ReaderFactory = content::factory::ReaderFactory;
    namespace MapReaderFactory = content::factory::MapReaderFactory;
    using image::PixelFormat;

    if (name == names::kPoiReader) {
        return ReaderFactory::CreatePoiTypeReaderToShape(view, data.id);
    }
    if (name == names::kQsbReader) {
        // The building image comes from a fixed resource name and is loaded just when this reader
        // is asked for.
        const auto image =
            view->getAssetManager()->getImageDataResource(names::kBuildingImage, false);
        return MapReaderFactory::CreateQsbTypeReaderToShape(view, image, data.id);
    }
    if (name == names::kQsmReader || name == names::kQstReader) {
        return ReaderFactory::CreateQsmTypeReaderToShape(view, data.id);
    }
    if (name == names::kVyrReader) {
        return MapReaderFactory::CreateVyrTypeReaderToShape(view, layer, data.id, data.type,
                                                            data.emptyColor);
    }
    // The two terrain readers share one factory call. They differ in the pixel format of the empty
    // tile, Gray here and RGBA for normal maps, and in the final flag, so these have to be changed
    // together.
    if (name == names::kImageTerrainReader) {
        return MapReaderFactory::CreateImageTypeReaderToTerrainTileShape(
            view, MakeOnePixel(PixelFormat::Gray, data.emptyColor), data.id, true);
    }
    if (name == names::kNormalMapTerrainReader) {
        return MapReaderFactory::CreateImageTypeReaderToTerrainTileShape(
            view, MakeOnePixel(PixelFormat::RGBA, data.emptyColor), data.id, false);
    }
    return nullptr;
}

// The new terrain is returned and not put into the scene manager here; that has to happen before
// layers are made.
std::shared_ptr<scene::ITerrain> MapSceneInfoMaker::MakeTerrainSysytem(
    view::IRenderView& view, const Json::Value& document) {
    using scene::factory::MapTerrainFactory;
    scene::TerrainOption option = SceneInfoMaker::ReadTerrainOption(view, document);
    option.min_level = document["min_level"].asInt();
    option.camera_min_level = document["camera_min_level"].asInt();

    const math::Vector3d min = ReadGroundPoint(document["min_coord"]);
    const math::Vector3d max = ReadGroundPoint(document["max_coord"]);
    // Only the exact word "flat" gives the flat terrain; any other type, or none, gives the 3D
    // one. The corner points go in at creation, while levels and sizes follow through setOption.
    auto terrain = option.type == "flat" ? MapTerrainFactory::CreateFlatTerrain(view, min, max)
                                         : MapTerrainFactory::CreateFlat3dTerrain(view, min, max);
    terrain->setOption(option);
    return terrain;
}

}  // namespace orvex::app::config::builder

namespace orvex::app::config::builder {

// Works like the map version but takes the id directly, and also needs the terrain in the scene
// manager before it is called.
std::shared_ptr<scene::ILayer> PanoramaSceneInfoMaker::MakeLayer(view::IRenderView& view,
                                                                 const std::string& id,
                                                                 const Json::Value& layerInfo) {
    using scene::factory::PanoramaLayerFactory;
    const std::string type = layerInfo["type"].asString();
    std::shared_ptr<scene::ILayer> layer;
    if (type == names::kPanoramaPreviewLayerType) {
        layer = PanoramaLayerFactory::CreatePanoramaSpherePreviewLayer(view, id);
    } else if (type == names::kPanoramaTileLayerType) {
        layer = PanoramaLayerFactory::CreatePanoramaSphereTileLayer(view, id);
    } else if (type == names::kPanoramaMaskingLayerType) {
        layer = PanoramaLayerFactory::CreatePanoramaSphereMaskingLayer(view, id);
    } else {
        layer = LayerFactory::CreateLayer(id);
    }
    SceneInfoMaker::FillLayerOption(layer.get(), *view.getSceneManager()->getTerrain(), layerInfo);
    return layer;
}

// The first string is not used, and the reader name is the second. Both have the same type, so
// swapping them would compile and give null for a valid reader. The name is passed on, as one
// factory call serves both readers.
std::shared_ptr<content::reader::ITypeReader> PanoramaSceneInfoMaker::MakeReader(
    view::IRenderView* view, const std::string&, const std::string& name) {
    if (name == names::kPanoramaPreviewReader || name == names::kPanoramaTileReader) {
        return content::factory::PanoramaReaderFactory::CreateImageTypeReaderToPanoramaTileShape(
            view, name);
    }
    return nullptr;
}

// There is one kind of panorama terrain, so the "type" of the document is stored in the option but
// does not choose a class.
std::shared_ptr<scene::ITerrain> PanoramaSceneInfoMaker::MakeTerrainSysytem(
    view::IRenderView& view, const Json::Value& document) {
    const scene::TerrainOption option = SceneInfoMaker::ReadTerrainOption(view, document);
    auto terrain = scene::factory::PanoramaTerrainFactory::CreatePanoramaSphereTerrain(view);
    terrain->setOption(option);
    return terrain;
}

}  // namespace orvex::app::config::builder
