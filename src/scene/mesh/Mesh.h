/*
 * Ties together what one mesh consists of: vertex and index buffers, renderables, chunks and a
 * physics model, placed by a shape. `MeshBase` holds the name, the shape and a version number for
 * the buffers, and `Mesh` shares ownership of the parts and renews that number when vertices or
 * indices are set or dropped. The parts also point back at the mesh, so the lists change only
 * through methods that keep both directions in step.
 */
#pragma once

#include <array>
#include <utility>

#include "base/object/ObjectBase.h"
#include "graphics/buffer/VertexSemantic.h"
#include "scene/mesh/IMesh.h"

namespace orvex::scene::mesh {

/// What every mesh has: a name, and the shape that places it.
class MeshBase : public base::object::ObjectBase<IMesh> {
public:
    /// The identity while there is no shape.
    const math::Matrix4d& getModelTransform() const override;
    IShape* getShape() const override { return _shape; }
    // Stores the pointer without owning the shape. If the shape goes first, null must be set here,
    // or `getModelTransform` would read a dead object.
    void setShape(IShape* shape) override { _shape = shape; }
    const std::string& getName() const override { return _name; }
    void setName(const std::string& name) override { _name = name; }
    std::uint64_t getBuffersVersion() const override { return _buffersVersion; }

protected:
    // Belongs after every change to the vertex or index buffers, so that a reader who noted the
    // earlier number can tell that they differ.
    void _buffersChanged() { _buffersVersion = graphics::renderable::NextBuffersVersion(); }

private:
    // Drawn from the same source as the later versions, so a new mesh does not start at a fixed
    // number.
    std::uint64_t _buffersVersion = graphics::renderable::NextBuffersVersion();
    IShape* _shape = nullptr;
    std::string _name;
};

/// Collectors and hit lists can keep a renderable or a chunk longer than its mesh does, so a
/// mesh takes its pointer back from every part that it lets go.
class Mesh final : public MeshBase {
public:
    ~Mesh() override;

    void extractRenderable(IShapeCollector* collector) const override;
    void updateTransform() override;
    bool isInFrustum(const math::Frustumd& frustum) const override;

    // Takes the list by value, so a caller can move it in. A lowered chunk count goes back to the
    // full size.
    void setChunks(Chunks chunks) override;
    const Chunks& getChunks() const override { return _chunks; }
    void addChunk(const std::shared_ptr<physics::IChunk>& chunk) override;
    void setRenderables(Renderables renderables) override;
    const Renderables& getRenderables() const override { return _renderables; }
    void addRenderable(
        const std::shared_ptr<graphics::renderable::IRenderable>& renderable) override;
    void setRenderableMaxCount(int count) override;
    void setChunkMaxCount(int count) override;
    int getRenderableCount() const override { return _renderableCount; }
    int getChunkCount() const override { return _chunkCount; }

    // Gives an empty pointer for a semantic that no buffer has filled or that lies past the slots.
    const std::shared_ptr<graphics::buffer::IVertexBuffer>& getVertices(
        graphics::buffer::VertexSemantic semantic) const override;
    void setVertices(const std::shared_ptr<graphics::buffer::IVertexBuffer>& vertices) override;
    const std::shared_ptr<graphics::buffer::IIndexBuffer>& getIndices() const override {
        return _indices;
    }
    // Renews the version even when the same buffer is set again, since the pointers are not
    // compared.
    void setIndices(const std::shared_ptr<graphics::buffer::IIndexBuffer>& indices) override {
        _indices = indices;
        _buffersChanged();
    }
    // The mesh holds on to the range until `reset` or the next share. `getFirstIndex` reads from
    // it and gives 0 without one.
    void keepBufferShare(std::shared_ptr<graphics::buffer::SharedMeshRange> share) override;
    std::uint32_t getFirstIndex() const override;

    const std::shared_ptr<physics::IPhysicsModel>& getPhysicsModel() const override {
        return _physicsModel;
    }
    void setPhysicsModel(const std::shared_ptr<physics::IPhysicsModel>& model) override;

    /// The name and the two counts stay.
    void reset() override;

private:
    std::shared_ptr<physics::IPhysicsModel> _physicsModel;
    Chunks _chunks;
    Renderables _renderables;
    std::shared_ptr<graphics::buffer::IIndexBuffer> _indices;
    std::shared_ptr<graphics::buffer::SharedMeshRange> _bufferShare;
    // Indexed by the numeric value of `VertexSemantic`, so a semantic to be stored must lie below
    // `kVertexSemanticCount`.
    std::array<std::shared_ptr<graphics::buffer::IVertexBuffer>,
               graphics::buffer::kVertexSemanticCount>
        _vertices;
    // Kept apart from the list's size, as `setChunkMaxCount` can lower it without dropping a
    // chunk.
    int _chunkCount = 0;
    int _renderableCount = 0;
};

}  // namespace orvex::scene::mesh
