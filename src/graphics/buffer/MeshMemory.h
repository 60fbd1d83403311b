#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/concurrency/MemoryBudget.h"

namespace orvex::graphics::buffer {

/// What the vertex and index buffers of the process take together: every buffer that a device
/// holds, every copy of a tile's vertices and indices from the moment it is reserved, after its
/// payload is built and before it is uploaded, until it goes, and the copies of its pickable parts
/// (their points, indices and tags) that a tile's mesh keeps for as long as it lives. A payload's
/// meshes are bounded by its size, but the map asks for every tile of every layer and level in
/// view, so each one alone being bounded does not bound the map. A tile's meshes are reserved, and
/// refused past the budget; a device's buffers, whose contents were reserved where they came from
/// outside and which the engine may need to draw at all, are held. Any thread.
class MeshMemory : public base::concurrency::ShownMemoryBudget {
public:
    /// What the meshes of the process may take before a tile's is refused, at the least: for views
    /// that show few places. The local service's town makes at most 0.45 MiB of meshes a tile (its
    /// base tiles 0.31 MiB), so that 40 tiles of each of a dozen such layers take about 200 MiB; a
    /// tile of roads that turn at every point makes 5.5 MiB at its bound, and 40 tiles of each of
    /// 32 layers of them would take 7 GiB.
    static constexpr std::uint64_t kBudget = std::uint64_t{512} << 20;

    /// What the meshes of the process may take for each place that its views show, where that
    /// comes to more than `kBudget` (`showPlaces`): a view holds the meshes of every layer's tile
    /// at each place, of the level that it leaves while it zooms, and what its memory cache keeps.
    /// Twice what a downtown of 4,400 buildings a square kilometre holds at its peak, rounded up,
    /// which is where a flat view looks down on its densest blocks: at 3840 by 2160 beside a
    /// panorama, zooming from level 10 to 20, 70.5 MB over 56 places (1.26 MB a place); two flat
    /// views of 1920 by 2160 side by side, 108 MB over 112; tilted 54 degrees, 65 MB over 274; at
    /// 7680 by 4320 tilted, settled, 11 to 32 MB over up to 1,042 places.
    static constexpr std::uint64_t kBytesPerPlace = std::uint64_t{3} << 20;

    /// What the meshes of the process may take at most, however many places its views show: the
    /// places of a tilted view are mostly far and light, so that the figure of its densest flat
    /// place would open a view of 7680 by 4320 pixels tilted 54 degrees, of 1,042 places, to
    /// 3 GiB, a hundred times what it holds. Twice the largest screen full of the densest honest
    /// data, rounded: a flat view of 7680 by 4320 pixels shows about 450 places of the size of
    /// those of 1920 by 2160, and full of that downtown at 1.26 MB a place holds about 565 MB; a
    /// tilted one holds less, as its far half is of coarse places. Two views of 3840 by 4320 are
    /// the same pixels, and share it as one does. Past it, each view's share is its places' part.
    static constexpr std::uint64_t kMostBytes = std::uint64_t{1} << 30;

    explicit MeshMemory(std::uint64_t budget = kBudget)
        : ShownMemoryBudget(budget, kBytesPerPlace, kMostBytes) {}

    /// The one that every device and reader of the process counts in.
    static MeshMemory& process();
};

/// One shape's meshes as they are reserved one by one: the shares of those that find room go to
/// the shape, and the rest are counted. Asked for again, a shape reserves all of its meshes anew
/// while it still holds those that it kept, so where any was left out, what it lacks is the room
/// of all of them.
class MeshReservation {
public:
    using Shares = std::vector<base::concurrency::MemoryBudget::Share>;

    explicit MeshReservation(Shares& shares, MeshMemory& memory = MeshMemory::process())
        : _shares(shares), _memory(memory) {}

    /// Reserves a mesh of `bytes`; false where it finds no room and is to be left out.
    bool reserve(std::uint64_t bytes);

    /// Reserves a mesh of `bytes` and, together with it, `keptBytes` that it keeps for as long as
    /// it lives (its copies for picking) rather than only until its buffers are uploaded: the
    /// share of those, or nothing where the two together find no room and the mesh is left out.
    std::optional<base::concurrency::MemoryBudget::Share> reserve(std::uint64_t bytes,
                                                                  std::uint64_t keptBytes);

    std::uint64_t leftOut() const { return _leftOut; }
    std::uint64_t leftOutBytes() const { return _leftOutBytes; }
    /// The room that the shape lacks: that of all its meshes if any was left out, else 0.
    std::uint64_t shortfall() const { return _leftOut > 0 ? _allBytes : 0; }
    /// The room of all its meshes, those kept and those left out: what reading it again reserves.
    std::uint64_t allBytes() const { return _allBytes; }
    const MeshMemory& memory() const { return _memory; }

private:
    Shares& _shares;
    MeshMemory& _memory;
    std::uint64_t _leftOut = 0;
    std::uint64_t _leftOutBytes = 0;
    std::uint64_t _allBytes = 0;
};

}  // namespace orvex::graphics::buffer
