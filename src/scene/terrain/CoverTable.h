#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scene/TileKey.h"
#include "scene/node/shape/IShape.h"

namespace orvex::scene::terrain {

/// A layer whose tiles hold room among the meshes, pictures and labels of the process, which a
/// nearer tile of its view that lacks room may have it let go of (`CoverTable::giveRoomTo`).
class RoomHolder {
public:
    using Tile = std::function<void(const TileKey&, const node::shape::RoomShortfall&)>;

    virtual ~RoomHolder() = default;
    /// Calls `tile` with each tile that it holds and what that holds.
    virtual void forEachHeld(const Tile& tile) const = 0;
    /// Lets go of its tile of `key`, which waits for its room to be asked for again.
    virtual void giveRoom(const TileKey& key) = 0;
};

/// How many times over the lines and fills of all the layers of one view may cover one place
/// together, each tile counted by what its own lines and fills cover of it (`IShape::getCover`).
/// Every pixel under a line or a fill is drawn again in every frame, and the bounds of one tile
/// leave a view of many layers free to stack their tiles over the same screen: 30 layers of tiles
/// that each covered theirs 3.2 times had the view draw its screen a hundred times over. Twice what
/// the densest honest place covers at rest, rounded up, which is what it covers while the view
/// changes level and the tiles of the level that it leaves stay drawn over the same ground as those
/// of the new one: a dense city's downtown (4,400 buildings a square kilometre), tilted at level
/// 15, covers its place 10.72 times at most, its base tile 4.83 and its buildings 5.89, at screens
/// from 800 by 600 to 7680 by 4320 and every scale from 1 to 3; while the view zooms through it,
/// the tiles of both levels cover a place 16.83 times at most. Its flat views cover 5.28 at most,
/// its levels 10 to 14 6.34 and 16 to 20 10.65; the local service's town 5.24 at most, at any
/// level. A real map stacks few layers that fill over one place: the base, whose one tile holds the
/// land, the parks, the water and the roads, and over it the footprints, or, tilted, the buildings.
/// A building's walls count by the ground that they hide from the steepest camera
/// (`geometry::serialization::kMaxFillCover`), whatever the view's tilt, so that a tile's cover is
/// its own, and a view that tilts further takes back none of what it drew: a view tilted less
/// counts walls that draw less (at 45 degrees, 0.73 of what they count), which is what the figure
/// is sized from. A place is a key of the view's tile system, so a larger screen or a steeper tilt
/// shows more of them and none covered more.
inline constexpr double kMaxViewCover = 22;

/// How many times over the lines alone of all the layers of one view may cover one place together,
/// of `kMaxViewCover`, each tile counted by what its lines cover of it
/// (`geometry::serialization::kMaxLineCover`). What made the cover's figure grow is fills: the
/// buildings of a dense downtown, tilted, and the base under them, of two levels while the view
/// changes level. A real map's lines are its base's roads, rivers and rails, in one tile of a
/// place: a downtown of 72 m blocks 7.2 km a side, every street drawn, covers its base tiles with
/// them 4.3 times at most (at level 13), Astana's 1.8, the local service's town's 1.6; while the
/// view zooms, the base tiles of both levels cover a place 11.83 times at most, lines and fills
/// together, in its flat views. A line costs its pixels as a fill does, and more triangles for
/// them: a hostile service whose every tile holds lines at their bound, 8 cased roads of 2,000
/// points that turn at each, stacked two such tiles at a place once the cover could take 22, and
/// 30 layers of them zooming at 1280 by 800 took 15.1 s of CPU beyond the honest map's (the median
/// of ten runs), against 9.1 s while the cover was 12 and 9.9 s with this bound. So the lines keep
/// what the cover was before fills needed more, 12: nearly three times the densest honest base's
/// lines and more than those of two levels, with room for one such hostile tile over the base of
/// a town, and none over the densest base, as before.
inline constexpr double kMaxViewLineCover = 12;

/// How many indices the meshes of all the layers of one view may draw at one place together beside
/// the largest tile there, which takes no room. Each triangle costs the drawing its setup in every
/// frame however few pixels it covers, and a line that turns at every point makes many of them: 30
/// layers of zigzag roads, each tile within its own bounds, made a frame of the view take up to
/// 1.6 s while it zoomed. One tile alone may be dense, and honestly so, as its own bounds allow: a
/// downtown of 4,400 buildings a square kilometre draws 186,000 indices in one tile of buildings at
/// level 15; what stacks is the other layers' tiles over it. Twice what the local service's town
/// draws at one place with its largest tile counted too, rounded up: its base, footprint and
/// building tiles draw 34,095 indices at one place at most together (at level 15, nine tiles a
/// side round its middle), so that what the bound counts, the tiles beside the largest, has more
/// room still: no honest place draws more than 1,338 indices beside its largest tile. Like the
/// cover, it does not grow with the screen: Astana's densest place draws 30,059 indices together
/// at 1920 by 1080 tilted 45 degrees and 30,282 at 3840 by 2160 tilted 60, the town's 29,982
/// there.
inline constexpr std::uint64_t kMaxViewIndices = 70000;

/// How many indices the meshes of all the layers of one view may draw together, over all its
/// places, before the view has said which places it shows (`CoverTable::showPlaces`), and at the
/// least after: what one frame draws of them. The bounds of a place leave the places of the two
/// levels that a zooming view shows at once free to stack, as a place of one level and the four
/// below it may each draw near their own bound over the same ground: 30 layers of zigzag roads,
/// each place within its bounds, drew frames of 1.2 million indices while the view zoomed out.
/// About twice what the local service's town draws in its densest frame at 1280 by 800 points,
/// rounded up: 200,900 indices as the device counts them, labels included, while it zooms out
/// through five levels with the stand-ins of each level before.
inline constexpr std::uint64_t kMaxFrameIndices = 410000;

/// How many indices a frame may draw for each place that the view shows, beside the largest tile of
/// each place (`CoverTable::showPlaces`), where that comes to more than `kMaxFrameIndices`. Twice
/// what a real city's map needs, rounded up: beside their largest tiles, the places of Astana draw
/// 3,932 indices each at most on average (at 1280 by 720, level 15, tilted 45 degrees), 1,751 at
/// 3840 by 2160 tilted 60 degrees (539,403 over 308 places), the town's 976 at most.
///
/// It is also what one place may draw beside its largest tile before that tile counts in the frame
/// too: where the tiles of other layers stack past it over a dense tile, what the place draws is no
/// longer one tile and what is drawn over it, and all of it counts. No honest place comes near it:
/// the densest of the town and the dense cities, from 800 by 600 to 3840 by 2160 pixels at scales 1
/// to 3, flat and tilted to the steepest, draws 1,338 indices beside its largest tile, while one of
/// the large dense city's frames draws 7.1 million in the largest tiles of its places.
inline constexpr std::uint64_t kFrameIndicesPerPlace = 8000;

/// How many indices the frames of all the views of the process may draw together at most, beside
/// the largest tile of each place, however many places they show: a view of 7680 by 4320 pixels
/// tilted 54 degrees shows about 1,042 places, most of them far and light, which the figure of a
/// place would open to 8.3 million indices a frame, where 1.2 million made a frame take up to
/// 1.6 s. About twice what Astana's places would draw there at 1,751 each (1.8 million), rounded
/// up. Past it, each view's frame is its places' part of it, so that two views of 3840 by 4320
/// draw as one view of their pixels would.
inline constexpr std::uint64_t kMostFrameIndices = 4000000;

/// What the tiles of the layers of one view cover of each place, a place being a key of the
/// view's tile system, against `kMaxViewCover`, `kMaxViewLineCover` and `kMaxViewIndices`. Places
/// of different levels that share ground share their room: while the view changes level, the tiles
/// of the level that it leaves stay drawn under their own keys until those of the new level have
/// come, over the same part of the screen. So each place is judged with what the places above it
/// draw over it too, their cover whole and their indices by the share of their ground that it is,
/// and a tile fits only where it also leaves room at every place below it that draws. A tile past
/// it waits, held but not drawn, and is drawn once the tiles that go from its place, or from above
/// or below it, leave it room: among the tiles that wait at a place and fit, the one that has
/// waited longest goes first, so that no layer keeps the room for itself; one whose layer has not
/// looked for a while goes last. A tile is always drawn where nothing is drawn at its place, nor
/// above or below it, so that none waits for good. All the places of the view together draw what a
/// frame may take at most (below), save for such tiles alone on their ground: a tile that would
/// pass it waits as at a place.
///
/// What a frame may draw is sized from the places that the view's tile system selects,
/// `kFrameIndicesPerPlace` for each, and `kMaxFrameIndices` at the least, so that a larger screen,
/// a higher scale or a steeper tilt, which show more places, has the room of them, up to the
/// view's part of `kMostFrameIndices`, by the places that it shows of those that the views of the
/// process show together. At each place, as for the place's own bound, its largest tile takes none
/// of it: a dense tile alone is what the data is, and what the bound is for is what stacks over it.
/// But where the place draws more than `kFrameIndicesPerPlace` beside its largest tile, that tile
/// counts too, so that a frame of places that each stack dense tiles keeps to its room, the
/// farthest waiting, while a place still draws its one tile, and what an honest place draws beside
/// it, for none of its room.
///
/// Where tiles wait, those nearest to the camera go first: the view ranks its places by their
/// distance to the camera (`showPlaces`), a tile at a place that it does not select (a stand-in of
/// another level, a place that has left the view) after all of them, save a tile of the greatest
/// level of a layer that draws none deeper (`keepLevel`), which is as near as the places under it.
/// Among the tiles that wait for the frame's room, the nearest that fits goes first, and one that
/// is nearer than tiles drawn takes the room of the farthest of them, which then wait in turn
/// (`takeDisplaced`), once it is drawn in it (where it waits all the same, they stay drawn); so
/// does a tile at a place that the view selects where tiles over the same ground at places that it
/// does not select (the level that it leaves above or below) take the room of its place or of a
/// place below it. At one place, where all are as near, the one that has waited longest goes first.
/// Owned by the terrain; frame thread only.
class CoverTable {
public:
    /// Who holds a tile at a place: its layer.
    using Holder = const void*;

