#pragma once

#include <memory>
#include <string>
#include <vector>

#include "physics/bvh/IBoundingVolumeHierachy.h"

namespace orvex::physics::bvh {

/// The screen as label placement sees it: which chunk of which policy lies where, in this frame.
/// Placement asks it whether a spot is free, and a touch asks it which label is there. `build`
/// divides the viewport anew. Owned by the label manager. Frame thread only.
class ILabelBVHNode : public IBoundingVolumeHierachy {
public:
    /// Registers `chunk` under `ownName`, unless it is off the screen or collides with a chunk
    /// of another label under one of `competitorNames`. Its bounds must then stay as they are
    /// until it is removed or the partition is reset.
    virtual bool registChunk(const std::shared_ptr<ILabelChunk>& chunk,
                             const std::vector<std::string>& competitorNames,
                             const std::string& ownName) = 0;

    /// Withdraws `chunk` wherever it is the last one registered under `name`.
    virtual void removeLastRegisteredChunk(const std::shared_ptr<ILabelChunk>& chunk,
                                           const std::string& name) = 0;

    /// Withdraws every chunk.
    virtual void reset() = 0;
};

}  // namespace orvex::physics::bvh
