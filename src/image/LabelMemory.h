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
/// picture from outside waits for labels, nor labels for pictures. What they may take follows the
/// places that the views of the process show (`showPlaces`), so that a larger or steeper screen, or
/// more views, have the room of what they show, up to a most. Any thread.
class LabelMemory : public base::concurrency::ShownMemoryBudget {
public:
    /// What the labels of the process may take before a tile's are refused, at the least: for views
    /// that show few places, each of which may hold the labels of two levels while it zooms. Twice
    /// what honest labels hold at their densest in a view of few places: 30 label layers of the
    /// local service's town's documents at 1280 by 800, 51.2 MB over 12 to 20 places; a downtown
    /// with every street named in 29 to 38 letters, at 800 by 600 zooming from level 10 to 20,
    /// 22.0 MB over 27 places tilted 54 degrees and 13.4 MB over 9 places flat. Settled, the
    /// largest views hold 51 MB (the downtown at 3840 by 2160, level 17, tilted 54 degrees), where
    /// the places that they show give them the room. What the process keeps of labels it also
    /// places and draws each frame: 30 layers of tall labels that keep 128 MiB at 1280 by 800 draw
    /// over its screen 7 times on average.
    static constexpr std::uint64_t kBudget = std::uint64_t{100} << 20;

    /// What the labels of the process may take for each place that its views show, where that
    /// comes to more than `kBudget`: a view holds the labels of every layer's tile at each place,
    /// and of the level that it leaves while it zooms. Twice what a downtown with every street
    /// named in 29 to 38 letters holds at its peak, which is where a flat view looks down on the
    /// densest streets: two flat views of 1920 by 2160 side by side, zooming from level 10 to 20,
    /// held 107 MB over 112 places (0.96 MB a place, passing 100 MiB at level 18 with half this
    /// figure); one flat view of 1920 by 1080, 29 MB over 30; tilted 54 degrees, where most places
    /// are far and hold few names, two views of 3840 by 2160 held 143 MB over 266 places (540 kB a
    /// place); the local service's town 23 MB over 293.
    static constexpr std::uint64_t kBytesPerPlace = std::uint64_t{2} << 20;

    /// What the labels of the process may take at most, however many places its views show: a
    /// view of 7680 by 4320 pixels tilted 54 degrees shows 1,042 places, most of them far and of
    /// few names, which the figure of the densest flat place would open to 2 GiB. Twice the
    /// largest screen full of the densest honest names, rounded: a flat view of 7680 by 4320
    /// pixels shows about 450 places of the size of those of 1920 by 2160, and full of that
    /// downtown at 0.96 MB a place holds about 430 MB. Past it, each view's share is its places'
    /// part.
    static constexpr std::uint64_t kMostBytes = std::uint64_t{1} << 30;

    explicit LabelMemory(std::uint64_t budget = kBudget)
        : ShownMemoryBudget(budget, kBytesPerPlace, kMostBytes) {}

    /// The one that every reader of the process counts in.
    static LabelMemory& process();
};

}  // namespace orvex::image
