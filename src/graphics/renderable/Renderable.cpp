/*
 * Keeps the state of a draw call and answers a device's questions about shader values and
 * geometry. `tryGetParameter` asks `effect::GetParameterSource` where a value lives, then reads
 * the material, the vectors or the matrices. The mesh part forwards geometry questions to its mesh
 * and has defaults for when there is none. Polygon counts are stored, so they follow the length
 * and primitive type only when `_countPolygons` runs.
 */
#include "graphics/renderable/Renderable.h"

#include <stdexcept>
#include <utility>

#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/material/Material.h"
#include "graphics/renderable/IMeshSource.h"
#include "graphics/texture/ITexture.h"

namespace orvex::graphics::renderable {

using effect::EffectParameterType;
using effect::ParameterSource;
using effect::ParameterValue;

namespace {

// Division drops an incomplete primitive: 7 indices as triangles count 2. The guards on the strips
// keep the unsigned subtraction from wrapping, as 0 - 2 would give 4294967294.
std::uint32_t CountPolygons(PrimitiveType type, std::uint32_t indices) {
    switch (type) {
        case PrimitiveType::Points:
            return indices;
        case PrimitiveType::Lines:
            return indices / 2;
        case PrimitiveType::LineStrip:
            return indices < 1 ? 0 : 2 * indices - 2;
        case PrimitiveType::Triangles:
            return indices / 3;
        case PrimitiveType::TriangleStrip:
            return indices < 2 ? 0 : indices - 2;
        default:
            throw std::runtime_error("not implemented.");
    }
}

// `value` is what a map's `find` returned, null when the type was never set; `out` is then left as
// it was.
template <class Value>
bool Fetch(const Value* value, ParameterValue& out) {
    if (value) {
        out.set(*value);
    }
    return value != nullptr;
}

}  // namespace

RenderableBase::RenderableBase() : _material(std::make_shared<material::Material>()) {}

void RenderableBase::setIndexLength(std::uint32_t length) {
    // Stored before the count, which reads it. If the primitive type makes the count throw, the
    // new length stays beside the old polygon count.
    _indexLength = length;
    _countPolygons();
}

void RenderableBase::setMaterial(std::shared_ptr<material::IMaterial> material) {
    // Setting the same material again must not strip its textures. A replaced material is reset
    // even if other renderables share it, and they lose its textures too.
    if (_material && _material != material) {
        _material->reset();
    }
    _material = std::move(material);
}

void RenderableBase::setParameter(EffectParameterType type, const math::Vector4f& value) {
    _parameters.set(type, value);
}

void RenderableBase::setMatrix(EffectParameterType type, const math::Matrix4f& matrix) {
    _matrices.set(type, matrix);
}

math::Vector4f RenderableBase::getParameter(EffectParameterType type) const {
    const auto* value = _parameters.find(type);
    return value ? *value : math::Vector4f::Zero();
}

bool RenderableBase::tryGetParameter(EffectParameterType type, ParameterValue& out) const {
    switch (effect::GetParameterSource(type)) {
        case ParameterSource::Texture:
            return _tryGetTexture(type, out);
        case ParameterSource::Material: {
            // The cast relies on both enums using the same number for a material value.
            const auto color = static_cast<material::MaterialType>(type);
            return _material && Fetch(_material->getParameterValues().find(color), out);
        }
        case ParameterSource::RenderableVector:
            return Fetch(_parameters.find(type), out);
        case ParameterSource::RenderableMatrix:
            return Fetch(_matrices.find(type), out);
        case ParameterSource::RenderableScalar: {
            // A scalar is stored as a vector and read from its x: after `setParameter(type, {3, 0,
            // 0, 0})` the shader value is 3.
            const auto* vector = _parameters.find(type);
            return vector && Fetch(&vector->x, out);
        }
        default:
            return false;
    }
}

void RenderableBase::reset() {
    if (_material) {
        _material->reset();
    }
    // The matrices have a map of their own, so clearing the vectors leaves them in place.
    _parameters.clear();
}

void RenderableBase::_countPolygons() {
    _polygonCount = CountPolygons(_primitiveType, _indexLength);
}

bool RenderableBase::_tryGetTexture(EffectParameterType type, ParameterValue& out) const {
    if (!_material) {
        return false;
    }
    const auto& texture = _material->getTexture(static_cast<texture::TextureLayer>(type));
    if (!texture) {
        return false;
    }
    // `out` is written before the test, so a texture whose handle is 0 changes it although the
    // answer is false. `MetalTexture2D` always reports 0 and so ends here.
    out.setHandle(texture->getHandle());
    return out.getHandle() != 0;
}

void RenderableMeshpart::setMesh(IMeshSource* mesh) {
    _mesh = mesh;
    // The vertex array recorded for the previous mesh's buffers must not serve the new ones; an
    // empty slot has serial 0.
    getVertexArraySlot() = {};
    _countPolygons();
}

const std::shared_ptr<buffer::IVertexBuffer>& RenderableMeshpart::getVertexBuffer(
    buffer::VertexSemantic semantic) const {
    // The result is a reference, so the empty pointer needs static storage; a local one would
    // dangle.
    static const std::shared_ptr<buffer::IVertexBuffer> none;
    return _mesh ? _mesh->getVertices(semantic) : none;
}

const std::shared_ptr<buffer::IIndexBuffer>& RenderableMeshpart::getIndexBuffer() const {
    static const std::shared_ptr<buffer::IIndexBuffer> none;
    return _mesh ? _mesh->getIndices() : none;
}

const math::Matrix4d& RenderableMeshpart::getModelTransform() const {
    static const math::Matrix4d identity = math::Matrix4d::Identity();
    return _mesh ? _mesh->getModelTransform() : identity;
}

std::uint64_t RenderableMeshpart::getBuffersVersion() const {
    // `NextBuffersVersion` starts at 1, so 0 stands apart from the versions it hands to meshes.
    return _mesh ? _mesh->getBuffersVersion() : 0;
}

RenderableCustomMesh::RenderableCustomMesh(std::shared_ptr<math::Matrix4d> transform,
                                           std::shared_ptr<buffer::IVertexBuffer> vertices,
                                           std::shared_ptr<buffer::IIndexBuffer> indices)
    : _vertices(std::move(vertices)),
      _indices(std::move(indices)),
      _transform(std::move(transform)) {
    // Reads the member because the parameter has been moved from; the index buffer must not be
    // null. The type is still Triangles here, so 12 indices count 4 polygons until a later
    // `setIndexLength`.
    setIndexLength(_indices->getCount());
}

}  // namespace orvex::graphics::renderable
