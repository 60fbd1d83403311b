#include "scene/layer/Layer.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "base/toolkit/Clock.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "graphics/buffer/MeshMemory.h"
#include "image/LabelMemory.h"
#include "image/PictureMemory.h"
#include "physics/factory/BoundFactory.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/LayerEvent.h"
#include "scene/layer/TimeBucket.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/CoverTable.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/traverser/ShapeCollector.h"
#include "scene/traverser/ShapeCollectorTable.h"

namespace orvex::scene::layer {

template <class I>
Layer<I>::Layer() : Layer(std::make_shared<traverser::ShapeCollector>()) {}

template <class I>
Layer<I>::Layer(std::shared_ptr<IShapeCollector> collector)
    : _collector(std::move(collector)),
      _area(physics::factory::BoundFactory::CreateBoundingVolume(
          physics::bound::BoundType::AxisAlignedBox)),
      _policy(factory::LayerFactory::CreateEmptyLayerPolicy()) {
    _policy->setLayer(this);
}

template <class I>
Layer<I>::~Layer() {
    _leaveRoom();
}

template <class I>
void Layer<I>::unregistTerrain(const std::shared_ptr<ITerrain>&) {
    // In this order, or the policy would go on listening to a terrain that it cannot reach.
    setEnable(false);
    _roomWatch.reset();
    _waitingForRoom.clear();
    _leftOut.clear();
    _isLeftOutLost = false;
    _letGo.clear();
    _backWithoutLabels.clear();
    _tookRoomAt.clear();
    _roomToTake.clear();
    _leaveRoom();
    _terrain.reset();
}

template <class I>
void Layer<I>::addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    const TileKey tileKey = key;  // The arguments may refer to the very entry that is replaced.
    try {
        _putShape(tileKey, shape);
    } catch (const std::exception& error) {
        _reportShapeLeftOut(tileKey, error);
    }
}

template <class I>
void Layer<I>::_putShape(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    // The arguments may refer to the very entry that is replaced.
    ContentTiles::value_type tile(key, shape);
    removeShape(tile.first);
    if (tile.second) {
        _noteHeld(tile.first, *tile.second);
    }
    _contentTiles.insert(std::move(tile));
}

template <class I>
void Layer<I>::_noteHeld(const TileKey& key, const IShape& shape) {
    if (!shape.getShortfall().isWhole()) {
        _lacking.insert(key);
    }
}

template <class I>
void Layer<I>::_reportShapeLeftOut(const TileKey& key, const std::exception& error) {
    common::log2Error(common::kCoreTag, "tile %d/%d/%d of layer %s could not be shown: %s",
                      key.level, key.row, key.column, _id.c_str(), error.what());
    try {
        _leftOut.insert(key);
    } catch (const std::exception&) {
        // Not remembered by its key: the policy asks for every tile that the layer lacks.
        _isLeftOutLost = true;
    }
    if (_terrain) {
        _terrain->needUpdate();
    }
    if (_policy) {
        _policy->onShapeLeftOut(key);
    }
}

template <class I>
void Layer<I>::removeShape(const TileKey& key) {
    if (const auto tile = _contentTiles.find(key); tile != _contentTiles.end()) {
        _contentTiles.erase(tile);
    }
}

template <class I>
void Layer<I>::extractVisibleShape(ShapeCollectorTable* table) {
    _collector->reset();
    if (_enabled && _visible) {
        _checkResetTime();
        Layer::extractVisibleShape(_collector.get());
    }
    table->insert(_id, _collector);
}

template <class I>
void Layer<I>::extractVisibleShape(IShapeCollector* collector) {
    if (_policy) {
        _askAgainWhereRoomCameBack();
        _policy->extractVisibleShape(collector);
    }
}

template <class I>
void Layer<I>::_askAgainWhereRoomCameBack() {
    _askAgainWhereRoomCameBack(/*mayStopWatching=*/true);
}

