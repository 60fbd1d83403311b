/*
 * Puts a layer into a map's scene over content that waits, and answers its tile requests when a
 * test asks for it. A request stays in the content until deliver() answers it with a square shape
 * or fail() with an empty byte array. deliver() also notes which shape went to which tile, and
 * drawingOrder() and drawn() use that note to turn collected shapes back into tile keys. The note
 * holds the shapes weakly, so it keeps none of them alive and can tell which have gone.
 */
#include "support/map/FedLayer.h"

#include <algorithm>

#include "base/concurrency/MemoryBudget.h"
#include "base/container/ByteArray.h"
#include "graphics/buffer/MeshMemory.h"
#include "image/LabelMemory.h"
#include "image/PictureMemory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/CoverTable.h"
#include "scene/traverser/IShapeCollector.h"
#include "support/map/PickableShapes.h"

namespace orvex::test {

using scene::TileKey;

FedLayer::FedLayer(MapView& map, std::shared_ptr<scene::ILayer> layer,
                   const std::shared_ptr<scene::ILayerPolicy>& policy)
    : _map(map), _layer(std::move(layer)) {
    // The content manager and the policy are set before the layer joins the scene and is enabled,
    // so that its first requests already meet them.
    _layer->setContentManager(_content);
    if (policy) {
        _layer->setLayerPolicy(policy);
    }
    map.scene().addLayer(_layer, false);
    _layer->setVisible(true);
    _layer->setEnable(true);
}

namespace {

/// A shape that holds room of the process's budgets for as long as it lives.
struct Holding {
    std::shared_ptr<scene::IShape> shape;
    base::concurrency::MemoryBudget::Share meshes;
    base::concurrency::MemoryBudget::Share pictures;
    base::concurrency::MemoryBudget::Share labels;
};

// The pointer returned points at the shape but owns the Holding around it, so the shares of the
// budgets go back when the shape's last user lets go.
std::shared_ptr<scene::IShape> holding(std::shared_ptr<scene::IShape> shape,
                                       const scene::node::shape::RoomShortfall& held,
                                       base::concurrency::MemoryBudget::Room room) {
    if (held.isWhole()) {
        return shape;
    }
    shape->setHeld(held);
    auto holder = std::make_shared<Holding>(
        Holding{.shape = std::move(shape),
                .meshes = graphics::buffer::MeshMemory::process().hold(held.meshBytes, room),
                .pictures = image::PictureMemory::process().hold(held.pictureBytes, room),
                .labels = image::LabelMemory::process().hold(held.labelBytes, room)});
    // Taken before the holder is moved into the result.
    scene::IShape* inner = holder->shape.get();
    return {std::move(holder), inner};
}

}  // namespace

std::shared_ptr<scene::IShape> FedLayer::deliver(const TileKey& key,
                                                 const scene::node::shape::RoomShortfall& shortfall,
                                                 const scene::node::shape::PlaceCover& cover,
                                                 const scene::node::shape::RoomShortfall& held) {
    // The chunk is a square of side 1, so scaling it by the tile's side at this level makes it
    // cover the tile.
    const double side = _map.tileSystem().getTileInfoPerLevel(key.level)->tileSize;
    // What it holds is counted in its view's room, as what a reader reads for the view is.
    const auto shape = holding(makePickableShape({makeSquareChunk("tile", 0.5f, 0)}), held,
                               _map.terrain().getCover().getRoom());
    shape->getMeshes().front()->setName("ground");
    shape->setPosition(_map.tileSystem().getTileCenter(key));
    shape->setScale({side, side, 1});
    shape->updateTransform();
    shape->setShortfall(shortfall);
    shape->setCover(cover);

    // Noted before the answer goes out, so that the shape can be looked up as soon as the layer
    // has it.
    _delivered[shape] = key;
    _content->answer(key, shape);
    return shape;
}

void FedLayer::deliverAll() {
    // pending() returns a set of its own, so answering requests does not disturb the loop.
    // Requests that arise meanwhile wait for another call.
    for (const TileKey& key : pending()) {
        deliver(key);
    }
}

void FedLayer::fail(const TileKey& key) {
    _content->answer(key, std::make_shared<base::container::ByteArray>());
}

TileKeys FedLayer::pending() const {
    const std::vector<TileKey> keys = _content->pending();
    return {keys.begin(), keys.end()};
}

TileKeys FedLayer::held() const {
    TileKeys keys;
    for (const auto& [key, shape] : _layer->getContentTiles()) {
        keys.insert(key);
    }
    return keys;
}

TileKeys FedLayer::drawn() const {
    const std::vector<TileKey> keys = drawingOrder();
    return {keys.begin(), keys.end()};
}

std::vector<TileKey> FedLayer::drawingOrder() const {
    std::vector<TileKey> keys;
    for (const auto& shape : _layer->getShapeCollector()->getShapes()) {
        // The map compares owners, not addresses, so a shape wrapped by holding() is found as
        // well. Shapes that were not delivered here are left out.
        if (const auto found = _delivered.find(shape); found != _delivered.end()) {
            keys.push_back(found->second);
        }
    }
    return keys;
}

std::size_t FedLayer::countLivingShapes() const {
    // Entries stay after their shapes have gone, so the living ones have to be counted rather than
    // taken from the map's size.
    return std::ranges::count_if(_delivered,
                                 [](const auto& entry) { return !entry.first.expired(); });
}

}  // namespace orvex::test
