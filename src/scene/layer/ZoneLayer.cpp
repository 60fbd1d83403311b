#include "scene/layer/ZoneLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <string_view>

#include "base/io/PercentEncoding.h"
#include "common/Log.h"
#include "math/algebra/Quaternion.h"
#include "math/primitive/AxisAlignedBox2.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/chunk/IChunk.h"
#include "scene/ISceneManager.h"
#include "scene/layer/event/ZoneLayerEvent.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::scene::layer {

namespace {

using event::ZoneLayerEvent;
using event::ZoneLayerEventType;
using physics::chunk::ChunkTag;

constexpr math::Vector2d kUnscaled(1.0, 1.0);
constexpr std::string_view kGroundFloor = "1F";

/// What the zones are compared by: the squared distance of their box's centre from the camera's
/// ground point.
double distanceSquared(const math::Vector3d& ground, const math::Box3d& box) {
    return ground.distanceSquared(box.getCenter());
}

std::string defaultDetailOf(const std::vector<std::string>& details) {
    if (std::ranges::find(details, kGroundFloor) != details.end()) {
        return std::string(kGroundFloor);
    }
    return details.empty() ? std::string() : details.front();
}

/// The details that `text` lists between its "|", the first `ZoneLayer::kMaxDetailsPerZone` of
/// them, as the tokenizer gives them: empty ones are passed over. `leftOut` counts the rest.
std::vector<std::string> detailsOf(std::string_view text, std::size_t& leftOut) {
    std::vector<std::string> details;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('|', start), text.size());
        if (end > start) {
            if (details.size() < ZoneLayer::kMaxDetailsPerZone) {
                details.emplace_back(text.substr(start, end - start));
            } else {
                ++leftOut;
            }
        }
        start = end + 1;
    }
    return details;
}

/// No encoding keeps a server from resolving these two.
bool isDotSegment(std::string_view id) {
    return id == "." || id == "..";
}

}  // namespace

ZoneLayer::ZoneLayer(view::IRenderView& view)
    : _view(view),
      _zoneScales(view.getSceneManager()->getTerrain()->getOption().max_level + 1, kUnscaled) {}

void ZoneLayer::addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    const TileKey tileKey = key;  // The arguments may refer to the very entry that is replaced.
    if (_contentTiles.contains(tileKey)) {
        return;
    }
    VyrLayer::addShape(tileKey, shape);
    if (!_contentTiles.contains(tileKey)) {
        return;  // Left out, and said so.
    }
    try {
        std::size_t piecesLeftOut = 0;
        std::size_t detailsLeftOut = 0;
        for (const physics::IChunk* piece : _piecesToAdd(*shape, piecesLeftOut)) {
            detailsLeftOut += _addZonePiece(tileKey, *shape, *piece);
        }
        if (piecesLeftOut > 0 || detailsLeftOut > 0) {
            common::log2Error(common::kCoreTag,
                              "tile %d/%d/%d of layer %s may add %zu pieces of zones and a zone "
                              "may keep %zu details: %zu pieces and %zu details are left out",
                              tileKey.level, tileKey.row, tileKey.column, getId().c_str(),
                              kMaxPiecesPerTile, kMaxDetailsPerZone, piecesLeftOut, detailsLeftOut);
        }
    } catch (const std::exception& error) {
        // Its addition has been announced, so its removal is too.
        removeShape(tileKey);
        _reportShapeLeftOut(tileKey, error);
    }
}

std::vector<const physics::IChunk*> ZoneLayer::_piecesToAdd(const IShape& shape,
                                                            std::size_t& leftOut) const {
    struct Piece {
        const physics::IChunk* chunk;
        double distance;
        std::size_t order;
    };
    const ICamera& camera = *_view.getSceneManager()->getCamera();
    const math::Vector3d ground(camera.getAbsolutePosition().xy(), 0.0);
    std::vector<Piece> pieces;
    for (const auto& mesh : shape.getMeshes()) {
        for (const auto& chunk : mesh->getChunks()) {
            if (chunk->getTagInfo(ChunkTag::Type) != "zone") {
                continue;
            }
            const physics::IBoundingVolume& bound = *chunk->getBound();
            const math::Vector3d center =
                (bound.getMin() + bound.getMax()) * 0.5 * shape.getAbsoluteScale() +
                shape.getAbsolutePosition();
            // A piece without vertices, or of coordinates that are no numbers, is farthest.
            const double distance = ground.distanceSquared(center);
            pieces.push_back(
                {chunk.get(),
                 std::isnan(distance) ? std::numeric_limits<double>::infinity() : distance,
                 pieces.size()});
        }
    }
    if (pieces.size() > kMaxPiecesPerTile) {
        // Those past it that the user sees least go: the farthest from the camera.
        leftOut = pieces.size() - kMaxPiecesPerTile;
        const auto isNearer = [](const Piece& a, const Piece& b) {
            return a.distance < b.distance || (a.distance == b.distance && a.order < b.order);
        };
        std::ranges::nth_element(pieces, pieces.begin() + kMaxPiecesPerTile, isNearer);
        pieces.resize(kMaxPiecesPerTile);
        // Then in the tile's order, in which a zone's first piece that lists its details founds
        // it.
        std::ranges::sort(pieces, {}, &Piece::order);
    }
    std::vector<const physics::IChunk*> chunks;
    chunks.reserve(pieces.size());
    for (const Piece& piece : pieces) {
        chunks.push_back(piece.chunk);
    }
    return chunks;
}