template <class I>
void Layer<I>::_askAgainWhereRoomCameBack(bool mayStopWatching) {
    if (!_isPolicyRunning()) {
        return;
    }
    _holdRoom();
    if (!_choosesBesideFrameThread) {
        _takeRoomLeftForFrameThread();
    }
    // A tile kept on show only until what replaces it comes is not asked for again: it neither
    // waits for its turn nor has others let go for it. Where the view zooms through levels that
    // lack room, those are most of what the layer holds.
    // They come in the order of their keys, as the tiles that the layer holds do.
    std::vector<std::pair<TileKey, node::shape::RoomShortfall>> lacking;
    for (auto key = _lacking.begin(); key != _lacking.end();) {
        const auto tile = _contentTiles.find(*key);
        if (tile == _contentTiles.end() || tile->second->getShortfall().isWhole()) {
            key = _lacking.erase(key);
            continue;
        }
        if (_policy->asksAgainFor(*key)) {
            lacking.emplace_back(*key, tile->second->getShortfall());
        }
        ++key;
    }
    // A tile let go for a nearer one that its policy asked for meanwhile waits no more.
    std::erase_if(_letGo, [&](const auto& entry) { return _contentTiles.contains(entry.first); });
    std::erase_if(_waitingForRoom, [&](const auto& entry) {
        const auto tile = _contentTiles.find(entry.first);
        return tile == _contentTiles.end()
                   ? !_letGo.contains(entry.first)
                   : tile->second->getShortfall().isWhole() || !_policy->asksAgainFor(entry.first);
    });
    std::erase_if(_tookRoomAt,
                  [&](const auto& entry) { return !_waitingForRoom.contains(entry.first); });
    // A tile asked for again without its labels may take them from farther tiles once it is held
    // whole, or once it is gone.
    std::erase_if(_backWithoutLabels, [&](const auto& entry) {
        const auto tile = _contentTiles.find(entry.first);
        return tile == _contentTiles.end() ? entry.second.expired()
                                           : tile->second->getShortfall().isWhole();
    });
    // A tile left out whole is asked for again, once, by a policy that still wants it: should it
    // be left out again, it is remembered again. The policy may change what the layer holds. The
    // keys move back without allocating, as memory may be short still.
    for (std::set<TileKey> leftOut = std::exchange(_leftOut, {}); !leftOut.empty();) {
        auto entry = leftOut.extract(leftOut.begin());
        if (!_contentTiles.contains(entry.value())) {
            try {
                _policy->onRoomForShape(entry.value(), nullptr);
            } catch (const std::exception&) {
                _leftOut.insert(std::move(entry));  // It is asked for at a later update.
            }
        }
    }
    if (_isLeftOutLost) {
        try {
            _policy->askForEveryLackingTile();
            _isLeftOutLost = false;
        } catch (const std::exception&) {
            // Memory is short still: they are asked for at a later update.
        }
    }
    bool isShort = !_leftOut.empty() || _isLeftOutLost || !_letGo.empty() || !_roomToTake.empty();
    // The nearest ask first, and wait first where they begin to.
    if (_terrain && lacking.size() > 1) {
        const terrain::CoverTable& cover = _terrain->getCover();
        std::ranges::stable_sort(
            lacking, {}, [&](const auto& tile) { return cover.distanceOf(tile.first, this); });
    }
    // What the free room of the view lacks, no turn gives; it is judged once for all of them.
    RoomLook look;
    if (!lacking.empty() || !_letGo.empty()) {
        look.free =
            RoomClaims::process().freeFor(_terrain ? _terrain->getCover().getRoom() : nullptr);
    }
    // The policy may change what the layer holds, and a nearer tile have a farther one let go.
    for (const auto& [key, shortfall] : lacking) {
        if (_contentTiles.contains(key)) {
            isShort =
                !_askAgainIfRoomIsFree(key, shortfall, look, !_backWithoutLabels.contains(key)) ||
                isShort;
        }
    }
    // Those let go, which are farther, come back once their room is back; they take none. One that
    // draws without its labels comes back without them where they are not free.
    for (const auto& [key, letGo] : std::map(_letGo)) {
        const bool isWithoutLabels =
            letGo.isDrawnWithoutLabels && letGo.room.labelBytes > look.free.labelBytes;
        node::shape::RoomShortfall room = letGo.room;
        if (isWithoutLabels) {
            room.labelBytes = 0;
        }
        if (!_askAgainIfRoomIsFree(key, room, look, /*mayTakeRoom=*/false)) {
            isShort = true;
            continue;
        }
        _letGo.erase(key);
        // Marked only where a request took its claim: the mark ends with it.
        if (const auto waiting = _waitingForRoom.find(key); isWithoutLabels &&
                                                            waiting != _waitingForRoom.end() &&
                                                            !waiting->second.claim.expired()) {
            try {
                _backWithoutLabels.insert_or_assign(key, waiting->second.claim);
            } catch (const std::exception&) {
                // Not marked: lacking its labels, it may have farther tiles let go for them.
            }
        }
    }
    // A layer of any view that found no room, this one's or another's, has every view's memory
    // cache give back what was drawn longest ago.
    const std::uint64_t shortages = graphics::buffer::MeshMemory::process().shortages() +
                                    image::PictureMemory::process().shortages() +
                                    image::LabelMemory::process().shortages();
    const bool givesBack = std::exchange(_seenShortages, shortages) != shortages;
    if (givesBack && _contentManager) {
        // Only shapes hold meshes, pictures and labels; a document that went would cost its
        // download again and give nothing back.
        _contentManager->shrinkMemoryCache([](const base::object::IObject& kept) {
            return dynamic_cast<const node::shape::IShape*>(&kept) != nullptr;
        });
    }
    ITileSystem* tileSystem = isShort ? _findTileSystem() : nullptr;
    if (tileSystem) {
        if (!_roomWatch) {
            _roomWatch = tileSystem->subscribe(terrain::TileSystemEventType::Updated, this,
                                               &Layer::_onTileSystemUpdated);
        }
        _terrain->needUpdate();
    } else if (mayStopWatching) {
        _roomWatch.reset();
    }
}

