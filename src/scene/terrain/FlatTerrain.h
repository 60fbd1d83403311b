#pragma once

#include "scene/terrain/TerrainBase.h"

namespace orvex::scene::terrain {

/// The plane z = 0, covered by the quadtree that the option names.
class FlatTerrain : public TerrainBase {
public:
    FlatTerrain(std::shared_ptr<physics::IBoundingVolume> area, view::IRenderView& view);

    void initialize() override;

    /// The released tile system stays, empty, for those who still ask it.
    void release() override { _releaseTiles(); }
    void update() override;
    math::Vector3d getTerrainCoordinate(const math::Rayd& ray) const override;
    double getGroundDistance(const TileKey& key) const override;

protected:
    view::IRenderView& _view;

private:
    math::Vector3d _findReferencePosition() const;
    /// Tells the cover table which places the view selects, and how near each is.
    void _showPlaces();
    /// How far the nearest ground of `node` is from the camera's `eye`.
    static double _distanceOf(const ITileNode& node, const math::Vector3d& eye);
};

}  // namespace orvex::scene::terrain
