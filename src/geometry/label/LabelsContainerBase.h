/*
 * Holds the shared `Labels` record that the extraction and terrain height methods work on, and
 * lets it be swapped as a whole.
 */
#pragma once

#include <utility>

#include "geometry/label/ILabelsContainer.h"

namespace orvex::geometry::label {

/// Implements `ILabelsContainer` over a `Labels` record, which may be null.
class LabelsContainerBase : public ILabelsContainer {
public:
    explicit LabelsContainerBase(std::shared_ptr<Labels> labels) : _labels(std::move(labels)) {}

    void extractVisibleLables(const PolicyTable& policies) const override;
    void extractExitLables(const PolicyTable& policies) const override;
    void updateTerrainHeight(const scene::TileKey& key) override;
    // The reference is to the member itself, so after `setLabels` it shows the new record; copy
    // the pointer to keep the old one alive.
    const std::shared_ptr<Labels>& getLabels() const override { return _labels; }
    void setLabels(std::shared_ptr<Labels> labels) { _labels = std::move(labels); }

private:
    std::shared_ptr<Labels> _labels;
};

}  // namespace orvex::geometry::label
