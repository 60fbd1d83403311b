#include "scene/layer/VyrLayer.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "base/toolkit/Clock.h"
#include "common/Log.h"
#include "physics/factory/PhysicsFactory.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/layer/VyrSubLayer.h"
#include "scene/layer/policy/ILayerPolicy.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/CoverTable.h"
#include "scene/terrain/ITerrain.h"
#include "scene/traverser/ShapeCollector.h"
#include "scene/traverser/ShapeCollectorTable.h"

namespace orvex::scene::layer {

namespace {

/// Collects one shape that has nothing to draw, and that a ray hits where it meets the ground.
std::shared_ptr<IShapeCollector> makePlaceholderCollector() {
    using factory::ShapeFactory;
    const auto mesh = ShapeFactory::CreateMesh();
    mesh->addRenderable(ShapeFactory::CreateRenderable());
    mesh->addChunk(ShapeFactory::CreateChunk(physics::bound::BoundType::Largest));
    mesh->setPhysicsModel(physics::factory::PhysicsFactory::CreateXYPlaneModel());
    const auto shape = ShapeFactory::CreateShape();
    shape->addMesh(mesh);

    auto collector = std::make_shared<traverser::ShapeCollector>();
    mesh->extractRenderable(collector.get());
    collector->addShapes(shape);
    return collector;
}

/// The bit of `level` among the levels seen waiting; the deepest levels share the last.
std::uint64_t levelBit(int level) {
    return std::uint64_t{1} << std::clamp(level, 0, 63);
}

}  // namespace

VyrLayer::VyrLayer()
    : Layer(std::make_shared<traverser::ChosenShapeCollector>()),
      _placeholderCollector(makePlaceholderCollector()) {
    setVisible(true);
    setCheckFrustum(false);
}

VyrLayer::~VyrLayer() {
    _leaveEveryPlace(/*drawsWaiting=*/false);
    for (const auto& [key, shape] : _contentTiles) {
        _withdrawMeshes(key, shape.get());
    }
    for (VyrSubLayer* child : _children) {
        child->_parent = nullptr;
    }
}

void VyrLayer::addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    bool isAdded = false;
    try {
        if (_contentTiles.contains(key)) {
            return;
        }
        _noteHeld(key, *shape);
        _contentTiles.emplace(key, shape);
        isAdded = true;
        _askingLater.erase(key);  // Its turn at its place is kept.
        if (_claimedCover.erase(key) > 0) {
            // What it was thought to draw gives way to what it draws.
            _coverTerrain->getCover().leave(this, key);
        }
        if (_scout == key) {
            _scout.reset();
        }
        const bool isDrawn = _admitAtPlace(key, *shape);
        if (const node::shape::PlaceCover& cover = shape->getCover();
            cover.times > 0 || cover.indices > 0) {
            _lastCover = cover;
            _lastWaited = !isDrawn;
            _levelsSeenWaiting = isDrawn ? 0 : _levelsSeenWaiting | levelBit(key.level);
        }
        if (isDrawn) {
            _handOutMeshes(key, shape);
        } else {
            _waitingForCover.insert(key);
            _reportWaiting(key, shape->getCover());
        }
        _dispatchContentEvent(LayerEventType::ContentAdded, key);
    } catch (const std::exception& error) {
        // Where memory runs short, the tile is taken away whole and the layer draws without it.
        if (isAdded) {
            _withdrawMeshes(key, shape.get());
            for (const auto& [name, subLayer] : _subLayers) {
                subLayer->removeShape(key);
            }
            _leavePlace(key);
            _contentTiles.erase(key);
        }
        _reportShapeLeftOut(key, error);
    }
}

