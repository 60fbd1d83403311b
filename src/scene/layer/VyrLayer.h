#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "scene/layer/Layer.h"

namespace orvex::scene::layer {

class VyrSubLayer;

/// Holds vector tiles and has its policy choose the visible ones, but leaves the drawing to its
/// sub-layers. Under its own id it enters a stand-in for the ground, so that picks can hit it. Its
/// own collector records only the shapes chosen, for the sub-layers to read.
///
/// A mesh goes to the sub-layer whose id is its name when its tile is added; without one it is
/// never drawn. The layer and its sub-layers may be destroyed in any order. Visible from the start.
///
/// A tile whose lines and fills, or whose indices, would take its place past what the view's layers
/// may draw there together, or the view past the indices of a frame (`terrain::CoverTable`), is
/// held but gives its sub-layers nothing, with one error line, until its turn comes to be drawn,
/// which the layer looks for in each frame that it is drawn.
///
/// While the last tile that the layer was given waits so, a tile that it has not asked for yet
/// would most likely wait too, and be built for nothing: its policy asks for it only once its place
/// has room for a tile like the last that waited, in its turn among the tiles that wait there, with
/// what the tiles asked for and not yet come are expected to take counted too
/// (`CoverTable::claim`), and that room is expected for it until it comes. Of a level none of whose
/// tiles has come and waited since the last that was drawn as it came, one tile at a time is asked
/// for at once, to see what the tiles there draw, so that a view of many levels asks one of each
/// level once and not one after another for as long as its tiles wait; one whose place stays
/// full is asked for after `kAskedAtLatest` all the same,
/// the view drawing a frame for it then while the camera rests (`CoverTable::lookAgainBy`), as
/// it does for a tile put to ask for later outside a frame, which is looked at in the next;
/// and once a tile of the layer is drawn as it comes, the rest are asked for. A tile that comes
/// waits as before, if it must, and goes before those not asked for yet. One whose asking fails,
/// where memory runs short, keeps its turn and is asked for in a later frame, with one error line,
/// and `kAskedAtLatest` later at the latest. A waiting tile whose place has room again but where
/// memory runs short as it is drawn there waits on, and is looked at again `kAskedAtLatest` later,
/// the view drawing a frame for it then while the camera rests.
/// The town's layers never wait, and so ask at once.
class VyrLayer : public Layer<IVyrLayer> {
public:
    VyrLayer();
    ~VyrLayer() override;

    /// Does nothing if `key` has content already.
    void addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) override;
    void removeShape(const TileKey& key) override;

    /// Both give back what the layer's tiles took of their places first.
    void unregistTerrain(const std::shared_ptr<ITerrain>& terrain) override;
    void release() override;

    /// While the last tile that it was given had to wait for room at its place.
    bool asksLater(const TileKey& key) override;

    /// How long a tile is asked for later at most.
    static constexpr std::chrono::milliseconds kAskedAtLatest{4000};
    /// How long the room that a tile asked for later claims at its place is kept for it at most
    /// while it does not come.
    static constexpr std::chrono::milliseconds kClaimKept{10000};

    using Layer::extractVisibleShape;
    void extractVisibleShape(ShapeCollectorTable* table) override;
    bool canDrawUnheldShapes() const override { return false; }

    /// Whether the shapes that the collector holds were chosen in that frame of `table`.
    bool hasChosenFor(const ShapeCollectorTable& table) const;

    /// Applies to the present sub-layers too.
    void setCollisionable(bool collisionable) override;

    /// `subLayer` must have been made with this layer as its parent. It takes on this layer's
    /// levels. An id that is taken keeps its sub-layer.
    void addSubLayer(IVyrSubLayer* subLayer) override;

    /// The sub-layer gets no further meshes. It keeps those that it has until their tiles go.
    void removeSubLayer(const std::string& name) override;
    const SubLayerTable& getSubLayerTable() const override { return _subLayers; }
    const std::string& getLastVectorSubLayerId() const override { return _lastVectorSubLayerId; }

protected:
    void _doDisable() override;

private:
    friend class VyrSubLayer;

    void _withdrawMeshes(const TileKey& key, IShape* shape);
    /// Gives the sub-layers the meshes of the tile of `key`.
    void _handOutMeshes(const TileKey& key, const std::shared_ptr<IShape>& shape);
    /// The error line of a tile that waits to be drawn, which draws `more`.
    void _reportWaiting(const TileKey& key, const node::shape::PlaceCover& more) const;
    /// Whether the tile may be drawn at its place now; without a terrain it may.
    bool _admitAtPlace(const TileKey& key, const IShape& shape);
    /// Tells the cover table the level that the layer keeps in place of deeper ones, if any.
    void _sayKeptLevel();
    void _leavePlace(const TileKey& key);
    void _leaveEveryPlace(bool drawsWaiting = true);
    /// Hands out the meshes of each waiting tile whose turn has come; one that memory runs short
    /// for is looked at again in a later frame (`CoverTable::lookAgainBy`).
    void _drawWhereCoverCameBack();
    /// Has the policy ask for each tile asked for later whose turn has come, and gives back the
    /// room claimed for those that are no longer in view or did not come in time.
    void _askWhereCoverCameBack();
    /// Expects the room of a tile like the last at `key`, which is asked for now.
    void _expect(const TileKey& key, std::chrono::steady_clock::time_point now);
    /// Forgets the tiles asked for later and the room claimed for those asked for since.
    void _forgetAskingLater();
    void _forget(const VyrSubLayer* child);

    SubLayerTable _subLayers;
    std::vector<VyrSubLayer*> _children;  // All that point to this layer, in the table or not.
    std::shared_ptr<IShapeCollector> _placeholderCollector;
    std::string _lastVectorSubLayerId;
    std::uint64_t _chosenInFrame = 0;  ///< The frame of the table of the last extraction.
    std::set<TileKey> _waitingForCover;
    /// The tiles to be asked for once their places have room, by when they were to be asked for.
    std::map<TileKey, std::chrono::steady_clock::time_point> _askingLater;
    /// The tile asked for to see what the tiles of its level draw.
    std::optional<TileKey> _scout;
    /// The tiles asked for since they were asked for later, by when their room was claimed.
    std::map<TileKey, std::chrono::steady_clock::time_point> _claimedCover;
    /// What the last tile given with a cover drew, and whether it had to wait.
    node::shape::PlaceCover _lastCover;
    bool _lastWaited = false;
    /// The levels of which a tile given with a cover has waited since the last that was drawn as
    /// it came, one bit each.
    std::uint64_t _levelsSeenWaiting = 0;
    /// The terrain whose places the layer's tiles were counted in.
    std::shared_ptr<ITerrain> _coverTerrain;
};

}  // namespace orvex::scene::layer
