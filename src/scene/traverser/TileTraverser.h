#pragma once

#include <vector>

#include "base/object/ObjectBase.h"
#include "scene/traverser/ITileTraverser.h"

namespace orvex::scene::traverser {

class TileTraverser : public base::object::ObjectBase<ITileTraverser> {
public:
    bool enterNode(const std::shared_ptr<ITileNode>& node) override;
    void addNode(const std::shared_ptr<ITileNode>& node) override;
    void addLeafNode(const std::shared_ptr<ITileNode>& node) override {
        _leafNodes.push_back(node);
    }
    bool isVisibleNode(const std::shared_ptr<ITileNode>& node) const override;
    void reset() override;
    float getMaxHeight() const override { return 0.0f; }
    void setCamera(const std::shared_ptr<const ICamera>& camera) override { _camera = camera; }
    const std::shared_ptr<const ICamera>& getCamera() const override { return _camera; }
    const Nodes& getVisibleNodes() const override { return _visibleNodes; }
    const NodeTable& getVisibleNodeKeyTable() const override { return _visibleNodesByKey; }
    const Nodes& getLeafNodes() const override { return _leafNodes; }
    void setCreatedNodes(const Nodes& nodes) override { _createdNodes = nodes; }
    const Nodes& getCreatedNodes() const override { return _createdNodes; }

private:
    std::shared_ptr<const ICamera> _camera;
    Nodes _visibleNodes;
    NodeTable _visibleNodesByKey;
    Nodes _leafNodes;
    Nodes _createdNodes;
    std::vector<NodeTable::node_type> _spareEntries;  // Emptied entries of the table, to refill.
};

/// The traverser of a terrain with heights.
class Tile3dTraverser final : public TileTraverser {
public:
    void addLeafNode(const std::shared_ptr<ITileNode>& node) override;
    void reset() override;
    float getMaxHeight() const override { return _maxHeight; }

private:
    float _maxHeight = 0.0f;
};

}  // namespace orvex::scene::traverser
