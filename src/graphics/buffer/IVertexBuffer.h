#pragma once

#include <memory>

#include "graphics/GraphicsTypes.h"
#include "graphics/buffer/IBuffer.h"
#include "graphics/buffer/VertexComponent.h"

namespace orvex::graphics::buffer {

/// Interleaved vertices of one layout.
class IVertexBuffer : public IBuffer {
public:
    virtual const std::shared_ptr<VertexComponent>& getVertexComponent() const = 0;

    /// Reinterprets the bytes: the count becomes the byte length over the layout's vertex size.
    virtual void setVertexComponent(std::shared_ptr<VertexComponent> layout) = 0;

    virtual BufferUsageType getUsageType() const = 0;
};

}  // namespace orvex::graphics::buffer
