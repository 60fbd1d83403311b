#include "scene/terrain/FlatTerrain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "math/Scalar.h"
#include "math/algebra/EulerAngle.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITileNode.h"
#include "scene/terrain/OrvexTileSystem.h"
#include "scene/terrain/QtmTileSystem.h"
#include "scene/traverser/TileTraverser.h"
#include "view/IRenderView.h"

namespace orvex::scene::terrain {

namespace {

/// From this tilt on, the finest tiles move down the screen, towards the ground that is nearer.
constexpr double kSteepTilt = 45.0 * math::DegToRad;

/// How far they move, in half viewport heights for each unit of the sine of the further tilt.
constexpr double kReferenceShift = 0.1;

}  // namespace

FlatTerrain::FlatTerrain(std::shared_ptr<physics::IBoundingVolume> area, view::IRenderView& view)
    : _view(view) {
    _area = std::move(area);
    // What its tiles are read and drawn for is counted in its view's room.
    getCover().setRoom(static_cast<const view::IRenderView*>(&_view));
}

void FlatTerrain::initialize() {
    _traverser = hasHeight() ? std::make_shared<traverser::Tile3dTraverser>()
                             : std::make_shared<traverser::TileTraverser>();
    _traverser->setCamera(_view.getSceneManager()->getCamera());

    if (getOption().tile_system == "orvex") {
        _tileSystem = std::make_shared<OrvexTileSystem>(this, _view, getOption());
    } else {
        _tileSystem = std::make_shared<QtmTileSystem>(this, _view, getOption());
    }
    _tileSystem->initialize();
    needUpdate();
}

void FlatTerrain::update() {
    if (!_updateNeeded || !_traverser) {
        return;
    }
    // Cleared first, so that a listener who moves the camera gets the next update for it.
    _updateNeeded = false;
    try {
        _traverser->reset();
        _referencePosition = _findReferencePosition();
        _tileSystem->update(_traverser);
        _showPlaces();
    } catch (...) {
        // An update that memory ran out for part of the way is made again, whole, next frame.
        _updateNeeded = true;
        throw;
    }
}

void FlatTerrain::_showPlaces() {
    // The places that the view selects, by how far their nearest ground is from the camera.
    const math::Vector3d& eye = _traverser->getCamera()->getAbsolutePosition();
    std::vector<std::pair<TileKey, double>> places;
    for (const auto& node : _traverser->getLeafNodes()) {
        if (node->isInFrustum()) {
            places.emplace_back(node->getKey(), _distanceOf(*node, eye));
        }
    }
    getCover().setPlaceSide(getOption().visible_tile_resolution);
    getCover().showPlaces(places);
}

double FlatTerrain::_distanceOf(const ITileNode& node, const math::Vector3d& eye) {
    const TileBound& bound = node.getTileBound();
    const double dx = std::max({bound.minX - eye.x, 0.0, eye.x - bound.maxX});
    const double dy = std::max({bound.minY - eye.y, 0.0, eye.y - bound.maxY});
    return std::sqrt(dx * dx + dy * dy + eye.z * eye.z);
}

double FlatTerrain::getGroundDistance(const TileKey& key) const {
    const auto& node = _tileSystem ? _tileSystem->findNode(key) : nullptr;
    if (!node || !_traverser || !_traverser->getCamera()) {
        return std::numeric_limits<double>::infinity();
    }
    return _distanceOf(*node, _traverser->getCamera()->getAbsolutePosition());
}

math::Vector3d FlatTerrain::getTerrainCoordinate(const math::Rayd& ray) const {
    return _intersectGround(ray);
}

math::Vector3d FlatTerrain::_findReferencePosition() const {
    const double tilt = _traverser->getCamera()->getEulerOrientation().pitch;
    if (tilt < kSteepTilt) {
        return _view.getViewCenterPosition();
    }
    const auto& viewport = _view.getViewport().getRectangle();
    const double shift = kReferenceShift * std::sin(tilt - kSteepTilt);
    return _view.getViewPosition({viewport.width * 0.5, viewport.height * 0.5 * (1.0 + shift)});
}

}  // namespace orvex::scene::terrain