    /// Makes the budgets of the process, if they are not yet, so that its end needs no memory:
    /// where memory is too short for them, it throws `std::bad_alloc`.
    CoverTable();
    CoverTable(const CoverTable&) = delete;
    CoverTable& operator=(const CoverTable&) = delete;
    /// The meshes, pictures and labels of the process no longer count the places that it showed.
    ~CoverTable();

    /// Whether the tile of `holder` at `key`, which draws `cover` over its place, may be drawn:
    /// if so, it is counted until `leave`. If not, it waits in its place's order, and the next
    /// call for it says whether its turn has come.
    bool admit(Holder holder, const TileKey& key, const node::shape::PlaceCover& cover);

    /// Whether the tile of `holder` at `key`, which is not asked for yet and is expected to draw
    /// `expected`, would be drawn if it came now, judged as `admit` judges it, with the room that
    /// farther tiles would give it, but with what other tiles asked for are expected to draw
    /// counted too. If so, its room is expected until it comes (`admit`) or `leave`, and the
    /// farther tiles stay drawn until then; if not, it waits in its place's order as a tile there
    /// does.
    bool claim(Holder holder, const TileKey& key, const node::shape::PlaceCover& expected);

    /// The tile of `holder` at `key`, asked for now, is expected to draw `expected` until it comes
    /// (`admit`) or `leave`. What is expected counts only where `claim` judges.
    void expect(Holder holder, const TileKey& key, const node::shape::PlaceCover& expected);

