/*
 * Holds what tiles have in common: an address, a key, a bound that can grow with height, a flat
 * one for the grid, and the leaf and view flags. Derived classes supply the children, the parent
 * and the update, and may change the protected flags as their tree splits and merges.
 */
#pragma once

#include "scene/node/NodeBase.h"
#include "scene/terrain/ITileNode.h"

namespace orvex::scene::terrain {

/// A tile's address, bound and flags. The tree around it is left to each kind of tile system.
class TileNodeBase : public node::NodeBase<ITileNode> {
public:
    // The bound must not be null, as initialize and isInNode use it unchecked.
    explicit TileNodeBase(std::shared_ptr<physics::IBoundingVolume> bound)
        : _bound(std::move(bound)) {}

    /// Such as "l12r1543c3490".
    std::string toString() const override;

    void initialize(const math::Vector3d& center, const math::Vector3d& size, int level, int row,
                    int column, int childIndex) override;
    // QuadTileNode removes its children from the system by this key, so a key changed through
    // setKey while the node is registered would miss its entry.
    const TileKey& getKey() const override { return _key; }

    /// The level, row and column that the node reports stay as they were initialized.
    void setKey(const TileKey& key) override { _key = key; }
    void updateHeight(double) override {}
    void acceptTraverser(const std::shared_ptr<ITileTraverser>&) override {}
    bool isInNode(const math::Vector3d& point) const override;
    bool isInFrustum() const override { return _inFrustum; }
    std::shared_ptr<ITileNode> findChild(const math::Vector3d& point) const override;
    void findChildren(std::vector<std::shared_ptr<ITileNode>>& children,
                      const math::Vector3d& point) const override;
    bool isFamily(const TileBound& other) const override;
    void release() override {}
    bool isLeaf() const override { return _leaf; }
    const std::shared_ptr<physics::IBoundingVolume>& getBound() const override { return _bound; }
    int getLevel() const override { return _address.level; }
    int getRow() const override { return _address.row; }
    int getColumn() const override { return _address.column; }
    const TileBound& getTileBound() const override { return _tileBound; }

protected:
    std::shared_ptr<physics::IBoundingVolume> _bound;
    TileBound _tileBound;
    int _childIndex = 0;
    // QuadTileNode also clears this on nodes that leave the tree, so false does not promise
    // children.
    bool _leaf = true;
    // The answer of the last update, kept so that the next one notices when the tile enters or
    // leaves the view.
    bool _inFrustum = false;

private:
    TileKey _address;
    TileKey _key;
};

/// A tile with no relatives.
class DefaultTileNode final : public TileNodeBase {
public:
    using TileNodeBase::TileNodeBase;

    void update(const std::shared_ptr<ITileTraverser>&) override {}
    int getChildrenCount() const override { return 0; }
    std::shared_ptr<ITileNode> getChildren(int) const override { return nullptr; }
    std::shared_ptr<ITileNode> getParent() const override { return nullptr; }
};

}  // namespace orvex::scene::terrain
