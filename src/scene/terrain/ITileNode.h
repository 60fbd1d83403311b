#pragma once

#include <memory>
#include <vector>

#include "physics/PhysicsFwd.h"
#include "scene/SceneFwd.h"
#include "scene/TileKey.h"
#include "scene/node/INode.h"

namespace orvex::scene::terrain {

/// The rectangle that a tile covers on the ground.
struct TileBound {
    double maxX = 0.0;
    double minX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
};

/// A tile in a tile system's tree. Its position is its centre and its scale its size.
/// A node owns its children. One that a merge has dropped is no leaf and has no children, but
/// keeps its key, its frustum flag and, while that lives, its parent. Frame thread only.
class ITileNode : public INode {
public:
    /// Makes the node a leaf outside the frustum, with its bound around `center`.
    virtual void initialize(const math::Vector3d& center, const math::Vector3d& size, int level,
                            int row, int column, int childIndex) = 0;
    virtual const TileKey& getKey() const = 0;
    virtual void setKey(const TileKey& key) = 0;

    /// Splits or merges this node and those below it for the traverser's camera.
    virtual void update(const std::shared_ptr<ITileTraverser>& traverser) = 0;

    /// Raises the bound over content that stands `height` tall, so that it is not culled early.
    virtual void updateHeight(double height) = 0;
    virtual void acceptTraverser(const std::shared_ptr<ITileTraverser>& traverser) = 0;

    virtual bool isInNode(const math::Vector3d& point) const = 0;

    /// As found by the last update that reached this node.
    virtual bool isInFrustum() const = 0;

    /// The first child that contains `point`, or null.
    virtual std::shared_ptr<ITileNode> findChild(const math::Vector3d& point) const = 0;

    /// Appends every child that contains `point`; on an edge there are several.
    virtual void findChildren(std::vector<std::shared_ptr<ITileNode>>& children,
                              const math::Vector3d& point) const = 0;

    /// Whether this tile and `other` share some area. Neighbours do not.
    virtual bool isFamily(const TileBound& other) const = 0;
    virtual void release() = 0;
    virtual bool isLeaf() const = 0;
    virtual const std::shared_ptr<physics::IBoundingVolume>& getBound() const = 0;

    /// The number of places for children. A leaf's are empty.
    virtual int getChildrenCount() const = 0;
    virtual std::shared_ptr<ITileNode> getChildren(int index) const = 0;
    virtual std::shared_ptr<ITileNode> getParent() const = 0;

    virtual int getLevel() const = 0;
    virtual int getRow() const = 0;
    virtual int getColumn() const = 0;
    virtual const TileBound& getTileBound() const = 0;
};

}  // namespace orvex::scene::terrain
