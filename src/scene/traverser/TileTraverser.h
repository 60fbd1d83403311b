#pragma once

#include <utility>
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
    const Nodes& getVisibleNodes() const override;
    const NodeTable& getVisibleNodeKeyTable() const override;
    const Nodes& getLeafNodes() const override { return _leafNodes; }
    void setCreatedNodes(const Nodes& nodes) override { _createdNodes = nodes; }
    const Nodes& getCreatedNodes() const override { return _createdNodes; }

private:
    /// The table as it was built, in the order of the walk that built it.
    using Entries = std::vector<std::pair<const ITileNode*, TileKey>>;

    void _buildTable() const;

    std::shared_ptr<const ICamera> _camera;
    Nodes _leafNodes;
    Nodes _createdNodes;

    // A walk only lists what it meets; the table follows at the first look after it, and is kept
    // whole when the walk met the same nodes under the same keys as the walk that built it.
    mutable Nodes _visibleNodes;
    mutable NodeTable _visibleNodesByKey;
    mutable Entries _tabled;
    mutable bool _tableHolds = true;  // Whether each node of the walk so far is the table's.
    mutable std::vector<NodeTable::node_type> _spareEntries;  // Emptied entries, to refill.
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
