/*
 * Keeps pick results in records that are allocated once and then overwritten, so repeated picks
 * need no new ones. A count says how many records, from the first on, are hits.
 */
#include "physics/pick/Collisions.h"

#include <stdexcept>

namespace orvex::physics::pick {

Collisions::Collisions(std::uint32_t capacity) : _hits(capacity) {
    // The vector starts out with null pointers; the other methods dereference the records without
    // a check.
    for (auto& hit : _hits) {
        hit = std::make_shared<Collision>();
    }
}

bool Collisions::compare(const std::shared_ptr<ICollisions>& other) const {
    if (_count == 0 || _count != other->getCollisionCount()) {
        return false;
    }
    // Ids are compared position by position, so hits "a", "b" do not equal "b", "a".
    for (std::uint32_t i = 0; i < _count; ++i) {
        if (_hits[i]->id != other->getCollision(i)->id) {
            return false;
        }
    }
    return _layer == other->getLayer();
}

void Collisions::reset() {
    // Clears every record, not just the counted ones, so that no chunk is kept alive by an old
    // hit. Distances and points stay as they were.
    for (const auto& hit : _hits) {
        hit->chunk.reset();
        hit->id.clear();
    }
    _count = 0;
    _layer.clear();
}

const std::shared_ptr<Collision>& Collisions::getCollision(std::uint32_t index) const {
    // The limit is the capacity, not the count: a record can be fetched and filled before it is
    // counted as a hit.
    if (index >= _hits.size()) {
        throw std::out_of_range("Out of range!");
    }
    return _hits[index];
}

void Collisions::setCollisionCount(std::uint32_t count) {
    if (count > _hits.size()) {
        throw std::logic_error("Out of range!");
    }
    _count = count;
}

void Collisions::copyFrom(const std::shared_ptr<ICollisions>& other) {
    // Comes first because it throws if `other` has more hits than fit here, before anything has
    // been changed.
    setCollisionCount(other->getCollisionCount());
    for (std::uint32_t i = 0; i < _count; ++i) {
        const Collision& from = *other->getCollision(i);
        Collision& to = *_hits[i];
        to.chunk = from.chunk;
        to.id = from.id;
        to.distance = from.distance;
        to.point = from.point;
        to.indices = from.indices;
    }
    _layer = other->getLayer();
    _screenPoint = other->getScreenPoint();
}

}  // namespace orvex::physics::pick