template <class I>
bool Layer<I>::_askAgainIfRoomIsFree(const TileKey& key,
                                     const node::shape::RoomShortfall& shortfall, RoomLook& look,
                                     bool mayTakeRoom) {
    RoomClaims& claims = RoomClaims::process();
    const auto now = base::toolkit::Clock::SteadyNow();
    auto [waiting, isNew] = _waitingForRoom.try_emplace(key);
    WaitingForRoom& tile = waiting->second;
    if (!isNew) {
        if (!tile.claim.expired()) {
            return true;  // Asked for again already; its answer is to come.
        }
        // Once the answer of its last claim has come, what it lacks now is said at once.
        const bool isAnswered = std::exchange(tile.wasAsked, false);
        const bool isFree = shortfall.meshBytes <= look.free.meshBytes &&
                            shortfall.pictureBytes <= look.free.pictureBytes &&
                            shortfall.labelBytes <= look.free.labelBytes;
        const auto took = _tookRoomAt.find(key);
        const bool isTakeDue = mayTakeRoom && _terrain && took != _tookRoomAt.end() &&
                               now - took->second >= RoomClaims::kTurnKept;
        if (!isFree && !isAnswered && !isTakeDue && now - tile.lookedAt < kLookedForWhileShort) {
            // No turn gives it room that is not free: it waits for it to come back.
            if (!std::exchange(look.isShortageNoted, true)) {
                claims.noteShortageOf(shortfall,
                                      _terrain ? _terrain->getCover().getRoom() : nullptr);
            }
            return false;
        }
    }
    tile.lookedAt = now;
    // The tiles of one view go nearest first, by the distances of the places of its cover.
    RoomRank rank{.view = this};
    if (_terrain) {
        const terrain::CoverTable& cover = _terrain->getCover();
        rank = {.view = &cover, .distance = cover.distanceOf(key, this), .room = cover.getRoom()};
    }
    // A tile that memory was too short to give its place as it came has it made now.
    if (!tile.place) {
        tile.place = claims.wait(shortfall, rank);
    }
    const std::shared_ptr<RoomClaims::Claim> claim = claims.claim(tile.place, shortfall, rank);
    if (!claim) {
        if (mayTakeRoom && _terrain && !_choosesBesideFrameThread) {
            _takeRoomOfFartherTiles(key, shortfall);
        } else if (mayTakeRoom && _terrain) {
            try {
                _roomToTake.insert(key);
            } catch (const std::exception&) {
                // Not remembered: it has them let go at a later look of its own.
            }
        }
        return false;
    }
    _tookRoomAt.erase(key);
    tile.claim = claim;
    tile.wasAsked = true;
    const bool isAsked = _policy->onRoomForShape(key, claim);
    if (!isAsked || claim.use_count() == 1) {
        // Not wanted now, or already asked for by a request that holds no claim: it waits again
        // from the back, so as to hold up none of those behind it.
        _waitingForRoom.erase(key);
    }
    return true;
}

template <class I>
void Layer<I>::_takeRoomLeftForFrameThread() {
    // The layer may let go of its own tiles among them.
    for (const TileKey& key : std::exchange(_roomToTake, {})) {
        const auto tile = _contentTiles.find(key);
        const auto waiting = _waitingForRoom.find(key);
        if (_terrain && tile != _contentTiles.end() && waiting != _waitingForRoom.end() &&
            waiting->second.claim.expired() && !tile->second->getShortfall().isWhole() &&
            !_backWithoutLabels.contains(key)) {
            _takeRoomOfFartherTiles(key, tile->second->getShortfall());
        }
    }
}