void VyrLayer::_reportWaiting(const TileKey& key, const node::shape::PlaceCover& more) const {
    using Wait = terrain::CoverTable::Wait;
    const terrain::CoverTable& table = _coverTerrain->getCover();
    const terrain::CoverTable::Waiting waiting = table.waitingOf(this, key);
    switch (waiting.wait) {
        case Wait::None:
            return;
        case Wait::Turn:
            common::log2Error(
                common::kCoreTag,
                "tile %d/%d/%d of layer %s waits for its turn to be drawn: it fits, "
                "and a tile nearer to the camera, or one that has waited longer, goes "
                "first",
                key.level, key.row, key.column, getId().c_str());
            return;
        case Wait::Frame:
            common::log2Error(
                common::kCoreTag,
                "tile %d/%d/%d of layer %s waits to be drawn: the view's layers draw %llu "
                "indices together beside the largest tile of each place (all of a place that "
                "draws more than %llu beside it), and with its %llu more they would draw %llu, "
                "past the %llu that a frame may take",
                key.level, key.row, key.column, getId().c_str(),
                static_cast<unsigned long long>(table.countedIndices()),
                static_cast<unsigned long long>(terrain::kFrameIndicesPerPlace),
                static_cast<unsigned long long>(more.indices),
                static_cast<unsigned long long>(waiting.frame),
                static_cast<unsigned long long>(table.frameIndices()));
            return;
        case Wait::Place:
            break;
    }
    const TileKey& at = waiting.place;
    const std::string place = at == key ? std::string("its place")
                                        : "the place " + std::to_string(at.level) + "/" +
                                              std::to_string(at.row) + "/" +
                                              std::to_string(at.column) + " below it";
    // Only what passes its bound is named.
    if (waiting.covered.times + waiting.more.times > terrain::kMaxViewCover) {
        common::log2Error(common::kCoreTag,
                          "tile %d/%d/%d of layer %s waits to be drawn: the view's layers cover "
                          "%s %.1f times, and its %.1f times more would pass the %.0f times "
                          "that a place may take",
                          key.level, key.row, key.column, getId().c_str(), place.c_str(),
                          waiting.covered.times, waiting.more.times, terrain::kMaxViewCover);
    }
    if (waiting.covered.lines + waiting.more.lines > terrain::kMaxViewLineCover) {
        common::log2Error(common::kCoreTag,
                          "tile %d/%d/%d of layer %s waits to be drawn: the lines of the view's "
                          "layers cover %s %.1f times, and its lines' %.1f times more would pass "
                          "the %.0f times that a place's lines may take",
                          key.level, key.row, key.column, getId().c_str(), place.c_str(),
                          waiting.covered.lines, waiting.more.lines, terrain::kMaxViewLineCover);
    }
    if (waiting.covered.indices + waiting.more.indices - waiting.largest >
        terrain::kMaxViewIndices) {
        common::log2Error(common::kCoreTag,
                          "tile %d/%d/%d of layer %s waits to be drawn: the view's layers draw "
                          "%llu indices at %s, and its %llu more would pass the %llu that a "
                          "place may take beside its largest tile",
                          key.level, key.row, key.column, getId().c_str(),
                          static_cast<unsigned long long>(waiting.covered.indices), place.c_str(),
                          static_cast<unsigned long long>(waiting.more.indices),
                          static_cast<unsigned long long>(terrain::kMaxViewIndices));
    }
}

void VyrLayer::_handOutMeshes(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    for (const auto& mesh : shape->getMeshes()) {
        if (const auto found = _subLayers.find(mesh->getName()); found != _subLayers.end()) {
            found->second->addMesh(key, shape.get(), mesh.get());
            found->second->addShape(key, shape);
        }
    }
}

void VyrLayer::removeShape(const TileKey& key) {
    if (const auto tile = _contentTiles.extract(key)) {
        _withdrawMeshes(tile.key(), tile.mapped().get());
        _leavePlace(tile.key());
        _dispatchContentEvent(LayerEventType::ContentRemoved, tile.key());
    }
}

void VyrLayer::unregistTerrain(const std::shared_ptr<ITerrain>& terrain) {
    _leaveEveryPlace();
    Layer::unregistTerrain(terrain);
}

void VyrLayer::release() {
    _leaveEveryPlace();
    Layer::release();
}

bool VyrLayer::_admitAtPlace(const TileKey& key, const IShape& shape) {
    const std::shared_ptr<ITerrain>& terrain = getTerrain();
    if (!terrain) {
        return true;
    }
    if (_coverTerrain != terrain) {
        // Counted in a terrain of before, which the layer left.
        _leaveEveryPlace();
        _coverTerrain = terrain;
    }
    _sayKeptLevel();
    return _coverTerrain->getCover().admit(this, key, shape.getCover());
}

void VyrLayer::_sayKeptLevel() {
    // Its tiles of its greatest level stand for the deeper places under them, which it does not
    // draw, and are as near as they are.
    const auto& policy = getPolicy();
    _coverTerrain->getCover().keepLevel(this, policy && policy->getOption().keepMaxLevel
                                                  ? std::optional(getMaxLevel())
                                                  : std::nullopt);
}

void VyrLayer::_leavePlace(const TileKey& key) {
    _waitingForCover.erase(key);
    if (_coverTerrain) {
        _coverTerrain->getCover().leave(this, key);
    }
}

