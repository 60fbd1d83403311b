#pragma once

#include "scene/layer/Layer.h"

namespace orvex::scene::layer {

/// Raster tiles. It stretches each shape, whose geometry is a unit square, over its tile.
class WtmTerrain2dLayer final : public Layer<ILayer> {
public:
    WtmTerrain2dLayer();

    /// A key that has content keeps it, though `shape` is placed all the same.
    void addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) override;
};

/// Tiles of 3D models. It raises each tile's bound over its models, so that they are not culled
/// while their tops are in view, and announces what it gains and loses.
class QsmLayer final : public Layer<ILayer> {
public:
    QsmLayer();

    void addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) override;
    void removeShape(const TileKey& key) override;

private:
    void _raiseTile(const TileKey& key, const IShape& shape) const;
};

/// Content that lies on the terrain's own tiles. It comes with its policy, and takes no other.
class TerrainOverlayLayer final : public Layer<ILayer> {
public:
    TerrainOverlayLayer();

    void setLayerPolicy(const std::shared_ptr<ILayerPolicy>&) override {}
};

}  // namespace orvex::scene::layer
