#include "image/PictureMemory.h"

namespace orvex::image {

PictureMemory& PictureMemory::process() {
    static PictureMemory memory;
    return memory;
}

}  // namespace orvex::image
