#include "image/LabelMemory.h"

namespace orvex::image {

LabelMemory& LabelMemory::process() {
    // Never destroyed, as a view's terrain that goes late at exit still says that it shows no more.
    static LabelMemory* const memory = new LabelMemory();
    return *memory;
}

}  // namespace orvex::image
