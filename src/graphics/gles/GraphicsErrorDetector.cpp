/*
 * Looks a GL name up among the deleted ones when it is bound, and only logs a match.
 */
#include "graphics/gles/GraphicsErrorDetector.h"

#include "common/Log.h"

namespace orvex::graphics::device {

void GraphicsErrorDetector::bindHandle(std::uint32_t kind, std::uint32_t name) const {
    if (_deleted.contains(_key(kind, name))) {
        common::log2Error(common::kCoreTag, "invalid handle binding[type: %x, handle: %d]", kind,
                          name);
    }
}

}  // namespace orvex::graphics::device
