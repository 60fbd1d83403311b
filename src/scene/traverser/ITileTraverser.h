#pragma once

#include <map>
#include <memory>
#include <vector>

#include "base/object/IObject.h"
#include "scene/SceneFwd.h"
#include "scene/TileKey.h"

namespace orvex::scene::traverser {

/// Goes along on a walk through the tile tree, and remembers what it met until the next one.
/// Owned by the terrain. Frame thread only.
class ITileTraverser : public base::object::IObject {
public:
    using Nodes = std::vector<std::shared_ptr<ITileNode>>;
    using NodeTable = std::map<TileKey, std::shared_ptr<ITileNode>>;

    /// Whether the node is in the camera's frustum.
    virtual bool enterNode(const std::shared_ptr<ITileNode>& node) = 0;

    /// Notes a node in the frustum, leaf or not. A key is listed once.
    virtual void addNode(const std::shared_ptr<ITileNode>& node) = 0;

    /// Notes a leaf, in the frustum or not. A walk reports each leaf once.
    virtual void addLeafNode(const std::shared_ptr<ITileNode>& node) = 0;
    virtual bool isVisibleNode(const std::shared_ptr<ITileNode>& node) const = 0;

    /// Forgets the visible nodes and the leaves, but not the created nodes.
    virtual void reset() = 0;

    /// The highest top among the leaves; 0 on a terrain without heights.
    virtual float getMaxHeight() const = 0;
    virtual void setCamera(const std::shared_ptr<const ICamera>& camera) = 0;
    virtual const std::shared_ptr<const ICamera>& getCamera() const = 0;

    /// In the order of the walk, parents first.
    virtual const Nodes& getVisibleNodes() const = 0;
    virtual const NodeTable& getVisibleNodeKeyTable() const = 0;
    virtual const Nodes& getLeafNodes() const = 0;

    /// The nodes made by the last walk that made any.
    virtual void setCreatedNodes(const Nodes& nodes) = 0;
    virtual const Nodes& getCreatedNodes() const = 0;
};

}  // namespace orvex::scene::traverser
