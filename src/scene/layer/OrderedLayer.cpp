/*
 * Keeps each shape twice, by key in _contentTiles and in a list for drawing, and changes both
 * together. An addition only marks the list as unsorted; the next extraction from an enabled,
 * visible layer sorts it and collects the shapes in that order.
 */
#include "scene/layer/OrderedLayer.h"

#include <algorithm>
#include <exception>

#include "scene/node/shape/IShape.h"
#include "scene/traverser/IShapeCollector.h"
#include "scene/traverser/ShapeCollectorTable.h"

namespace orvex::scene::layer {

OrderedLayer::OrderedLayer() {
    setVisible(true);
}

void OrderedLayer::addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    const TileKey tileKey = key;  // The arguments may refer to the very entry that is replaced.
    std::shared_ptr<IShape> added = shape;
    try {
        _putShape(tileKey, added);
        try {
            _orderedShapes.push_back(added);
        } catch (...) {
            // Undoes the first half, since removeShape expects each shape in the table to be in
            // the list too.
            _contentTiles.erase(tileKey);
            throw;
        }
        // Sorting waits for the next extraction, so a batch of additions costs one sort.
        _sortNeeded = true;
    } catch (const std::exception& error) {
        _reportShapeLeftOut(tileKey, error);
    }
}

void OrderedLayer::removeShape(const TileKey& key) {
    if (const auto tile = _contentTiles.find(key); tile != _contentTiles.end()) {
        // The list goes first, as the search needs the shape that the entry holds.
        _orderedShapes.erase(std::ranges::find(_orderedShapes, tile->second));
        _contentTiles.erase(tile);
    }
}

void OrderedLayer::removeAllShapes() {
    _orderedShapes.clear();
    _contentTiles.clear();
}

void OrderedLayer::extractVisibleShape(ShapeCollectorTable* table) {
    // Reset even when the layer is hidden, so that the table then gets a collector without the
    // last frame's shapes.
    _collector->reset();
    if (getEnable() && getVisible()) {
        _checkResetTime();
        if (std::exchange(_sortNeeded, false)) {
            std::ranges::stable_sort(_orderedShapes, {}, &IShape::getZOrder);
        }
        for (const auto& shape : _orderedShapes) {
            if (shape->extractScene(_collector.get())) {
                _collector->addShapes(shape);
            }
        }
    }
    table->insert(getId(), _collector);
}

void OrderedLayer::_doDisable() {
    // The policy would take the shapes out one by one, with a search for each.
    removeAllShapes();
    Layer::_doDisable();
}

}  // namespace orvex::scene::layer