void ZoneLayer::removeShape(const TileKey& key) {
    _removeZonePieces(key);
    VyrLayer::removeShape(key);
}

void ZoneLayer::_removeZonePieces(const TileKey& key) {
    if (const auto pieces = _piecesByTile.extract(key)) {
        for (const Zones::iterator zone : pieces.mapped()) {
            if (--zone->second.count == 0) {
                if (_nearestFrom && zone == _nearest) {
                    _nearestFrom.reset();
                }
                _zones.erase(zone);
            }
        }
    }
}

void ZoneLayer::setLastestDetailId(const std::string& zoneId, const std::string& detailId) {
    _latestDetails[zoneId] = detailId;
}

void ZoneLayer::setZoneScale(int level, const math::Vector2d& scale) {
    if (level >= 0 && level < std::ssize(_zoneScales)) {
        _zoneScales[level] = scale;
    }
}

void ZoneLayer::_doEnable() {
    VyrLayer::_doEnable();
    _currentZoneId.clear();
    _currentDetailId.clear();
    _postDraw = _view.subscribe(view::RenderViewEventType::PostDraw, this, &ZoneLayer::onPostDraw);
}

void ZoneLayer::_doDisable() {
    if (!_currentZoneId.empty()) {
        _dispatchRemovalEvent();
    }
    VyrLayer::_doDisable();
    _postDraw.reset();
}

void ZoneLayer::onPostDraw() {
    if (_zones.empty()) {
        if (!_currentZoneId.empty()) {
            _dispatchRemovalEvent();
        }
        return;
    }
    const auto& [id, zone] = *_nearestZone();
    if (!_isInView(zone)) {
        _dispatchRemovalEvent();
    } else if (id != _currentZoneId) {
        _dispatchChangeEvent(id, zone);
    }
}

/// Only a piece that lists the details can found a zone; any piece can add to one.
std::size_t ZoneLayer::_addZonePiece(const TileKey& key, const IShape& shape,
                                     const physics::IChunk& chunk) {
    // The inverted corners of a piece without vertices would stretch its zone over all space.
    const physics::IBoundingVolume& bound = *chunk.getBound();
    if (!(bound.getMin().x <= bound.getMax().x)) {
        return 0;
    }

    std::size_t detailsLeftOut = 0;
    auto zone = _zones.find(chunk.getId());
    if (zone == _zones.end()) {
        const std::string& details = chunk.getTagInfo(ChunkTag::ZoneInfo);
        if (details.empty()) {
            return 0;
        }
        std::vector<std::string> detailIds = detailsOf(details, detailsLeftOut);
        zone = _zones.try_emplace(chunk.getId()).first;
        zone->second.details = std::move(detailIds);
    }
    try {
        _piecesByTile[key].push_back(zone);
    } catch (...) {
        // A zone that no piece holds would be found, with nothing in its box.
        if (zone->second.count == 0) {
            _zones.erase(zone);
        }
        throw;
    }
    for (const math::Vector3d& corner : {bound.getMin(), bound.getMax()}) {
        zone->second.box.expand(corner * shape.getAbsoluteScale() + shape.getAbsolutePosition());
    }
    ++zone->second.count;
    _compareWithNearest(zone);
    return detailsLeftOut;
}

void ZoneLayer::_compareWithNearest(Zones::iterator zone) {
    if (!_nearestFrom) {
        return;
    }
    if (zone == _nearest) {
        _nearestFrom.reset();  // Its centre has moved, perhaps away.
        return;
    }
    // As the zones are looked through in the order of their ids, of two as near the first wins.
    const double distance = distanceSquared(*_nearestFrom, zone->second.box);
    const double nearest = distanceSquared(*_nearestFrom, _nearest->second.box);
    if (distance < nearest || (distance == nearest && zone->first < _nearest->first)) {
        _nearest = zone;
    }
}

ZoneLayer::Zones::const_iterator ZoneLayer::_nearestZone() {
    const ICamera& camera = *_view.getSceneManager()->getCamera();
    const math::Vector3d ground(camera.getAbsolutePosition().xy(), 0.0);
    // Exactly: where the camera has moved by the least step, another zone may be the nearest.
    if (!_nearestFrom || _nearestFrom->x != ground.x || _nearestFrom->y != ground.y) {
        _nearest = std::ranges::min_element(_zones, {}, [&](const Zones::value_type& entry) {
            return distanceSquared(ground, entry.second.box);
        });
        _nearestFrom = ground;
    }
    return _nearest;
}

