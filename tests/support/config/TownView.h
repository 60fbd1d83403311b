#pragma once

#include <json/value.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/api/map/MapViewInfoManager.h"
#include "scene/ISceneManager.h"
#include "service/MapService.h"
#include "service/tiles/Tile.h"
#include "support/content/Assets.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::test {

struct TownViewOptions {
    int width = 480;
    int height = 360;
    float screenScale = 1.0f;
    /// What the service serves; the sample town if this is empty.
    std::vector<service::Feature> features = {};
    AssetFiles bundleOverrides = {};
    int panoramaTileSide = 512;  ///< Pixels of the service's panorama tiles.
    TestDevice device = TestDevice::Default;
};

/// An engine, the local map service, and a map view that is configured by it.
class TownView {
public:
    explicit TownView(TownViewOptions options = {});

    /// Adds the view, above the town's centre at level 16. It has yet to load anything.
    void open(const std::string& viewType = "map");

    /// Looks at the town's centre, plus `offset`, from the middle of a level's heights.
    void lookAt(int level, double tiltDegrees = 0, const math::Vector2d& offset = {});
    /// The same in `other`, another map view of the engine.
    static void lookAt(view::IRenderView& other, int level, double tiltDegrees = 0,
                       const math::Vector2d& offset = {});

    /// Runs frames until nothing loads and nothing moves, and returns what is then on the screen;
    /// `eachFrame`, if any, is called after each of them.
    Picture settle(const std::function<void()>& eachFrame = {});

    /// Where a point on the ground near the town's centre is on the screen.
    math::Vector2d project(const math::Vector2d& offset) const;

    /// Makes the service answer a view type with this document. `url` gives addresses for it.
    void serveView(const std::string& viewType, const std::string& document);
    void serve(const std::string& prefix, std::string body);
    /// An empty body from `make` answers 404, as the service answers a tile where it has nothing.
    void serveTiles(const std::string& prefix,
                    std::function<std::string(const service::Tile&)> make);
    std::string url(const std::string& path) { return server().baseAddress() + path; }

    /// How many requests so far have `text` in their path or query.
    int countRequests(const std::string& text);

    template <class Manager = app::api::MapViewInfoManager>
    std::shared_ptr<Manager> manager() const {
        return Manager::Get(engine.get(), view.get());
    }

    service::Http2Server& server() { return _service.server(); }
    const service::MapService& service() const { return _service; }
    scene::ISceneManager& scene() const { return *view->getSceneManager(); }

private:
    std::shared_ptr<content::asset::AssetManager> _makeAssets(AssetFiles overrides);

    TempDirectory _directory;
    service::MapService _service;

public:
    /// `ViewInfoChanged` and `ViewInfoFailed`, as they came.
    std::vector<view::RenderViewEventType> outcomes;
    /// Called inside each of those events.
    std::function<void()> onOutcome;
    TestEngine engine;
    std::shared_ptr<view::IRenderView> view;
};

/// The world position of the town's centre.
math::Vector2d townCentre();

}  // namespace orvex::test
