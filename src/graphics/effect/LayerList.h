#pragma once

#include <string>
#include <vector>

#include "graphics/effect/IEffectPass.h"

namespace orvex::graphics::effect {

/// The layers of a pass on any device: no name twice, and sorted only when they are drawn.
class LayerList {
public:
    using Layers = std::vector<IEffectPass::LayerInfo>;

    void add(const IEffectPass::LayerInfo& layer);
    void remove(const std::string& name);

    /// Layers of equal order stay in the order that they went in: a layer with a place before the
    /// first of equal order whose place comes after its own, the rest in the order of adding.
    void sortIfNeeded();

    const Layers& get() const { return _layers; }

private:
    Layers _layers;
    bool _needsSorting = false;
};

}  // namespace orvex::graphics::effect
