#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/primitive/AxisAlignedBox2.h"
#include "physics/bvh/IBoundingVolumeHierachy.h"

namespace orvex::geometry::label {
class ILabel;
}

namespace orvex::physics::bvh {

/// The names of the policies that a label competes with, under a version that changes with
/// them: a partition reads them again only when the version differs from the last it read.
class CompetitorNames {
public:
    /// Takes `names` (and leaves the old ones in their place) if they differ from the current.
    void assign(std::vector<std::string>& names) {
        if (names != _names) {
            _names.swap(names);
            _version = _nextVersion.fetch_add(1, std::memory_order_relaxed);
        }
    }

    const std::vector<std::string>& getNames() const { return _names; }

    /// Never 0; no two lists share one.
    std::uint64_t getVersion() const { return _version; }

private:
    static inline std::atomic<std::uint64_t> _nextVersion{1};

    std::vector<std::string> _names;
    std::uint64_t _version = _nextVersion.fetch_add(1, std::memory_order_relaxed);
};

/// A chunk whose competition bound is a plain box, as placement sees it: its two boxes, which must
/// be those the chunk has, its label, and where its handle lies. The chunk itself is only read if
/// it gets its place.
struct BoxClaim {
    math::Box2f drawn;    ///< The box of its label bound.
    math::Box2f claimed;  ///< Its competition bound.
    const geometry::label::ILabel* label = nullptr;
    const std::shared_ptr<ILabelChunk>* chunk = nullptr;
};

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

    /// The same, for a caller that registers many chunks under one list.
    virtual bool registChunk(const std::shared_ptr<ILabelChunk>& chunk,
                             const CompetitorNames& competitors, const std::string& ownName) = 0;

    /// The same for the chunk that `claim` describes, with the same answer.
    virtual bool registChunk(const BoxClaim& claim, const CompetitorNames& competitors,
                             const std::string& ownName) = 0;

    /// Withdraws `chunk` wherever it is the last one registered under `name`.
    virtual void removeLastRegisteredChunk(const std::shared_ptr<ILabelChunk>& chunk,
                                           const std::string& name) = 0;

    /// Withdraws every chunk.
    virtual void reset() = 0;
};

}  // namespace orvex::physics::bvh
