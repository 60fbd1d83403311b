#pragma once

#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <set>

#include "base/event/EventDispatcherBase.h"
#include "base/event/Subscription.h"
#include "base/toolkit/Timer.h"
#include "scene/layer/IVyrLayer.h"
#include "scene/layer/RoomClaims.h"
#include "scene/terrain/CoverTable.h"
#include "scene/terrain/TerrainOption.h"

namespace orvex::scene::layer {

/// Implements `ILayer` for `I`, which is `ILayer` itself, `IVyrLayer` or `IVyrSubLayer`.
///
/// A new layer is hidden, disabled and collisionable, spans every level and has the empty policy.
/// Enabling it without a terrain only sets the flag: its policy starts when it is next enabled.
template <class I>
class Layer : public base::event::EventDispatcherBase<I> {
public:
    Layer();
    /// Its tiles no longer hold room in its view.
    ~Layer() override;

    /// How often a tile that lacks more than the free room holds is looked for all the same: often
    /// enough that it keeps its turn (`RoomClaims::kTurnKept`), which a tile that is not looked
    /// for loses to those that are.
    static constexpr std::chrono::milliseconds kLookedForWhileShort = RoomClaims::kTurnKept / 2;

    void registTerrain(const std::shared_ptr<ITerrain>& terrain) override { _terrain = terrain; }

    /// Disables the layer and drops its terrain, whichever is passed.
    void unregistTerrain(const std::shared_ptr<ITerrain>& terrain) override;

    /// Replaces what `key` holds. The template itself announces neither additions nor removals. A
    /// tile that memory runs out for is left out, with one error line.
    void addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) override;
    void removeShape(const TileKey& key) override;

    /// A disabled or hidden layer enters an empty collector.
    void extractVisibleShape(ShapeCollectorTable* table) override;
    void extractVisibleShape(IShapeCollector* collector) override;
    bool canDrawUnheldShapes() const override { return true; }

    /// The address is empty if the layer has no content URI function.
    content::LoadingOption makeLoadingOption(const TileKey& key) const override;
    IShapeCollector* getShapeCollector() const override { return _collector.get(); }

    void setContentManager(const std::shared_ptr<content::IContentManager>& manager) override {
        _contentManager = manager;
    }
    const std::shared_ptr<content::IContentManager>& getContentManager() const override {
        return _contentManager;
    }
    const ContentOption& getContentOption() const override { return _contentOption; }
    void setContentOption(const ContentOption& option) override { _contentOption = option; }
    const std::shared_ptr<terrain::TileUriFunc>& getContentUriFunc() const override {
        return _contentUriFunc;
    }
    void setContentUriFunc(const std::shared_ptr<terrain::TileUriFunc>& function) override;
    const terrain::TileUriFuncData& getTileUriFuncData() const override { return _tileUriFuncData; }
    void setTileUriFuncData(const terrain::TileUriFuncData& data) override {
        _tileUriFuncData = data;
    }

    void setResetTime(std::uint32_t milliseconds) override;
    void reset() override;

    const std::shared_ptr<ITerrain>& getTerrain() const override { return _terrain; }
    const ContentTiles& getContentTiles() const override { return _contentTiles; }
    const ContentTiles& getPrevContentTiles() const override { return _contentTiles; }
    void setLayerPolicy(const std::shared_ptr<ILayerPolicy>& policy) override;

    /// Disables the layer and lets go of its content manager, its terrain and its policy.
    void release() override;

    const std::string& getId() const override { return _id; }
    void setId(const std::string& id) override { _id = id; }
    void setZOrder(int zOrder) override { _zOrder = zOrder; }
    int getZOrder() const override { return _zOrder; }
    int getMaxLevel() const override { return _maxLevel; }
    void setMaxLevel(int level) override { _maxLevel = level; }
    int getMinLevel() const override { return _minLevel; }
    void setMinLevel(int level) override { _minLevel = level; }
    const std::shared_ptr<physics::IBoundingVolume>& getArea() const override { return _area; }
    void setArea(const std::shared_ptr<physics::IBoundingVolume>& area) override;
    bool getCollisionable() const override { return _collisionable; }
    void setCollisionable(bool collisionable) override { _collisionable = collisionable; }
    bool getVisible() const override { return _visible; }
    void setVisible(bool visible) override { _visible = visible; }
    bool getEnable() const override { return _enabled; }
    void setEnable(bool enable) override;
    void setCheckFrustum(bool check) override;
    const std::shared_ptr<ILayerPolicy>& getPolicy() const override { return _policy; }
    const std::string& getCacheKey() const override { return _cacheKey; }
    void setCamera(const std::shared_ptr<const ICamera>& camera) override;

protected:
    /// For a layer that needs its own kind of collector.
    explicit Layer(std::shared_ptr<IShapeCollector> collector);

    /// Start and stop the policy. They run only while the layer has a terrain.
    virtual void _doEnable();
    virtual void _doDisable();

    /// Renews the cache key and resets the layer if the time bucket has run out.
    virtual void _checkResetTime();
    virtual void _makeCacheKey();