    /// The tile of `holder` at `key` is drawn no more, or waits no more, or is no longer expected.
    void leave(Holder holder, const TileKey& key);

    /// What the tiles drawn at `key` cover of it together.
    node::shape::PlaceCover coveredAt(const TileKey& key) const;

    /// The indices that the tiles drawn at all places draw together.
    std::uint64_t drawnIndices() const { return _drawnIndices; }

    /// What of them counts against what a frame may draw: at each place, what its tiles draw
    /// beside the largest, and the largest too where that passes `kFrameIndicesPerPlace`.
    std::uint64_t countedIndices() const { return _countedIndices; }

    /// The places that the view selects now, each with its distance to the camera: what a frame
    /// may draw is sized from how many they are, as what the meshes, pictures, labels and bodies
    /// of the process may take is from how many all views show, and the nearest go first where
    /// tiles wait.
    void showPlaces(const std::vector<std::pair<TileKey, double>>& places);

    /// The places of a view whose tiles hold no room of a view's own (a panorama's, whose pictures
    /// share the pool), each with how far it is from where the camera looks: they rank its tiles
    /// as those of `showPlaces` do, nearest first, so that what waits and what gives its room is
    /// the farthest, but count for nothing in what the process or a frame may take.
    void rankPlaces(const std::vector<std::pair<TileKey, double>>& places);

    /// The view whose room among the meshes, pictures, labels and bodies of the process its places
    /// bring (`base::concurrency::MemoryBudget::Room`): the one that its tiles are read and drawn
    /// for. The table itself until it is said.
    void setRoom(const void* room) { _room = room; }
    const void* getRoom() const { return _room ? _room : this; }

