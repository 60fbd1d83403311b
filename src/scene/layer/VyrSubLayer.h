#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "scene/layer/Layer.h"

namespace orvex::scene::layer {

class VyrLayer;

/// Draws its meshes of the tiles that its parent chose at its last extraction, so it belongs after
/// the parent among the scene's layers. It loads nothing, and draws without being enabled.
/// Visible from the start.
class VyrSubLayer : public Layer<IVyrSubLayer> {
public:
    explicit VyrSubLayer(VyrLayer& parent);
    ~VyrSubLayer() override;

    /// Null once the parent is gone.
    IVyrLayer* getVyrLayer() const;
    VyrType getVyrType() const override { return VyrType::Vector; }

    /// Content comes only as meshes.
    void addShape(const TileKey&, const std::shared_ptr<IShape>&) override {}
    void removeShape(const TileKey&) override {}
    void addMesh(const TileKey& key, IShape* shape, IMesh* mesh) override;
    void removeMesh(const TileKey& key, IShape* shape) override;

    /// Enters nothing while hidden, or while the camera is above the parent's minimum level.
    void extractVisibleShape(ShapeCollectorTable* table) override;
    void extractVisibleShape(IShapeCollector* collector) override;

    /// Only claims once the parent has chosen in this frame; before, it reads the parent's last
    /// choice at once, as `extractVisibleShape` does.
    bool claimVisibleShape(ShapeCollectorTable* table) override;
    void fillVisibleShape() override;

protected:
    /// The tiles that the parent's policy chose, in drawing order.
    std::span<const std::shared_ptr<IShape>> _getChosenShapes() const;

private:
    friend class VyrLayer;

    /// Empties the collector, and enters it in `table` if it is to draw in this frame.
    bool _enter(ShapeCollectorTable* table);

    VyrLayer* _parent;
    std::unordered_map<const IShape*, std::vector<const IMesh*>> _meshesByShape;
};

/// Draws ground that has relief, and raises the tiles' bounds over it so that it is not culled.
class RasterMeshSubLayer final : public VyrSubLayer {
public:
    using VyrSubLayer::VyrSubLayer;

    void addMesh(const TileKey& key, IShape* shape, IMesh* mesh) override;
};

}  // namespace orvex::scene::layer