    /// Whether the policy is meant to be loading at present.
    virtual bool _isPolicyRunning() const { return _enabled && _terrain && _policy; }

    /// Null while there is no terrain.
    ITileSystem* _findTileSystem() const;
    /// What `addShape` does, but a failure is let through; what `key` held is gone by then.
    void _putShape(const TileKey& key, const std::shared_ptr<IShape>& shape);
    /// Notes that the layer is to hold `shape` at `key`, before it does: every way in which a
    /// layer comes to hold a tile notes it first. A tile that lacks room is looked for among those
    /// noted that lacked it (`_lacking`), not among every tile that the layer holds.
    void _noteHeld(const TileKey& key, const IShape& shape);

    /// What the layer judges once as it looks for the room of the tiles that lack it.
    struct RoomLook {
        /// The free room of its view, what claims hold being held.
        node::shape::RoomShortfall free;
        /// Whether a tile that was not looked for lacked more than that: its shortage is noted
        /// once for all of them.
        bool isShortageNoted = false;
    };

    /// The error line of a tile that could not be added; a tile that the layer then does not hold
    /// is asked for again at the next update of the tile system, under any policy that still wants
    /// it (`ILayerPolicy::onRoomForShape`), as memory that ran short has passed by then.
    void _reportShapeLeftOut(const TileKey& key, const std::exception& error);
    void _dispatchContentEvent(LayerEventType type, TileKey key);
    /// Has the policy ask again for each tile that lacked room whose turn has come to claim the
    /// room that came back since (`RoomClaims`), of those that it would ask for again
    /// (`ILayerPolicy::asksAgainFor`). While any still lacks it, the layer looks again at
    /// each update of the tile system, which it asks for in every frame, so that a tile is asked
    /// for again while the camera rests and nothing is drawn; and each time that a layer of any
    /// view looked and found no room, the memory cache of every layer that looks gives back the
    /// shapes that were drawn longest ago. A tile that lacks more than the free room of its view
    /// holds, which no turn would give it, is looked for again only once that room has come back,
    /// or `kLookedForWhileShort` after it was last, so that it keeps its turn, and once its farther
    /// tiles' room is due (`_askAgainIfRoomIsFree`): where thousands of tiles wait at the horizon
    /// for room that does not come, looking for each of them at every update and extraction took
    /// most of the frame.
    void _askAgainWhereRoomCameBack();
    /// The same from the tile system's update, whose listeners stay as they are until it ends.
    void _onTileSystemUpdated() { _askAgainWhereRoomCameBack(/*mayStopWatching=*/false); }
    void _askAgainWhereRoomCameBack(bool mayStopWatching);
    /// Claims the room that the tile of `key` lacks and has the policy ask for it again, if its
    /// turn has come. Returns whether it is asked for, or was already. Where the room lacks it and
    /// `mayTakeRoom`, farther tiles of the view that hold it let it go (`CoverTable::giveRoomTo`),
    /// once in `RoomClaims::kTurnKept` at most, unless the tile waits at its place for the bounds
    /// of the view's cover (`CoverTable::Wait::Place`), or is drawn there without some of its
    /// meshes and would wait there once read whole (`CoverTable::waitsReadWhole`): it would draw
    /// nothing more with their room, which they may draw with, and each that went would be read
    /// again. The room that they let go is then the tile's own turn (`RoomClaims::tookRoom`), which
    /// no tile of another view takes.
    /// Where the free room of the view as the layer began to look (`RoomLook`) lacks what the
    /// tile lacks, it is not looked for until `kLookedForWhileShort` has passed since it last was,
    /// nor its farther tiles' room taken before that is due; the look notes the shortage once for
    /// all such tiles, so that the memory caches give back as they did when each was claimed.
    /// While `_choosesBesideFrameThread`, the farther tiles are not let go there: the tile is kept
    /// in `_roomToTake`, and they are let go as the layer next looks on the frame thread, if it
    /// still waits for room then.
    bool _askAgainIfRoomIsFree(const TileKey& key, const node::shape::RoomShortfall& shortfall,
                               RoomLook& look, bool mayTakeRoom = true);
    void _takeRoomOfFartherTiles(const TileKey& key, const node::shape::RoomShortfall& shortfall);
    /// Lets farther tiles go for the tiles of `_roomToTake` that still wait for room.
    void _takeRoomLeftForFrameThread();

    /// Set while the layer chooses its tiles beside the frame thread, as a label layer does on the
    /// label thread: a tile of another layer that is let go takes its meshes from that layer's
    /// sub-layers, which the frame thread fills and draws meanwhile.
    bool _choosesBesideFrameThread = false;

    const std::shared_ptr<IShapeCollector> _collector;
    ContentTiles _contentTiles;

private:
    /// The tiles of the layer, as the view's cover table sees those that hold room.
    class RoomGiver final : public terrain::RoomHolder {
    public:
        explicit RoomGiver(Layer& layer) : _layer(layer) {}
        void forEachHeld(const Tile& tile) const override;
        void giveRoom(const TileKey& key) override { _layer._giveRoom(key); }

