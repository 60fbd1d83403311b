/*
 * Runs a real render view on a headless device, with the camera and the clock in the test's hands.
 * The constructor makes the view, gives it a viewport and, if one is asked for, a terrain, and
 * only then places the camera. Each frame sets the tick, updates the scene and draws only if the
 * view then wants it.
 */
#include "support/map/MapView.h"

#include <cmath>

#include "scene/factory/MapTerrainFactory.h"
#include "scene/node/camera/lense/ILense.h"
#include "view/factory/RenderViewFactory.h"

namespace orvex::test {

namespace {

using scene::factory::MapTerrainFactory;

constexpr double kUnitsPerTile = 4096;

/// The clip planes, in camera heights.
constexpr double kNear = 0.1;
constexpr double kFar = 10;

// A quaternion holds the sine and cosine of half the angle, and `axis` must have length 1. 90
// degrees about Z gives (0, 0, 0.707, 0.707).
math::Quaterniond about(const math::Vector3d& axis, double degrees) {
    const double half = degrees * math::DegToRad / 2;
    const math::Vector3d part = axis * std::sin(half);
    return {part.x, part.y, part.z, std::cos(half)};
}

}  // namespace

scene::TerrainOption webMercatorOption() {
    scene::TerrainOption option;
    option.type = "flat";
    option.tile_system = "orvex";
    option.origin = {kHalfWorld, kHalfWorld, 0};
    option.root_size = 2 * kHalfWorld;
    // Metres per tile unit at level 0: 40075016.69 / 4096 is about 9783.94.
    option.root_scale = option.root_size / kUnitsPerTile;
    option.max_level = 21;
    option.visible_tile_resolution = 512;
    option.unvisible_tile_resolution = 2048;
    return option;
}

std::shared_ptr<scene::ITerrain> makeTerrain(view::IRenderView& view,
                                             const scene::TerrainOption& option) {
    const math::Vector3d corner(kHalfWorld, kHalfWorld, 0);
    auto terrain = option.type == "flat"
                       ? MapTerrainFactory::CreateFlatTerrain(view, -corner, corner)
                       : MapTerrainFactory::CreateFlat3dTerrain(view, -corner, corner);
    terrain->setOption(option);
    terrain->initialize();
    return terrain;
}

MapView::MapView(const Options& options)
    : _gl(options.width, options.height, options.assets ? options.assets : makeBundleAssets()) {
    _gl.info().display.setScreenScale(options.screenScale);
    _view = view::factory::CreateRenderView("map", &_gl.device(), options.content,
                                            options.fontManager, _gl.assets());
    _view->initialize();
    _view->setViewport({0, 0, options.width, options.height});
    if (options.terrain) {
        scene().setTerrain(makeTerrain(*_view, *options.terrain));
        // Reads the heights from the terrain's tile system, so the terrain has to be set first.
        lookAtLevel({}, 0);
    }
}

MapView::~MapView() {
    // Runs while `_gl` still exists, as members are destroyed after this body.
    _view->release();
}

void MapView::lookAt(const math::Vector2d& target, double height, double tilt, double turn) {
    // The tilt about X applies first, then the turn about Z.
    const math::Quaterniond orientation =
        about(math::Vector3d::UnitZ(), turn) * about(math::Vector3d::UnitX(), tilt);
    const math::Vector3d back = orientation.getAxisZ();
    camera().setOrientation(orientation);
    // Dividing by `back.z` keeps the height exact at any tilt below 90 degrees, where `back.z`
    // would reach zero. At height 1000 and tilt 60, `back.z` is 0.5, so the camera stands 2000
    // from the target.
    camera().setPosition(math::Vector3d(target, 0) + back * (height / back.z));
    camera().getLense()->setNear(height * kNear);
    camera().getLense()->setFar(height * kFar);
    camera().updateTransform();
}

void MapView::lookAtLevel(const math::Vector2d& target, int level, double tilt, double turn) {
    constexpr double kMiddleOfBand = 0.75;
    // 0.75 lies midway between the level's height and half of it.
    lookAt(target, tileSystem().getTileInfoPerLevel(level)->height * kMiddleOfBand, tilt, turn);
}

bool MapView::frame(std::uint32_t milliseconds) {
    _view->setTickMilliseconds(milliseconds);
    _view->updateScene();
    // Checked after the update, so a request made during the update counts for this frame.
    if (!_view->getNeedDrawingAtNextFrame() || !_view->isValid()) {
        return false;
    }
    _gl.beginFrame();
    _view->draw(true);
    return true;
}

void MapView::draw(std::uint32_t milliseconds) {
    _view->needDrawingAtNextFrame();
    frame(milliseconds);
}

}  // namespace orvex::test
