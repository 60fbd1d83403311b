#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/label/shape/ILabelShapeDataComponent.h"

namespace orvex::geometry::label {

/// The components of one drawing layer, the foreground or the background. A frame fills one after
/// the other. They are made when they are first needed, and kept for later frames. Those of both
/// layers of a view draw from one atlas, which the factory hands to each.
class ShapeDataComponents {
public:
    using Factory = std::function<std::shared_ptr<ILabelShapeDataComponent>()>;

    /// How many quads each component holds.
    static constexpr std::uint32_t kQuadCapacity = 8192;

    explicit ShapeDataComponents(Factory factory) : _factory(std::move(factory)) {}

    /// Begins a frame, with no component in use.
    void reset() { _used = 0; }

    /// Frame thread, before the frame's writing begins: `mapVertices` of the components that the
    /// last frame used.
    void mapVertices();
    /// Frame thread: `unmapVertices` of every component.
    void unmapVertices();

    /// Reserves that many quads, all in one component, and returns it.
    ILabelShapeDataComponent* getComponent(std::uint32_t quads);

    /// Ends the writing of the frame: the components in use lay their quads out, in memory.
    void arrange();

    /// Frame thread, after `arrange`: hands the components in use to `collector`, and takes back
    /// what was lent to the others.
    void extractVisibleShape(const std::shared_ptr<scene::IShapeCollector>& collector);

    void release();

private:
    Factory _factory;
    std::vector<std::shared_ptr<ILabelShapeDataComponent>> _components;
    std::size_t _used = 0;
    std::uint32_t _usedInCurrent = 0;  ///< In quads.
};

}  // namespace orvex::geometry::label