    private:
        Layer& _layer;
    };

    /// Lets go of the tile of `key` for a nearer one, and has it wait for its room.
    void _giveRoom(const TileKey& key);
    /// Says to the cover table of the terrain that the layer's tiles hold room there.
    void _holdRoom();
    void _leaveRoom();

    std::string _id;
    int _maxLevel = TerrainOption::kDeepestLevel;
    int _minLevel = 0;
    int _zOrder = 0;
    std::shared_ptr<physics::IBoundingVolume> _area;
    std::shared_ptr<ITerrain> _terrain;

    std::shared_ptr<content::IContentManager> _contentManager;
    ContentOption _contentOption;
    std::shared_ptr<terrain::TileUriFunc> _contentUriFunc;
    terrain::TileUriFuncData _tileUriFuncData;
    std::shared_ptr<ILayerPolicy> _policy;

    base::toolkit::MillisecondTimer _resetTimer;
    std::uint32_t _resetTime = 0;
    std::uint32_t _nextCheck = 0;  // On the reset timer.
    std::string _cacheKey;
    /// While a tile lacks room: the tile system's updates.
    base::event::Subscription _roomWatch;
    /// What the process's meshes, pictures and labels counted of shortages when the layer last
    /// looked.
    std::uint64_t _seenShortages = 0;
    /// A held tile that lacks room.
    struct WaitingForRoom {
        /// Its place in the order of asking again.
        RoomClaims::Place place;
        /// Its claim, while its answer is to come.
        std::weak_ptr<RoomClaims::Claim> claim;
        /// Whether it was asked for again with a claim: once its answer has come, it is looked for
        /// at once.
        bool wasAsked = false;
        /// When the layer last looked for its room.
        std::chrono::steady_clock::time_point lookedAt;
    };
    /// Each held tile that lacks room.
    std::map<TileKey, WaitingForRoom> _waitingForRoom;
    /// The keys of the tiles that lacked room as the layer came to hold them (`_noteHeld`): every
    /// held tile that lacks room is among them, and those that the layer no longer holds, or holds
    /// whole now, are dropped as it looks. Where the layers hold tens of thousands of tiles and a
    /// few thousand lack room, walking all that they held twice a frame took much of the frame.
    std::set<TileKey> _lacking;
    /// The tiles that could not be added, to be asked for again.
    std::set<TileKey> _leftOut;
    /// Whether a tile could not be added, nor its key kept in `_leftOut`, or was let go for a
    /// nearer one without its key kept in `_letGo`, for want of memory: then the policy asks for
    /// every tile that it lacks.
    bool _isLeftOutLost = false;
    /// A tile let go for a nearer one.
    struct LetGo {
        /// The room that it took, which it waits for.
        node::shape::RoomShortfall room;
        /// Whether it drew anything beside its labels: the indices of its cover, or meshes or
        /// pictures of its own. A tile of the base map holds its labels alone (its meshes lie in
        /// pages that others share) and draws its streets all the same.
        bool isDrawnWithoutLabels = false;
    };
    /// The tiles let go for nearer ones, to be asked for again once their room is back. One that
    /// drew anything beside its labels, whose labels the free room lacks, claims the rest of its
    /// room alone and is asked for again at once, to be read without them as a first reading that
    /// finds them full is: else the nearer tiles, which hold its labels for as long as the camera
    /// rests, would keep a layer's middle ground undrawn for their sake. One of labels alone waits
    /// for all its room, as without them it draws nothing.
    std::map<TileKey, LetGo> _letGo;
    /// The tiles let go for nearer ones and asked for again without their labels, each with the
    /// claim that its request took. Lacking labels, such a tile has no farther tile let go for
    /// them, so that the labels do not go from the horizon through it to the foreground; it waits
    /// for them in its turn, as a tile let go does. The mark ends once it is held whole, or once it
    /// is not held and its claim is gone (its request ended without it, or its policy removed it);
    /// a tile that stays held without its labels keeps it.
    std::map<TileKey, std::weak_ptr<RoomClaims::Claim>> _backWithoutLabels;
    /// When each tile that lacks room last had farther tiles let go for it.
    std::map<TileKey, std::chrono::steady_clock::time_point> _tookRoomAt;
    /// The tiles that lacked room as the layer chose beside the frame thread, and would have had
    /// farther tiles let go for them there.
    std::set<TileKey> _roomToTake;
    RoomGiver _roomGiver{*this};
    /// The terrain whose cover table the layer's tiles hold room in.
    std::weak_ptr<ITerrain> _roomTerrain;

    bool _collisionable = true;
    bool _visible = false;
    bool _enabled = false;
};

extern template class Layer<ILayer>;
extern template class Layer<IVyrLayer>;
extern template class Layer<IVyrSubLayer>;

/// Draws nothing and enters no collector. It holds a place among a scene's layers for the terrain
/// or the label manager.
class DummyLayer final : public Layer<ILayer> {
public:
    using Layer::extractVisibleShape;
    void extractVisibleShape(ShapeCollectorTable*) override {}
};

}  // namespace orvex::scene::layer
