#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "math/algebra/Vector3.h"
#include "panorama/scene/layer/PanoramaLayer.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::scene::terrain {
class PanoramaSphereTerrain;
}

namespace orvex::scene::layer {

/// The image tiles of levels 1 and 2. The tiles of the panorama being left stay drawn, below the
/// new ones, until the scene manager lets them go.
class PanoramaSphereTileLayer final : public PanoramaLayer {
public:
    static constexpr int kZOrder = 2000;
    using Shapes = std::array<ContentTiles, 3>;  ///< By level.

    explicit PanoramaSphereTileLayer(view::IRenderView& view);

    /// Takes the tile of the current panorama only, and gives it its place on the sphere.
    void addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) override;
    /// Takes the current panorama's tile of `key` out of both tables, as where it gives its room to
    /// a tile nearer to where the camera looks.
    void removeShape(const TileKey& key) override;

    /// The current panorama's tiles become the previous ones.
    void moveSpot();
    void removePrevShapes();
    const Shapes& getPrevShapes() const { return _prevShapes; }
    const Shapes& getCurrentShapes() const { return _currentShapes; }

private:
    /// What `addShape` does, which may throw: the tile is then left out whole.
    void _add(const TileKey& key, const std::shared_ptr<IShape>& shape);
    void _doEnable() override;
    void _doDisable() override;

    view::IRenderView& _view;
    Shapes _prevShapes;
    Shapes _currentShapes;
};

/// The whole picture of a panorama, shown first and under its tiles.
class PanoramaSpherePreviewLayer final : public PanoramaLayer {
public:
    static constexpr int kZOrder = 1000;
    using NodeShapes = std::unordered_map<std::shared_ptr<ITileNode>, std::shared_ptr<IShape>>;

    explicit PanoramaSpherePreviewLayer(view::IRenderView& view);

    /// Takes the preview of the current panorama only, and lets the previous panorama's go.
    void addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) override;
    /// Takes the preview held under `key` out of both tables, as where it gives its room to a tile.
    void removeShape(const TileKey& key) override;

    void removeShapes(const std::string& panoId);
    void removeShapeForPanoId(const TileKey& key, const std::string& panoId);
    /// Made empty for a panorama that has none.
    NodeShapes& getShapes(const std::string& panoId);

private:
    /// Takes the previews of `panoId` out of both tables, leaving its place in the second.
    void _removeShapesOf(NodeShapes& shapes, const std::string& panoId);
    /// What `addShape` does, which may throw: the tile is then left out whole.
    void _add(const TileKey& key, const std::shared_ptr<IShape>& shape);
    void _doEnable() override;
    void _doDisable() override;

    view::IRenderView& _view;
    std::unordered_map<std::string, NodeShapes> _shapesByPanorama;
};

/// The masks over the vehicle at the bottom of the picture, the same for every panorama that
/// needs them; the scene manager moves them along.
class PanoramaSphereMaskingLayer final : public PanoramaLayer {
public:
    static constexpr int kZOrder = 3000;

    explicit PanoramaSphereMaskingLayer(view::IRenderView& view);

    /// A mask is kept once; a second one for its key is ignored, unless what is held is the
    /// stand-in of a mask that found no room.
    void addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) override;
    /// Takes the mask of `key` out of both tables, as where it gives its room to a nearer tile.
    void removeShape(const TileKey& key) override;
    void removeShapes();
    const ContentTiles& getShapes() const { return _masks; }

    /// Moves every mask to a panorama, turned to its north, with bounds that turn along.
    void placeMasks(const std::string& panoId, const math::Vector3d& position, double north);

private:
    /// What `addShape` does, which may throw: the tile is then left out whole.
    void _add(const TileKey& key, const std::shared_ptr<IShape>& shape);
    void _doEnable() override;
    void _doDisable() override;

    view::IRenderView& _view;
    ContentTiles _masks;
};

}  // namespace orvex::scene::layer

namespace orvex::scene::factory {

class PanoramaLayerFactory {
public:
    static std::shared_ptr<layer::PanoramaSpherePreviewLayer> CreatePanoramaSpherePreviewLayer(
        view::IRenderView& view, const std::string& id);
    static std::shared_ptr<layer::PanoramaSphereTileLayer> CreatePanoramaSphereTileLayer(
        view::IRenderView& view, const std::string& id);
    static std::shared_ptr<layer::PanoramaSphereMaskingLayer> CreatePanoramaSphereMaskingLayer(
        view::IRenderView& view, const std::string& id);
};

}  // namespace orvex::scene::factory
