/*
 * Supplies the label manager with the labels of chosen tiles, from a layer that holds label tiles
 * itself or from a sub-layer that is handed them as meshes. Both put labels at terrain height as
 * they arrive, and later pass the manager's policies to the containers of the chosen tiles. The
 * sub-layer finds these in tables of raw pointers, which are good only between `addMesh` and
 * `removeMesh`.
 */
#include "scene/layer/LabelLayer.h"

#include <exception>
#include <typeinfo>

#include "common/Log.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/ILabelManager.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/node/shape/LabelsContainerShape.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/traverser/IShapeCollector.h"
#include "view/IRenderView.h"

namespace orvex::scene::layer {

namespace {

using geometry::label::ILabelsContainer;
using geometry::label::PolicyTable;

/// Label tiles are nearly all of one type, which is told apart at the cost of a type check; a
/// cast across the hierarchy costs far more, and is left for the others.
ILabelsContainer* containerOf(const std::shared_ptr<IShape>& shape) {
    IShape* const tile = shape.get();
    if (tile && typeid(*tile) == typeid(node::shape::LabelsContainerShape)) {
        return static_cast<node::shape::LabelsContainerShape*>(tile);
    }
    // A type derived from `LabelsContainerShape` fails the exact comparison above and is found
    // here. An empty pointer gives null, which callers take as no labels.
    return dynamic_cast<ILabelsContainer*>(tile);
}

void putOnGround(const ILabelsContainer& container) {
    if (const auto& labels = container.getLabels()) {
        for (const auto& label : labels->labels) {
            label->updateTerrainHeight();
        }
    }
}

}  // namespace

LabelLayer::LabelLayer(const view::IRenderView& view)
    : _labelManager(view.getGeometryManager()->getLabelManager()) {}

void LabelLayer::addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    const TileKey tileKey = key;  // The arguments may refer to the very entry that is replaced.
    const ILabelsContainer* container = containerOf(shape);
    try {
        _putShape(tileKey, shape);
        if (container) {
            putOnGround(*container);
        }
    } catch (const std::exception& error) {
        // Placing the labels can throw once the tile is already held. It is taken out again
        // because a later look asks only for those left-out tiles that the layer does not hold.
        _contentTiles.erase(tileKey);
        _reportShapeLeftOut(tileKey, error);
    }
}

void LabelLayer::removeShape(const TileKey& key) {
    // The extracted node keeps key and shape alive until the method returns, so the labels can
    // still be read, even if `key` refers to the removed entry.
    const auto tile = _contentTiles.extract(key);
    if (!tile) {
        return;
    }
    const ILabelsContainer* container = containerOf(tile.mapped());
    const ITileSystem* tileSystem = _findTileSystem();
    const auto labelManager = _labelManager.lock();
    // With a current level of 14, a tile of level 15 still hands its labels over to fade, while
    // one of level 16 just goes.
    if (container && tileSystem && labelManager &&
        tile.key().level <= tileSystem->getCurrentLevel() + 1) {
        try {
            labelManager->exitShape(*container);
        } catch (const std::exception& error) {
            // The tile has gone already; only some of its labels fade as they leave.
            common::log2Error(common::kCoreTag,
                              "the labels of tile %d/%d/%d of layer %s leave without fading: %s",
                              tile.key().level, tile.key().row, tile.key().column, getId().c_str(),
                              error.what());
        }
    }
}

void LabelLayer::extractVisibleShape(ShapeCollectorTable*) {
    _collector->reset();
    // Only the timed reload is left to do here, and a hidden layer skips it.
    if (getVisible()) {
        _checkResetTime();
    }
}

void LabelLayer::extractVisibleLables(const PolicyTable& policies) {
    _collector->reset();
    // The label manager knows this layer from its creation, before it has a terrain.
    if (!getVisible() || !getTerrain()) {
        return;
    }
    // Perhaps on the label thread, while the frame thread fills the other layers' collectors.
    struct BesideFrameThread {
        explicit BesideFrameThread(bool& flag) : flag(flag) { flag = true; }
        BesideFrameThread(const BesideFrameThread&) = delete;
        BesideFrameThread& operator=(const BesideFrameThread&) = delete;
        ~BesideFrameThread() { flag = false; }
        bool& flag;
    };
    {
        // While the flag is set, a tile that finds no room is only noted in `_roomToTake`, for a
        // look with the flag clear to act on. The guard clears it even if the choice throws;
        // otherwise looks on the frame thread would go on only noting.
        const BesideFrameThread beside(_choosesBesideFrameThread);
        extractVisibleShape(_collector.get());
    }
    for (const auto& shape : _collector->getShapes()) {
        if (const ILabelsContainer* container = containerOf(shape)) {
            container->extractVisibleLables(policies);
        }
    }
}

void LabelLayer::updateTerrainHeight(const TileKey& key) {
    if (const auto tile = _contentTiles.find(key); tile != _contentTiles.end()) {
        if (ILabelsContainer* container = containerOf(tile->second)) {
            container->updateTerrainHeight(key);
        }
    }
}

void LabelSubLayer::addMesh(const TileKey& key, IShape* shape, IMesh* mesh) {
    if (auto* container = dynamic_cast<Container*>(mesh)) {
        _containersByShape[shape].push_back(container);
        _containersByKey[key] = container;
        putOnGround(*container);
    }
}

void LabelSubLayer::removeMesh(const TileKey& key, IShape* shape) {
    // This drops all containers gathered for the shape, so one call serves a tile with several
    // label meshes, and a repeated call changes nothing.
    _containersByShape.erase(shape);
    _containersByKey.erase(key);
}

void LabelSubLayer::extractVisibleLables(const PolicyTable& policies) {
    for (const auto& shape : _getChosenShapes()) {
        if (const auto found = _containersByShape.find(shape.get());
            found != _containersByShape.end()) {
            for (const Container* container : found->second) {
                container->extractVisibleLables(policies);
            }
        }
    }
}

void LabelSubLayer::updateTerrainHeight(const TileKey& key) {
    if (const auto found = _containersByKey.find(key); found != _containersByKey.end()) {
        found->second->updateTerrainHeight(key);
    }
}

}  // namespace orvex::scene::layer
