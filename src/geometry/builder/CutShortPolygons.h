#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "math/algebra/Vector2.h"

namespace orvex::geometry::polygon::processing {

/// The triangles of the polygons that passed their clipping allowance lately, so that a polygon
/// that comes again with the same allowance is not clipped again: the same tile asked for again
/// once it went from the memory cache or lacked room, or the same polygon in the tiles of other
/// places and layers. Clipping one such polygon takes what a whole payload may, about 20 ms, and a
/// view asks for hundreds of tiles at once. A polygon within its allowance is never kept, so the
/// honest map's triangles are made as they always were. What is kept, the polygon's points and
/// ring sizes and its triangles, takes `kHeldBytes` at most together; the one used longest ago
/// goes first. Any thread.
class CutShortPolygons {
public:
    /// Between 70 and 120 polygons of 16,000 points, the most that one vector tile of 64 kB
    /// holds, with their triangles.
    static constexpr std::size_t kHeldBytes = std::size_t{16} << 20;

    explicit CutShortPolygons(std::size_t heldBytes = kHeldBytes) : _heldBytes(heldBytes) {}
    CutShortPolygons(const CutShortPolygons&) = delete;
    CutShortPolygons& operator=(const CutShortPolygons&) = delete;

    /// The one that the triangulator keeps for the process.
    static CutShortPolygons& process();

    /// If the polygon of `points` and `ringSizes`, given `allowed` steps, was kept: its
    /// triangles into `indices` and the steps that its clipping took into `steps`, and true.
    bool find(std::span<const math::algebra::Vector2T<float>> points,
              std::span<const std::uint16_t> ringSizes, std::uint64_t allowed,
              std::vector<std::uint16_t>& indices, std::uint64_t& steps);

    /// Keeps what the polygon found within `allowed`, having taken `steps` for it. Nothing is kept
    /// of one larger than all that may be kept.
    void keep(std::span<const math::algebra::Vector2T<float>> points,
              std::span<const std::uint16_t> ringSizes, std::uint64_t allowed,
              std::span<const std::uint16_t> indices, std::uint64_t steps);

    /// How many polygons were found kept, and how many are kept now.
    std::uint64_t reused() const;
    std::size_t size() const;

private:
    struct Entry {
        std::uint64_t digest;
        std::vector<std::byte> key;  // The allowance, the ring sizes and the points, as bytes.
        std::vector<std::uint16_t> indices;
        std::uint64_t steps;

        std::size_t bytes() const;
    };
    using Entries = std::list<Entry>;

    static std::vector<std::byte> _keyOf(std::span<const math::algebra::Vector2T<float>> points,
                                         std::span<const std::uint16_t> ringSizes,
                                         std::uint64_t allowed);
    static std::uint64_t _digestOf(std::span<const std::byte> key);

    const std::size_t _heldBytes;
    mutable std::mutex _mutex;
    Entries _entries;  // The one used last first.
    std::unordered_map<std::uint64_t, Entries::iterator> _byDigest;
    std::size_t _held = 0;
    std::uint64_t _reused = 0;
};

}  // namespace orvex::geometry::polygon::processing
