#include "image/PictureMemory.h"

#include <cmath>

namespace orvex::image {

PictureMemory& PictureMemory::process() {
    // Never destroyed, as a view's terrain that goes late at exit still says that it shows no more.
    static PictureMemory* const memory = new PictureMemory();
    return *memory;
}

std::uint64_t PictureMemory::placesOfSide(std::uint64_t places, double side) {
    // A side that is no number, or no larger, counts as the least.
    if (!(side > kPlaceSide)) {
        return places;
    }
    const double ratio = side / kPlaceSide;
    return static_cast<std::uint64_t>(std::ceil(static_cast<double>(places) * ratio * ratio));
}

}  // namespace orvex::image
