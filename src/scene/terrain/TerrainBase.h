#pragma once

#include "base/event/EventDispatcherBase.h"
#include "scene/terrain/CoverTable.h"
#include "scene/terrain/ITerrain.h"

namespace orvex::scene::terrain {

/// What every terrain keeps, and the answers of one that has no heights.
class TerrainBase : public base::event::EventDispatcherBase<ITerrain> {
public:
    /// Its area is all of space, and its terrain layer an empty one named "terrain".
    TerrainBase();

    void release() override {}
    double getHeightAt(double, double) const override { return 0.0; }
    double getHeightAt(const TileKey&, double, double) const override { return 0.0; }
    math::Vector3d getTerrainCoordinate(const math::Rayd&) const override { return {}; }
    const std::shared_ptr<ITileTraverser>& getTraverser() const override { return _traverser; }
    void setEnable(bool enable) override { _enabled = enable; }
    const std::shared_ptr<ITileSystem>& getTileSystem() const override { return _tileSystem; }
    void setOption(const TerrainOption& option) override;
    const TerrainOption& getOption() const override { return _option; }
    const std::shared_ptr<physics::IBoundingVolume>& getArea() const override { return _area; }
    const std::shared_ptr<ILayer>& getTerrainLayer() const override { return _terrainLayer; }
    void setTerrainLayer(const std::shared_ptr<ILayer>& layer) override { _terrainLayer = layer; }
    const math::Vector3d& getReferencePosition() const override { return _referencePosition; }
    void needUpdate() override { _updateNeeded = true; }
    bool isUpdate() const override { return _updateNeeded; }
    double getMaxHeight() const override;
    bool hasHeight() const override { return false; }
    CoverTable& getCover() override { return _cover; }
    const CoverTable& getCover() const { return _cover; }

protected:
    /// Where `ray` meets the plane z = 0; its origin if it runs parallel.
    static math::Vector3d _intersectGround(const math::Rayd& ray);

    /// Lets go of the terrain layer and the traverser, and releases the tile system.
    void _releaseTiles();

    std::shared_ptr<ITileTraverser> _traverser;
    std::shared_ptr<ITileSystem> _tileSystem;
    std::shared_ptr<physics::IBoundingVolume> _area;
    math::Vector3d _referencePosition;
    bool _enabled = false;
    bool _updateNeeded = false;

private:
    TerrainOption _option;
    std::shared_ptr<ILayer> _terrainLayer;
    CoverTable _cover;
};

/// The terrain of a view that has not been configured. It has no tiles.
class DefaultTerrain final : public TerrainBase {
public:
    void initialize() override;
    void update() override {}

    /// Only lets go of the terrain layer, which holds the terrain in turn.
    void release() override { setTerrainLayer(nullptr); }
};

}  // namespace orvex::scene::terrain