    /// The pixels that a tile of the view covers a side where it is nearest, by which the places
    /// that the view shows count among the pictures of the process
    /// (`image::PictureMemory::placesOfSide`), from its next `showPlaces`.
    void setPlaceSide(double pixels) { _placeSide = pixels; }

    /// How far the place of `key` is from the camera for the tiles of `holder`, as `showPlaces`
    /// said; a place that the view does not select is farther than all that it does, save where
    /// `holder` keeps its level (`keepLevel`). The view's other bounds rank its tiles by it too.
    double distanceOf(const TileKey& key, Holder holder = nullptr) const {
        return _distanceOf(key, holder);
    }

    /// The tiles of `holder` at `level`, the greatest of its layer, stand for the places below them
    /// that the view selects, as the layer draws no deeper level: each is as near as the nearest
    /// of those, and not a stand-in of a level that the view leaves. None with no level.
    void keepLevel(Holder holder, std::optional<int> level);

    /// What the tiles of all places may draw together in one frame of the view.
    std::uint64_t frameIndices() const;

    /// The tiles of `holder`, `room`, hold room among the meshes, pictures and labels of the
    /// process, until `leaveRoom`; `room` must outlive that.
    void holdRoom(Holder holder, RoomHolder& room);
    void leaveRoom(Holder holder) { _roomHolders.erase(holder); }

    /// Has the tiles of the view farther than the tile of `holder` at `key` let go of the room
    /// that it lacks, `lack`, if together they hold it: whether they did. Those that wait, held but
    /// not drawn, go before those drawn, which keep what they show, and of each the farthest
    /// first. What a budget leaves out is then what the user sees least; a tile that is not nearer
    /// than another takes none of its room.
    bool giveRoomTo(Holder holder, const TileKey& key, const node::shape::RoomShortfall& lack);

    /// Whether the tile of `holder` drawn at `key`, whose meshes were left out for want of room,
    /// all or some, would wait at its place for the bounds of the cover were it read whole, its
    /// meshes of `PlaceCover::wholeIndices` all kept, as `admit` would judge it then: so the room
    /// that it lacks would draw nothing more of it. False for a tile that is not drawn there or
    /// holds all its meshes.
    bool waitsReadWhole(Holder holder, const TileKey& key);

    /// Why a tile waits, as its last `admit` or `claim` found.
    enum class Wait {
        None,   ///< It does not wait.
        Place,  ///< It would take its place, or one above or below it, past its bounds.
        Frame,  ///< Its places have room, and the frame has not.
        Turn,   ///< It fits, and another that goes before it fits too.
    };

    /// Why the tile of `holder` at `key` waits, and for `Wait::Place` where room lacks: the place,
    /// what is drawn over it with what is drawn above it, and what the tile would add there.
    struct Waiting {
        Wait wait = Wait::None;
        TileKey place;
        node::shape::PlaceCover covered;
        node::shape::PlaceCover more;
        /// The indices of the largest tile there, this one included, which count for no room.
        std::uint64_t largest = 0;
        /// Of `Wait::Frame`: what the frame would count with it.
        std::uint64_t frame = 0;
    };
    Waiting waitingOf(Holder holder, const TileKey& key) const;

    /// The tiles of `holder` that were drawn and have given their room to a nearer tile: they wait
    /// now, as a tile that `admit` refused, and the layer draws them no more until its turn.
    std::vector<TileKey> takeDisplaced(Holder holder);

    /// Whether the tile of `holder` at `key` waits for the room of the view's frame, its place
    /// having room for it.
    bool waitsForFrame(Holder holder, const TileKey& key) const;

    /// Whether a tile that fitted was left to wait since the last call, as another that waited
    /// longer fitted too: its layer must look again once that one has been drawn, so the view
    /// draws the next frame for it (`RenderView::draw`), which nothing else may ask for.
    bool takeTurnsDue() { return std::exchange(_turnsDue, false); }

    /// Whether what a frame may draw has grown since it was last judged for a tile that came to
    /// wait for it, while tiles still wait for it: another view has gone or shows fewer places, or
    /// this one shows other places. Their layers must look again, so the view draws the next frame
    /// for them (`RenderView::updateScene`), which nothing else may ask for while the view rests.
    /// The room so found is the one judged from then on.
    bool takeFrameGrown();

