#pragma once

#include "geometry/label/ILabelsContainer.h"
#include "scene/TileKey.h"

namespace orvex::geometry::label {

/// An owner of labels, which the label manager asks for candidates in every drawn frame.
class ILabelLayer {
public:
    virtual ~ILabelLayer() = default;

    /// Adds the visible labels to their policies. They must stay alive until the frame is drawn.
    virtual void extractVisibleLables(const PolicyTable& policies) = 0;

    /// The terrain's heights in that tile have changed.
    virtual void updateTerrainHeight(const scene::TileKey& key) = 0;
};

}  // namespace orvex::geometry::label
