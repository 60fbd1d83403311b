#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/event/Subscription.h"
#include "content/asset/AssetManager.h"
#include "math/algebra/Vector3.h"
#include "service/MapService.h"
#include "support/base/TempDirectory.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderView.h"

namespace orvex::app::api {
class DepthMapManager;
class WayscapeSceneManager;
}  // namespace orvex::app::api

namespace orvex::scene::terrain {
class PanoramaSphereTerrain;
}

namespace orvex::scene::layer {
class PanoramaSpherePreviewLayer;
class PanoramaSphereTileLayer;
class PanoramaSphereMaskingLayer;
}  // namespace orvex::scene::layer

namespace orvex::test {

struct PanoramaStageOptions {
    int width = 200;
    int height = 150;
    int tileSide = 16;  ///< Of the service's pictures.
    bool withMasks = true;
    bool withPreview = true;
};

/// The local service, an engine that trusts it, and a panorama view put together by hand as its
/// configuration would: the sphere terrain, its three layers, the depth maps and the scene manager,
/// with the service's addresses. Every panorama event is kept, as (type, action).
class PanoramaStage {
public:
    using Options = PanoramaStageOptions;

    explicit PanoramaStage(Options options = {});
    ~PanoramaStage();

    /// Runs frames until nothing loads and no move runs.
    void settle();

    /// Web Mercator metres of a point of the service's grid.
    static math::Vector3d fromGrid(double x, double y);
    /// Where the service's panorama stands.
    math::Vector3d placeOf(const std::string& id) const;

    int countRequests(const std::string& text) const;

    std::vector<std::pair<int, int>> events;

    TempDirectory directory;
    service::MapService service;
    TestEngine engine;
    std::shared_ptr<view::IRenderView> view;
    std::shared_ptr<scene::terrain::PanoramaSphereTerrain> terrain;
    std::shared_ptr<scene::layer::PanoramaSpherePreviewLayer> preview;
    std::shared_ptr<scene::layer::PanoramaSphereTileLayer> tiles;
    std::shared_ptr<scene::layer::PanoramaSphereMaskingLayer> masks;
    std::shared_ptr<app::api::DepthMapManager> depthMaps;
    std::shared_ptr<app::api::WayscapeSceneManager> scenes;

private:
    std::shared_ptr<content::asset::AssetManager> _assets();
    std::vector<base::event::Subscription> _listening;
    bool _isIdle() const;
};

}  // namespace orvex::test
