#include "scene/terrain/CoverTable.h"

#include <algorithm>
#include <limits>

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
    const std::uint64_t ticket = waiter->first;
    waiter->second.cover = cover;
    waiter->second.lookedAt = now;
    const Fit fit = _fit(key, place, cover);
    if (fit != Fit::NotForFrame) {
        _forgetFrameWaiter(ticket, waiter->second);
    }
    if (fit == Fit::No) {
        return false;
    }
    if (fit == Fit::NotForFrame) {
        if (!waiter->second.forFrame) {
            _waitingForFrame.emplace(ticket, key);
            waiter->second.forFrame = true;
        }
        return false;
    }
    for (auto earlier = place.waiting.begin(); earlier != waiter; ++earlier) {
        const Waiter& other = earlier->second;
        if (now - other.lookedAt <= kTurnKept && _fit(key, place, other.cover) == Fit::Yes) {
            return false;
        }
    }
    if (_isFrameRoomDueEarlier(ticket)) {
        return false;
    }
    place.waiting.erase(waiter);
    place.drawn.emplace(holder, cover);
    place.covered.times += cover.times;
    place.covered.indices += cover.indices;
    _drawnIndices += cover.indices;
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
        _drawnIndices -= drawn->second.indices;
        at.drawn.erase(drawn);
    }
    for (auto waiter = at.waiting.begin(); waiter != at.waiting.end();) {
        if (waiter->second.holder == holder) {
            _forgetFrameWaiter(waiter->first, waiter->second);
            waiter = at.waiting.erase(waiter);
        } else {
            ++waiter;
        }
    }
    if (at.drawn.empty()) {
        at.covered = {};  // What the sums of reals leave over.
        if (at.waiting.empty()) {
            _places.erase(place);
        }
    }
}

bool CoverTable::waitsForFrame(Holder holder, const TileKey& key) const {
    const auto place = _places.find(key);
    return place != _places.end() &&
           std::ranges::any_of(place->second.waiting, [holder](const auto& entry) {
               return entry.second.holder == holder && entry.second.forFrame;
           });
}

bool CoverTable::_isFrameRoomDueEarlier(std::uint64_t ticket) const {
    const auto now = base::toolkit::Clock::SteadyNow();
    for (auto entry = _waitingForFrame.begin();
         entry != _waitingForFrame.end() && entry->first < ticket; ++entry) {
        const auto place = _places.find(entry->second);
        if (place == _places.end()) {
            continue;
        }
        const auto waiter = place->second.waiting.find(entry->first);
        if (waiter != place->second.waiting.end() && now - waiter->second.lookedAt <= kTurnKept &&
            _drawnIndices + waiter->second.cover.indices <= kMaxFrameIndices) {
            return true;
        }
    }
    return false;
}

void CoverTable::_forgetFrameWaiter(std::uint64_t ticket, Waiter& waiter) {
    if (waiter.forFrame) {
        _waitingForFrame.erase(ticket);
        waiter.forFrame = false;
    }
}

PlaceCover CoverTable::coveredAt(const TileKey& key) const {
    const auto place = _places.find(key);
    PlaceCover covered = _coveredAbove(key);
    if (place != _places.end()) {
        covered.times += place->second.covered.times;
        covered.indices += place->second.covered.indices;
    }
    return covered;
}

namespace {

bool isEmpty(const PlaceCover& cover) {
    return cover.times <= 0 && cover.indices == 0;
}

/// The share of `indices` that falls on one of the places `depth` levels below, by ground.
std::uint64_t shareBelow(std::uint64_t indices, std::int64_t depth) {
    constexpr std::int64_t kBits = std::numeric_limits<std::uint64_t>::digits;
    return 2 * depth >= kBits ? 0 : indices >> (2 * depth);
}

/// The rows or the columns, both ends included, that the ground of the place at `index` spans
/// `depth` levels below it.
struct Span {
    Span(std::int32_t index, std::int64_t depth) {
        using Limits = std::numeric_limits<std::int32_t>;
        const auto shift = std::min<std::int64_t>(depth, Limits::digits);
        const auto narrow = [](std::int64_t value) {
            return static_cast<std::int32_t>(
                std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
        };
        first = narrow(std::int64_t{index} << shift);
        last = narrow(((std::int64_t{index} + 1) << shift) - 1);
    }

    std::int32_t first;
    std::int32_t last;
};

}  // namespace

PlaceCover CoverTable::_coveredAbove(const TileKey& key) const {
    PlaceCover above;
    if (_places.empty() || _places.begin()->first.level >= key.level) {
        return above;
    }
    for (TileKey at{key.level - 1, key.row >> 1, key.column >> 1}; at.level >= 0;
         at = {at.level - 1, at.row >> 1, at.column >> 1}) {
        if (const auto place = _places.find(at); place != _places.end()) {
            above.times += place->second.covered.times;
            above.indices += shareBelow(place->second.covered.indices, key.level - at.level);
        }
    }
    return above;
}

CoverTable::Fit CoverTable::_fit(const TileKey& key, const Place& place,
                                 const PlaceCover& cover) const {
    const PlaceCover above = _coveredAbove(key);
    bool isAlone = isEmpty(place.covered) && isEmpty(above);
    const bool fitsHere =
        _isWithin({.times = place.covered.times + above.times + cover.times,
                   .indices = place.covered.indices + above.indices + cover.indices});
    if (!fitsHere && !isAlone) {
        return Fit::No;
    }
    // Every place below that draws, with what is drawn above it and the share of this tile's.
    constexpr std::int32_t kEnd = std::numeric_limits<std::int32_t>::max();
    for (auto below = _places.upper_bound({key.level, kEnd, kEnd}); below != _places.end();) {
        const auto [level, row, column] = below->first;
        const std::int64_t depth = std::int64_t{level} - key.level;
        const Span rows(key.row, depth);
        const Span columns(key.column, depth);
        if (row > rows.last) {
            below = _places.upper_bound({level, kEnd, kEnd});
        } else if (row < rows.first || column < columns.first) {
            below = _places.lower_bound({level, std::max(row, rows.first), columns.first});
        } else if (column > columns.last) {
            below = _places.upper_bound({level, row, kEnd});
        } else {
            const PlaceCover& drawn = below->second.covered;
            if (!isEmpty(drawn)) {
                isAlone = false;
                const PlaceCover over = _coveredAbove(below->first);
                if (!_isWithin({.times = drawn.times + over.times + cover.times,
                                .indices = drawn.indices + over.indices +
                                           shareBelow(cover.indices, depth)})) {
                    return Fit::No;
                }
            }
            ++below;
        }
    }
    if (isAlone) {
        return Fit::Yes;
    }
    if (!fitsHere) {
        return Fit::No;
    }
    return _drawnIndices + cover.indices <= kMaxFrameIndices ? Fit::Yes : Fit::NotForFrame;
}

bool CoverTable::_isWithin(const PlaceCover& covered) {
    return covered.times <= kMaxViewCover && covered.indices <= kMaxViewIndices;
}

}  // namespace orvex::scene::terrain
