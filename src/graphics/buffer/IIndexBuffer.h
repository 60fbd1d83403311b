/*
 * Extends the common buffer interface with the type of the indices and their size in bytes.
 */
#pragma once

#include "graphics/GraphicsTypes.h"
#include "graphics/buffer/IBuffer.h"

namespace orvex::graphics::buffer {

class IIndexBuffer : public IBuffer {
public:
    virtual DataType getDataType() const = 0;

    /// Bytes per index.
    virtual std::uint32_t getElementSize() const = 0;
};

}  // namespace orvex::graphics::buffer