void VyrLayer::_leaveEveryPlace(bool drawsWaiting) {
    _forgetAskingLater();
    _lastWaited = false;
    if (_coverTerrain) {
        for (const auto& [key, shape] : _contentTiles) {
            _coverTerrain->getCover().leave(this, key);
        }
        _coverTerrain->getCover().keepLevel(this, std::nullopt);
    }
    _coverTerrain.reset();
    // What waited is drawn as a layer without a terrain draws, should it be drawn again.
    for (const TileKey& key : std::exchange(_waitingForCover, {})) {
        if (!drawsWaiting) {
            break;
        }
        if (const auto tile = _contentTiles.find(key); tile != _contentTiles.end()) {
            try {
                _handOutMeshes(key, tile->second);
            } catch (const std::exception& error) {
                _withdrawMeshes(key, tile->second.get());
                _reportShapeLeftOut(key, error);
            }
        }
    }
}

void VyrLayer::_drawWhereCoverCameBack() {
    if (!_coverTerrain) {
        return;
    }
    _sayKeptLevel();
    // Those that gave their room to nearer tiles wait in their turn.
    for (const TileKey& key : _coverTerrain->getCover().takeDisplaced(this)) {
        if (const auto tile = _contentTiles.find(key); tile != _contentTiles.end()) {
            _withdrawMeshes(key, tile->second.get());
            _waitingForCover.insert(key);
        }
    }
    for (auto key = _waitingForCover.begin(); key != _waitingForCover.end();) {
        const auto tile = _contentTiles.find(*key);
        if (tile == _contentTiles.end()) {
            key = _waitingForCover.erase(key);
            continue;
        }
        try {
            if (_coverTerrain->getCover().admit(this, *key, tile->second->getCover())) {
                _handOutMeshes(*key, tile->second);
                key = _waitingForCover.erase(key);
                continue;
            }
        } catch (const std::exception&) {
            // Where memory runs short, the tile waits on, as it was, and is looked at again in a
            // later frame, which nothing else may come to draw while the camera rests: its place
            // has no waiter now, so no tile that goes from it makes its turn due.
            _withdrawMeshes(*key, tile->second.get());
            _coverTerrain->getCover().leave(this, *key);
            _coverTerrain->getCover().lookAgainBy(base::toolkit::Clock::SteadyNow() +
                                                  kAskedAtLatest);
        }
        ++key;
    }
}

bool VyrLayer::asksLater(const TileKey& key) {
    if (!_coverTerrain || _coverTerrain != getTerrain()) {
        return false;
    }
    const auto now = base::toolkit::Clock::SteadyNow();
    if (_lastWaited) {
        // It is looked at in a frame (`_askWhereCoverCameBack`), which one put to ask for later
        // outside a frame, as memory that was short passes while the camera rests, has the view
        // draw for it.
        if (_askingLater.try_emplace(key, now).second) {
            _coverTerrain->getCover().lookAgainBy(now);
        }
        return true;
    }
    _expect(key, now);
    return false;
}

void VyrLayer::_expect(const TileKey& key, std::chrono::steady_clock::time_point now) {
    // The room that it is likely to take is expected for it, so that no tile that waits to be
    // asked for is asked for into that room. Where memory runs short, the asking fails as its
    // request would.
    if (_lastCover.times <= 0 && _lastCover.indices == 0) {
        return;
    }
    _claimedCover.emplace(key, now);
    try {
        _coverTerrain->getCover().expect(this, key, _lastCover);
    } catch (...) {
        _claimedCover.erase(key);
        _coverTerrain->getCover().leave(this, key);
        throw;
    }
}

