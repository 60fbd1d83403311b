#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "math/algebra/Vector2.h"
#include "math/primitive/AxisAlignedBox.h"
#include "scene/layer/IZoneLayer.h"
#include "scene/layer/VyrLayer.h"

namespace orvex::scene::layer {

/// A vector tile layer that also gathers the zones which its tiles carry. After every draw it
/// takes the zone nearest to the camera and, if that is on screen, announces it as the current one.
class ZoneLayer final : public VyrLayer, public IZoneLayer {
public:
    /// `view` must have its terrain, and outlive the layer's last draw.
    explicit ZoneLayer(view::IRenderView& view);

    void addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) override;
    void removeShape(const TileKey& key) override;

    void setLastestDetailId(const std::string& zoneId, const std::string& detailId) override;
    void setZoneScale(int level, const math::Vector2d& scale) override;

    /// The pieces of zones that one tile may add. A zone is a piece in each tile that it reaches,
    /// and the densest downtowns have a few hundred buildings of floors of their own (malls,
    /// stations, department stores, towers) in a tile of the levels that show them; a tile of
    /// many thousands would make the layer look through all of them each time that the camera
    /// moves. Past it, the pieces farthest from the camera are left out, with one line.
    static constexpr std::size_t kMaxPiecesPerTile = 1024;
    /// The details that a zone keeps: more floors than the tallest building has. A zone keeps its
    /// first ones, and the tile says how many it left out.
    static constexpr std::size_t kMaxDetailsPerZone = 256;

private:
    struct ZoneInfo {
        math::Box3d box;  // Grows with every piece that is loaded, and never shrinks.
        std::vector<std::string> details;
        int count = 0;  // Of the loaded chunks that are a piece of it.
    };
    using Zones = std::map<std::string, ZoneInfo>;

    void _doEnable() override;
    void _doDisable() override;
    void onPostDraw();

    /// The pieces of zones in `shape`, in its order: where it holds more than
    /// `kMaxPiecesPerTile`, those nearest to the camera's ground point, and `leftOut` counts the
    /// others.
    std::vector<const physics::IChunk*> _piecesToAdd(const IShape& shape,
                                                     std::size_t& leftOut) const;
    /// Gives the zone of `chunk` its piece; answers the details that the zone left out, if the
    /// piece founded it.
    std::size_t _addZonePiece(const TileKey& key, const IShape& shape,
                              const physics::IChunk& chunk);
    /// Takes back what the pieces of the tile under `key` gave their zones.
    void _removeZonePieces(const TileKey& key);
    /// The zone nearest to the camera's ground point, found again only where the camera has moved
    /// or the zone last found has gone or grown since.
    Zones::const_iterator _nearestZone();
    /// Makes `zone`, founded or grown, the nearest where it now lies nearer than the zone last
    /// found, and has the nearest found again where `zone` is that one, its centre having moved.
    void _compareWithNearest(Zones::iterator zone);
    bool _isInView(const ZoneInfo& zone) const;
    void _dispatchChangeEvent(const std::string& zoneId, const ZoneInfo& zone);
    void _dispatchRemovalEvent();

    view::IRenderView& _view;
    Zones _zones;
    std::map<TileKey, std::vector<Zones::iterator>> _piecesByTile;
    // The zone found nearest to the ground point `_nearestFrom`, which tiles that come and go keep
    // true from frame to frame; no ground point where it must be found again.
    Zones::iterator _nearest;
    std::optional<math::Vector3d> _nearestFrom;
    std::map<std::string, std::string> _latestDetails;
    std::vector<math::Vector2d> _zoneScales;  // By level.
    std::string _currentZoneId;
    std::string _currentDetailId;
    base::event::Subscription _postDraw;
};

/// Loads the tiles of the current detail of its parent's current zone, from addresses that have
/// the placeholders "[zone]" and "[detail]" as well. Without a zone it loads nothing.
class DetailZoneLayer final : public VyrLayer, public IDetailZoneLayer {
public:
    explicit DetailZoneLayer(std::shared_ptr<ILayer> parent);

    void setDetailZoneId(const std::string& zoneId, const std::string& detailId) override;
    content::LoadingOption makeLoadingOption(const TileKey& key) const override;

private:
    bool _isPolicyRunning() const override;
    void onCreatingZone(const base::event::Event& event);
    void onRemovingZone(const base::event::Event& event);

    void _reload();
    bool _hasSafeIds() const;
    base::io::Uri _makeUri(const TileKey& key) const;

    std::string _zoneId;
    std::string _detailId;
    bool _active = false;
    std::shared_ptr<ILayer> _parent;
    base::event::Subscription _zoneChanged;
    base::event::Subscription _zoneRemoved;
};

}  // namespace orvex::scene::layer
