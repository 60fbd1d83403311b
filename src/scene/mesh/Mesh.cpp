/*
 * Keeps the back pointers of a mesh's parts in step with its lists of renderables and chunks and
 * with its physics model. Each replacement goes through `detach`, which clears a pointer only
 * where the part lives on and still names this mesh, and then claims the new parts. Vertex buffers
 * are filed by semantic, and setting them renews the buffers version. `reset` runs the same paths
 * with nothing to put in, and the destructor relies on it.
 */
#include "scene/mesh/Mesh.h"

#include <algorithm>

#include "graphics/buffer/ISharedMeshBuffers.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponent.h"
#include "graphics/renderable/IRenderable.h"
#include "math/algebra/Matrix4.h"
#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/chunk/IChunk.h"
#include "scene/node/shape/IShape.h"
#include "scene/traverser/IShapeCollector.h"

namespace orvex::scene::mesh {

namespace {

using graphics::buffer::IVertexBuffer;

/// Takes `mesh` back from a part that outlives it and has not been given to another mesh.
template <class Part>
void detach(const std::shared_ptr<Part>& part, const IMesh* mesh) {
    // The caller still holds its own share of the part here, so a count of 1 means that the part
    // is about to die and needs no clearing. A null pointer counts 0 and is not dereferenced.
    if (part.use_count() > 1 && part->getMesh() == mesh) {
        part->setMesh(nullptr);
    }
}

template <class Parts>
void replaceParts(Parts& parts, Parts replacement, IMesh* mesh) {
    // Letting go comes before claiming: a part in both lists is cleared first and then gets its
    // pointer back. In the other order it would end up with none.
    for (const auto& part : parts) {
        detach(part, mesh);
    }
    parts = std::move(replacement);
    for (const auto& part : parts) {
        part->setMesh(mesh);
    }
}

int countOf(const auto& parts) {
    return static_cast<int>(parts.size());
}

}  // namespace

const math::Matrix4d& MeshBase::getModelTransform() const {
    return _shape ? _shape->getAbsoluteModelTransform() : math::Matrix4d::Identity();
}

Mesh::~Mesh() {
    // Parts held elsewhere would otherwise go on pointing at a destroyed mesh.
    reset();
}

void Mesh::extractRenderable(IShapeCollector* collector) const {
    for (const auto& renderable : _renderables) {
        collector->addRenderable(renderable);
    }
}

void Mesh::updateTransform() {
    if (_physicsModel) {
        _physicsModel->updateModelBound();
    }
}

bool Mesh::isInFrustum(const math::Frustumd& frustum) const {
    // Without a physics model there is no bound to test, and the mesh counts as visible.
    return !_physicsModel || _physicsModel->getBound()->isInFrustum(frustum);
}

void Mesh::setChunks(Chunks chunks) {
    replaceParts(_chunks, std::move(chunks), this);
    _chunkCount = countOf(_chunks);
}

void Mesh::addChunk(const std::shared_ptr<physics::IChunk>& chunk) {
    chunk->setMesh(this);
    _chunks.push_back(chunk);
    _chunkCount = countOf(_chunks);
}

void Mesh::setRenderables(Renderables renderables) {
    replaceParts(_renderables, std::move(renderables), this);
    _renderableCount = countOf(_renderables);
}

void Mesh::addRenderable(const std::shared_ptr<graphics::renderable::IRenderable>& renderable) {
    renderable->setMesh(this);
    _renderables.push_back(renderable);
    _renderableCount = countOf(_renderables);
}

void Mesh::setRenderableMaxCount(int count) {
    // Lowers only the reported count: with 5 renderables, 3 gives 3 and 9 gives 5. The list keeps
    // all 5, and the next `addRenderable` or `setRenderables` puts the count back to the list's
    // size.
    _renderableCount = std::min(countOf(_renderables), count);
}

void Mesh::setChunkMaxCount(int count) {
    _chunkCount = std::min(countOf(_chunks), count);
}

const std::shared_ptr<IVertexBuffer>& Mesh::getVertices(
    graphics::buffer::VertexSemantic semantic) const {
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const std::shared_ptr<IVertexBuffer> none;
    const auto slot = static_cast<std::size_t>(semantic);
    return slot < _vertices.size() ? _vertices[slot] : none;
}

void Mesh::setVertices(const std::shared_ptr<IVertexBuffer>& vertices) {
    // A buffer with two set attributes fills two slots. The other slots keep their buffers, so a
    // mesh can be put together from several calls.
    for (const auto& attribute : vertices->getVertexComponent()->getVertexAttributes()) {
        if (attribute.isSet()) {
            _vertices[static_cast<std::size_t>(attribute.semantic)] = vertices;
        }
    }
    _buffersChanged();
}

void Mesh::keepBufferShare(std::shared_ptr<graphics::buffer::SharedMeshRange> share) {
    _bufferShare = std::move(share);
}

std::uint32_t Mesh::getFirstIndex() const {
    return _bufferShare ? _bufferShare->getFirstIndex() : 0;
}

void Mesh::setPhysicsModel(const std::shared_ptr<physics::IPhysicsModel>& model) {
    if (model != _physicsModel) {
        // Has to run before the assignment, while `_physicsModel` still holds its share of the old
        // model, since `detach` counts that share.
        detach(_physicsModel, this);
        _physicsModel = model;
    }
    if (_physicsModel) {
        _physicsModel->setMesh(this);
    }
}

void Mesh::reset() {
    setPhysicsModel(nullptr);
    replaceParts(_renderables, {}, this);
    replaceParts(_chunks, {}, this);
    _indices.reset();
    _vertices = {};
    _bufferShare.reset();
    _buffersChanged();
}

}  // namespace orvex::scene::mesh
