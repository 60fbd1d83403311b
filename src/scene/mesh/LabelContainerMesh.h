/*
 * Lets labels sit in a tile's list of meshes without special treatment by code that walks the
 * list. The mesh half drops whatever it is given and answers with empty lists, null pointers and
 * zero counts, so nothing set through it reads back. The label half comes from
 * LabelsContainerBase, while the name and the owning shape are left to the bases.
 */
#pragma once

#include "scene/LabelsContainerBase.h"
#include "scene/mesh/Mesh.h"

namespace orvex::scene::mesh {

/// The labels of a vector tile, travelling among its meshes. As a mesh it is empty and stays so:
/// the label manager draws them.
class LabelContainerMesh final : public MeshBase, public scene::LabelsContainerBase {
public:
    using LabelsContainerBase::LabelsContainerBase;

    void extractRenderable(IShapeCollector*) const override {}
    void updateTransform() override {}
    // Unlike other meshes without a physics model, this one always counts as outside, so a caller
    // that culls by this test skips it.
    bool isInFrustum(const math::Frustumd&) const override { return false; }

    void setChunks(Chunks) override {}
    const Chunks& getChunks() const override { return _none<Chunks>(); }
    void addChunk(const std::shared_ptr<physics::IChunk>&) override {}
    void setRenderables(Renderables) override {}
    const Renderables& getRenderables() const override { return _none<Renderables>(); }
    void addRenderable(const std::shared_ptr<graphics::renderable::IRenderable>&) override {}
    void setRenderableMaxCount(int) override {}
    void setChunkMaxCount(int) override {}
    int getRenderableCount() const override { return 0; }
    int getChunkCount() const override { return 0; }

    const std::shared_ptr<graphics::buffer::IVertexBuffer>& getVertices(
        graphics::buffer::VertexSemantic) const override {
        return _none<std::shared_ptr<graphics::buffer::IVertexBuffer>>();
    }
    void setVertices(const std::shared_ptr<graphics::buffer::IVertexBuffer>&) override {}
    const std::shared_ptr<graphics::buffer::IIndexBuffer>& getIndices() const override {
        return _none<std::shared_ptr<graphics::buffer::IIndexBuffer>>();
    }
    void setIndices(const std::shared_ptr<graphics::buffer::IIndexBuffer>&) override {}
    // The share is released as the parameter goes, not kept until the reset.
    void keepBufferShare(std::shared_ptr<graphics::buffer::SharedMeshRange>) override {}
    std::uint32_t getFirstIndex() const override { return 0; }
    const std::shared_ptr<physics::IPhysicsModel>& getPhysicsModel() const override {
        return _none<std::shared_ptr<physics::IPhysicsModel>>();
    }
    void setPhysicsModel(const std::shared_ptr<physics::IPhysicsModel>&) override {}

    // Clears just the name; the labels are not touched here.
    void reset() override { setName({}); }

private:
    // One constant per type, shared by all containers. The getters return references, so they need
    // an object that outlives the call.
    template <class T>
    static const T& _none() {
        static const T none;
        return none;
    }
};

}  // namespace orvex::scene::mesh
