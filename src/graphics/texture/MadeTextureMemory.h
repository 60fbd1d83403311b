#pragma once

#include <cstdint>

#include "base/concurrency/MemoryBudget.h"

namespace orvex::graphics::texture {

/// What the textures that the engine makes itself from what it has read take together: the line
/// palettes and icon sheets of styles, the pages of each view's label atlas and the atlases of the
/// host's route patterns and GUIs. Each of them is bounded where it is made (the palettes of a
/// view, the icons of a view's styles, the pages of a view's atlas, the patterns of a route style,
/// a GUI's images), and they are drawn whatever else is held, so they are held, and counted apart
/// from the pictures from outside, whose room they would otherwise take: a view of 32 styles at
/// their bound made 128 MiB of palettes' textures among the pictures, and refused the raster
/// layer's tiles for it. Any thread.
class MadeTextureMemory : public base::concurrency::MemoryBudget {
public:
    /// Nothing is refused here; what it says is how much is held.
    static constexpr std::uint64_t kBudget = std::uint64_t{1} << 40;

    explicit MadeTextureMemory(std::uint64_t budget = kBudget) : MemoryBudget(budget) {}

    /// The one that every device of the process counts those textures in.
    static MadeTextureMemory& process();
};

}  // namespace orvex::graphics::texture
