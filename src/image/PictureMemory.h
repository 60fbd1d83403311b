#pragma once

#include <cstdint>

#include "base/concurrency/MemoryBudget.h"

namespace orvex::image {

/// What the pictures of the process take together: every texture that a device holds, and every
/// picture from outside (a tile's, a payload's, a panorama's) from the moment it is reserved,
/// before it is decoded, until its bitmap goes. A service chooses how many pictures it sends and
/// how large each is within its side, so each one alone being bounded does not bound the map.
/// A picture from outside is reserved before it is decoded; a texture, whose picture was reserved
/// if it came from outside, and which the engine may need to draw at all, is held. Any thread.
class PictureMemory : public base::concurrency::ShownMemoryBudget {
public:
    /// What the pictures of the process may take before one from outside is refused, at the least:
    /// for views that show few places. A map of 1280 x 1280 pixels draws about 40 tiles of 512 x
    /// 512 (1 MiB in RGBA), and keeps a few levels of them and a panorama's 32 tiles, well under a
    /// tenth of this.
    static constexpr std::uint64_t kBudget = std::uint64_t{512} << 20;

    /// What the pictures of the process may take for each place that its views show, where that
    /// comes to more than `kBudget` (`showPlaces`): twice what a raster layer of 512 by 512 tiles
    /// holds a place while it zooms, a tile of each of two levels, 1 MiB each where the layer keeps
    /// its pictures in RGBA as they come, as one of normal maps does (one of pictures packs them
    /// to 2 bytes a pixel at most, 512 KiB a tile). A view of vector tiles holds far less: at 3840
    /// by 2160 beside a panorama, zooming, the panorama's 25 MB over 42 places of the map (0.6 MB a
    /// place). It has no most, unlike the meshes and the labels: a raster layer's tile at a far
    /// place of a tilted view is as large as one at a near place, whatever its share of the
    /// screen, so the far places of a large tilted screen bring the room of what they hold. A view
    /// of 7680 by 4320 pixels tilted 54 degrees shows 1,042 places of 512, for 4,168 MiB, half of
    /// it the view's share; pictures of the largest side that a raster tile may have, packed to
    /// 4.5 MiB each, fill that at 926 of its places.
    static constexpr std::uint64_t kBytesPerPlace = std::uint64_t{4} << 20;

    /// The side, in pixels, of the places that `kBytesPerPlace` is for: the bundle's terrains ask
    /// for tiles of 512.
    static constexpr double kPlaceSide = 512.0;

    /// What `places` of `side` pixels count for among the pictures, as places of `kPlaceSide`:
    /// a raster layer's honest tile is as large as the place that it covers, so that a view whose
    /// document asks for tiles of 1,024 points on a screen of scale 3 holds tiles of 1,536 a side,
    /// 9 MiB each, at places of that side: nine of 512. Places of a smaller side count whole, and
    /// a part of one counts as one.
    static std::uint64_t placesOfSide(std::uint64_t places, double side);

    explicit PictureMemory(std::uint64_t budget = kBudget)
        : ShownMemoryBudget(budget, kBytesPerPlace) {}

    /// The one that every device and reader of the process counts in.
    static PictureMemory& process();

    /// Where a texture is counted: in `memory`, its own kind's, or else among the pictures.
    static base::concurrency::MemoryBudget& orProcess(base::concurrency::MemoryBudget* memory) {
        return memory ? *memory : process();
    }
};

}  // namespace orvex::image
