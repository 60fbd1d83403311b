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
    _layers.push_back(layer);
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
