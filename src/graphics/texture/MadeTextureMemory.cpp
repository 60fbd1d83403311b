/*
 * Builds the one shared budget on the first call, which C++ makes thread-safe.
 */
#include "graphics/texture/MadeTextureMemory.h"

namespace orvex::graphics::texture {

MadeTextureMemory& MadeTextureMemory::process() {
    static MadeTextureMemory memory;
    return memory;
}

}  // namespace orvex::graphics::texture