    /// A layer is to look again at the tiles that it asks for later by `time` at the latest, drawn
    /// or not: the view draws a frame then (`RenderView::updateScene`), which nothing else may ask
    /// for while the camera rests.
    void lookAgainBy(std::chrono::steady_clock::time_point time) {
        if (!_lookDue || time < *_lookDue) {
            _lookDue = time;
        }
    }

    /// Whether the time of `lookAgainBy` has come by `now`; it is forgotten if so.
    bool takeLookDue(std::chrono::steady_clock::time_point now) {
        if (!_lookDue || now < *_lookDue) {
            return false;
        }
        _lookDue.reset();
        return true;
    }

    /// How long a waiting tile keeps its turn without being looked for.
    static constexpr std::chrono::milliseconds kTurnKept{2000};

private:
    struct Waiter {
        Holder holder;
        node::shape::PlaceCover cover;
        std::chrono::steady_clock::time_point lookedAt;
        bool forFrame = false;    ///< Its place had room for it, the frame not.
        bool isExpected = false;  ///< It is not asked for yet (`claim`).
        Waiting why;
    };

    /// Where a tile does not fit at its places.
    struct Lack {
        TileKey place;
        node::shape::PlaceCover covered;
        node::shape::PlaceCover more;
        std::uint64_t largest = 0;
    };

    /// How a tile would fit where it is to be drawn.
    enum class Fit {
        No,           ///< Its place, or one above or below it, has no room for it.
        NotForFrame,  ///< Its places have room, the frame has not.
        Yes,
    };

    struct Place {
        node::shape::PlaceCover covered;
        std::map<Holder, node::shape::PlaceCover> drawn;
        std::map<std::uint64_t, Waiter> waiting;  // By ticket, which is the order of waiting.
        /// Each holder's waiter in `waiting`, of which a holder has one at most: a layer's look at
        /// its tile finds it by its holder, where stepping through every layer's waiter at each
        /// place of the horizon, in every frame, took much of the frame.
        std::unordered_map<Holder, std::map<std::uint64_t, Waiter>::iterator> waiterByHolder;
        /// What the tiles asked for and not yet come are expected to draw.
        node::shape::PlaceCover expected;
        std::map<Holder, node::shape::PlaceCover> expecting;

        /// The indices of the largest tile drawn there, or expected too if `withExpected`.
        std::uint64_t largest(bool withExpected = false) const;

        /// The waiter of `holder`, or `waiting.end()`.
        std::map<std::uint64_t, Waiter>::iterator waiterOf(Holder holder);
        std::map<std::uint64_t, Waiter>::const_iterator waiterOf(Holder holder) const;
        /// Puts `waiter` in `waiting` under `ticket`, or takes it out, and in `waiterByHolder`.
        std::map<std::uint64_t, Waiter>::iterator addWaiter(std::uint64_t ticket,
                                                            const Waiter& waiter);
        std::map<std::uint64_t, Waiter>::iterator eraseWaiter(
            std::map<std::uint64_t, Waiter>::iterator waiter);

        /// What is drawn, and what is expected too if `withExpected`.
        node::shape::PlaceCover taken(bool withExpected) const {
            return withExpected
                       ? node::shape::PlaceCover{.times = covered.times + expected.times,
                                                 .lines = covered.lines + expected.lines,
                                                 .indices = covered.indices + expected.indices}
                       : covered;
        }
    };

    /// `admit`, or `claim` if `isExpected`.
    bool _take(Holder holder, const TileKey& key, const node::shape::PlaceCover& measure,
               bool isExpected);

    /// What the places above `key` draw over it, each its cover whole and its indices by the share
    /// of its ground that `key` is; with what they expect if `withExpected`.
    node::shape::PlaceCover _coveredAbove(const TileKey& key, bool withExpected) const;

    /// Calls `visit` with each place below `key` that lies on its ground, the deeper level's
    /// places of the same ground after the shallower's, each with its key, its place and how many
    /// levels deeper it is, until `visit` returns false: whether it never did. The places of the
    /// view that lie elsewhere are not stepped through: where thousands of tiles wait at the
    /// horizon, each looked at in every frame, stepping through every deeper place for each took
    /// most of the frame.
    template <class Visit>
    bool _forEachPlaceBelow(const TileKey& key, Visit&& visit) const;

    /// Whether `cover` more at `key` fits there, at every place below it that draws, and in the
    /// frame; with what is expected counted if `withExpected`.
    Fit _fit(const TileKey& key, const Place& place, const node::shape::PlaceCover& cover,
             bool withExpected, Lack* lack = nullptr) const;

