/*
 * Decides which tiles may be drawn together, so that neither the ground of one place nor the whole
 * frame is drawn with too much. A holder asks through `admit` or `claim`, which share `_take`: it
 * judges with `_fit`, takes room from tiles farther away, and otherwise leaves the tile waiting
 * under a ticket. `_draw` and `_undraw` keep the running sums that the judgements read, so a
 * change of what is drawn must go through them. Distances come from `rankPlaces` and `keepLevel`;
 * a tile without one displaces nothing.
 */
#include "scene/terrain/CoverTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "base/toolkit/Clock.h"
#include "content/Bitmaps.h"
#include "content/net/BodyMemory.h"
#include "graphics/buffer/MeshMemory.h"
#include "image/LabelMemory.h"
#include "image/PictureMemory.h"

namespace orvex::scene::terrain {

using node::shape::PlaceCover;

namespace {

bool isEmpty(const PlaceCover& cover) {
    return cover.times <= 0 && cover.indices == 0;
}

/// A tile whose size is not known costs its place no cover.
PlaceCover countable(const PlaceCover& cover) {
    // Written as `> 0` so that a NaN, for which the comparison is false, becomes 0 just as a
    // negative value does. With `times` at 0 the clamp below leaves no lines either.
    const double times = cover.times > 0 ? cover.times : 0;
    return {.times = times,
            .lines = std::clamp(cover.lines, 0.0, times),
            .indices = cover.indices,
            .wholeIndices = cover.wholeIndices};
}

PlaceCover sum(const PlaceCover& a, const PlaceCover& b) {
    return {
        .times = a.times + b.times, .lines = a.lines + b.lines, .indices = a.indices + b.indices};
}

/// The share of `indices` that falls on one of the places `depth` levels below, by ground.
std::uint64_t shareBelow(std::uint64_t indices, std::int64_t depth) {
    // Each level splits a place into four, so the share loses two bits a level: 6400 indices seen
    // 2 levels below are 6400 >> 4 = 400. A shift by 64 or more would be undefined, so from 32
    // levels on the share is 0.
    constexpr std::int64_t kBits = std::numeric_limits<std::uint64_t>::digits;
    return 2 * depth >= kBits ? 0 : indices >> (2 * depth);
}

/// The rows or the columns, both ends included, that the ground of the place at `index` spans
/// `depth` levels below it.
struct Span {
    // Index 3 at depth 2 spans 12 to 15: 3 << 2, and (4 << 2) - 1. The work is done in 64 bits
    // with the shift capped at 31, so neither `index + 1` nor the shift overflows; what passes 32
    // bits is then clamped.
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

    bool contains(std::int32_t index) const { return index >= first && index <= last; }

    std::int32_t first;
    std::int32_t last;
};

}  // namespace

struct CoverTable::Displaced {
    double distance;
    TileKey key;
    Holder holder;
    PlaceCover cover;

