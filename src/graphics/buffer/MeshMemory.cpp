#include "graphics/buffer/MeshMemory.h"

namespace orvex::graphics::buffer {

MeshMemory& MeshMemory::process() {
    static MeshMemory memory;
    return memory;
}

}  // namespace orvex::graphics::buffer
