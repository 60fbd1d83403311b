#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "graphics/GraphicsFwd.h"
#include "graphics/buffer/VertexSemantic.h"
#include "math/algebra/Matrix4.h"

namespace orvex::graphics::renderable {

/// A number that no set of buffers had before: a mesh takes a new one whenever its buffers change,
/// so that what was made for the old ones is known to be stale.
inline std::uint64_t NextBuffersVersion() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

/// A scene mesh as its renderables see it: the buffers that they share, and where they are drawn.
class IMeshSource {
public:
    /// The buffer that holds that attribute; empty if none does.
    virtual const std::shared_ptr<buffer::IVertexBuffer>& getVertices(
        buffer::VertexSemantic semantic) const = 0;
    virtual const std::shared_ptr<buffer::IIndexBuffer>& getIndices() const = 0;

    /// Changes whenever a buffer is replaced, and differs from every other mesh's.
    virtual std::uint64_t getBuffersVersion() const = 0;

    /// From the mesh's units to the world.
    virtual const math::Matrix4d& getModelTransform() const = 0;

protected:
    ~IMeshSource() = default;
};

}  // namespace orvex::graphics::renderable
