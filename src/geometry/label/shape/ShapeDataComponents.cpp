/*
 * Spreads a frame's labels over as many components as their quads need, opening the next when the
 * current one is full, and passes each step of the frame on to those in use. Components are kept
 * for later frames until `release`.
 */
#include "geometry/label/shape/ShapeDataComponents.h"

namespace orvex::geometry::label {

void ShapeDataComponents::mapVertices() {
    for (std::size_t i = 0; i < _used; ++i) {
        _components[i]->mapVertices();
    }
}

void ShapeDataComponents::unmapVertices() {
    for (const auto& component : _components) {
        component->unmapVertices();
    }
}

// The quads of one request stay in one component. A request for more than `kQuadCapacity` still
// gets a component, and the next request that needs quads opens another.
ILabelShapeDataComponent* ShapeDataComponents::getComponent(std::uint32_t quads) {
    if (_used == 0 || _usedInCurrent + quads > kQuadCapacity) {
        if (_used == _components.size()) {
            _components.push_back(_factory());
        }
        _components[_used++]->reset();
        _usedInCurrent = 0;
    }
    _usedInCurrent += quads;
    return _components[_used - 1].get();
}

void ShapeDataComponents::arrange() {
    for (std::size_t i = 0; i < _used; ++i) {
        _components[i]->arrange();
    }
}

void ShapeDataComponents::extractVisibleShape(
    const std::shared_ptr<scene::IShapeCollector>& collector) {
    for (std::size_t i = 0; i < _used; ++i) {
        _components[i]->extractVisibleShape(collector);
    }
    // These may have been mapped when more components were in use, and would otherwise keep their
    // buffers mapped.
    for (std::size_t i = _used; i < _components.size(); ++i) {
        _components[i]->unmapVertices();
    }
}

void ShapeDataComponents::release() {
    for (const auto& component : _components) {
        component->release();
    }
    _components.clear();
    _used = 0;
}

}  // namespace orvex::geometry::label
