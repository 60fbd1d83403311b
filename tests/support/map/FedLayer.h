#pragma once

#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include "scene/factory/LayerFactory.h"
#include "scene/node/shape/IShape.h"
#include "support/map/HandFedContent.h"
#include "support/map/MapView.h"

namespace orvex::content {
inline void PrintTo(const TileKey& key, std::ostream* out) {
    *out << key.level << '/' << key.row << '/' << key.column;
}
}  // namespace orvex::content

namespace orvex::test {

using TileKeys = std::set<scene::TileKey>;

/// A layer in the scene of a map, whose tiles arrive when the test says so.
class FedLayer {
public:
    /// Adds `layer` to the scene, visible and enabled, with `policy` unless that is null.
    FedLayer(MapView& map, std::shared_ptr<scene::ILayer> layer,
             const std::shared_ptr<scene::ILayerPolicy>& policy);

    scene::ILayer* operator->() const { return _layer.get(); }
    const std::shared_ptr<scene::ILayer>& layer() const { return _layer; }
    HandFedContent& content() const { return *_content; }

    /// Answers a request with a square that covers the tile, in one mesh named "ground", which
    /// lacked `shortfall` of room, draws `cover` over its place, and holds `held` of the room of
    /// the process's meshes, pictures and labels until it goes.
    std::shared_ptr<scene::IShape> deliver(const scene::TileKey& key,
                                           const scene::node::shape::RoomShortfall& shortfall = {},
                                           const scene::node::shape::PlaceCover& cover = {},
                                           const scene::node::shape::RoomShortfall& held = {});
    void deliverAll();

    /// Answers a request with something that is no shape.
    void fail(const scene::TileKey& key);

    TileKeys pending() const;
    TileKeys held() const;

    /// The delivered tiles that the layer collected in the last draw; the same in drawing order.
    TileKeys drawn() const;
    std::vector<scene::TileKey> drawingOrder() const;

    /// How many of the delivered shapes are still kept by anyone.
    std::size_t countLivingShapes() const;

private:
    MapView& _map;
    std::shared_ptr<HandFedContent> _content = std::make_shared<HandFedContent>();
    std::shared_ptr<scene::ILayer> _layer;
    std::map<std::weak_ptr<scene::IShape>, scene::TileKey, std::owner_less<>> _delivered;
};

}  // namespace orvex::test
