/*
 * Supplies the search for a node or its nearest ancestor, neutral answers for systems without a
 * grid, and the events that close an update. Changed nodes gather in four lists while an update
 * runs; _finishUpdate announces the lists that are not empty, then clears them all.
 */
#include "scene/terrain/TileSystemBase.h"

#include "math/primitive/AxisAlignedBox.h"

namespace orvex::scene::terrain {

// Tries the key itself, then halves row and column for each level up: level 3, row 5, column -3
// leads to level 2, row 2, column -2. The result is a null pointer if even level 0 has no node.
const std::shared_ptr<ITileNode>& TileSystemBase::findNodeOrParent(const TileKey& key) const {
    // The shift rounds down, as the negative rows and columns of a Qtm grid need.
    for (TileKey at = key; at.level >= 0; at = {at.level - 1, at.row >> 1, at.column >> 1}) {
        if (const auto& node = findNode(at)) {
            return node;
        }
    }
    return _NullNode();
}

math::Box3d TileSystemBase::getNodeBound(const TileKey&) const {
    return {};
}

std::shared_ptr<TileUriFunc> TileSystemBase::getTileUriFunc(
    const std::shared_ptr<TileUriFuncData>&) const {
    return std::make_shared<TileUriFunc>(
        [](const TileKey&, const std::string&) { return base::io::Uri(); });
}

std::string TileSystemBase::toString(const TileKey& key) const {
    return std::to_string(key.level) + ", " + std::to_string(key.row) + ", " +
           std::to_string(key.column);
}

math::Vector3d TileSystemBase::getTileCenter(const TileKey&) const {
    return {};
}

// A static object, so that lookups can return a reference even when they find nothing.
const std::shared_ptr<ITileNode>& TileSystemBase::_NullNode() {
    static const std::shared_ptr<ITileNode> none;
    return none;
}

void TileSystemBase::_dispatch(TileSystemEventType type) {
    dispatch(base::event::Event(this, type));
}

void TileSystemBase::_finishUpdate() {
    const auto announce = [this](const Nodes& nodes, TileSystemEventType type) {
        if (!nodes.empty()) {
            _dispatch(type);
        }
    };
    announce(_createdNodes, TileSystemEventType::Created);
    announce(_removedNodes, TileSystemEventType::Removed);
    announce(_cameraInNodes, TileSystemEventType::CameraIn);
    announce(_cameraOutNodes, TileSystemEventType::CameraOut);
    // Sent even when nothing has changed. The lists are cleared only after it, so they can still
    // be read during the events.
    _dispatch(TileSystemEventType::Updated);
    _clearNodeLists();
}

void TileSystemBase::_clearNodeLists() {
    _removedNodes.clear();
    _createdNodes.clear();
    _cameraInNodes.clear();
    _cameraOutNodes.clear();
}

const TileInfoPerLevel* DefaultTileSystem::getTileInfoPerLevel(std::int32_t) const {
    static const TileInfoPerLevel neutral;
    return &neutral;
}

}  // namespace orvex::scene::terrain
