#pragma once

#include <utility>

#include "geometry/label/ILabelsContainer.h"

namespace orvex::scene {

/// Implements `ILabelsContainer` over a `Labels` record, which may be null: the part of a tile
/// or a mesh that carries labels.
class LabelsContainerBase : public geometry::label::ILabelsContainer {
public:
    explicit LabelsContainerBase(std::shared_ptr<geometry::label::Labels> labels)
        : _labels(std::move(labels)) {}

    void extractVisibleLables(const geometry::label::PolicyTable& policies) const override;
    void extractExitLables(const geometry::label::PolicyTable& policies) const override;
    void updateTerrainHeight(const TileKey& key) override;
    const std::shared_ptr<geometry::label::Labels>& getLabels() const override { return _labels; }
    void setLabels(std::shared_ptr<geometry::label::Labels> labels) { _labels = std::move(labels); }

private:
    std::shared_ptr<geometry::label::Labels> _labels;
};

}  // namespace orvex::scene
