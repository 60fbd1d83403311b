#pragma once

#include <memory>

#include "base/event/IEventDispatcher.h"
#include "math/Fwd.h"
#include "physics/PhysicsFwd.h"
#include "scene/SceneFwd.h"
#include "scene/TileKey.h"
#include "scene/terrain/TerrainOption.h"

namespace orvex::scene::terrain {

class CoverTable;

/// The ground of a scene. It owns the tile system and the traverser, and answers where the ground
/// is. Owned by the scene manager. Frame thread only.
class ITerrain : public base::event::IEventDispatcher {
public:
    /// Makes the tile system and the traverser, from the option.
    virtual void initialize() = 0;
    virtual void release() = 0;

    /// Brings the tile tree in step with the camera, if `needUpdate` was called since last time.
    virtual void update() = 0;

    /// The height of the ground at a world position; 0 where there is no data.
    virtual double getHeightAt(double x, double y) const = 0;

    /// The same, from the height tile of `key` only.
    virtual double getHeightAt(const TileKey& key, double x, double y) const = 0;

    /// Where `ray` meets the ground, also behind its origin; its origin if it runs parallel.
    virtual math::Vector3d getTerrainCoordinate(const math::Rayd& ray) const = 0;

    virtual const std::shared_ptr<ITileTraverser>& getTraverser() const = 0;
    virtual void setEnable(bool enable) = 0;
    virtual const std::shared_ptr<ITileSystem>& getTileSystem() const = 0;

    /// Takes `option`, with its levels clamped to 0 <= minimum <= maximum <= 24.
    virtual void setOption(const TerrainOption& option) = 0;
    virtual const TerrainOption& getOption() const = 0;

    /// Where the camera may be. Its top is the camera's height at the minimum level.
    virtual const std::shared_ptr<physics::IBoundingVolume>& getArea() const = 0;

    /// The layer that stands for the ground, and whose tiles carry the heights. May be null.
    virtual const std::shared_ptr<ILayer>& getTerrainLayer() const = 0;
    virtual void setTerrainLayer(const std::shared_ptr<ILayer>& layer) = 0;

    /// The point on the ground around which tiles are finest.
    virtual const math::Vector3d& getReferencePosition() const = 0;
    virtual void needUpdate() = 0;
    virtual bool isUpdate() const = 0;
    virtual double getMaxHeight() const = 0;

    /// What the layers' tiles cover of each place, which the layers share.
    virtual CoverTable& getCover() = 0;

    /// How far the ground of the tile of `key` is from the camera now, as the cover ranks places
    /// (`CoverTable::showPlaces`); infinite for a tile that the terrain's tree does not hold, and 0
    /// from a terrain that places no tiles on a ground.
    virtual double getGroundDistance(const TileKey&) const { return 0; }
    virtual bool hasHeight() const = 0;
};

}  // namespace orvex::scene::terrain
