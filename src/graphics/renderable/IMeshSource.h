#pragma once

#include <memory>

#include "graphics/GraphicsFwd.h"
#include "graphics/buffer/VertexSemantic.h"
#include "math/algebra/Matrix4.h"

namespace orvex::graphics::renderable {

/// A scene mesh as its renderables see it: the buffers that they share, and where they are drawn.
class IMeshSource {
public:
    /// The buffer that holds that attribute; empty if none does.
    virtual const std::shared_ptr<buffer::IVertexBuffer>& getVertices(
        buffer::VertexSemantic semantic) const = 0;
    virtual const std::shared_ptr<buffer::IIndexBuffer>& getIndices() const = 0;

    /// From the mesh's units to the world.
    virtual const math::Matrix4d& getModelTransform() const = 0;

protected:
    ~IMeshSource() = default;
};

}  // namespace orvex::graphics::renderable
