#include "image/PictureMemory.h"

namespace orvex::image {

PictureMemory& PictureMemory::process() {
    // Never destroyed, as a view's terrain that goes late at exit still says that it shows no more.
    static PictureMemory* const memory = new PictureMemory();
    return *memory;
}

}  // namespace orvex::image