bool ZoneLayer::_isInView(const ZoneInfo& zone) const {
    // Turned with the camera, the box's diagonal stays a diagonal on the screen.
    const math::Quaterniond& turn = _view.getSceneManager()->getCamera()->getAbsoluteOrientation();
    const math::Vector3d center = zone.box.getCenter();
    math::Box2d onScreen;
    for (const math::Vector3d& corner : {zone.box.min, zone.box.max}) {
        onScreen.expand(_view.project2d(turn * (corner - center) + center));
    }

    const auto& viewport = _view.getViewport().getRectangle();
    const math::Vector2d middle(viewport.width * 0.5, viewport.height * 0.5);
    const int level = _findTileSystem()->getCurrentLevel();
    const math::Vector2d reach =
        middle * (level < std::ssize(_zoneScales) ? _zoneScales[level] : kUnscaled);
    return onScreen.intersect(middle - reach, middle + reach);
}

void ZoneLayer::_dispatchChangeEvent(const std::string& zoneId, const ZoneInfo& zone) {
    _view.needDrawingAtNextFrame();  // The frame that has just been drawn shows the previous zone.
    _currentZoneId = zoneId;
    _currentDetailId =
        _latestDetails.try_emplace(zoneId, defaultDetailOf(zone.details)).first->second;

    ZoneLayerEvent event(this, ZoneLayerEventType::Changed);
    event.layerId = getId();
    event.zoneId = _currentZoneId;
    event.detailId = _currentDetailId;
    event.detailIds = zone.details;
    dispatch(event);
}

void ZoneLayer::_dispatchRemovalEvent() {
    if (!_currentZoneId.empty()) {
        _view.needDrawingAtNextFrame();  // Its detail is still on the screen.
    }
    ZoneLayerEvent event(this, ZoneLayerEventType::Removed);
    event.layerId = getId();
    event.zoneId = std::exchange(_currentZoneId, {});
    event.detailId = std::exchange(_currentDetailId, {});
    dispatch(event);
}

DetailZoneLayer::DetailZoneLayer(std::shared_ptr<ILayer> parent)
    : _parent(std::move(parent)),
      _zoneChanged(
          _parent->subscribe(ZoneLayerEventType::Changed, this, &DetailZoneLayer::onCreatingZone)),
      _zoneRemoved(_parent->subscribe(ZoneLayerEventType::Removed, this,
                                      &DetailZoneLayer::onRemovingZone)) {}

void DetailZoneLayer::setDetailZoneId(const std::string& zoneId, const std::string& detailId) {
    if (_active && zoneId == _zoneId) {
        _detailId = detailId;
        _reload();
    }
}

content::LoadingOption DetailZoneLayer::makeLoadingOption(const TileKey& key) const {
    content::LoadingOption option = VyrLayer::makeLoadingOption(key);
    option.uri = _makeUri(key);
    return option;
}

bool DetailZoneLayer::_isPolicyRunning() const {
    return _active && _hasSafeIds() && VyrLayer::_isPolicyRunning();
}

void DetailZoneLayer::onCreatingZone(const base::event::Event& event) {
    if (const auto* zone = dynamic_cast<const ZoneLayerEvent*>(&event)) {
        std::puts("DetailZoneLayer::onCreatingZone");
        _zoneId = zone->zoneId;
        _detailId = zone->detailId;
        _active = true;
        _reload();
    }
}

void DetailZoneLayer::onRemovingZone(const base::event::Event& event) {
    if (dynamic_cast<const ZoneLayerEvent*>(&event)) {
        std::puts("DetailZoneLayer::onRemovingZone");
        _active = false;
        setEnable(false);
    }
}

void DetailZoneLayer::_reload() {
    setEnable(false);
    setEnable(true);
}

bool DetailZoneLayer::_hasSafeIds() const {
    return !isDotSegment(_zoneId) && !isDotSegment(_detailId);
}

base::io::Uri DetailZoneLayer::_makeUri(const TileKey& key) const {
    const terrain::TileUriFuncData& data = getTileUriFuncData();
    if (data.templates.empty() || !_hasSafeIds()) {
        return terrain::placeholderTileUri();
    }
    // The two ids come from a tile's bytes, and must not be able to redirect the request.
    const std::pair<std::string_view, std::string> fields[] = {
        {"[y]", std::to_string(key.row)},
        {"[x]", std::to_string(key.column)},
        {"[z]", std::to_string(key.level)},
        {"[detail]", base::io::PercentEncode(_detailId)},
        {"[zone]", base::io::PercentEncode(_zoneId)},
    };
    std::string address = data.templates.front();
    for (const auto& [placeholder, value] : fields) {
        terrain::replacePlaceholder(address, placeholder, value, data.searchStart);
    }
    return base::io::Uri(address + data.suffix + getCacheKey());
}

}  // namespace orvex::scene::layer
