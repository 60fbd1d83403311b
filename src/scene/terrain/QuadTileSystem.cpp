/*
 * Keeps the nodes of a quadtree in a map by key and takes the depth of the tree from the camera's
 * height. The constructor fills a table of tile sizes for each level, and initialize adds camera
 * heights and view sizes before it makes the roots. An update sets the current level, lets the
 * roots split or merge, then announces what the nodes have noted. Nodes call back to register and
 * remove their children here.
 */
#include "scene/terrain/QuadTileSystem.h"

#include <algorithm>
#include <cmath>

#include "math/primitive/AxisAlignedBox.h"
#include "physics/factory/BoundFactory.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/terrain/ITerrain.h"
#include "scene/traverser/ITileTraverser.h"
#include "view/IRenderView.h"

namespace orvex::scene::terrain {

namespace {

/// The table goes on past the maximum level, for those who blend a level with the next.
constexpr int kExtraLevelCount = 2;

const ILense& lenseOf(const view::IRenderView& view) {
    return *view.getSceneManager()->getCamera()->getLense();
}

base::io::Uri makeTileUri(const TileUriFuncData& data, std::int32_t searchStart, const TileKey& key,
                          const std::string& cacheKey) {
    if (data.templates.empty()) {
        return placeholderTileUri();
    }
    const auto templateCount = static_cast<std::int64_t>(data.templates.size());
    // The remainder is taken in signed 64 bits before abs, which keeps the index in range for
    // negative columns: with 3 templates, column -5 gives -2 and so template 2.
    std::string address = data.templates[std::abs(key.column % templateCount)];
    replacePlaceholder(address, "[y]", std::to_string(key.row), searchStart);
    replacePlaceholder(address, "[x]", std::to_string(key.column), searchStart);
    replacePlaceholder(address, "[z]", std::to_string(key.level), searchStart);
    address += data.suffix;
    address += cacheKey;
    return base::io::Uri(std::move(address));
}

}  // namespace

QuadTileSystem::QuadTileSystem(ITerrain* terrain, const view::IRenderView& view,
                               TerrainOption option)
    : TileSystemBase(terrain), _view(view), _option(std::move(option)) {
    _makeLevelTable();
}

void QuadTileSystem::initialize() {
    calculateHeightPerLevel();
    calculateViewSizePerLevel();
    _makeRoots();
}

void QuadTileSystem::update(const std::shared_ptr<ITileTraverser>& traverser) {
    // Set before the roots are updated, as a node in view compares its own level with it when it
    // decides whether to split.
    _currentLevel = getLevelAtHeight(traverser->getCamera()->getAbsolutePosition().z);
    for (const auto& root : _roots) {
        root->update(traverser);
    }

    if (!getCreatedNode().empty() || !getRemovedNode().empty() || !getCameraInNode().empty() ||
        !getCameraOutNode().empty()) {
        _dispatch(TileSystemEventType::Changed);
    }
    if (!getCreatedNode().empty()) {
        traverser->setCreatedNodes(getCreatedNode());
    }
    _finishUpdate();
}

void QuadTileSystem::traverse(const std::shared_ptr<ITileTraverser>& traverser) {
    for (const auto& root : _roots) {
        root->acceptTraverser(traverser);
    }
}

void QuadTileSystem::release() {
    _clearNodeLists();
    for (const auto& root : _roots) {
        root->release();
    }
    _roots.clear();
    _nodes.clear();
    TileSystemBase::release();
}

const std::shared_ptr<ITileNode>& QuadTileSystem::findNode(const TileKey& key) const {
    const auto found = _nodes.find(key);
    return found != _nodes.end() ? found->second : _NullNode();
}

math::Box3d QuadTileSystem::getNodeBound(const TileKey& key) const {
    if (const auto& node = findNode(key)) {
        return {node->getBound()->getMin(), node->getBound()->getMax()};
    }
    // A key without a node gets a flat box whose side comes from the nearest shown level: with
    // min_level 3, a key of level 1 gets the side of a level-3 tile.
    const double halfSide = _getClampedTileSize(key.level) * 0.5;
    const math::Vector3d halfSize(halfSide, halfSide, 0.0);
    const math::Vector3d center = getTileCenter(key);
    return {center - halfSize, center + halfSize};
}

std::shared_ptr<TileUriFunc> QuadTileSystem::getTileUriFunc(
    const std::shared_ptr<TileUriFuncData>& data) const {
    // Captures the shared data and a flag but not this system, so the function may outlive it.
    return std::make_shared<TileUriFunc>([data, usesSearchStart = _usesSearchStart()](
                                             const TileKey& key, const std::string& cacheKey) {
        return makeTileUri(*data, usesSearchStart ? data->searchStart : 0, key, cacheKey);
    });
}

const TileInfoPerLevel* QuadTileSystem::getTileInfoPerLevel(std::int32_t level) const {
    return &_levels[std::clamp(level, 0, _option.max_level + kExtraLevelCount)];
}

void QuadTileSystem::_makeLevelTable() {
    _levels.resize(_option.max_level + 1 + kExtraLevelCount);
    for (int level = 0; TileInfoPerLevel & info : _levels) {
        // Each level halves the one before: a root of 1024 units at 512 pixels gives 2 units per
        // pixel at level 0 and 0.5 at level 2.
        info.unitsPerPixel =
            std::ldexp(_option.root_size / _option.visible_tile_resolution, -level);
        info.scale = std::ldexp(_option.root_scale, -level);
        info.tileCount = 1 << level;
        info.tileSize = std::ldexp(_option.root_size, -level);
        ++level;
    }
}

void QuadTileSystem::calculateHeightPerLevel() {
    const auto& viewport = _view.getViewport().getRectangle();
    // An empty viewport leaves the last side in place, so the heights do not fall to zero.
    if (viewport.width >= 1 && viewport.height >= 1) {
        _viewSide = viewport.getMaxSideLength();
    }
    const double tilesAcross = _viewSide / _option.visible_tile_resolution;
    const double tanWeight = lenseOf(_view).getTanWeight();
    for (TileInfoPerLevel& info : _levels) {
        // With a side of 1024 pixels, tiles of 512 pixels and 1000 units, and a tan weight of 0.5,
        // this gives 1000 * 0.5 * 2 / 0.5 = 2000.
        info.height = info.tileSize * 0.5 * tilesAcross / tanWeight;
    }

    if (ITerrain* terrain = getTerrain()) {
        physics::IBoundingVolume& area = *terrain->getArea();
        area.setMax({area.getMax().xy(), _levels[_option.min_level].height});
    }
}

// Reads the heights, so calculateHeightPerLevel has to run first whenever the viewport or lense
// changes.
void QuadTileSystem::calculateViewSizePerLevel() {
    const ILense& lense = lenseOf(_view);
    const double halfFov = lense.getFov() * 0.5;
    const math::Vector2d spread(std::tan(halfFov * lense.getAspectRatio()), std::tan(halfFov));
    for (TileInfoPerLevel& info : _levels) {
        info.viewSize = spread * info.height;
    }
}

std::int32_t QuadTileSystem::getLevelAtHeight(double height) const {
    std::int32_t level = _option.min_level;
    // Heights halve from level to level, so the search can stop at the first one below the camera.
    // With 800, 400 and 200 for levels 0 to 2, a height of 300 gives level 1, and so does exactly
    // 400.
    while (level < _option.max_level && height <= _levels[level + 1].height) {
        ++level;
    }
    return level;
}

std::shared_ptr<QuadTileNode> QuadTileSystem::getNode(const math::Vector3d& position,
                                                      const math::Vector3d& size,
                                                      const TileKey& key, int childIndex) {
    // An unordered_map keeps its elements in place when it grows, so the node can store this
    // entry's address until the key is erased. If making the node fails, the empty entry left
    // behind is filled by the next call.
    std::shared_ptr<ITileNode>& entry = _nodes[key];
    auto node = std::static_pointer_cast<QuadTileNode>(entry);
    if (node) {
        node->resetForRegisterd();
    } else {
        node = std::make_shared<QuadTileNode>(physics::factory::BoundFactory::CreateBoundingVolume(
                                                  physics::bound::BoundType::AxisAlignedBox),
                                              this);
        entry = node;
    }
    node->setRegistration(entry);
    node->initialize(position, size, key.level, key.row, key.column, childIndex);
    return node;
}

void QuadTileSystem::removeRegistedNode(const TileKey& key, const ITileNode* node) {
    const auto found = _nodes.find(key);
    if (found != _nodes.end() && found->second.get() == node) {
        // Ends the entry that the node's registration points at, so the node must not be updated
        // afterwards.
        _nodes.erase(found);
    }
}

void QuadTileSystem::_addRoot(const math::Vector2d& center, double side, const TileKey& key) {
    _roots.push_back(getNode({center, 0.0}, {side, side, 1.0}, key, 0));
    addCreatedNodeIndex(key);
}

double QuadTileSystem::_getClampedTileSize(std::int32_t level) const {
    return _levels[std::clamp(level, _option.min_level, _option.max_level)].tileSize;
}

// Floor rounds down where a plain cast would cut towards zero: -0.5 gives -1. The clamp and the
// NaN check come before the cast, which is undefined for values that do not fit.
std::int32_t QuadTileSystem::_toIndex(double tiles) {
    constexpr double kLimit = 1 << 30;
    return std::isnan(tiles)
               ? 0
               : static_cast<std::int32_t>(std::clamp(std::floor(tiles), -kLimit, kLimit));
}

}  // namespace orvex::scene::terrain