    /// Whether a tile that goes before the one of `ticket` at `key` for the frame's room (one
    /// nearer, or as near and waiting longer), and whose layer still looks, would fit in what the
    /// frame has left.
    bool _isFrameRoomDueEarlier(Holder holder, std::uint64_t ticket, const TileKey& key,
                                bool withExpected) const;

    /// How far the place of `key` is from the camera for the tiles of `holder` there.
    double _distanceOf(const TileKey& key, Holder holder) const;
    /// Finds for each place of `level` over places that the view selects the nearest of those.
    void _findNearestUnder(int level);

    struct Displaced;
    /// Has drawn tiles farther than `key` give the frame the room for `indices` more, the farthest
    /// first, if together they can, with what is expected counted if `withExpected`: whether they
    /// did. Those that went are added to `going`, counted no more but not yet told (`_makeWait`).
    bool _displaceFartherThan(Holder holder, const TileKey& key, std::uint64_t indices,
                              bool withExpected, std::vector<Displaced>& going);
    /// Has the drawn tiles over the ground of `key` at places farther than it, above and below it,
    /// give the room that its tile of `cover` lacks at its place or below, the farthest first, if
    /// together they can, with what is expected counted if `withExpected`: whether they did. At
    /// `place`. Those that went are added to `going`, as above.
    bool _displaceOverFor(Holder holder, const TileKey& key, const Place& place,
                          const node::shape::PlaceCover& cover, bool withExpected,
                          std::vector<Displaced>& going);
    /// The drawn tiles of `going`, which gave their room, wait for it again, each as at its place
    /// or for the frame, and their layers are told.
    void _makeWait(const std::vector<Displaced>& going, bool forFrame);

    void _dropExpected(Place& place, Holder holder);
    void _eraseIfEmpty(std::map<TileKey, Place>::iterator place);

    /// Forgets the waiter of `ticket` among those that wait for the frame's room.
    void _forgetFrameWaiter(std::uint64_t ticket, Waiter& waiter);

    /// Whether a place that draws `covered`, `cover` more included, is within the bounds, its
    /// largest tile, of `largest` indices, not counted among its indices.
    static bool _isWithin(const node::shape::PlaceCover& covered, std::uint64_t largest);

    /// What a place of `indices` counts in the frame, its largest tile of `largest`: what is drawn
    /// beside that tile, or all that it draws where that passes `kFrameIndicesPerPlace`.
    static std::uint64_t _countedAt(std::uint64_t indices, std::uint64_t largest);

    /// What the frame counts, with `indices` more at `place`: at each place, what `_countedAt`
    /// counts of it.
    std::uint64_t _frameWith(const Place& place, std::uint64_t indices) const;

    /// Counts the tile of `holder` at `place`, or counts it no more, for its place and the frame.
    void _draw(Place& place, Holder holder, const node::shape::PlaceCover& cover);
    node::shape::PlaceCover _undraw(Place& place, Holder holder);

    std::map<TileKey, Place> _places;
    /// The place of each tile that waits for the frame's room, by ticket.
    std::map<std::uint64_t, TileKey> _waitingForFrame;
    const void* _room = nullptr;
    double _placeSide = 0.0;  ///< Not said: places of the least side.
    std::uint64_t _drawnIndices = 0;
    /// What the frame counts: at each place, what `_countedAt` counts of it.
    std::uint64_t _countedIndices = 0;
    std::uint64_t _expectedIndices = 0;
    /// How many places the view showed last (`showPlaces`).
    std::uint64_t _placesShown = 0;
    /// The distance to the camera of each place that the view selects.
    std::unordered_map<TileKey, double> _distances;
    /// The level that each holder keeps, and the distance of each place of those levels over
    /// places that the view selects.
    std::map<Holder, int> _keptLevels;
    std::unordered_map<TileKey, double> _nearestUnder;
    std::map<Holder, std::vector<TileKey>> _displaced;
    std::map<Holder, RoomHolder*> _roomHolders;
    std::size_t _waiters = 0;
    /// What a frame might draw when a tile last came to wait for its room (`takeFrameGrown`).
    std::uint64_t _frameJudged = 0;
    bool _turnsDue = false;
    std::optional<std::chrono::steady_clock::time_point> _lookDue;
    std::uint64_t _nextTicket = 1;
};

}  // namespace orvex::scene::terrain
