#include "image/LabelMemory.h"

namespace orvex::image {

LabelMemory& LabelMemory::process() {
    static LabelMemory memory;
    return memory;
}

}  // namespace orvex::image