template <class I>
void Layer<I>::_takeRoomOfFartherTiles(const TileKey& key,
                                       const node::shape::RoomShortfall& shortfall) {
    // Not for a turn, which room that comes back serves, but for room that others hold; and once
    // in a turn at most. These come first, as they cost little beside the cover's judgements.
    const node::shape::RoomShortfall lack =
        RoomClaims::process().lackOf(shortfall, _terrain->getCover().getRoom());
    if (lack.isWhole()) {
        return;
    }
    const auto now = base::toolkit::Clock::SteadyNow();
    if (const auto took = _tookRoomAt.find(key);
        took != _tookRoomAt.end() && now - took->second < RoomClaims::kTurnKept) {
        return;  // What was let go for it comes back as its holders go.
    }
    // A tile that waits at its place for the bounds of the view's cover would draw nothing with
    // the room that farther tiles may draw with: it takes none while it waits. Nor does one drawn
    // there without some of its meshes that would wait there once read whole: it would draw
    // nothing more.
    terrain::CoverTable& cover = _terrain->getCover();
    if (cover.waitingOf(this, key).wait == terrain::CoverTable::Wait::Place ||
        cover.waitsReadWhole(this, key)) {
        return;
    }
    _tookRoomAt[key] = now;
    // The layers that let go change what they hold, this one's waiting tiles among it.
    if (_terrain->getCover().giveRoomTo(this, key, lack)) {
        if (const auto waiting = _waitingForRoom.find(key); waiting != _waitingForRoom.end()) {
            RoomClaims::process().tookRoom(waiting->second.place);
        }
    }
}

template <class I>
void Layer<I>::RoomGiver::forEachHeld(const Tile& tile) const {
    for (const auto& [key, shape] : _layer._contentTiles) {
        if (const node::shape::RoomShortfall& held = shape->getHeld(); !held.isWhole()) {
            tile(key, held);
        }
    }
}

template <class I>
void Layer<I>::_giveRoom(const TileKey& key) {
    const auto tile = _contentTiles.find(key);
    if (tile == _contentTiles.end()) {
        return;
    }
    const node::shape::RoomShortfall& held = tile->second->getHeld();
    const node::shape::RoomShortfall& shortfall = tile->second->getShortfall();
    // What it holds says nothing of meshes in pages that others share: what it draws does.
    const bool isDrawnWithoutLabels =
        tile->second->getCover().indices > 0 || held.meshBytes > 0 || held.pictureBytes > 0;
    // What a tile that lacked room itself lacks is what reading it whole takes, what it holds
    // among it: it waits for the larger of the two, not for both.
    const node::shape::RoomShortfall room{
        .meshBytes = std::max(held.meshBytes, shortfall.meshBytes),
        .pictureBytes = std::max(held.pictureBytes, shortfall.pictureBytes),
        .labelBytes = std::max(held.labelBytes, shortfall.labelBytes)};
    common::log2Error(common::kCoreTag,
                      "tile %d/%d/%d of layer %s gives its room among the meshes, pictures and "
                      "labels of the process to a tile nearer to the camera; it is asked for "
                      "again once there is room",
                      key.level, key.row, key.column, _id.c_str());
    const base::io::Uri uri = makeLoadingOption(key).uri;
    _waitingForRoom.erase(key);
    _tookRoomAt.erase(key);
    try {
        _letGo.insert_or_assign(key,
                                LetGo{.room = room, .isDrawnWithoutLabels = isDrawnWithoutLabels});
    } catch (const std::exception&) {
        // Not remembered by its key: once memory is back, the policy asks for every tile that the
        // layer lacks, so that it comes back while the camera rests too.
        _isLeftOutLost = true;
    }
    if (_policy) {
        _policy->letGo(key);
    }
    removeShape(key);
    // Its room comes back once nothing holds it, the memory cache neither.
    if (_contentManager) {
        _contentManager->forgetMemoryCache(uri);
    }
    if (_terrain) {
        _terrain->needUpdate();
    }
}

template <class I>
void Layer<I>::_holdRoom() {
    if (!_terrain || _roomTerrain.lock() == _terrain) {
        return;
    }
    _leaveRoom();
    _terrain->getCover().holdRoom(this, _roomGiver);
    _roomTerrain = _terrain;
}

template <class I>
void Layer<I>::_leaveRoom() {
    if (const std::shared_ptr<ITerrain> terrain = _roomTerrain.lock()) {
        terrain->getCover().leaveRoom(this);
    }
    _roomTerrain.reset();
}

