#pragma once

#include <cstdint>

#include "base/concurrency/MemoryBudget.h"

namespace orvex::image {

/// What the labels that tiles bring take together: their records and the images drawn for their
/// texts and names, from the moment a tile's labels are reserved, after its payload is built, until
/// they go. A payload's labels are bounded by what one payload may hold, but the map asks for every
/// tile of every layer and level in view, so each one alone being bounded does not bound the map.
/// A tile's labels are reserved together and refused past the budget; the rest of the tile stays,
/// and the tile is asked for again once there is room. They are a kind of their own, so that no
/// picture from outside waits for labels, nor labels for pictures. Any thread.
class LabelMemory : public base::concurrency::MemoryBudget {
public:
    /// What the labels of the process may take before a tile's are refused. What the views of the
    /// process hold once they have settled, names counted for what they keep of their strips: the
    /// local service's town 10 MB at most (1920 by 1080 at level 16, tilted 60 degrees, and 3840
    /// by 2160 flat), a downtown with every street named in 29 to 38 letters 51 MB (3840 by 2160
    /// at level 17, tilted 54 degrees); a tile of 500 names of 24 letters along lines drew 73 MB
    /// before a payload's labels were bounded, and 2 MiB after, so that 40 tiles of each of 32
    /// layers of them would take 2.5 GiB.
    static constexpr std::uint64_t kBudget = std::uint64_t{128} << 20;

    explicit LabelMemory(std::uint64_t budget = kBudget) : MemoryBudget(budget) {}

    /// The one that every reader of the process counts in.
    static LabelMemory& process();
};

}  // namespace orvex::image
