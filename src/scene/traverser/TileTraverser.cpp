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

/// The view holds mostly the same number of tiles from one frame to the next, so the table's
/// entries are refilled rather than allocated anew.
void TileTraverser::addNode(const std::shared_ptr<ITileNode>& node) {
    if (_spareEntries.empty()) {
        if (_visibleNodesByKey.try_emplace(node->getKey(), node).second) {
            _visibleNodes.push_back(node);
        }
        return;
    }
    NodeTable::node_type& entry = _spareEntries.back();
    entry.key() = node->getKey();
    entry.mapped() = node;
    auto inserted = _visibleNodesByKey.insert(std::move(entry));
    if (inserted.inserted) {
        _spareEntries.pop_back();
        _visibleNodes.push_back(node);
    } else {
        inserted.node.mapped() = nullptr;
        entry = std::move(inserted.node);
    }
}

bool TileTraverser::isVisibleNode(const std::shared_ptr<ITileNode>& node) const {
    const auto found = _visibleNodesByKey.find(node->getKey());
    return found != _visibleNodesByKey.end() && found->second == node;
}

void TileTraverser::reset() {
    _visibleNodes.clear();
    while (!_visibleNodesByKey.empty()) {
        NodeTable::node_type entry = _visibleNodesByKey.extract(_visibleNodesByKey.begin());
        entry.mapped() = nullptr;
        _spareEntries.push_back(std::move(entry));
    }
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
