#include "graphics/effect/LayerList.h"

#include <algorithm>
#include <utility>

#include "common/Log.h"

namespace orvex::graphics::effect {

void LayerList::add(const IEffectPass::LayerInfo& layer) {
    if (std::find(_layers.begin(), _layers.end(), layer.name) != _layers.end()) {
        common::log2Error(common::kCoreTag, "cannot insert duplicated layer to pass: %s",
                          layer.name.c_str());
        return;
    }
    // A style that came late, or was asked for again, takes its layer's place among those of its
    // order all the same.
    const auto after = std::ranges::find_if(_layers, [&layer](const IEffectPass::LayerInfo& other) {
        return layer.place && other.place && other.order == layer.order &&
               *other.place > *layer.place;
    });
    _layers.insert(after, layer);
    _needsSorting = true;
}

void LayerList::remove(const std::string& name) {
    // The name may be that of the very entry that goes.
    if (const auto found = std::find(_layers.begin(), _layers.end(), name);
        found != _layers.end()) {
        _layers.erase(found);
    }
    _needsSorting = true;
}

void LayerList::sortIfNeeded() {
    if (std::exchange(_needsSorting, false)) {
        std::ranges::stable_sort(_layers, {}, &IEffectPass::LayerInfo::order);
    }
}

}  // namespace orvex::graphics::effect
