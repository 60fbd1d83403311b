#pragma once

#include <memory>
#include <string>

#include "base/event/Subscription.h"
#include "scene/terrain/TerrainBase.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::scene::panorama {
class PanoramaInfo;
class PanoramaSphere;
}  // namespace orvex::scene::panorama

namespace orvex::scene::terrain {

class PanoramaSphereTileSystem;

enum class PanoramaTerrainEventType : std::uint32_t {
    /// The terrain has taken over a requested panorama; its tiles are not yet reset.
    PanoramaChanged = 0,
};

/// The ground of a panorama view: the sphere that the panorama is painted on and its tiles. It
/// switches to a requested panorama in the scene's next update. Frame thread only.
class PanoramaSphereTerrain final : public TerrainBase {
public:
    /// `radius` is that of the sphere; the geometry has its own.
    PanoramaSphereTerrain(int radius, std::shared_ptr<physics::IBoundingVolume> area,
                          view::IRenderView& view);
    ~PanoramaSphereTerrain() override;

    /// Builds the sphere's geometry, the traverser and the tile system.
    void initialize() override;
    void release() override;
    void update() override;
    math::Vector3d getTerrainCoordinate(const math::Rayd& ray) const override;
    /// Radians: how far the tile of `key` lies from where the camera looks, as its cover ranks the
    /// tiles (`CoverTable::rankPlaces`), so that the downloads of the tiles in view start with
    /// those at the middle of the screen; infinite for a tile that the panorama shown does not
    /// hold.
    double getGroundDistance(const TileKey& key) const override;

    /// Null before `initialize`.
    panorama::PanoramaSphere* getPanoramaSphere() const { return _sphere.get(); }

    /// Shows `info` from the next update on.
    void requestPanoramaUpdate(std::shared_ptr<panorama::PanoramaInfo> info);

    /// Moves the tiles to where the current panorama was taken.
    void correctTreePosition();

    /// "0" while there is none.
    const std::string& getPanoramaId() const;
    const std::string& getPrevPanoramaId() const;
    const std::shared_ptr<panorama::PanoramaInfo>& getCurrentPanoramaInfo() const {
        return _current;
    }
    const std::shared_ptr<panorama::PanoramaInfo>& getPrevPanoramaInfo() const { return _previous; }

private:
    /// Ranks the tiles of the panorama shown by how far each lies from where the camera looks: a
    /// tile of the level that the view shows by the angle between that look and its middle, one
    /// of another level (a stand-in) past all of those, the preview, which stands for the whole
    /// sphere, past every tile in view, and the tiles out of view past the preview, in the same
    /// order among themselves. Where the pictures lack room, what waits or gives its room to a
    /// nearer tile is then what the user sees least.
    void _rankPlaces();

    view::IRenderView& _view;
    base::event::Subscription _fovChanged;
    std::shared_ptr<PanoramaSphereTileSystem> _panoramaTiles;
    bool _panoramaUpdatePending = false;
    /// The panorama has switched, and its tree is yet to be built.
    bool _treePending = false;
    std::shared_ptr<panorama::PanoramaInfo> _requested;
    std::shared_ptr<panorama::PanoramaInfo> _current;
    std::shared_ptr<panorama::PanoramaInfo> _previous;
    std::shared_ptr<panorama::PanoramaSphere> _sphere;
};

}  // namespace orvex::scene::terrain

namespace orvex::scene::factory {

class PanoramaTerrainFactory {
public:
    /// A terrain whose area holds everything; the caller initialises it.
    static std::shared_ptr<terrain::PanoramaSphereTerrain> CreatePanoramaSphereTerrain(
        view::IRenderView& view);
};

}  // namespace orvex::scene::factory
