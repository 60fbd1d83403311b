#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/AppInfo.h"
#include "content/ContentFwd.h"
#include "content/LoadingOption.h"
#include "scene/SceneFwd.h"
#include "scene/layer/policy/animation/IShapeAnimator.h"

namespace orvex::app::config {
struct LayerData;
}

/// The makers here read the bundle's terrain and layer documents. A missing key reads as zero or
/// empty, and a value of the wrong kind throws `Json::LogicError`. Frame thread only.
namespace orvex::app::config::builder {

struct LensOption {
    enum class Type : std::uint32_t { Map = 0, Orthogonal = 1, Panorama = 2 };

    Type type = Type::Map;
    float fov = 0.0f;  ///< Radians, along the view's longer side. Not for the orthogonal lens.
};

/// What maps and panoramas share.
struct SceneInfoMaker {
    using IShapeAnimator = scene::layer::policy::animation::IShapeAnimator;

    static content::LoadingPriority GetLoadingPriority(std::string_view word);

    /// Gives the view's camera a new lens.
    static void FillCameraOption(const view::IRenderView& view, const LensOption& option);

    /// An unknown "type" gives the policy that loads nothing.
    static std::shared_ptr<scene::ILayerPolicy> MakeLayerPolicy(view::IRenderView& view,
                                                                const Json::Value& policy,
                                                                DeviceType deviceType,
                                                                bool drawWaitingContent);

    static std::shared_ptr<IShapeAnimator> MakeShapeAnimator(view::IRenderView& view,
                                                             const Json::Value& animation);

    /// Gives the layer those of its document's levels that the terrain has.
    static void FillLayerOption(scene::ILayer* layer, const scene::ITerrain& terrain,
                                const Json::Value& layerInfo);

    /// The keys that every terrain document has, whatever its kind.
    static scene::TerrainOption ReadTerrainOption(const view::IRenderView& view,
                                                  const Json::Value& document);
};

struct MapSceneInfoMaker {
    /// The view must have its terrain. The layer is not added to the scene.
    static std::shared_ptr<scene::ILayer> MakeLayer(view::IRenderView& view, const LayerData& data,
                                                    const Json::Value& layerInfo);

    /// Null for an unknown name.
    static std::shared_ptr<content::reader::ITypeReader> MakeReader(
        view::IRenderView* view, const std::string& name, const LayerData& data,
        const std::shared_ptr<scene::ILayer>& layer);

    /// The terrain is not initialized.
    static std::shared_ptr<scene::ITerrain> MakeTerrainSysytem(view::IRenderView& view,
                                                               const Json::Value& document);
};

/// The terrain, layers and readers of a panorama view.
struct PanoramaSceneInfoMaker {
    /// The view must have its terrain. An unknown "type" gives a plain layer. The layer is not
    /// added to the scene.
    static std::shared_ptr<scene::ILayer> MakeLayer(view::IRenderView& view, const std::string& id,
                                                    const Json::Value& layerInfo);
    /// Null for an unknown name.
    static std::shared_ptr<content::reader::ITypeReader> MakeReader(view::IRenderView* view,
                                                                    const std::string& id,
                                                                    const std::string& name);
    /// The sphere terrain, which is not initialized.
    static std::shared_ptr<scene::ITerrain> MakeTerrainSysytem(view::IRenderView& view,
                                                               const Json::Value& document);
};

}  // namespace orvex::app::config::builder
