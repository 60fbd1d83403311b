#pragma once

#include <cstdint>

#include "base/concurrency/MemoryBudget.h"

namespace orvex::graphics::buffer {

/// What the vertex and index buffers of the process take together: every buffer that a device
/// holds, and every copy of a tile's vertices and indices from the moment it is reserved, after its
/// payload is built and before it is uploaded, until it goes. A payload's meshes are bounded by its
/// size, but the map asks for every tile of every layer and level in view, so each one alone being
/// bounded does not bound the map. A tile's meshes are reserved, and refused past the budget; a
/// device's buffers, whose contents were reserved where they came from outside and which the
/// engine may need to draw at all, are held. Any thread.
class MeshMemory : public base::concurrency::MemoryBudget {
public:
    /// What the meshes of the process may take before a tile's is refused. The local service's
    /// town makes at most 0.45 MiB of meshes a tile (its base tiles 0.31 MiB), so that 40 tiles of
    /// each of a dozen such layers take about 200 MiB; a tile of roads that turn at every point
    /// makes 5.5 MiB at its bound, and 40 tiles of each of 32 layers of them would take 7 GiB.
    static constexpr std::uint64_t kBudget = std::uint64_t{512} << 20;

    explicit MeshMemory(std::uint64_t budget = kBudget) : MemoryBudget(budget) {}

    /// The one that every device and reader of the process counts in.
    static MeshMemory& process();
};

}  // namespace orvex::graphics::buffer
