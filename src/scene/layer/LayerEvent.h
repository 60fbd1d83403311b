#pragma once

#include "base/event/Event.h"
#include "math/algebra/Vector2.h"
#include "scene/TileKey.h"

namespace orvex::scene::layer {

/// Names the tile whose content a layer has gained or lost.
class LayerEvent : public base::event::Event {
public:
    using Event::Event;

    const TileKey& getKey() const { return _key; }
    void setKey(const TileKey& key) { _key = key; }
    const math::Vector2d& getDragVec() const { return _dragVec; }
    void setDragVec(const math::Vector2d& dragVec) { _dragVec = dragVec; }

private:
    TileKey _key;
    math::Vector2d _dragVec;
};

}  // namespace orvex::scene::layer
