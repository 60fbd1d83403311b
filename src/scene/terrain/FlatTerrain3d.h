#pragma once

#include <unordered_map>

#include "scene/terrain/FlatTerrain.h"

namespace orvex::scene::layer {
class LayerEvent;
}

namespace orvex::scene::terrain {

/// A flat terrain with hills on it. The heights come from the tiles of its terrain layer, each a
/// regular grid of cells with two triangles.
class FlatTerrain3d final : public FlatTerrain {
public:
    FlatTerrain3d(std::shared_ptr<physics::IBoundingVolume> area, view::IRenderView& view);

    /// From the finest height tile at or above the camera's level.
    double getHeightAt(double x, double y) const override;
    double getHeightAt(const TileKey& key, double x, double y) const override;

    /// Picks what the terrain layer drew in the last frame, and falls back on the plane.
    math::Vector3d getTerrainCoordinate(const math::Rayd& ray) const override;

    /// Forgets the heights of the previous layer.
    void setTerrainLayer(const std::shared_ptr<ILayer>& layer) override;
    bool hasHeight() const override { return true; }

private:
    void onAddContent(const layer::LayerEvent& event);
    void onRemoveContent(const layer::LayerEvent& event);

    std::shared_ptr<physics::IPicker> _picker;
    std::unordered_map<TileKey, std::shared_ptr<IShape>> _heightTiles;
    base::event::Subscription _contentAdded;
    base::event::Subscription _contentRemoved;
};

}  // namespace orvex::scene::terrain