template <class I>
content::LoadingOption Layer<I>::makeLoadingOption(const TileKey& key) const {
    const bool hasAddresses = _contentUriFunc && *_contentUriFunc;
    // The nearest tiles of a view are downloaded first: what waits is its horizon.
    return {.uri = hasAddresses ? (*_contentUriFunc)(key, _cacheKey) : base::io::Uri(),
            .contentType = _contentOption.contentType,
            .priority = _contentOption.priority,
            .distance = _terrain ? _terrain->getGroundDistance(key) : 0,
            .tileKey = key,
            .layerId = _contentOption.cacheGroup,
            .diskCacheType = _contentOption.diskCache,
            .memoryCache = _contentOption.memoryCache};
}

template <class I>
void Layer<I>::setContentUriFunc(const std::shared_ptr<terrain::TileUriFunc>& function) {
    _contentUriFunc = function;
    this->dispatch(base::event::Event(this, LayerEventType::ContentUriChanged));
}

template <class I>
void Layer<I>::setResetTime(std::uint32_t milliseconds) {
    _resetTime = milliseconds;
    _makeCacheKey();
    _resetTimer.start();
}

template <class I>
void Layer<I>::reset() {
    if (_enabled) {
        _collector->reset();
    }
    if (_isPolicyRunning()) {
        _policy->reset();
    }
}

template <class I>
void Layer<I>::setLayerPolicy(const std::shared_ptr<ILayerPolicy>& policy) {
    if (_isPolicyRunning()) {
        _policy->disable();
    }
    _policy = policy;
    _policy->setLayer(this);
    if (_isPolicyRunning()) {
        _policy->enable();
    }
}

template <class I>
void Layer<I>::release() {
    setEnable(false);
    _roomWatch.reset();
    _waitingForRoom.clear();
    _leftOut.clear();
    _isLeftOutLost = false;
    _letGo.clear();
    _backWithoutLabels.clear();
    _tookRoomAt.clear();
    _roomToTake.clear();
    _leaveRoom();
    _contentManager.reset();
    _terrain.reset();
    _policy.reset();
}

template <class I>
void Layer<I>::setArea(const std::shared_ptr<physics::IBoundingVolume>& area) {
    _area->setMin(area->getMin());
    _area->setMax(area->getMax());
}

template <class I>
void Layer<I>::setEnable(bool enable) {
    if (std::exchange(_enabled, enable) == enable || !_terrain) {
        return;
    }
    if (enable) {
        _collector->reset();
        _doEnable();
    } else {
        _doDisable();
        _collector->clear();
    }
    this->dispatch(
        base::event::Event(this, enable ? LayerEventType::Enabled : LayerEventType::Disabled));
}

template <class I>
void Layer<I>::setCheckFrustum(bool check) {
    _collector->checkFrustum(check);
}

template <class I>
void Layer<I>::setCamera(const std::shared_ptr<const ICamera>& camera) {
    _collector->setCamera(camera);
}

template <class I>
void Layer<I>::_doEnable() {
    if (_isPolicyRunning()) {
        _policy->enable();
    }
}

template <class I>
void Layer<I>::_doDisable() {
    _roomWatch.reset();
    _waitingForRoom.clear();
    _leftOut.clear();
    _isLeftOutLost = false;
    _letGo.clear();
    _backWithoutLabels.clear();
    _tookRoomAt.clear();
    _roomToTake.clear();
    if (_policy) {
        _policy->disable();
    }
}

template <class I>
void Layer<I>::_checkResetTime() {
    if (_resetTime == 0 || _resetTimer.getElapsedTime() <= _nextCheck) {
        return;
    }
    _resetTimer.start();
    _makeCacheKey();
    reset();
}

template <class I>
void Layer<I>::_makeCacheKey() {
    if (_resetTime == 0) {
        _cacheKey.clear();
        return;
    }
    TimeBucket bucket = findTimeBucket(base::toolkit::WallTime::GetCurrentTime(), _resetTime);
    _cacheKey = std::move(bucket.name);
    _nextCheck = bucket.remainingMilliseconds.value_or(_nextCheck);
}

template <class I>
ITileSystem* Layer<I>::_findTileSystem() const {
    return _terrain ? _terrain->getTileSystem().get() : nullptr;
}

template <class I>
void Layer<I>::_dispatchContentEvent(LayerEventType type, TileKey key) {
    LayerEvent event(this, type);
    event.setKey(key);
    this->dispatch(event);
}

template class Layer<ILayer>;
template class Layer<IVyrLayer>;
template class Layer<IVyrSubLayer>;

}  // namespace orvex::scene::layer
