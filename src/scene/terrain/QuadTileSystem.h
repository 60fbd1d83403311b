#pragma once

#include <unordered_map>

#include "scene/terrain/QuadTileNode.h"
#include "scene/terrain/TerrainOption.h"
#include "scene/terrain/TileSystemBase.h"

namespace orvex::scene::terrain {

/// The quadtree of a map, whatever its grid: the level table, the nodes and the update.
///
/// Each level owns a band of camera heights, at whose top its tiles span the visible tile
/// resolution on screen. In view, the tree goes no deeper than the camera's level.
class QuadTileSystem : public TileSystemBase {
public:
    /// `option` is copied, so that workers can go on using the grid whatever becomes of the
    /// terrain. Its levels must be in range, as they are in a terrain's own option.
    QuadTileSystem(ITerrain* terrain, const view::IRenderView& view, TerrainOption option);

    /// The first update reports the roots as created.
    void initialize() override;
    void update(const std::shared_ptr<ITileTraverser>& traverser) override;
    void traverse(const std::shared_ptr<ITileTraverser>& traverser) override;
    void release() override;

    const std::shared_ptr<ITileNode>& findNode(const TileKey& key) const override;
    math::Box3d getNodeBound(const TileKey& key) const override;
    std::shared_ptr<TileUriFunc> getTileUriFunc(
        const std::shared_ptr<TileUriFuncData>& data) const override;
    const TileInfoPerLevel* getTileInfoPerLevel(std::int32_t level) const override;
    void calculateHeightPerLevel() override;
    void calculateViewSizePerLevel() override;
    std::int32_t getCurrentLevel() const override { return _currentLevel; }
    std::int32_t getLevelAtHeight(double height) const override;

    // For the nodes.

    /// Registers a leaf under `key`, reusing the node that is there already.
    std::shared_ptr<QuadTileNode> getNode(const math::Vector3d& position,
                                          const math::Vector3d& size, const TileKey& key,
                                          int childIndex);

    /// The node of a key that is known to have one.
    const std::shared_ptr<ITileNode>& getRegistedNode(const TileKey& key) const {
        return _nodes.at(key);
    }

    /// Forgets `key`, unless another node has taken it.
    void removeRegistedNode(const TileKey& key, const ITileNode* node);

    /// Add the registered node of `key` to a list of this update.
    void addCreatedNodeIndex(const TileKey& key) { addCreatedNode(getRegistedNode(key)); }

    const view::IRenderView& getView() const { return _view; }
    const TerrainOption& getOption() const { return _option; }
    virtual bool rowsGrowNorth() const = 0;

protected:
    /// Calls `_addRoot` for each tile at the top of the tree.
    virtual void _makeRoots() = 0;

    /// Whether placeholders are sought from a template's `searchStart`, or from its beginning.
    virtual bool _usesSearchStart() const = 0;

    void _addRoot(const math::Vector2d& center, double side, const TileKey& key);

    /// The side of a tile at the nearest level that the terrain shows.
    double _getClampedTileSize(std::int32_t level) const;

    /// The row or column at a position that is measured in tiles, however far out it is.
    static std::int32_t _toIndex(double tiles);

private:
    void _makeLevelTable();

    const view::IRenderView& _view;
    const TerrainOption _option;
    std::vector<TileInfoPerLevel> _levels;
    std::vector<std::shared_ptr<QuadTileNode>> _roots;
    std::unordered_map<TileKey, std::shared_ptr<ITileNode>> _nodes;
    std::int32_t _currentLevel = 0;
    int _viewSide = 1;  // The longer side of the last viewport that was not empty, in pixels.
};

}  // namespace orvex::scene::terrain