    /// The farthest first; at one place the smallest first, as the largest counts only where what
    /// is drawn beside it passes what a place may draw beside it.
    static bool goesEarlier(const Displaced& a, const Displaced& b) {
        if (a.distance != b.distance) {
            return a.distance > b.distance;
        }
        return a.key != b.key ? a.key > b.key : a.cover.indices < b.cover.indices;
    }
};

bool CoverTable::admit(Holder holder, const TileKey& key, const PlaceCover& drawn) {
    return _take(holder, key, drawn, /*isExpected=*/false);
}

// Asks for room for a tile that is yet to come, and books it on true. Expected tiles count in this
// judgement, while `admit` leaves them out, so a booking does not keep back a tile that has come.
bool CoverTable::claim(Holder holder, const TileKey& key, const PlaceCover& expected) {
    return _take(holder, key, expected, /*isExpected=*/true);
}

// Books the cover without judging it, so the booked sum may pass the limits. Nothing happens where
// the holder already draws or has booked here, which keeps the sums equal to what `expecting`
// holds.
void CoverTable::expect(Holder holder, const TileKey& key, const PlaceCover& expected) {
    const PlaceCover cover = countable(expected);
    if (isEmpty(cover)) {
        return;
    }
    Place& place = _places[key];
    if (!place.drawn.contains(holder) && place.expecting.emplace(holder, cover).second) {
        place.expected.times += cover.times;
        place.expected.lines += cover.lines;
        place.expected.indices += cover.indices;
        _expectedIndices += cover.indices;
    }
}

// Judges the place first, then the frame, then the turn of those who asked before. Tiles taken off
// on the way are put back or made to wait by `settle`, so each way out after its definition must
// call it.
bool CoverTable::_take(Holder holder, const TileKey& key, const PlaceCover& measure,
                       bool isExpected) {
    const PlaceCover cover = countable(measure);
    auto found = _places.find(key);
    if (found != _places.end()) {
        // The holder's own booking goes first, or it would count against the very tile that it was
        // made for.
        _dropExpected(found->second, holder);
    }
    if (isEmpty(cover)) {
        if (found != _places.end()) {
            _eraseIfEmpty(found);
        }
        return true;
    }
    Place& place = found != _places.end() ? found->second : _places[key];
    // A drawn tile keeps the cover that it was admitted with; a new measure counts only after
    // `leave`.
    if (place.drawn.contains(holder)) {
        return true;
    }
    const auto now = base::toolkit::Clock::SteadyNow();
    // A tile that asks again keeps its ticket, and so its place in the queue; only its measure,
    // its time and its kind are renewed.
    auto waiter = place.waiterOf(holder);
    if (waiter == place.waiting.end()) {
        waiter = place.addWaiter(_nextTicket++, Waiter{holder, cover, now});
        ++_waiters;
    }
    const std::uint64_t ticket = waiter->first;
    Waiter& self = waiter->second;
    self.cover = cover;
    self.lookedAt = now;
    self.isExpected = isExpected;
    Lack lack;
    Fit fit = _fit(key, place, cover, isExpected, &lack);
    // Farther tiles give their room only once this one is drawn: where it is still refused, or is
    // only claimed, they stay drawn, so that their ground draws them meanwhile.
    std::vector<Displaced> over;
    std::vector<Displaced> farther;
    // Puts both lists back where the tile is not drawn, and makes their tiles wait where it is.
    // `_places.at` finds their places because `_undraw` leaves an emptied place in the map.
    const auto settle = [&](bool isDrawn) {
        if (isDrawn) {
            _makeWait(over, /*forFrame=*/false);
            _makeWait(farther, /*forFrame=*/true);
            return;
        }
        for (auto drawn = farther.rbegin(); drawn != farther.rend(); ++drawn) {
            _draw(_places.at(drawn->key), drawn->holder, drawn->cover);
        }
        for (auto drawn = over.rbegin(); drawn != over.rend(); ++drawn) {
            _draw(_places.at(drawn->key), drawn->holder, drawn->cover);
        }
    };
    if (fit == Fit::No && _displaceOverFor(holder, key, place, cover, isExpected, over)) {
        fit = _fit(key, place, cover, isExpected, &lack);
    }
    if (fit == Fit::NotForFrame &&
        _displaceFartherThan(holder, key, cover.indices, isExpected, farther)) {
        fit = Fit::Yes;
    }
    if (fit != Fit::NotForFrame) {
        _forgetFrameWaiter(ticket, self);
    }
    if (fit == Fit::No) {
        settle(false);
        self.why = {.wait = Wait::Place,
                    .place = lack.place,
                    .covered = lack.covered,
                    .more = lack.more,
                    .largest = lack.largest};
        return false;
    }
    if (fit == Fit::NotForFrame) {
        settle(false);
        if (!self.forFrame) {
            _waitingForFrame.emplace(ticket, key);
            self.forFrame = true;
        }
        self.why = {.wait = Wait::Frame, .frame = _frameWith(place, cover.indices)};
        _frameJudged = frameIndices();
        return false;
    }
    // A tile that has come goes before those that are not asked for yet.
    for (auto earlier = place.waiting.begin(); earlier != waiter; ++earlier) {
        const Waiter& other = earlier->second;
        // An earlier ticket holds its turn only if it was looked at within `kTurnKept`, so a tile
        // that nobody asks for any more cannot block the place. It must also fit now: one too
        // large for the room lets a smaller one pass.
        if (now - other.lookedAt <= kTurnKept && (isExpected || !other.isExpected) &&
            _fit(key, place, other.cover, isExpected) == Fit::Yes) {
            settle(false);
            _turnsDue = true;
            self.why = {.wait = Wait::Turn};
            return false;
        }
    }
    if (_isFrameRoomDueEarlier(holder, ticket, key, isExpected)) {
        settle(false);
        _turnsDue = true;
        self.why = {.wait = Wait::Turn};
        return false;
    }
    // The fit is `Yes` here, so the waiter has already left `_waitingForFrame`. Erasing it ends
    // the life of `self`.
    place.eraseWaiter(waiter);
    --_waiters;
    if (isExpected) {
        settle(false);
        place.expecting.emplace(holder, cover);
        place.expected.times += cover.times;
        place.expected.lines += cover.lines;
        place.expected.indices += cover.indices;
        _expectedIndices += cover.indices;
        return true;
    }
    // Drawn before `settle`, as `_makeWait` works out why the displaced tiles wait with this one
    // counted.
    _draw(place, holder, cover);
    settle(true);
    return true;
}

// Two maps are kept in step: `waiting` gives the order by ticket, `waiterByHolder` finds a
// holder's entry without a walk. The latter holds iterators, which in a `std::map` stay valid
// until their own entry is erased.
auto CoverTable::Place::waiterOf(Holder holder) -> std::map<std::uint64_t, Waiter>::iterator {
    const auto waiter = waiterByHolder.find(holder);
    return waiter != waiterByHolder.end() ? waiter->second : waiting.end();
}

auto CoverTable::Place::waiterOf(Holder holder) const
    -> std::map<std::uint64_t, Waiter>::const_iterator {
    const auto waiter = waiterByHolder.find(holder);
    return waiter != waiterByHolder.end() ? waiter->second : waiting.end();
}

// The holder must not be waiting here yet, since the second `emplace` would keep its old entry. If
// that `emplace` throws, the first is undone, so that the maps still agree.
auto CoverTable::Place::addWaiter(std::uint64_t ticket, const Waiter& waiter)
    -> std::map<std::uint64_t, Waiter>::iterator {
    const auto added = waiting.emplace(ticket, waiter).first;
    try {
        waiterByHolder.emplace(waiter.holder, added);
    } catch (...) {
        waiting.erase(added);
        throw;
    }
    return added;
}

auto CoverTable::Place::eraseWaiter(std::map<std::uint64_t, Waiter>::iterator waiter)
    -> std::map<std::uint64_t, Waiter>::iterator {
    // Comes first, as the holder is read from the entry that the next line destroys.
    waiterByHolder.erase(waiter->second.holder);
    return waiting.erase(waiter);
}

std::uint64_t CoverTable::Place::largest(bool withExpected) const {
    std::uint64_t most = 0;
    for (const auto& [holder, cover] : drawn) {
        most = std::max(most, cover.indices);
    }
    if (withExpected) {
        for (const auto& [holder, cover] : expecting) {
            most = std::max(most, cover.indices);
        }
    }
    return most;
}

// The largest tile of a place is free while the rest stay within `kFrameIndicesPerPlace`; beyond
// that all of them count. Tiles of 900 and 100 count 100, or 1000 if 100 passes that limit, and a
// lone tile counts 0. The `min` keeps the unsigned difference from wrapping.
std::uint64_t CoverTable::_countedAt(std::uint64_t indices, std::uint64_t largest) {
    const std::uint64_t beside = indices - std::min(indices, largest);
    return beside > kFrameIndicesPerPlace ? indices : beside;
}

// What the frame would count with `indices` more at this place; nothing is changed. The place's
// count is worked out anew because the largest tile may change: 300 joining a lone 200 brings it
// from 0 to 200, not to 300, if 200 is within the limit for a place.
std::uint64_t CoverTable::_frameWith(const Place& place, std::uint64_t indices) const {
    const std::uint64_t largest = place.largest();
    const std::uint64_t before = _countedAt(place.covered.indices, largest);
    const std::uint64_t after =
        _countedAt(place.covered.indices + indices, std::max(largest, indices));
    return _countedIndices - before + after;
}

// The holder must not be drawn here already, or the sums would grow while the map did not. The
// place's old count is taken out before the change and the new one added after, as it depends on
// both the sum and the largest tile.
void CoverTable::_draw(Place& place, Holder holder, const PlaceCover& cover) {
    _countedIndices -= _countedAt(place.covered.indices, place.largest());
    place.drawn.emplace(holder, cover);
    place.covered.times += cover.times;
    place.covered.lines += cover.lines;
    place.covered.indices += cover.indices;
    _drawnIndices += cover.indices;
    _countedIndices += _countedAt(place.covered.indices, place.largest());
}

// Undoes `_draw` and returns the cover, or a default one where the holder draws nothing here. An
// emptied place stays in the map, so that references to it hold and the tile can be put back;
// erasing it is left to `_eraseIfEmpty`.
PlaceCover CoverTable::_undraw(Place& place, Holder holder) {
    const auto tile = place.drawn.find(holder);
    if (tile == place.drawn.end()) {
        return {};
    }
    const PlaceCover cover = tile->second;
    _countedIndices -= _countedAt(place.covered.indices, place.largest());
    place.covered.times -= cover.times;
    place.covered.lines -= cover.lines;
    place.covered.indices -= cover.indices;
    _drawnIndices -= cover.indices;
    place.drawn.erase(tile);
    if (place.drawn.empty()) {
        place.covered = {};  // What the sums of reals leave over.
    }
    _countedIndices += _countedAt(place.covered.indices, place.largest());
    return cover;
}

namespace {

/// The budgets of the process that follow the places that its views show, of `side` pixels.
void showPlacesToTheProcess(const void* table, const void* room, std::size_t places, double side) {
    graphics::buffer::MeshMemory::process().showPlaces(table, room, places);
    // No raster tile is larger than a service may send, whatever the places' side.
    image::PictureMemory::process().showPlaces(
        table, room,
        static_cast<std::size_t>(image::PictureMemory::placesOfSide(
            places, std::min(side, static_cast<double>(content::kMaxRasterTileSide)))));
    image::LabelMemory::process().showPlaces(table, room, places);
    content::net::BodyMemory::process().showPlaces(table, room, places);
}

}  // namespace

CoverTable::CoverTable() {
    // Each is made at its first use, which must not be the end of a table.
    (void)graphics::buffer::MeshMemory::process();
    (void)image::PictureMemory::process();
    (void)image::LabelMemory::process();
    (void)content::net::BodyMemory::process();
}

CoverTable::~CoverTable() {
    showPlacesToTheProcess(this, getRoom(), 0, _placeSide);
}

// `_placesShown` sets the size of the frame in `frameIndices`, so calling `rankPlaces` alone
// changes the distances but not this table's number of places.
void CoverTable::showPlaces(const std::vector<std::pair<TileKey, double>>& places) {
    showPlacesToTheProcess(this, getRoom(), places.size(), _placeSide);
    _placesShown = places.size();
    rankPlaces(places);
}

// Replaces the whole ranking; of a key given twice, the first distance stays. The nearest
// distances under the kept levels derive from it, so they are worked out anew, once a level
// however many holders keep it.
void CoverTable::rankPlaces(const std::vector<std::pair<TileKey, double>>& places) {
    _distances.clear();
    _distances.reserve(places.size());
    for (const auto& [key, distance] : places) {
        _distances.emplace(key, distance);
    }
    _nearestUnder.clear();
    std::set<int> levels;
    for (const auto& [holder, level] : _keptLevels) {
        levels.insert(level);
    }
    for (const int level : levels) {
        _findNearestUnder(level);
    }
}

std::uint64_t CoverTable::frameIndices() const {
    // The places that the views show together, this table's among them, as they are now: a view at
    // rest has its frame shrink once another view opens beside it.
    const std::uint64_t shown =
        std::max<std::uint64_t>(graphics::buffer::MeshMemory::process().places(), _placesShown);
    // A table with 30 of 120 places shown gets a quarter of `kMostFrameIndices`. Counting at least
    // its own places as shown keeps the part from passing the whole, and the test for 0 avoids a
    // division by zero.
    const std::uint64_t part =
        shown == 0 ? kMostFrameIndices : kMostFrameIndices * _placesShown / shown;
    // The outer `max` wins: `kMaxFrameIndices` is given even where the places or the part come to
    // less, as with no place shown.
    return std::max(kMaxFrameIndices, std::min(_placesShown * kFrameIndicesPerPlace, part));
}

// A ranked place has its own distance. One above it has that of the nearest ranked place under it,
// but only for a holder that keeps that very level. Anything else is infinitely far: it is among
// the first to give way and displaces nothing.
double CoverTable::_distanceOf(const TileKey& key, Holder holder) const {
    if (const auto found = _distances.find(key); found != _distances.end()) {
        return found->second;
    }
    if (const auto kept = _keptLevels.find(holder);
        kept != _keptLevels.end() && kept->second == key.level) {
        if (const auto under = _nearestUnder.find(key); under != _nearestUnder.end()) {
            return under->second;
        }
    }
    return std::numeric_limits<double>::infinity();
}

// Stores the address, and a second call for the same holder replaces it. The object must live as
// long as its entry, as `giveRoomTo` calls through it.
void CoverTable::holdRoom(Holder holder, RoomHolder& room) {
    _roomHolders[holder] = &room;
}

// Frees bytes for a tile by having farther ones, of any holder, let go. It is all or nothing:
// unless the tiles found make up each kind that is short, none is asked and the answer is false.
bool CoverTable::giveRoomTo(Holder holder, const TileKey& key,
                            const node::shape::RoomShortfall& lack) {
    const double distance = _distanceOf(key, holder);
    if (!std::isfinite(distance) || lack.isWhole()) {
        return false;
    }
    struct Held {
        double distance;
        TileKey key;
        RoomHolder* holder;
        node::shape::RoomShortfall bytes;
        bool waits;
    };
    std::vector<Held> farther;
    for (const auto& [other, room] : _roomHolders) {
        room->forEachHeld([&](const TileKey& at, const node::shape::RoomShortfall& held) {
            const bool helps = (lack.meshBytes > 0 && held.meshBytes > 0) ||
                               (lack.pictureBytes > 0 && held.pictureBytes > 0) ||
                               (lack.labelBytes > 0 && held.labelBytes > 0);
            // Strictly farther, so that two tiles at equal distance cannot keep taking room from
            // each other.
            if (const double away = _distanceOf(at, other); helps && away > distance) {
                const auto place = _places.find(at);
                const bool waits =
                    place != _places.end() && place->second.waiterByHolder.contains(other);
                farther.push_back({away, at, room, held, waits});
            }
        });
    }
    // What waits at its place goes before what is drawn, as the user sees nothing of it.
    std::ranges::sort(farther, [](const Held& a, const Held& b) {
        if (a.waits != b.waits) {
            return a.waits;
        }
        return a.distance != b.distance ? a.distance > b.distance : b.key < a.key;
    });
    // The farthest, as many as it takes, and only those that hold a kind still lacking.
    node::shape::RoomShortfall given;
    const auto lacks = [&](std::uint64_t wanted, std::uint64_t has) { return has < wanted; };
    std::vector<const Held*> going;
    // For a lack of 50 mesh and 20 picture bytes, a tile with 60 mesh bytes is taken, a next one
    // with mesh bytes alone is passed over, and one with 30 picture bytes ends the search: the
    // first and the third let go.
    for (const Held& tile : farther) {
        const bool helps =
            (lacks(lack.meshBytes, given.meshBytes) && tile.bytes.meshBytes > 0) ||
            (lacks(lack.pictureBytes, given.pictureBytes) && tile.bytes.pictureBytes > 0) ||
            (lacks(lack.labelBytes, given.labelBytes) && tile.bytes.labelBytes > 0);
        if (!helps) {
            continue;
        }
        going.push_back(&tile);
        given.meshBytes += tile.bytes.meshBytes;
        given.pictureBytes += tile.bytes.pictureBytes;
        given.labelBytes += tile.bytes.labelBytes;
        if (!lacks(lack.meshBytes, given.meshBytes) &&
            !lacks(lack.pictureBytes, given.pictureBytes) &&
            !lacks(lack.labelBytes, given.labelBytes)) {
            // A layer that lets go may change what the others hold, so the list is made first.
            for (const Held* each : going) {
                each->holder->giveRoom(each->key);
            }
            return true;
        }
    }
    return false;
}

// Tells whether a tile drawn with fewer indices than its whole would be refused by its place at
// full size. A full frame is no refusal here, as only `Fit::No` counts. False where the holder
// draws nothing here or already draws the whole.
bool CoverTable::waitsReadWhole(Holder holder, const TileKey& key) {
    const auto found = _places.find(key);
    if (found == _places.end()) {
        return false;
    }
    Place& place = found->second;
    const auto tile = place.drawn.find(holder);
    if (tile == place.drawn.end() || tile->second.wholeIndices <= tile->second.indices) {
        return false;
    }
    PlaceCover whole = tile->second;
    whole.indices = whole.wholeIndices;
    // Judged as `admit` would judge it, farther tiles over its ground giving it their room, and
    // all left as it was.
    const PlaceCover kept = _undraw(place, holder);
    bool waits = _fit(key, place, whole, /*withExpected=*/false) == Fit::No;
    if (waits) {
        std::vector<Displaced> going;
        // On success the displaced tiles are off and listed in `going`; on failure they are back
        // already and the list is empty. The loop below thus restores just what is off.
        waits = !_displaceOverFor(holder, key, place, whole, /*withExpected=*/false, going);
        for (auto drawn = going.rbegin(); drawn != going.rend(); ++drawn) {
            _draw(_places.at(drawn->key), drawn->holder, drawn->cover);
        }
    }
    _draw(place, holder, kept);
    return waits;
}

// No value means that the holder keeps no level. Entries of `_nearestUnder` for a level given up
// may stay until the next `rankPlaces`, as `_distanceOf` reads them only for a holder that keeps
// that level.
void CoverTable::keepLevel(Holder holder, std::optional<int> level) {
    const auto kept = _keptLevels.find(holder);
    if (kept == _keptLevels.end() ? !level : level == kept->second) {
        return;
    }
    if (!level) {
        _keptLevels.erase(kept);
        return;
    }
    // Checked before the holder's own entry changes, or the level would always seem to be kept
    // already.
    const bool isNew = std::ranges::none_of(
        _keptLevels, [&](const auto& entry) { return entry.second == *level; });
    _keptLevels[holder] = *level;
    if (isNew) {
        _findNearestUnder(*level);
    }
}

// Folds the ranked places deeper than `level` into their ancestors there, keeping the least
// distance. For level 5, a place at level 7, row 13, column 6 falls under row 3, column 1. Running
// it again on the same ranking changes nothing.
void CoverTable::_findNearestUnder(int level) {
    for (const auto& [key, distance] : _distances) {
        if (key.level > level) {
            const int depth = key.level - level;
            const TileKey above{level, key.row >> depth, key.column >> depth};
            const auto [at, isNew] = _nearestUnder.try_emplace(above, distance);
            if (!isNew) {
                at->second = std::min(at->second, distance);
            }
        }
    }
}

// Takes farther tiles off, wherever they are, until the frame has room for `indices` more, and
// appends them to `going`. The place of `key` must exist. On false all is drawn as before; on true
// the listed tiles are off, and the caller must put them back or make them wait.
bool CoverTable::_displaceFartherThan(Holder holder, const TileKey& key, std::uint64_t indices,
                                      bool withExpected, std::vector<Displaced>& going) {
    const double distance = _distanceOf(key, holder);
    if (!std::isfinite(distance)) {
        return false;
    }
    std::vector<Displaced> farther;
    for (const auto& [at, place] : _places) {
        for (const auto& [other, cover] : place.drawn) {
            if (const double away = _distanceOf(at, other); away > distance && cover.indices > 0) {
                farther.push_back({away, at, other, cover});
            }
        }
    }
    if (farther.empty()) {
        return false;
    }
    std::ranges::sort(farther, Displaced::goesEarlier);
    const Place& place = _places.at(key);
    // What is expected counts only where a tile not asked for yet is judged, as in `_fit`.
    const std::uint64_t expected = withExpected ? _expectedIndices : 0;
    const auto fits = [&] { return _frameWith(place, indices) + expected <= frameIndices(); };
    // Only a tile whose going gives the frame room goes: the largest of a place, alone there,
    // takes none.
    const std::size_t first = going.size();
    for (const Displaced& drawn : farther) {
        if (fits()) {
            break;
        }
        Place& at = _places.at(drawn.key);
        const std::uint64_t before = _countedIndices;
        _undraw(at, drawn.holder);
        // With tiles of 900 and 100 at a place, and 100 within the limit for a place, the going of
        // either lowers the count from 100 to 0. The one left is then alone and counts nothing, so
        // taking it too would gain nothing, and it is drawn again.
        if (_countedIndices < before) {
            going.push_back(drawn);
        } else {
            _draw(at, drawn.holder, drawn.cover);
        }
    }
    if (!fits()) {
        // Not even all of them together leave it room: all stay as they were.
        for (std::size_t i = first; i < going.size(); ++i) {
            _draw(_places.at(going[i].key), going[i].holder, going[i].cover);
        }
        going.resize(first);
        return false;
    }
    // Those whose going it did not need stay, the nearest of them first: at a place that counts its
    // largest tile, the going of one tile may give all that another's before it gave.
    for (std::size_t i = going.size(); i-- > first;) {
        // The walk runs from the back, so erasing shifts no entry still to be tried. Each tile is
        // drawn on trial and goes off again only if the frame then lacks room.
        Place& at = _places.at(going[i].key);
        _draw(at, going[i].holder, going[i].cover);
        if (fits()) {
            going.erase(going.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            _undraw(at, going[i].holder);
        }
    }
    return true;
}

// Visits the deeper places on the ground of `key` until `visit` returns false, and then returns
// false itself. For level 3, row 2, column 5, the walk at level 5 covers rows 8 to 11 and columns
// 20 to 23. `visit` must not erase the place it is given, as the walk goes on from there.
template <class Visit>
bool CoverTable::_forEachPlaceBelow(const TileKey& key, Visit&& visit) const {
    // The places of each deeper level are in order of row, then column: past those of the rows and
    // columns under the ground of `key`, the walk seeks on rather than stepping through the level.
    constexpr std::int32_t kEnd = std::numeric_limits<std::int32_t>::max();
    for (auto below = _places.upper_bound({key.level, kEnd, kEnd}); below != _places.end();) {
        const auto [level, row, column] = below->first;
        const std::int64_t depth = std::int64_t{level} - key.level;
        const Span rows(key.row, depth);
        const Span columns(key.column, depth);
        // Each seek below lands on a key greater than the present one, so the walk moves forward
        // and comes to an end.
        if (row > rows.last) {
            below = _places.upper_bound({level, kEnd, kEnd});
        } else if (row < rows.first || column < columns.first) {
            below = _places.lower_bound({level, std::max(row, rows.first), columns.first});
        } else if (column > columns.last) {
            below = _places.upper_bound({level, row, kEnd});
        } else {
            if (!visit(below->first, below->second, depth)) {
                return false;
            }
            ++below;
        }
    }
    return true;
}

// Takes farther tiles off the same ground until no place refuses. A full frame does not matter
// here, as `fits` rules out only `Fit::No`; `_take` deals with it next. On true the tiles in
// `needed` are off; on false all are drawn as before.
bool CoverTable::_displaceOverFor(Holder holder, const TileKey& key, const Place& place,
                                  const PlaceCover& cover, bool withExpected,
                                  std::vector<Displaced>& needed) {
    const double distance = _distanceOf(key, holder);
    if (!std::isfinite(distance)) {
        return false;
    }
    // What is drawn over the same ground: the places above it, and those below it.
    std::vector<Displaced> over;
    const auto add = [&](const TileKey& at, const Place& there) {
        for (const auto& [other, drawn] : there.drawn) {
            if (const double away = _distanceOf(at, other); away > distance && !isEmpty(drawn)) {
                over.push_back({away, at, other, drawn});
            }
        }
    };
    // Halving row and column gives the place one level up: row 13, column 6 lies under row 6,
    // column 3. At level 0 the loop does not run.
    for (TileKey at{key.level - 1, key.row >> 1, key.column >> 1}; at.level >= 0;
         at = {at.level - 1, at.row >> 1, at.column >> 1}) {
        if (const auto there = _places.find(at); there != _places.end()) {
            add(at, there->second);
        }
    }
    _forEachPlaceBelow(key, [&](const TileKey& at, const Place& there, std::int64_t) {
        add(at, there);
        return true;
    });
    if (over.empty()) {
        return false;
    }
    std::ranges::sort(over, Displaced::goesEarlier);
    const auto fits = [&] { return _fit(key, place, cover, withExpected) != Fit::No; };
    std::vector<const Displaced*> going;
    for (const Displaced& drawn : over) {
        if (fits()) {
            break;
        }
        _undraw(_places.at(drawn.key), drawn.holder);
        going.push_back(&drawn);
    }
    if (!fits()) {
        for (const Displaced* drawn : going) {
            _draw(_places.at(drawn->key), drawn->holder, drawn->cover);
        }
        return false;
    }
    // Those whose going it did not need stay, the nearest of them first.
    for (auto drawn = going.rbegin(); drawn != going.rend(); ++drawn) {
        Place& at = _places.at((*drawn)->key);
        _draw(at, (*drawn)->holder, (*drawn)->cover);
        if (!fits()) {
            _undraw(at, (*drawn)->holder);
            needed.push_back(**drawn);
        }
    }
    return true;
}

// Must run once the new tile is drawn and the displaced ones are off, as the reasons are worked
// out from that state. Each gets a new ticket, so it queues behind those already waiting here, and
// its key is kept for `takeDisplaced`, which tells its holder.
void CoverTable::_makeWait(const std::vector<Displaced>& going, bool forFrame) {
    const auto now = base::toolkit::Clock::SteadyNow();
    for (const Displaced& drawn : going) {
        Place& place = _places.at(drawn.key);
        Waiter waiter{drawn.holder, drawn.cover, now};
        waiter.forFrame = forFrame;
        if (forFrame) {
            waiter.why = {.wait = Wait::Frame, .frame = _frameWith(place, drawn.cover.indices)};
        } else {
            Lack lack;
            _fit(drawn.key, place, drawn.cover, /*withExpected=*/false, &lack);
            waiter.why = {.wait = Wait::Place,
                          .place = lack.place,
                          .covered = lack.covered,
                          .more = lack.more,
                          .largest = lack.largest};
        }
        const std::uint64_t ticket = _nextTicket++;
        place.addWaiter(ticket, waiter);
        ++_waiters;
        if (forFrame) {
            // This entry and the flag `forFrame` go together: `_forgetFrameWaiter` erases the
            // entry only where the flag is set.
            _waitingForFrame.emplace(ticket, drawn.key);
        }
        _displaced[drawn.holder].push_back(drawn.key);
    }
    if (forFrame && !going.empty()) {
        _frameJudged = frameIndices();
    }
}

// Answers true once for each growth while tiles wait for the frame: judged at 500, a frame of 800
// gives true, and the next call at 800 gives false. A smaller frame leaves the mark as it is.
bool CoverTable::takeFrameGrown() {
    if (_waitingForFrame.empty()) {
        return false;
    }
    const std::uint64_t frame = frameIndices();
    if (frame <= _frameJudged) {
        return false;
    }
    _frameJudged = frame;
    return true;
}

// Hands each list out once, as it is moved from the table and its entry erased.
std::vector<TileKey> CoverTable::takeDisplaced(Holder holder) {
    const auto found = _displaced.find(holder);
    if (found == _displaced.end()) {
        return {};
    }
    std::vector<TileKey> keys = std::move(found->second);
    _displaced.erase(found);
    return keys;
}

CoverTable::Waiting CoverTable::waitingOf(Holder holder, const TileKey& key) const {
    const auto place = _places.find(key);
    if (place == _places.end()) {
        return {};
    }
    const auto waiter = place->second.waiterOf(holder);
    return waiter != place->second.waiting.end() ? waiter->second.why : Waiting{};
}

// Takes the holder's tile out of each role that it may have here: drawn, expected, displaced or
// waiting. The place is erased last, as `at` refers into it.
void CoverTable::leave(Holder holder, const TileKey& key) {
    const auto place = _places.find(key);
    if (place == _places.end()) {
        return;
    }
    Place& at = place->second;
    if (at.drawn.contains(holder)) {
        _undraw(at, holder);
        // The room that it gives back may be a waiting tile's turn, which no change of the camera
        // may come to draw a frame for.
        _turnsDue = _turnsDue || _waiters > 0;
    }
    _dropExpected(at, holder);
    if (const auto displaced = _displaced.find(holder); displaced != _displaced.end()) {
        std::erase(displaced->second, key);
        if (displaced->second.empty()) {
            _displaced.erase(displaced);
        }
    }
    if (const auto waiter = at.waiterOf(holder); waiter != at.waiting.end()) {
        // Comes before `eraseWaiter`, as the ticket and the flag are read from the entry that it
        // destroys.
        _forgetFrameWaiter(waiter->first, waiter->second);
        at.eraseWaiter(waiter);
        --_waiters;
    }
    _eraseIfEmpty(place);
}

void CoverTable::_dropExpected(Place& place, Holder holder) {
    if (const auto expected = place.expecting.find(holder); expected != place.expecting.end()) {
        place.expected.times -= expected->second.times;
        place.expected.lines -= expected->second.lines;
        place.expected.indices -= expected->second.indices;
        _expectedIndices -= expected->second.indices;
        place.expecting.erase(expected);
        if (place.expecting.empty()) {
            // Subtracting reals may leave a remainder, which would make a place with nothing
            // expected seem covered.
            place.expected = {};
        }
    }
}

void CoverTable::_eraseIfEmpty(std::map<TileKey, Place>::iterator place) {
    const Place& at = place->second;
    if (at.drawn.empty() && at.waiting.empty() && at.expecting.empty()) {
        _places.erase(place);
    }
}

bool CoverTable::waitsForFrame(Holder holder, const TileKey& key) const {
    const auto place = _places.find(key);
    if (place == _places.end()) {
        return false;
    }
    const auto waiter = place->second.waiterOf(holder);
    return waiter != place->second.waiting.end() && waiter->second.forFrame;
}

// Tells whether a tile that waits for the frame comes before this one: a nearer one, or at equal
// distance one with an earlier ticket. It must have been looked at within `kTurnKept` and fit now,
// so one that is too large holds nobody back. `_take` asks while the displaced tiles are still
// off, so the room that they gave is judged too.
bool CoverTable::_isFrameRoomDueEarlier(Holder holder, std::uint64_t ticket, const TileKey& key,
                                        bool withExpected) const {
    const std::uint64_t expected = withExpected ? _expectedIndices : 0;
    const auto now = base::toolkit::Clock::SteadyNow();
    const double distance = _distanceOf(key, holder);
    const std::uint64_t frame = frameIndices();
    for (const auto& [other, at] : _waitingForFrame) {
        if (other == ticket) {
            continue;
        }
        const auto place = _places.find(at);
        if (place == _places.end()) {
            continue;
        }
        const auto waiter = place->second.waiting.find(other);
        if (waiter == place->second.waiting.end()) {
            continue;
        }
        const double away = _distanceOf(at, waiter->second.holder);
        // Two infinite distances compare equal, so tiles without a ranking go by ticket as well.
        if (away > distance || (away == distance && other > ticket)) {
            continue;
        }
        if (now - waiter->second.lookedAt <= kTurnKept &&
            (withExpected || !waiter->second.isExpected) &&
            _frameWith(place->second, waiter->second.cover.indices) + expected <= frame) {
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

// Counts only what is drawn, not what is expected. The key need not have a place of its own, as
// tiles above may still cover it.
PlaceCover CoverTable::coveredAt(const TileKey& key) const {
    const auto place = _places.find(key);
    PlaceCover covered = _coveredAbove(key, /*withExpected=*/false);
    if (place != _places.end()) {
        covered.times += place->second.covered.times;
        covered.lines += place->second.covered.lines;
        covered.indices += place->second.covered.indices;
    }
    return covered;
}

PlaceCover CoverTable::_coveredAbove(const TileKey& key, bool withExpected) const {
    PlaceCover above;
    // Places are in order of level first, so if the first is not above `key`, none is.
    if (_places.empty() || _places.begin()->first.level >= key.level) {
        return above;
    }
    for (TileKey at{key.level - 1, key.row >> 1, key.column >> 1}; at.level >= 0;
         at = {at.level - 1, at.row >> 1, at.column >> 1}) {
        if (const auto place = _places.find(at); place != _places.end()) {
            const PlaceCover drawn = place->second.taken(withExpected);
            // A tile above covers this ground as many times as the rest of its own, so times and
            // lines count in full; only its indices are shared out among the places below.
            above.times += drawn.times;
            above.lines += drawn.lines;
            above.indices += shareBelow(drawn.indices, key.level - at.level);
        }
    }
    return above;
}

// Judges without changing anything. A tile with nothing counted on its ground, here, above or
// below, gets `Yes` whatever its size: as the only tile of its place it adds nothing to what the
// frame counts. Otherwise the limits must hold here and at each covered place below, and then in
// the frame. `lack`, if given, is filled only on `Fit::No`.
CoverTable::Fit CoverTable::_fit(const TileKey& key, const Place& place, const PlaceCover& cover,
                                 bool withExpected, Lack* lack) const {
    const PlaceCover here = place.taken(withExpected);
    const PlaceCover above = _coveredAbove(key, withExpected);
    bool isAlone = isEmpty(here) && isEmpty(above);
    const std::uint64_t largestHere = std::max(place.largest(withExpected), cover.indices);
    const bool fitsHere = _isWithin(sum(sum(here, above), cover), largestHere);
    const auto lacks = [lack](const TileKey& at, const PlaceCover& covered, const PlaceCover& more,
                              std::uint64_t largest) {
        if (lack) {
            *lack = {.place = at, .covered = covered, .more = more, .largest = largest};
        }
        return Fit::No;
    };
    // A tile over the limit with nothing here or above is not refused yet: only the places below
    // can tell whether it is alone.
    if (!fitsHere && !isAlone) {
        return lacks(key, sum(here, above), cover, largestHere);
    }
    // Every place below that draws, with what is drawn above it and the share of this tile's.
    std::optional<Fit> refused;
    _forEachPlaceBelow(key, [&](const TileKey& at, const Place& there, std::int64_t depth) {
        const PlaceCover drawn = there.taken(withExpected);
        if (isEmpty(drawn)) {
            return true;
        }
        isAlone = false;
        const PlaceCover over = _coveredAbove(at, withExpected);
        const PlaceCover share{.times = cover.times,
                               .lines = cover.lines,
                               .indices = shareBelow(cover.indices, depth)};
        // The largest among that place's own tiles, so the share from above counts in full beside
        // it.
        const std::uint64_t largest = there.largest(withExpected);
        if (!_isWithin(sum(sum(drawn, over), share), largest)) {
            refused = lacks(at, sum(drawn, over), share, largest);
            return false;
        }
        return true;
    });
    if (refused) {
        return *refused;
    }
    if (isAlone) {
        return Fit::Yes;
    }
    if (!fitsHere) {
        return lacks(key, sum(here, above), cover, largestHere);
    }
    const std::uint64_t expected = withExpected ? _expectedIndices : 0;
    return _frameWith(place, cover.indices) + expected <= frameIndices() ? Fit::Yes
                                                                         : Fit::NotForFrame;
}

// The largest tile is left out of the indices: of 500, 300 and 200, the 500 of the last two
// together are held against `kMaxViewIndices`. Times and lines have no such exception, and a value
// equal to its limit still fits.
bool CoverTable::_isWithin(const PlaceCover& covered, std::uint64_t largest) {
    return covered.times <= kMaxViewCover && covered.lines <= kMaxViewLineCover &&
           covered.indices - std::min(covered.indices, largest) <= kMaxViewIndices;
}

}  // namespace orvex::scene::terrain
