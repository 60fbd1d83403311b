/*
 * Sorts a panorama layer's collected shapes by z order, and builds the layer around one collector,
 * which the base class and the layer's own typed pointer share.
 */
#include "panorama/scene/layer/PanoramaLayer.h"

#include <algorithm>

#include "scene/node/shape/IShape.h"

namespace orvex::scene::traverser {

void PanoramaTileShapeCollector::sort() {
    const auto order = [](const std::shared_ptr<IShape>& a, const std::shared_ptr<IShape>& b) {
        return a->getZOrder() < b->getZOrder();
    };
    const auto shapes = _shapes.items();
    // Shapes of equal z order count as sorted, so ties alone cause no sort.
    if (!std::ranges::is_sorted(shapes, order)) {
        std::ranges::sort(shapes, order);
    }
}

}  // namespace orvex::scene::traverser

namespace orvex::scene::layer {

PanoramaLayer::PanoramaLayer()
    : PanoramaLayer(std::make_shared<traverser::PanoramaTileShapeCollector>()) {}

PanoramaLayer::PanoramaLayer(std::shared_ptr<traverser::PanoramaTileShapeCollector> collector)
    : Layer<ILayer>(collector), _sorter(collector.get()) {}

}  // namespace orvex::scene::layer
