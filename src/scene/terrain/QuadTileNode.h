#pragma once

#include <array>

#include "scene/terrain/ITileSystem.h"
#include "scene/terrain/TileNodeBase.h"

namespace orvex::scene::terrain {

class QuadTileSystem;

/// A tile of a map's quadtree. Its children are, by index, north-east, south-east, north-west
/// and south-west.
class QuadTileNode final : public TileNodeBase {
public:
    QuadTileNode(std::shared_ptr<physics::IBoundingVolume> bound, QuadTileSystem* system);

    void update(const std::shared_ptr<ITileTraverser>& traverser) override;

    /// Passes the height up the tree, as far as tiles are small enough for it to matter.
    void updateHeight(double height) override;
    void release() override;
    int getChildrenCount() const override { return static_cast<int>(_children.size()); }
    std::shared_ptr<ITileNode> getChildren(int index) const override;
    std::shared_ptr<ITileNode> getParent() const override { return _parent.lock(); }

    /// Prepares a node that is still registered for being initialized again.
    void resetForRegisterd();

    /// The tile system's entry that holds this node; it stays put while the node is in the tree.
    void setRegistration(const std::shared_ptr<ITileNode>& entry) { _registration = &entry; }

private:
    bool _shouldSplit() const;
    void _makeChildren();
    void _removeChildren();
    /// Everything below this node, deepest first.
    void _collectDescendants(ITileSystem::Nodes& nodes) const;
    /// Forgets everything below, which has been announced, and clears the leaf flag of each.
    void _dropChildren();

    std::array<std::shared_ptr<QuadTileNode>, 4> _children;
    std::weak_ptr<ITileNode> _parent;
    const std::shared_ptr<ITileNode>* _registration = nullptr;
    QuadTileSystem* _system;
};

}  // namespace orvex::scene::terrain
