#pragma once

#include <map>
#include <unordered_map>
#include <vector>

#include "geometry/label/ILabelLayer.h"
#include "geometry/label/LabelFwd.h"
#include "scene/layer/VyrSubLayer.h"

namespace orvex::scene::layer {

/// A layer whose tiles are label containers. No pass draws it: the label manager asks it every
/// frame for the labels of the tiles that its policy chooses.
class LabelLayer final : public Layer<ILayer>, public geometry::label::ILabelLayer {
public:
    explicit LabelLayer(const view::IRenderView& view);

    void addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) override;

    /// The labels fade out, unless the camera has left them more than a level below.
    void removeShape(const TileKey& key) override;

    using Layer::extractVisibleShape;
    void extractVisibleShape(ShapeCollectorTable* table) override;
    bool canDrawUnheldShapes() const override { return false; }

    /// Chooses the tiles, perhaps on the label thread: the farther tiles of the view that a tile
    /// that lacks room would have let go are let go at the layer's next look on the frame thread.
    void extractVisibleLables(const geometry::label::PolicyTable& policies) override;
    void updateTerrainHeight(const TileKey& key) override;

private:
    std::weak_ptr<geometry::label::ILabelManager> _labelManager;  // It owns this layer in turn.
};

/// Gives the label manager the labels that travel as meshes in its parent's tiles.
class LabelSubLayer final : public VyrSubLayer, public geometry::label::ILabelLayer {
public:
    using VyrSubLayer::VyrSubLayer;

    VyrType getVyrType() const override { return VyrType::Label; }

    /// Ignores a mesh that is no label container.
    void addMesh(const TileKey& key, IShape* shape, IMesh* mesh) override;
    void removeMesh(const TileKey& key, IShape* shape) override;

    void extractVisibleShape(ShapeCollectorTable*) override {}
    void extractVisibleShape(IShapeCollector*) override {}
    bool claimVisibleShape(ShapeCollectorTable*) override { return false; }

    void extractVisibleLables(const geometry::label::PolicyTable& policies) override;

    /// Reaches the container of that tile that was added last.
    void updateTerrainHeight(const TileKey& key) override;

private:
    using Container = geometry::label::ILabelsContainer;

    std::unordered_map<const IShape*, std::vector<Container*>> _containersByShape;
    std::map<TileKey, Container*> _containersByKey;
};

}  // namespace orvex::scene::layer
