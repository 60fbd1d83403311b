/*
 * Splits a renderable into common draw state and two sources of geometry: buffers borrowed from a
 * mesh, or buffers held from construction on. The base seals its methods with `final`, leaving the
 * mesh, the buffers, the transform and the buffers version to the subclasses. A device reads this
 * state while it draws and keeps its vertex array in the slot held here.
 */
#pragma once

#include "base/object/ObjectBase.h"
#include "graphics/SmallMap.h"
#include "graphics/renderable/IMeshSource.h"
#include "graphics/renderable/IRenderable.h"

namespace orvex::graphics::renderable {

/// Everything of a renderable but its geometry. It starts with a material of its own.
class RenderableBase : public base::object::ObjectBase<IRenderable> {
public:
    void setIndexOffset(std::uint32_t offset) final { _indexOffset = offset; }
    std::uint32_t getIndexOffset() const final { return _indexOffset; }
    void setIndexLength(std::uint32_t length) final;
    std::uint32_t getIndexLength() const final { return _indexLength; }
    std::uint32_t getPolygonCount() const final { return _polygonCount; }
    PrimitiveType getPrimitiveType() const final { return _primitiveType; }
    // Does not recount the polygons, so set the type before the length. Going from Triangles to
    // Lines after a length of 12 leaves the count at 4, not 6, until the next recount.
    void setPrimitiveType(PrimitiveType type) final { _primitiveType = type; }
    void setMaterial(std::shared_ptr<material::IMaterial> material) final;
    const std::shared_ptr<material::IMaterial>& getMaterial() const final { return _material; }
    void setParameter(effect::EffectParameterType type, const math::Vector4f& value) final;
    void setMatrix(effect::EffectParameterType type, const math::Matrix4f& matrix) final;
    math::Vector4f getParameter(effect::EffectParameterType type) const final;
    bool tryGetParameter(effect::EffectParameterType type, effect::ParameterValue& out) const final;
    void setDashed(bool dashed) final { _dashed = dashed; }
    bool isDashed() const final { return _dashed; }
    // Parts are counted from the start of the range, so a new index offset leaves them valid, but
    // a new length calls for new parts. Replacing them invalidates spans taken earlier from
    // `getDrawParts`.
    void setDrawParts(std::vector<DrawPart> parts) final { _drawParts = std::move(parts); }
    std::span<const DrawPart> getDrawParts() const final { return _drawParts; }
    void setWidestLines(std::vector<float> widths) final { _widestLines = std::move(widths); }
    std::span<const float> getWidestLines() const final { return _widestLines; }
    void reset() final;
    VertexArraySlot& getVertexArraySlot() const final { return _vertexArraySlot; }

protected:
    RenderableBase();

    // Open to subclasses because `RenderableMeshpart::setMesh` recounts too. Throws for primitive
    // types that `CountPolygons` does not handle.
    void _countPolygons();

private:
    bool _tryGetTexture(effect::EffectParameterType type, effect::ParameterValue& out) const;

    std::uint32_t _indexOffset = 0;
    std::uint32_t _indexLength = 0;
    std::uint32_t _polygonCount = 0;
    PrimitiveType _primitiveType = PrimitiveType::Triangles;
    bool _dashed = true;
    // Holds scalars as well, in the x of a vector.
    SmallMap<effect::EffectParameterType, math::Vector4f> _parameters;
    SmallMap<effect::EffectParameterType, math::Matrix4f> _matrices;
    // May be null after `setMaterial(nullptr)`; lookups of textures and material values then
    // answer false.
    std::shared_ptr<material::IMaterial> _material;
    std::vector<DrawPart> _drawParts;
    std::vector<float> _widestLines;
    // Mutable so that a device can record its vertex array through a const renderable while
    // drawing it.
    mutable VertexArraySlot _vertexArraySlot;
};

/// Draws a part of a scene mesh. Until it has a mesh it has no buffers and sits at the origin.
class RenderableMeshpart final : public RenderableBase {
public:
    void setMesh(IMeshSource* mesh) override;
    IMeshSource* getMesh() const override { return _mesh; }
    const std::shared_ptr<buffer::IVertexBuffer>& getVertexBuffer(
        buffer::VertexSemantic semantic) const override;
    const std::shared_ptr<buffer::IIndexBuffer>& getIndexBuffer() const override;
    const math::Matrix4d& getModelTransform() const override;
    std::uint64_t getBuffersVersion() const override;

private:
    // While this is null, the getters hand out empty buffers, the identity transform and version
    // 0.
    IMeshSource* _mesh = nullptr;
};

/// Draws buffers of its own; at first the whole of the index buffer.
class RenderableCustomMesh final : public RenderableBase {
public:
    RenderableCustomMesh(std::shared_ptr<math::Matrix4d> transform,
                         std::shared_ptr<buffer::IVertexBuffer> vertices,
                         std::shared_ptr<buffer::IIndexBuffer> indices);

    // Ignored, since the buffers are fixed at construction; unlike the mesh part's, this call
    // neither recounts polygons nor empties the vertex array slot.
    void setMesh(IMeshSource*) override {}
    IMeshSource* getMesh() const override { return nullptr; }
    const std::shared_ptr<buffer::IVertexBuffer>& getVertexBuffer(
        buffer::VertexSemantic) const override {
        // One buffer answers for every semantic, so a caller cannot learn from this whether it
        // holds a given attribute.
        return _vertices;
    }
    const std::shared_ptr<buffer::IIndexBuffer>& getIndexBuffer() const override {
        return _indices;
    }
    // Dereferenced without a test, so the transform given to the constructor must not be null. The
    // matrix is shared: whoever else holds it can move the mesh by writing to it.
    const math::Matrix4d& getModelTransform() const override { return *_transform; }
    std::uint64_t getBuffersVersion() const override { return _buffersVersion; }

private:
    std::shared_ptr<buffer::IVertexBuffer> _vertices;
    std::shared_ptr<buffer::IIndexBuffer> _indices;
    std::shared_ptr<math::Matrix4d> _transform;
    // Taken once, as the buffers are never replaced. The number is this object's own, so a vertex
    // array made for other buffers does not match it.
    std::uint64_t _buffersVersion = NextBuffersVersion();
};

}  // namespace orvex::graphics::renderable
