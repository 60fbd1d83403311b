/*
 * Gives shapes their common state and two forms: `Shape`, which holds meshes and moves them with
 * itself, and `DummyShape`, which answers the same interface without geometry. Both build on
 * `ShapeBase`, whose template parameter chooses the kind of node beneath, so that the state is
 * written once.
 */
#pragma once

#include "scene/node/NodeBase.h"
#include "scene/node/shape/IShape.h"

namespace orvex::scene::node::shape {

/// Adds the z-order, the two flags, the shortfall and the cover of a shape to either kind of node.
template <class Node>
class ShapeBase : public Node {
public:
    void setZOrder(int zOrder) override { _zOrder = zOrder; }
    int getZOrder() const override { return _zOrder; }
    bool getCollisionable() const override { return _collisionable; }
    void setCollisionable(bool collisionable) override { _collisionable = collisionable; }
    void setVisible(bool visible) override { _visible = visible; }
    bool getVisible() const override { return _visible; }
    const RoomShortfall& getShortfall() const override { return _shortfall; }
    void setShortfall(const RoomShortfall& shortfall) override { _shortfall = shortfall; }
    const RoomShortfall& getHeld() const override { return _held; }
    void setHeld(const RoomShortfall& held) override { _held = held; }
    const PlaceCover& getCover() const override { return _cover; }
    void setCover(const PlaceCover& cover) override { _cover = cover; }

private:
    RoomShortfall _shortfall;
    RoomShortfall _held;
    PlaceCover _cover;
    int _zOrder = 0;
    // A new shape is visible and counts as collisionable until a setter says otherwise.
    bool _collisionable = true;
    bool _visible = true;
};

class Shape : public ShapeBase<NodeBase<IShape>> {
public:
    // Clears the back pointer of the meshes that still name this shape, as they may outlive it.
    ~Shape() override;

    /// Also moves the bounds of the meshes.
    void updateTransform() override;
    bool extractScene(IShapeCollector* collector) override;
    const std::vector<std::shared_ptr<IMesh>>& getMeshes() const override { return _meshes; }
    // Shares ownership of the mesh and points it back at this shape; `mesh` must not be null.
    void addMesh(const std::shared_ptr<IMesh>& mesh) override;

protected:
    std::vector<std::shared_ptr<IMesh>> _meshes;
};

/// A shape with neither geometry nor a place.
class DummyShape : public ShapeBase<DummyNodeBase<IShape>> {
public:
    bool extractScene(IShapeCollector*) override { return false; }
    const std::vector<std::shared_ptr<IMesh>>& getMeshes() const override;
    // Drops the mesh: it is neither kept nor pointed at this shape.
    void addMesh(const std::shared_ptr<IMesh>&) override {}
    virtual void setMeshes(const std::vector<std::shared_ptr<IMesh>>&) {}
};

}  // namespace orvex::scene::node::shape
