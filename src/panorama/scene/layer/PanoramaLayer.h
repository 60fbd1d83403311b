#pragma once

#include "scene/layer/Layer.h"
#include "scene/traverser/ShapeCollector.h"

namespace orvex::scene::traverser {

/// Collects a panorama layer's shapes, whose list can be put in drawing order.
class PanoramaTileShapeCollector final : public ShapeCollector {
public:
    using ShapeCollector::ShapeCollector;

    /// Puts the list of shapes, not that of renderables, in ascending z order. Does nothing to a
    /// list that is in order already, which after the first frame of a panorama it is.
    void sort();
};

}  // namespace orvex::scene::traverser

namespace orvex::scene::layer {

/// What the three layers of a panorama share: a map layer with a second table, the tiles of the
/// panorama being left, and a collector that sorts. Frame thread only.
class PanoramaLayer : public Layer<ILayer> {
public:
    PanoramaLayer();

    const ContentTiles& getPrevContentTiles() const override { return _prevContentTiles; }

    traverser::PanoramaTileShapeCollector& getPanoramaCollector() const { return *_sorter; }

protected:
    ContentTiles _prevContentTiles;

private:
    explicit PanoramaLayer(std::shared_ptr<traverser::PanoramaTileShapeCollector> collector);

    traverser::PanoramaTileShapeCollector* _sorter;
};

}  // namespace orvex::scene::layer
