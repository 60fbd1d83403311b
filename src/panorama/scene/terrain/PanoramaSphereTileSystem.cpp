/*
 * Holds the tiles of one panorama at a time, drives their updates and makes the addresses of their
 * pictures. `reset` switches the panorama, empties the registry and builds the preview and the
 * level 1 roots; `update` then runs each root, whose nodes call back here to make children and
 * report changes. `_registeredNodes` is what both sides share: nodes are found in it by key, and a
 * key that is missing from it is not updated. `_current` and `_centre` must be set before any node
 * is made, because `getNode` takes the id and the position from them.
 */
#include "panorama/scene/terrain/PanoramaSphereTileSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/StringUtils.h"
#include "math/Scalar.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Quaternion.h"
#include "panorama/scene/panorama/PanoramaInfo.h"
#include "panorama/scene/panorama/PanoramaSphere.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "panorama/scene/terrain/PanoramaSphereTileNode.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/factory/BoundFactory.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "view/IRenderView.h"

namespace orvex::scene::terrain {

namespace {

constexpr double kLevelFovs[] = {90 * math::DegToRad, 50 * math::DegToRad, 30 * math::DegToRad};
constexpr const char* kNoPanorama = "0";
const math::Vector3d kUnitScale(1, 1, 1);

}  // namespace

// `option` is kept by reference and must outlive the system. `_current` starts as an empty record,
// and `reset` refuses null, so the other methods read it unchecked.
PanoramaSphereTileSystem::PanoramaSphereTileSystem(ITerrain* terrain, view::IRenderView& view,
                                                   const TerrainOption& option)
    : TileSystemBase(terrain),
      _option(option),
      _view(view),
      _current(std::make_shared<panorama::PanoramaInfo>()) {}

PanoramaSphereTileSystem::~PanoramaSphereTileSystem() = default;

int PanoramaSphereTileSystem::getTileCountInRow(int level) {
    return panorama::PanoramaSphere::getTileCountInRow(level);
}

int PanoramaSphereTileSystem::getTileCountInColumn(int level) {
    return panorama::PanoramaSphere::getTileCountInColumn(level);
}

void PanoramaSphereTileSystem::initialize() {
    _levelCount = kLevels;
    calculateHeightPerLevel();
    calculateViewSizePerLevel();
}

void PanoramaSphereTileSystem::calculateHeightPerLevel() {
    for (int level = 0; level < kLevels; ++level) {
        PanoramaTileInfoPerLevel& info = _levels[level];
        info.height = 0;
        info.unitsPerPixel = level == 0 ? 1 : 0;
        info.scale = 1;
        info.tileCount = getTileCountInRow(level) * getTileCountInColumn(level);
        info.tileSize = level == 0 ? 512 : 0;
        info.fov = kLevelFovs[level];
    }
}

void PanoramaSphereTileSystem::calculateViewSizePerLevel() {
    // Without a camera or a lens the sizes stay as they were.
    const auto& camera = _view.getSceneManager()->getCamera();
    if (!camera || !camera->getLense()) {
        return;
    }
    const double fov = camera->getLense()->getFov();
    const double aspect = camera->getLense()->getAspectRatio();
    const double radius = panorama::SPHERE_RADIUS;
    for (PanoramaTileInfoPerLevel& info : _levels) {
        // Each size is the radius times the tangent of half the angle, the same for every level. A
        // 90 degree view of aspect 1 gives the radius itself both ways, as tan 45 degrees is 1.
        info.viewSize = {radius * std::tan(fov * aspect / 2), radius * std::tan(fov / 2)};
    }
}

double PanoramaSphereTileSystem::_lensFov() const {
    const auto& camera = _view.getSceneManager()->getCamera();
    // With no lens the widest entry stands in, which makes `getCurrentLevel` give 0.
    return camera && camera->getLense() ? camera->getLense()->getFov() : kLevelFovs[0];
}

// Counts the levels whose field of view is wider than the lens's. At 60 degrees only the 90 of
// level 0 is wider, giving 1; at 40 both 90 and 50 are, giving 2; at 20 all three are, and the
// clamp brings 3 back to 2. Before `initialize` the count covers no levels and gives 0.
std::int32_t PanoramaSphereTileSystem::getCurrentLevel() const {
    const double fov = _lensFov();
    const auto finer =
        std::ranges::count_if(std::span(_levels.data(), static_cast<std::size_t>(_levelCount)),
                              [&](const PanoramaTileInfoPerLevel& info) { return info.fov > fov; });
    // A view narrower than the finest level's still shows that level: there is none below it.
    return std::clamp<std::int32_t>(static_cast<std::int32_t>(finer), 0, kLevels - 1);
}

// The pointer leads into `_levels`, so it stays valid as long as the system, and later
// recalculations show through it.
const TileInfoPerLevel* PanoramaSphereTileSystem::getTileInfoPerLevel(std::int32_t level) const {
    return &_levels[static_cast<std::size_t>(std::clamp(level, 0, kLevels - 1))];
}

double PanoramaSphereTileSystem::getFovAtLevel(int level) const {
    return _levels[static_cast<std::size_t>(std::clamp(level, 0, kLevels - 1))].fov;
}

std::int32_t PanoramaSphereTileSystem::getRow(std::int32_t level, double angle) const {
    // The number of rows is the number of tiles in one column, hence the crossed name.
    const float n = level == 0 ? 1.0f : static_cast<float>(getTileCountInColumn(level));
    const auto step = static_cast<float>(math::PI / n);
    // The shift by a quarter turn puts row 0 at the nadir. At level 1, with rows of 45 degrees, an
    // elevation of 30 gives 120 / 45 = 2.67, so row 2.
    const double row = (math::PI / 2 + angle) / step;
    // Converting NaN or infinity to an integer is undefined, so those become 0 first. The clamp
    // puts the zenith itself in the last row instead of one past it.
    return std::clamp(static_cast<std::int32_t>(std::isfinite(row) ? std::trunc(row) : 0), 0,
                      static_cast<std::int32_t>(n) - 1);
}

std::int32_t PanoramaSphereTileSystem::getColumn(std::int32_t level, double angle) const {
    const float n = level == 0 ? 1.0f : static_cast<float>(getTileCountInRow(level));
    const auto step = static_cast<float>(2 * math::PI / n);
    const double column = angle / step;
    // Angles are clamped, not wrapped: at level 1 an azimuth of 100 degrees gives column 2, but
    // 370 gives the last column, 7, and a negative one gives 0. Callers must bring the azimuth
    // into one turn first.
    return std::clamp(static_cast<std::int32_t>(std::isfinite(column) ? std::trunc(column) : 0), 0,
                      static_cast<std::int32_t>(n) - 1);
}

const std::string& PanoramaSphereTileSystem::getPanoramaId() const {
    return _current->getPanoId();
}

panorama::PanoramaSphere* PanoramaSphereTileSystem::_sphere() const {
    // Null for a terrain of another type and for one whose sphere is not built yet; `getNode` then
    // falls back to the largest bound and a north angle of 0.
    const auto* terrain = dynamic_cast<const PanoramaSphereTerrain*>(getTerrain());
    return terrain ? terrain->getPanoramaSphere() : nullptr;
}

void PanoramaSphereTileSystem::reset(const std::shared_ptr<panorama::PanoramaInfo>& info) {
    if (!info || info->getPanoId() == _current->getPanoId()) {
        return;
    }
    // Set before the build, since `getNode` stamps each node with this panorama's id; the old
    // record is kept for the failure path.
    const auto shown = std::exchange(_current, info);
    _centre = info->getNodeCoord();
    // Must come before the build, because `_createRootNodes` reports its nodes as created.
    _clearNodeLists();
    _previewNode.reset();
    _rootNodes.clear();
    _registeredNodes.clear();
    try {
        _createPreviewNodes();
        _createRootNodes();
    } catch (...) {
        // Not built: the panorama counts as not shown, so that its tree is built again whole.
        _current = shown;
        // With the old record back in `_current`, the id check above lets a repeated request
        // through.
        throw;
    }
}

void PanoramaSphereTileSystem::_createPreviewNodes() {
    _previewNode = getNode({0, 0, 0}, 0);
    // The node exists even with no panorama, but then it is not announced. It is never reported
    // through `addCreatedNode`; this event is its only notice.
    if (_current->getPanoId() == kNoPanorama) {
        return;
    }
    dispatch(base::event::Event(this, TileSystemEventType::PreviewCreated), _previewNode);
}

void PanoramaSphereTileSystem::_createRootNodes() {
    // The ends of both angle ranges clamp to the first and last tile, so this covers rows 0 to 3
    // and columns 0 to 7. The roots have no parent: the preview is held apart from them.
    for (int row = getRow(1, -math::PI / 2); row <= getRow(1, math::PI / 2); ++row) {
        for (int column = getColumn(1, 0); column <= getColumn(1, 2 * math::PI); ++column) {
            auto node = getNode({1, row, column}, 0);
            addCreatedNode(node);
            _rootNodes.push_back(std::move(node));
        }
    }
}

std::shared_ptr<PanoramaSphereTileNode> PanoramaSphereTileSystem::getNode(const TileKey& key,
                                                                          int childIndex) {
    panorama::PanoramaSphere* sphere = _sphere();
    std::shared_ptr<physics::bound::IBoundingVolume> bound =
        sphere ? sphere->getBound(key.level, key.row, key.column)
               : physics::factory::BoundFactory::CreateBoundingVolume(
                     physics::bound::BoundType::Largest);
    const double north = sphere ? sphere->getNorthAngle(_current->getPanoId()) : 0.0;
    // `placeBox` changes the volume it is given, so it is used just for the levels whose tiles
    // have a volume of their own.
    if (key.level == 1 || key.level == 2) {
        panorama::placeBox(*bound, _centre, north);
    }
    std::shared_ptr<PanoramaSphereTileNode> node = getRegisteredNode(key);
    if (!node) {
        // The box given here only fills the constructor's argument; `setBound` below replaces it.
        node = std::make_shared<PanoramaSphereTileNode>(
            physics::factory::BoundFactory::CreateBoundingVolume(
                physics::bound::BoundType::AxisAlignedBox),
            this);
        _registeredNodes.emplace(key, node);
    } else {
        // Empties the slot in the old parent, so that two parents never hold the same node. It
        // needs the old child index, which `initialize` then replaces.
        node->resetForRegistered();
    }
    node->initialize(_centre, kUnitScale, _current->getPanoId(), key.level, key.row, key.column,
                     childIndex);
    node->setBound(std::move(bound));
    return node;
}

std::shared_ptr<PanoramaSphereTileNode> PanoramaSphereTileSystem::getRegisteredNode(
    const TileKey& key) const {
    const auto found = _registeredNodes.find(key);
    return found == _registeredNodes.end()
               ? nullptr
               : std::static_pointer_cast<PanoramaSphereTileNode>(found->second);
}

void PanoramaSphereTileSystem::addCreatedNodeIndex(const TileKey& key) {
    if (auto node = getRegisteredNode(key)) {
        addCreatedNode(node);
    }
}

// Nodes report themselves by key, and the registry supplies the shared pointer that the lists
// take. A key that is not registered is ignored.
void PanoramaSphereTileSystem::addCameraInNodeIndex(const TileKey& key) {
    if (auto node = getRegisteredNode(key)) {
        addCameraInNode(node);
    }
}

void PanoramaSphereTileSystem::addCameraOutNodeIndex(const TileKey& key) {
    if (auto node = getRegisteredNode(key)) {
        addCameraOutNode(node);
    }
}

void PanoramaSphereTileSystem::removeRegisteredNode(const TileKey& key, const std::string& panoId) {
    // Keys repeat from one panorama to the next, so a late call for an earlier panorama must not
    // drop the current tile of the same key.
    if (panoId == _current->getPanoId()) {
        _registeredNodes.erase(key);
    }
}

void PanoramaSphereTileSystem::update(const std::shared_ptr<ITileTraverser>& traverser) {
    for (const auto& root : _rootNodes) {
        root->update(traverser);
    }
    // Tiles that only came into view or left it do not raise this event. It goes out before
    // `_finishUpdate`, with the lists as the roots left them.
    if (!getCreatedNode().empty() || !getRemovedNode().empty()) {
        _dispatch(TileSystemEventType::Changed);
    }
    _finishUpdate();
}

void PanoramaSphereTileSystem::release() {
    _clearNodeLists();
    for (const auto& root : _rootNodes) {
        // Each root releases its children too, which also cuts their pointers back to this system.
        root->release();
    }
    if (_previewNode) {
        _previewNode->release();
    }
    _rootNodes.clear();
    _registeredNodes.clear();
    TileSystemBase::release();
}

const std::shared_ptr<ITileNode>& PanoramaSphereTileSystem::findNode(const TileKey& key) const {
    const auto found = _registeredNodes.find(key);
    // The result refers into the map: adding other nodes leaves it valid, erasing this one does
    // not. Copy the pointer to keep it longer.
    return found == _registeredNodes.end() ? _NullNode() : found->second;
}

const std::shared_ptr<ITileNode>& PanoramaSphereTileSystem::findNodeOrParent(
    const TileKey& key) const {
    TileKey ancestor = key;
    while (true) {
        const auto found = _registeredNodes.find(ancestor);
        if (found != _registeredNodes.end()) {
            return found->second;
        }
        if (ancestor.level <= 0) {
            return _NullNode();
        }
        // Halving undoes the doubling of a split: row 5, column 11 of level 2 leads to row 2,
        // column 5 of level 1. The key itself is tried first, so an exact match wins.
        ancestor = {ancestor.level - 1, ancestor.row >> 1, ancestor.column >> 1};
    }
}

void PanoramaSphereTileSystem::correctNodePositions() {
    // Changed before the nodes move, so that children made by later splits are placed at the new
    // centre as well.
    _centre = _current->getPanoCoord();
    if (_previewNode) {
        _previewNode->correctPosition(_centre);
    }
    for (const auto& root : _rootNodes) {
        root->correctPosition(_centre);
    }
}

std::shared_ptr<TileUriFunc> PanoramaSphereTileSystem::getTileUriFunc(
    const std::shared_ptr<TileUriFuncData>& data) const {
    const std::size_t count = data ? data->templates.size() : 0;
    if (count == 0) {
        return std::make_shared<TileUriFunc>(
            [](const TileKey&, const std::string&) { return placeholderTileUri(); });
    }
    // The current panorama is read at each call, so that one function serves every panorama.
    return std::make_shared<TileUriFunc>(
        [this, data, count](const TileKey& key, const std::string& extra) {
            // Negative levels use the grid of level 1, with 8 columns and 4 rows.
            const int level = key.level < 0 ? 1 : key.level;
            const int columns = key.level < 0 ? 8 : (key.level == 0 ? 1 : getTileCountInRow(level));
            // `getRow` at the zenith gives the last row, so the top row becomes 0. At level 1, row
            // 2 turns into 3 - 2 = 1.
            const int flippedRow = getRow(level, math::PI / 2) - key.row;
            // The choice depends on the key alone, so a tile keeps its template from call to call
            // while neighbours are spread over them. Row 2, column 5 of level 1 gives 5 + 1 * 8 =
            // 13, which with four templates picks number 1.
            const std::size_t which = static_cast<std::size_t>(
                (static_cast<long>(key.column) + static_cast<long>(flippedRow) * columns) %
                static_cast<long>(count));
            const std::string& base = data->templates[count == 1 ? 0 : which];
            // Pictures are numbered from 1, so that same tile is number 14, and the top left one
            // is 1.
            const int index = key.column + flippedRow * columns + 1;
            // Returns before the image path is read, so these addresses do not depend on the
            // panorama shown.
            if (key.level < 0) {
                return base::io::Uri(base + "WsBottom_" +
                                     common::StringUtils::ToString(flippedRow, 1) + "_" +
                                     common::StringUtils::ToString(key.column, 1) + ".png" + extra);
            }
            std::string image = _current->getImagePath();
            if (image.empty() || key.level > 2) {
                return base::io::Uri();
            }
            // `name` keeps its leading slash, since the tiles lie in a folder named after the
            // picture: for "a/b", level 0 is "a/b.jpg", level 1 files start with "a/b/b_" and
            // level 2 files with "a/b_HD1/b_HD1_".
            const std::size_t slash = image.rfind('/');
            const std::string name = slash == std::string::npos ? "/" + image : image.substr(slash);
            // No separator is added after `base`, so a template has to bring its own.
            if (image.starts_with('/')) {
                image.erase(0, 1);
            }
            switch (key.level) {
                case 0:
                    return base::io::Uri(base + image + ".jpg" + extra);
                case 1:
                    return base::io::Uri(base + image + name + "_" +
                                         common::StringUtils::ToString(index, 2) + ".jpg" + extra);
                default:
                    return base::io::Uri(base + image + "_HD1" + name + "_HD1_" +
                                         common::StringUtils::ToString(index, 3) + ".jpg" + extra);
            }
        });
}

}  // namespace orvex::scene::terrain