void VyrLayer::_askWhereCoverCameBack() {
    if (_askingLater.empty() && _claimedCover.empty()) {
        return;
    }
    // A tile whose node split or merged as the camera moved is no longer asked for: its policy
    // cancelled it, and what was kept for it goes.
    const auto& policy = getPolicy();
    const auto isInView = [&policy](const TileKey& key) {
        return policy && policy->wantsInView(key);
    };
    terrain::CoverTable& table = _coverTerrain->getCover();
    const auto now = base::toolkit::Clock::SteadyNow();
    for (auto claim = _claimedCover.begin(); claim != _claimedCover.end();) {
        if (isInView(claim->first) && now - claim->second <= kClaimKept) {
            ++claim;
        } else {
            table.leave(this, claim->first);
            claim = _claimedCover.erase(claim);
        }
    }
    if (_scout && !isInView(*_scout)) {
        _scout.reset();
    }
    // The nearest first: the tile asked for to see what its level draws is the foreground's, and
    // room that one claim finds goes to the nearest that it would take.
    std::vector<std::pair<double, TileKey>> order;
    try {
        order.reserve(_askingLater.size());
    } catch (const std::exception&) {
        // Where memory runs short, they are asked for in a later frame.
        table.lookAgainBy(now + kAskedAtLatest);
        return;
    }
    for (const auto& [key, since] : _askingLater) {
        order.emplace_back(table.distanceOf(key, this), key);
    }
    std::ranges::sort(order);
    for (const auto& [distance, key] : order) {
        const auto tile = _askingLater.find(key);
        if (tile == _askingLater.end()) {
            continue;  // Answered at once, as another was asked for.
        }
        const auto since = tile->second;
        if (!isInView(key)) {
            table.leave(this, key);
            _askingLater.erase(tile);
            continue;
        }
        // One tile of a level other than that of the last that waited is asked for to see what
        // the tiles of its level draw; the rest wait for room like the last that waited.
        const bool sees = _lastWaited && !_scout && (_levelsSeenWaiting & levelBit(key.level)) == 0;
        try {
            const bool isClaimed = _lastWaited && !sees && table.claim(this, key, _lastCover);
            if (_lastWaited && !sees && !isClaimed && now - since < kAskedAtLatest) {
                table.lookAgainBy(since + kAskedAtLatest);
                continue;
            }
            if (isClaimed) {
                _claimedCover.emplace(key, now);
            } else {
                // Its turn goes: it waits as it comes, if it must.
                table.leave(this, key);
                if (!_lastWaited) {
                    _expect(key, now);
                }
            }
        } catch (const std::exception&) {
            // Where memory runs short, it is asked for later still.
            table.leave(this, key);
            table.lookAgainBy(now + kAskedAtLatest);
            continue;
        }
        // A tile that the content manager answers at once is added, and taken out of the tiles
        // asked for later, before the policy returns.
        if (sees) {
            _scout = key;
        }
        bool isAsked = false;
        try {
            isAsked = getPolicy()->askNow(key);
        } catch (const std::exception& error) {
            // Where memory runs short, it keeps its turn and is asked for in a later frame.
            common::log2Error(common::kCoreTag,
                              "tile %d/%d/%d of layer %s is asked for again later: %s", key.level,
                              key.row, key.column, getId().c_str(), error.what());
            _claimedCover.erase(key);
            table.leave(this, key);
            table.lookAgainBy(now + kAskedAtLatest);
            if (_scout == key) {
                _scout.reset();
            }
            continue;
        }
        _askingLater.erase(key);
        if (!isAsked) {
            if (_claimedCover.erase(key) > 0) {
                table.leave(this, key);
            }
            if (_scout == key) {
                _scout.reset();
            }
        }
    }
}

void VyrLayer::_forgetAskingLater() {
    if (_coverTerrain) {
        for (const auto& [key, tile] : _askingLater) {
            _coverTerrain->getCover().leave(this, key);
        }
        for (const auto& [key, since] : _claimedCover) {
            _coverTerrain->getCover().leave(this, key);
        }
    }
    _askingLater.clear();
    _claimedCover.clear();
    _scout.reset();
    _levelsSeenWaiting = 0;
}

void VyrLayer::_doDisable() {
    Layer::_doDisable();
    _forgetAskingLater();
}

void VyrLayer::extractVisibleShape(ShapeCollectorTable* table) {
    _chosenInFrame = table->getFrame();
    _collector->reset();
    if (getEnable() && getVisible()) {
        _checkResetTime();
        _drawWhereCoverCameBack();
        _askWhereCoverCameBack();
        extractVisibleShape(_collector.get());
        _checkResetTime();
        table->insert(getId(), _placeholderCollector);
    }
}

bool VyrLayer::hasChosenFor(const ShapeCollectorTable& table) const {
    return _chosenInFrame == table.getFrame();
}

void VyrLayer::setCollisionable(bool collisionable) {
    Layer::setCollisionable(collisionable);
    for (const auto& [name, subLayer] : _subLayers) {
        subLayer->setCollisionable(collisionable);
    }
}

void VyrLayer::addSubLayer(IVyrSubLayer* subLayer) {
    _subLayers.try_emplace(subLayer->getId(), subLayer);
    subLayer->setMinLevel(getMinLevel());
    subLayer->setMaxLevel(getMaxLevel());
    if (subLayer->getVyrType() == VyrType::Vector) {
        _lastVectorSubLayerId = subLayer->getId();
    }
}

void VyrLayer::removeSubLayer(const std::string& name) {
    if (const auto found = _subLayers.find(name); found != _subLayers.end()) {
        _subLayers.erase(found);
    }
}

void VyrLayer::_withdrawMeshes(const TileKey& key, IShape* shape) {
    for (VyrSubLayer* child : _children) {
        child->removeMesh(key, shape);
    }
}

void VyrLayer::_forget(const VyrSubLayer* child) {
    std::erase(_children, child);
    std::erase_if(_subLayers, [child](const auto& entry) { return entry.second == child; });
}

}  // namespace orvex::scene::layer
