#pragma once

#include <vector>

#include "scene/layer/Layer.h"

namespace orvex::scene::layer {

/// Draws the shapes that it is given by ascending z-order, and equal ones in the order of their
/// addition. It sorts after an addition only, so a new z-order takes effect when the shape is
/// added again. Visible from the start.
class OrderedLayer final : public Layer<ILayer> {
public:
    OrderedLayer();

    void addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) override;
    void removeShape(const TileKey& key) override;
    void removeAllShapes();

    using Layer::extractVisibleShape;
    void extractVisibleShape(ShapeCollectorTable* table) override;

private:
    void _doDisable() override;

    std::vector<std::shared_ptr<IShape>> _orderedShapes;
    bool _sortNeeded = false;
};

}  // namespace orvex::scene::layer
