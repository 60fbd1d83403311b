#include "panorama/scene/terrain/PanoramaSphereTerrain.h"

#include <vector>

#include "common/Log.h"
#include "math/Scalar.h"
#include "math/algebra/Quaternion.h"
#include "panorama/scene/panorama/PanoramaInfo.h"
#include "panorama/scene/panorama/PanoramaSphere.h"
#include "panorama/scene/terrain/PanoramaSphereTileNode.h"
#include "panorama/scene/terrain/PanoramaSphereTileSystem.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/factory/BoundFactory.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITileNode.h"
#include "scene/traverser/TileTraverser.h"
#include "view/IRenderView.h"

namespace orvex::scene::terrain {

namespace {

const std::string kNoPanorama = "0";

/// Radians past the widest angle between a look and a tile: a tile of a level that the view does
/// not show ranks this much farther than one of its direction at the level shown.
constexpr double kStandInRank = math::PI;
/// The preview's rank, past every tile of every level in view.
constexpr double kPreviewRank = 3 * math::PI;
/// Radians before the rank of a tile that the view does not show, past the preview: the preview
/// stands in for the tiles in view where they lack their pictures, and the user sees it there,
/// while the tiles out of view are seen only once the camera turns to them.
constexpr double kOutOfViewRank = 4 * math::PI;

}  // namespace

PanoramaSphereTerrain::PanoramaSphereTerrain(int, std::shared_ptr<physics::IBoundingVolume> area,
                                             view::IRenderView& view)
    : _view(view) {
    _area = std::move(area);
}

PanoramaSphereTerrain::~PanoramaSphereTerrain() = default;

void PanoramaSphereTerrain::initialize() {
    const auto& camera = _view.getSceneManager()->getCamera();
    _sphere = std::make_shared<panorama::PanoramaSphere>(_view);
    _traverser = std::make_shared<traverser::TileTraverser>();
    _traverser->setCamera(camera);
    _panoramaTiles = std::make_shared<PanoramaSphereTileSystem>(this, _view, getOption());
    _tileSystem = _panoramaTiles;
    _panoramaTiles->initialize();
    _fovChanged.reset();
    if (camera) {
        _fovChanged =
            camera->subscribe(node::camera::CameraEventType::FovChanged,
                              [tiles = _panoramaTiles.get()] { tiles->calculateHeightPerLevel(); });
    }
    needUpdate();
}

void PanoramaSphereTerrain::requestPanoramaUpdate(std::shared_ptr<panorama::PanoramaInfo> info) {
    _requested = std::move(info);
    _panoramaUpdatePending = true;
    needUpdate();
}

void PanoramaSphereTerrain::update() {
    if (!_updateNeeded || !_traverser || !_panoramaTiles) {
        return;
    }
    _updateNeeded = false;
    if (_panoramaUpdatePending) {
        _panoramaUpdatePending = false;
        _previous = _current;
        _current = _requested;
        if (_current) {
            dispatch(base::event::Event(this, PanoramaTerrainEventType::PanoramaChanged));
            _treePending = true;
        }
    }
    if (_treePending) {
        // A tree that memory runs out for while it is built is built again in the next frame,
        // the panorama's switch itself being done.
        try {
            _panoramaTiles->reset(_current);
            _treePending = false;
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag,
                              "the tiles of panorama %s could not be laid out: %s",
                              getPanoramaId().c_str(), error.what());
            _updateNeeded = true;
            return;
        }
    }
    try {
        _traverser->reset();
        _panoramaTiles->update(_traverser);
        _rankPlaces();
    } catch (...) {
        // An update that memory ran out for part of the way, in the tree or in what its listeners
        // ask for, is made again, whole, next frame, as the camera may rest from now on.
        _updateNeeded = true;
        throw;
    }
}

void PanoramaSphereTerrain::_rankPlaces() {
    const auto& camera = _view.getSceneManager() ? _view.getSceneManager()->getCamera() : nullptr;
    if (!camera) {
        return;
    }
    const math::Vector3d look = camera->getAbsoluteOrientation() * math::Vector3d(0, 0, -1);
    const int shown = _panoramaTiles->getCurrentLevel();
    std::vector<std::pair<TileKey, double>> places;
    if (const auto& preview = _panoramaTiles->getPreviewNode()) {
        places.emplace_back(preview->getKey(), kPreviewRank);
    }
    for (int level = 1; level < PanoramaSphereTileSystem::kLevels; ++level) {
        const int rows = PanoramaSphereTileSystem::getTileCountInColumn(level);
        const int columns = PanoramaSphereTileSystem::getTileCountInRow(level);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const TileKey key{level, row, column};
                const auto& node = _panoramaTiles->findNode(key);
                if (!node || !node->getBound()) {
                    continue;
                }
                const double angle =
                    look.radianBetween(node->getBound()->getCenter() - node->getAbsolutePosition());
                const double rank = level == shown ? angle : kStandInRank + angle;
                places.emplace_back(key,
                                    _traverser->isVisibleNode(node) ? rank : kOutOfViewRank + rank);
            }
        }
    }
    getCover().rankPlaces(places);
}

double PanoramaSphereTerrain::getGroundDistance(const TileKey& key) const {
    return getCover().distanceOf(key);
}

void PanoramaSphereTerrain::release() {
    _fovChanged.reset();
    _releaseTiles();
}

math::Vector3d PanoramaSphereTerrain::getTerrainCoordinate(const math::Rayd& ray) const {
    return _intersectGround(ray);
}

void PanoramaSphereTerrain::correctTreePosition() {
    if (_panoramaTiles) {
        _panoramaTiles->correctNodePositions();
    }
}

const std::string& PanoramaSphereTerrain::getPanoramaId() const {
    return _current ? _current->getPanoId() : kNoPanorama;
}

const std::string& PanoramaSphereTerrain::getPrevPanoramaId() const {
    return _previous ? _previous->getPanoId() : kNoPanorama;
}

}  // namespace orvex::scene::terrain

namespace orvex::scene::factory {

std::shared_ptr<terrain::PanoramaSphereTerrain> PanoramaTerrainFactory::CreatePanoramaSphereTerrain(
    view::IRenderView& view) {
    // The sphere kind is answered with the volume that holds everything: the panorama's camera
    // stands inside the sphere, wherever the panorama is.
    auto area =
        physics::factory::BoundFactory::CreateBoundingVolume(physics::bound::BoundType::Sphere);
    const double corner = panorama::SPHERE_RADIUS;
    area->fromExtremes(math::Vector3d(-1, -1, -1).normalizedCopy() * corner,
                       math::Vector3d(1, 1, 1).normalizedCopy() * corner);
    return std::make_shared<terrain::PanoramaSphereTerrain>(
        static_cast<int>(panorama::SPHERE_RADIUS), std::move(area), view);
}

}  // namespace orvex::scene::factory
