#pragma once

#include <memory>
#include <optional>

#include "content/ContentManagerOption.h"
#include "math/Algebra.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "support/gles/HeadlessDevice.h"
#include "view/IRenderView.h"

namespace orvex::test {

/// Half the side of the Web Mercator square, in metres.
inline constexpr double kHalfWorld = 20037508.342789244;

/// The usual z/y/x grid, levels 0 to 21, with tiles of 512 pixels and 4096 units.
scene::TerrainOption webMercatorOption();

/// An initialized terrain over the Web Mercator square, for `view`'s scene to be given.
std::shared_ptr<scene::ITerrain> makeTerrain(view::IRenderView& view,
                                             const scene::TerrainOption& option);

struct MapViewOptions {
    int width = 800;
    int height = 600;
    float screenScale = 2.0f;  ///< 2 gives display scale 1.

    /// Covers the Web Mercator square; a `type` other than "flat" gives it heights. Without an
    /// option, the view keeps the terrain of one that has not been configured.
    std::optional<scene::TerrainOption> terrain = webMercatorOption();

    /// The bundle by default. To download, pass assets that a `TestServer` has configured.
    std::shared_ptr<content::asset::AssetManager> assets = nullptr;

    /// Needed only where text is drawn.
    std::shared_ptr<geometry::font::IFontManager> fontManager = nullptr;
    content::ContentManagerOption content = {};
};

/// A real, initialized render view that fills a headless OpenGL ES screen, with a terrain but no
/// layers and no passes. Its camera starts over the origin at level 0; no frame has run yet.
/// Declare it before anything that holds a part of the view.
class MapView {
public:
    using Options = MapViewOptions;

    explicit MapView(const Options& options = {});
    ~MapView();

    HeadlessDevice& gl() { return _gl; }
    view::IRenderView& view() const { return *_view; }
    const std::shared_ptr<view::IRenderView>& sharedView() const { return _view; }
    scene::ISceneManager& scene() const { return *_view->getSceneManager(); }
    scene::ICamera& camera() const { return *scene().getCamera(); }
    scene::ITerrain& terrain() const { return *scene().getTerrain(); }
    scene::ITileSystem& tileSystem() const { return *terrain().getTileSystem(); }

    /// Puts the camera `height` above the ground, with `target` in the middle of the view. It is
    /// tilted up from looking down, and turned anticlockwise from north, by so many degrees.
    void lookAt(const math::Vector2d& target, double height, double tilt = 0, double turn = 0);

    /// The same from the middle of a level's band of heights.
    void lookAtLevel(const math::Vector2d& target, int level, double tilt = 0, double turn = 0);

    /// Runs a frame as the engine does. Returns whether the view asked to be drawn, and so was.
    bool frame(std::uint32_t milliseconds = 16);

    /// Runs a frame that is drawn in any case.
    void draw(std::uint32_t milliseconds = 16);

private:
    HeadlessDevice _gl;
    std::shared_ptr<view::IRenderView> _view;
};

}  // namespace orvex::test
