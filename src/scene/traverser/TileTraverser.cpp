#include "scene/traverser/TileTraverser.h"

#include <algorithm>

#include "math/algebra/Vector3.h"
#include "physics/bound/IBoundingVolume.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITileNode.h"

namespace orvex::scene::traverser {

bool TileTraverser::enterNode(const std::shared_ptr<ITileNode>& node) {
    return node->getBound()->isInFrustum(_camera->getFrustum());
}

/// While the camera moves within a tile, each walk meets the same nodes as the one before, and
/// the table that the walk before built still holds: only the nodes are compared then.
void TileTraverser::addNode(const std::shared_ptr<ITileNode>& node) {
    const std::size_t index = _visibleNodes.size();
    _visibleNodes.push_back(node);
    if (_tableHolds && (index >= _tabled.size() || _tabled[index].first != node.get() ||
                        _tabled[index].second != node->getKey())) {
        _tableHolds = false;
    }
}

bool TileTraverser::isVisibleNode(const std::shared_ptr<ITileNode>& node) const {
    const NodeTable& table = getVisibleNodeKeyTable();
    const auto found = table.find(node->getKey());
    return found != table.end() && found->second == node;
}

const ITileTraverser::Nodes& TileTraverser::getVisibleNodes() const {
    getVisibleNodeKeyTable();
    return _visibleNodes;
}

const ITileTraverser::NodeTable& TileTraverser::getVisibleNodeKeyTable() const {
    if (!_tableHolds || _visibleNodes.size() != _tabled.size()) {
        _buildTable();
    }
    return _visibleNodesByKey;
}

/// The view holds mostly the same number of tiles from one frame to the next, so the table's
/// entries are refilled rather than allocated anew. A key met twice keeps its first node.
void TileTraverser::_buildTable() const {
    while (!_visibleNodesByKey.empty()) {
        NodeTable::node_type entry = _visibleNodesByKey.extract(_visibleNodesByKey.begin());
        entry.mapped() = nullptr;
        _spareEntries.push_back(std::move(entry));
    }
    _tabled.clear();
    std::erase_if(_visibleNodes, [this](const std::shared_ptr<ITileNode>& node) {
        bool inserted = false;
        if (_spareEntries.empty()) {
            inserted = _visibleNodesByKey.try_emplace(node->getKey(), node).second;
        } else {
            NodeTable::node_type& entry = _spareEntries.back();
            entry.key() = node->getKey();
            entry.mapped() = node;
            auto result = _visibleNodesByKey.insert(std::move(entry));
            inserted = result.inserted;
            if (inserted) {
                _spareEntries.pop_back();
            } else {
                result.node.mapped() = nullptr;
                entry = std::move(result.node);
            }
        }
        if (inserted) {
            _tabled.emplace_back(node.get(), node->getKey());
        }
        return !inserted;
    });
    _tableHolds = true;
}

void TileTraverser::reset() {
    _visibleNodes.clear();
    _tableHolds = true;
    _leafNodes.clear();
}

void Tile3dTraverser::addLeafNode(const std::shared_ptr<ITileNode>& node) {
    TileTraverser::addLeafNode(node);
    _maxHeight = std::max(_maxHeight, static_cast<float>(node->getBound()->getMax().z));
}

void Tile3dTraverser::reset() {
    TileTraverser::reset();
    _maxHeight = 0.0f;
}

}  // namespace orvex::scene::traverser
