#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/object/IObject.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/renderable/IMeshSource.h"
#include "math/Fwd.h"
#include "physics/PhysicsFwd.h"
#include "scene/SceneFwd.h"

namespace orvex::scene::mesh {

/// The unit of drawing and picking: buffers, the renderables that draw ranges of them, the chunks
/// that a pick can report, and the physics model that bounds it all. Its shape places it.
class IMesh : public base::object::IObject, public graphics::renderable::IMeshSource {
public:
    using Chunks = std::vector<std::shared_ptr<physics::IChunk>>;
    using Renderables = std::vector<std::shared_ptr<graphics::renderable::IRenderable>>;

    /// Hands all renderables to `collector`, whatever the renderable count.
    virtual void extractRenderable(IShapeCollector* collector) const = 0;

    /// Moves the bound to where the shape now is.
    virtual void updateTransform() = 0;

    /// A mesh without a physics model has no bound, and is never culled.
    virtual bool isInFrustum(const math::Frustumd& frustum) const = 0;

    virtual void setChunks(Chunks chunks) = 0;
    virtual const Chunks& getChunks() const = 0;
    virtual void addChunk(const std::shared_ptr<physics::IChunk>& chunk) = 0;
    virtual void setRenderables(Renderables renderables) = 0;
    virtual const Renderables& getRenderables() const = 0;
    virtual void addRenderable(
        const std::shared_ptr<graphics::renderable::IRenderable>& renderable) = 0;

    /// How many of a list are in use. A builder fills the lists once and then lowers the counts;
    /// changing a list puts its count back to its size.
    virtual void setRenderableMaxCount(int count) = 0;
    virtual void setChunkMaxCount(int count) = 0;
    virtual int getRenderableCount() const = 0;
    virtual int getChunkCount() const = 0;

    /// Makes `vertices` the buffer of every attribute in its layout.
    virtual void setVertices(const std::shared_ptr<graphics::buffer::IVertexBuffer>& vertices) = 0;
    virtual void setIndices(const std::shared_ptr<graphics::buffer::IIndexBuffer>& indices) = 0;

    /// Kept until the mesh is reset: its share of buffers that other meshes use too.
    virtual void keepBufferShare(std::shared_ptr<graphics::buffer::SharedMeshRange> share) = 0;
    /// Where the mesh's own indices begin in its index buffer: 0 unless it shares that buffer.
    virtual std::uint32_t getFirstIndex() const = 0;

    /// Null until a shape takes the mesh, and after that shape is gone.
    virtual IShape* getShape() const = 0;
    virtual void setShape(IShape* shape) = 0;

    virtual const std::shared_ptr<physics::IPhysicsModel>& getPhysicsModel() const = 0;

    /// Has the model build its hierarchy, so set the chunks first.
    virtual void setPhysicsModel(const std::shared_ptr<physics::IPhysicsModel>& model) = 0;

    /// Empties the mesh for reuse.
    virtual void reset() = 0;
    virtual const std::string& getName() const = 0;
    virtual void setName(const std::string& name) = 0;
};

}  // namespace orvex::scene::mesh
