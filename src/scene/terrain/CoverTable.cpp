#include "scene/terrain/CoverTable.h"

#include <algorithm>

#include "base/toolkit/Clock.h"

namespace orvex::scene::terrain {

using node::shape::PlaceCover;

bool CoverTable::admit(Holder holder, const TileKey& key, const PlaceCover& drawn) {
    // A tile whose size is not known costs its place no cover.
    const PlaceCover cover{.times = drawn.times > 0 ? drawn.times : 0, .indices = drawn.indices};
    if (cover.times == 0 && cover.indices == 0) {
        return true;
    }
    Place& place = _places[key];
    if (place.drawn.contains(holder)) {
        return true;
    }
    const auto now = base::toolkit::Clock::SteadyNow();
    auto waiter = std::ranges::find_if(
        place.waiting, [holder](const auto& entry) { return entry.second.holder == holder; });
    if (waiter == place.waiting.end()) {
        waiter = place.waiting.emplace(_nextTicket++, Waiter{holder, cover, now}).first;
    }
    waiter->second.cover = cover;
    waiter->second.lookedAt = now;
    if (!_fits(place, cover)) {
        return false;
    }
    for (auto earlier = place.waiting.begin(); earlier != waiter; ++earlier) {
        const Waiter& other = earlier->second;
        if (now - other.lookedAt <= kTurnKept && _fits(place, other.cover)) {
            return false;
        }
    }
    place.waiting.erase(waiter);
    place.drawn.emplace(holder, cover);
    place.covered.times += cover.times;
    place.covered.indices += cover.indices;
    return true;
}

void CoverTable::leave(Holder holder, const TileKey& key) {
    const auto place = _places.find(key);
    if (place == _places.end()) {
        return;
    }
    Place& at = place->second;
    if (const auto drawn = at.drawn.find(holder); drawn != at.drawn.end()) {
        at.covered.times -= drawn->second.times;
        at.covered.indices -= drawn->second.indices;
        at.drawn.erase(drawn);
    }
    std::erase_if(at.waiting,
                  [holder](const auto& entry) { return entry.second.holder == holder; });
    if (at.drawn.empty()) {
        at.covered = {};  // What the sums of reals leave over.
        if (at.waiting.empty()) {
            _places.erase(place);
        }
    }
}

PlaceCover CoverTable::coveredAt(const TileKey& key) const {
    const auto place = _places.find(key);
    return place == _places.end() ? PlaceCover{} : place->second.covered;
}

bool CoverTable::_fits(const Place& place, const PlaceCover& cover) {
    const PlaceCover& covered = place.covered;
    const bool isEmpty = covered.times <= 0 && covered.indices == 0;
    return isEmpty || (covered.times + cover.times <= kMaxViewCover &&
                       covered.indices + cover.indices <= kMaxViewIndices);
}

}  // namespace orvex::scene::terrain
