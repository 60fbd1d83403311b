#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/event/IEventDispatcher.h"
#include "math/Fwd.h"
#include "math/algebra/Vector2.h"
#include "scene/SceneFwd.h"
#include "scene/TileKey.h"
#include "scene/terrain/TileUriFuncData.h"

namespace orvex::scene::terrain {

/// An update dispatches `Changed`, then the events of those four lists that hold nodes, then
/// always `Updated`. Listeners read the lists from the tile system; they are emptied afterwards.
enum class TileSystemEventType : std::uint32_t {
    Created = 0,
    Removed = 1,
    CameraIn = 2,
    CameraOut = 3,
    Changed = 4,
    Updated = 5,
    PreviewCreated = 6,  ///< Panoramas only; the preview node is the parameter.
};

/// The measures of one level. Workers read these: after `initialize`, only `height` changes, so
/// they must leave that one alone.
struct TileInfoPerLevel {
    double height = 0.0;         ///< The highest camera that shows this level.
    double unitsPerPixel = 1.0;  ///< When a tile spans the visible tile resolution.
    double scale = 1.0;          ///< World units for each unit of a tile's geometry.
    math::Vector2d viewSize;     ///< Half the extent of the ground that is seen from `height`.
    std::int32_t tileCount = 0;  ///< Along one side of a level-0 tile.
    double tileSize = 0.0;       ///< The side of a tile, in world units.
};

/// Divides the ground into tiles, and keeps a tree of them that is finest where the camera
/// looks. Owned by the terrain. Frame thread only, but for the level table and the grid's
/// arithmetic (`getRow`, `getColumn`, `getTileCenter`), which workers may use.
class ITileSystem : public base::event::IEventDispatcher {
public:
    using Nodes = std::vector<std::shared_ptr<ITileNode>>;

    virtual void initialize() = 0;

    /// Splits and merges tiles for the traverser's camera, and dispatches what changed.
    virtual void update(const std::shared_ptr<ITileTraverser>& traverser) = 0;
    virtual void traverse(const std::shared_ptr<ITileTraverser>& traverser) = 0;
    virtual void release() = 0;

    /// The node of `key`, or null.
    virtual const std::shared_ptr<ITileNode>& findNode(const TileKey& key) const = 0;

    /// The node of `key` or of its nearest ancestor in the tree, or null.
    virtual const std::shared_ptr<ITileNode>& findNodeOrParent(const TileKey& key) const = 0;

    /// The box of the tile; flat if the tile has no node.
    virtual math::Box3d getNodeBound(const TileKey& key) const = 0;

    /// The function keeps `data`, and reads it on every call.
    virtual std::shared_ptr<TileUriFunc> getTileUriFunc(
        const std::shared_ptr<TileUriFuncData>& data) const = 0;

    virtual std::int32_t getRow(std::int32_t level, double y) const = 0;
    virtual std::int32_t getColumn(std::int32_t level, double x) const = 0;

    using IEventDispatcher::toString;
    virtual std::string toString(const TileKey& key) const = 0;

    /// Never null: a level outside the table gives the nearest one.
    virtual const TileInfoPerLevel* getTileInfoPerLevel(std::int32_t level) const = 0;
    virtual math::Vector3d getTileCenter(const TileKey& key) const = 0;

    /// Fits the heights of the levels to the viewport and the lens.
    virtual void calculateHeightPerLevel() = 0;
    virtual void calculateViewSizePerLevel() = 0;

    /// The level of the camera's height at the last update.
    virtual std::int32_t getCurrentLevel() const = 0;
    virtual std::int32_t getLevelAtHeight(double height) const = 0;

    virtual void addCreatedNode(const std::shared_ptr<ITileNode>& node) = 0;
    virtual void addRemovedNode(const std::shared_ptr<ITileNode>& node) = 0;
    virtual void addCameraInNode(const std::shared_ptr<ITileNode>& node) = 0;
    virtual void addCameraOutNode(const std::shared_ptr<ITileNode>& node) = 0;
    virtual const Nodes& getCreatedNode() const = 0;
    virtual const Nodes& getRemovedNode() const = 0;
    virtual const Nodes& getCameraInNode() const = 0;
    virtual const Nodes& getCameraOutNode() const = 0;

    virtual ITerrain* getTerrain() const = 0;
};

}  // namespace orvex::scene::terrain
