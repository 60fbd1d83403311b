#include "scene/terrain/CoverTable.h"

#include <algorithm>

#include "base/toolkit/Clock.h"

namespace orvex::scene::terrain {

bool CoverTable::admit(Holder holder, const TileKey& key, double cover) {
    // A tile whose size is not known, or that draws no lines or fills, costs its place nothing.
    if (!(cover > 0)) {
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
    place.covered += cover;
    return true;
}

void CoverTable::leave(Holder holder, const TileKey& key) {
    const auto place = _places.find(key);
    if (place == _places.end()) {
        return;
    }
    Place& at = place->second;
    if (const auto drawn = at.drawn.find(holder); drawn != at.drawn.end()) {
        at.covered -= drawn->second;
        at.drawn.erase(drawn);
    }
    std::erase_if(at.waiting,
                  [holder](const auto& entry) { return entry.second.holder == holder; });
    if (at.drawn.empty()) {
        at.covered = 0;  // What the sums of reals leave over.
        if (at.waiting.empty()) {
            _places.erase(place);
        }
    }
}

double CoverTable::coveredAt(const TileKey& key) const {
    const auto place = _places.find(key);
    return place == _places.end() ? 0 : place->second.covered;
}

bool CoverTable::_fits(const Place& place, double cover) {
    return place.covered <= 0 || place.covered + cover <= kMaxViewCover;
}

}  // namespace orvex::scene::terrain
