#pragma once

#include <algorithm>

#include "base/event/EventDispatcherBase.h"
#include "scene/terrain/ITileSystem.h"

namespace orvex::scene::terrain {

/// The four lists of an update and their events, and the answers of a system without tiles.
class TileSystemBase : public base::event::EventDispatcherBase<ITileSystem> {
public:
    explicit TileSystemBase(ITerrain* terrain) : _terrain(terrain) {}

    void release() override { _terrain = nullptr; }
    const std::shared_ptr<ITileNode>& findNode(const TileKey&) const override {
        return _NullNode();
    }

    /// Asks `findNode` for `key` and then for each of its ancestors in a quadtree.
    const std::shared_ptr<ITileNode>& findNodeOrParent(const TileKey& key) const override;
    math::Box3d getNodeBound(const TileKey& key) const override;
    std::shared_ptr<TileUriFunc> getTileUriFunc(
        const std::shared_ptr<TileUriFuncData>& data) const override;
    std::int32_t getRow(std::int32_t, double) const override { return 0; }
    std::int32_t getColumn(std::int32_t, double) const override { return 0; }

    using EventDispatcherBase::toString;

    /// Level, row and column, such as "3, 5, 7".
    std::string toString(const TileKey& key) const override;
    math::Vector3d getTileCenter(const TileKey& key) const override;
    void calculateHeightPerLevel() override {}
    void calculateViewSizePerLevel() override {}
    std::int32_t getCurrentLevel() const override { return 0; }
    std::int32_t getLevelAtHeight(double) const override { return 0; }

    void addCreatedNode(const std::shared_ptr<ITileNode>& node) override {
        _createdNodes.push_back(node);
    }
    void addRemovedNode(const std::shared_ptr<ITileNode>& node) override {
        _removedNodes.push_back(node);
    }
    /// These two add all of `nodes` or, where memory runs out, none.
    void addCreatedNodes(const Nodes& nodes) { _addAll(_createdNodes, nodes); }
    void addRemovedNodes(const Nodes& nodes) { _addAll(_removedNodes, nodes); }
    void addCameraInNode(const std::shared_ptr<ITileNode>& node) override {
        _cameraInNodes.push_back(node);
    }
    void addCameraOutNode(const std::shared_ptr<ITileNode>& node) override {
        _cameraOutNodes.push_back(node);
    }
    const Nodes& getCreatedNode() const override { return _createdNodes; }
    const Nodes& getRemovedNode() const override { return _removedNodes; }
    const Nodes& getCameraInNode() const override { return _cameraInNodes; }
    const Nodes& getCameraOutNode() const override { return _cameraOutNodes; }
    ITerrain* getTerrain() const override { return _terrain; }

protected:
    static const std::shared_ptr<ITileNode>& _NullNode();

    void _dispatch(TileSystemEventType type);

    /// Dispatches the event of each list that holds nodes, then `Updated`, and empties the lists.
    void _finishUpdate();
    void _clearNodeLists();

private:
    static void _addAll(Nodes& into, const Nodes& nodes) {
        // The room first; the copies of shared pointers that follow cannot fail.
        if (into.capacity() - into.size() < nodes.size()) {
            into.reserve(std::max(into.size() + nodes.size(), 2 * into.capacity()));
        }
        into.insert(into.end(), nodes.begin(), nodes.end());
    }

    ITerrain* _terrain;
    Nodes _createdNodes;
    Nodes _removedNodes;
    Nodes _cameraInNodes;
    Nodes _cameraOutNodes;
};

/// The tile system of a view that has not been configured: no tiles, no levels and no events.
class DefaultTileSystem final : public TileSystemBase {
public:
    using TileSystemBase::TileSystemBase;

    void initialize() override {}
    void update(const std::shared_ptr<ITileTraverser>&) override {}
    void traverse(const std::shared_ptr<ITileTraverser>&) override {}

    /// Unit scales, and a tile count of 0.
    const TileInfoPerLevel* getTileInfoPerLevel(std::int32_t level) const override;
};

}  // namespace orvex::scene::terrain
