/*
 * Fills the records of a decoded model and turns them into a scene shape with device buffers and
 * textures. The static creators take vertices and indices, `reserveMeshes` then drops the meshes
 * that find no room and notes the shortfall, and `toShape` uploads what is left. A draw range
 * leads to its picture through a material number and a texture number, both checked before use.
 * The shape is told both what it lacks and what it holds.
 */
#include "geometry/serialization/qsm/QsmShapeData.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "common/Log.h"
#include "geometry/primitive/PrimitiveData.h"

#include "geometry/serialization/MeshParts.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/MeshMemory.h"
#include "graphics/buffer/VertexComponent.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/TextureUpload.h"
#include "math/Scalar.h"
#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/bvh/IBoundingVolumeHierachy.h"
#include "scene/ISceneManager.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"

namespace orvex::geometry::serialization::qsm {
namespace {

using graphics::device::IGraphicsDevice;
using graphics::texture::ITexture;
using scene::factory::ShapeFactory;

/// The textures of one shape. Each is uploaded when a material first asks for it.
class MaterialTextures {
public:
    // Has one empty slot for each texture, at the same index as in the model. It keeps references
    // to the model and the device, so it must not outlive either.
    MaterialTextures(const QsmShapeData& model, IGraphicsDevice& device)
        : _model(model), _device(device), _uploaded(model.getTextureLength()) {}

    /// The first texture of a material that has an image; null if there is none.
    std::shared_ptr<ITexture> find(std::uint32_t materialNumber) {
        // The number comes from the payload and counts from 1: with two materials, 1 and 2 pass,
        // and 0 and 3 give null.
        if (materialNumber == 0 || materialNumber > _model.getMaterialLength()) {
            return nullptr;
        }
        for (const std::int32_t number : _model.getMaterial(materialNumber - 1).textureNumbers) {
            // Numbers are signed and may be negative, hence the signed size. With two textures and
            // the numbers 0, 3, 2, the first two are passed over and 2 reads slot 1. A texture
            // without an image makes `_upload` false, and the search goes on.
            if (number > 0 && number <= std::ssize(_uploaded) && _upload(number - 1)) {
                return _uploaded[number - 1];
            }
        }
        return nullptr;
    }

private:
    bool _upload(std::uint32_t index) {
        const auto& image = _model.getTexture(index).image;
        // A filled slot is left alone, so ranges that share a picture share one texture.
        if (image && !_uploaded[index]) {
            _uploaded[index] = graphics::texture::uploadTexture(_device, image);
        }
        return image != nullptr;
    }

    const QsmShapeData& _model;
    IGraphicsDevice& _device;
    std::vector<std::shared_ptr<ITexture>> _uploaded;
};

/// What a mesh takes: its bytes here, and as much again in buffers of a device, which have room
/// for the next power of two.
std::uint64_t bytesOf(const VectorData& mesh) {
    std::uint64_t bytes = 0;
    for (const VertexData& vertices : mesh.components) {
        // For 1000 vertices of 12 bytes the room is 1024, if the cap is no lower: 12000 bytes for
        // the copy and 12288 for the buffer, 24288 in all.
        const std::uint64_t room = std::min(math::getPowerNumber(vertices.count), VertexMaxSize);
        bytes += (vertices.bytes ? vertices.bytes->getLength() : 0) +
                 room * vertices.component->getVertexSize();
    }
    // Likewise 300 indices take 600 bytes here and 512 * 2 = 1024 in the buffer. Without an index
    // array the copy adds nothing.
    const std::uint64_t indexRoom = std::min(math::getPowerNumber(mesh.indexCount), IndexMaxSize);
    return bytes + (mesh.indices ? mesh.indices->getLength() : 0) +
           indexRoom * sizeof(std::uint16_t);
}

graphics::PrimitiveType toPrimitiveType(PrimitiveMode mode) {
    switch (mode) {
        case PrimitiveMode::Lines:
            return graphics::PrimitiveType::Lines;
        case PrimitiveMode::Triangles:
            return graphics::PrimitiveType::Triangles;
    }
    // Reached when the enum holds a value outside its two names, which its fixed underlying type
    // allows. The throw passes through `toShape`, so no shape is handed over.
    throw std::logic_error("Not support a mode yet..");
}

/// Gives `mesh` buffers of its own, and answers what they take of the meshes of the process.
std::uint64_t addBuffers(scene::IMesh& mesh, const VectorData& data, IGraphicsDevice& device) {
    std::uint64_t bytes = 0;
    for (const VertexData& vertices : data.components) {
        const auto buffer =
            uploadVertices(device, vertices.component, *vertices.bytes, vertices.count);
        // Counts what the buffers report, not the estimate of `bytesOf`.
        bytes += buffer->getByteLength();
        mesh.setVertices(buffer);
    }
    // Stands in for a missing index array, so that a null pointer is not dereferenced and the mesh
    // still gets an index buffer, with a count of 0.
    const ByteArray none;
    const auto indices =
        uploadIndices(device, data.indices ? *data.indices : none, data.indexCount);
    bytes += indices->getByteLength();
    mesh.setIndices(indices);
    return bytes;
}

void addRenderables(scene::IMesh& mesh, const VectorData& data, MaterialTextures& textures,
                    const std::function<bool(std::uint32_t)>& lacksRoom) {
    for (const RenderableData& range : data.renderables) {
        // Drawn white, a range whose picture found no room would show what it is not.
        if (lacksRoom(range.material)) {
            continue;
        }
        auto& renderable =
            addRenderable(mesh, toPrimitiveType(range.mode), range.indexOffset, range.indexCount);
        renderable.setParameter(graphics::effect::EffectParameterType::DiffuseColor,
                                math::Vector4f::UnitScale());
        // `find` answers null for material 0 or when no texture of the material has an image. The
        // range has been added by then and stays in the mesh.
        offerTexture(renderable, textures.find(range.material));
    }
}

void addBounds(scene::IMesh& mesh, const VectorData& data, const view::IRenderView& view) {
    for (const EntityData& entity : data.entities) {
        addBoxChunk(mesh, entity.indexOffset, entity.indexCount, entity.min, entity.max);
    }
    // Must come before the root's bound is reached below, which goes through this model.
    addPhysicsModel(view, mesh);
    // Without entities no boxes were added above, so the root takes the box that `createVertices`
    // gathered.
    if (data.entities.empty()) {
        mesh.getPhysicsModel()->getRoot()->getBound()->fromExtremes(data.min, data.max);
    }
}

}  // namespace

std::shared_ptr<scene::IShape> QsmShapeData::toShape(scene::ISceneManager* sceneManager,
                                                     IGraphicsDevice* device,
                                                     IGeometryManager*) const {
    auto shape = ShapeFactory::CreateShape();
    // One instance serves all the meshes, so a picture used by several of them is uploaded once.
    MaterialTextures textures(*this, *device);
    std::uint64_t meshesHeld = 0;
    for (const VectorData& data : _geometries) {
        const auto mesh = ShapeFactory::CreateMesh();
        shape->addMesh(mesh);
        meshesHeld += addBuffers(*mesh, data, *device);
        addRenderables(*mesh, data, textures,
                       [this](std::uint32_t material) { return _lacksRoom(material); });
        addBounds(*mesh, data, *sceneManager->getRenderView());
    }
    _placement.applyTo(*shape);
    // Sums every texture, with room or without, while `picturesHeld` below counts just those that
    // found room. If textures take 4 and 6 MB and the second lacked room, this is 10 MB, the
    // shortfall is 10 MB and 4 MB are held.
    std::uint64_t pictures = 0;
    for (const TextureData& texture : _textures) {
        pictures += texture.room.bytes;
    }
    const scene::node::shape::RoomShortfall lacked{.meshBytes = _meshShortfall,
                                                   .pictureBytes = _getPictureShortfall()};
    // The second argument gives the totals of the whole model, including the meshes that
    // `reserveMeshes` removed.
    shape->setShortfall(lacked.toReadWhole({.meshBytes = _meshBytes, .pictureBytes = pictures}));
    // Its textures hold their pictures for as long as they live, and its meshes their buffers.
    std::uint64_t picturesHeld = 0;
    for (const TextureData& texture : _textures) {
        picturesHeld += texture.room.lacked ? 0 : texture.room.bytes;
    }
    shape->setHeld({.meshBytes = meshesHeld, .pictureBytes = picturesHeld});
    return shape;
}

void QsmShapeData::reserveMeshes() {
    graphics::buffer::MeshReservation meshes(_meshShares);
    // Erasing moves records within the deque, so references from `createGeometry` must no longer
    // be in use. The importer's pointers end with its `Import` record.
    std::erase_if(_geometries,
                  [&](const VectorData& mesh) { return !meshes.reserve(bytesOf(mesh)); });
    // The figures are read after the pass above, since it is the pass that makes the reservations.
    _meshShortfall = meshes.shortfall();
    _meshBytes = meshes.allBytes();
    if (meshes.leftOut() > 0) {
        common::log2Error(common::kCoreTag,
                          "%llu meshes of a model, of %llu bytes, are left out: the meshes of the "
                          "process hold %llu of the %llu bytes that they may take; the model is "
                          "asked for again once there is room",
                          static_cast<unsigned long long>(meshes.leftOut()),
                          static_cast<unsigned long long>(meshes.leftOutBytes()),
                          static_cast<unsigned long long>(meshes.memory().held()),
                          static_cast<unsigned long long>(meshes.memory().budget()));
    }
}

bool QsmShapeData::_lacksRoom(std::uint32_t materialNumber) const {
    // A range without a valid material has no picture to lack, so it is kept.
    if (materialNumber == 0 || materialNumber > _materials.size()) {
        return false;
    }
    // One texture without room is enough: if a material names textures 1 and 2 and just 2 lacked
    // room, its ranges are left out although `find` could have given texture 1.
    return std::ranges::any_of(_materials[materialNumber - 1].textureNumbers, [&](std::int32_t n) {
        return n > 0 && n <= std::ssize(_textures) && _textures[n - 1].room.lacked;
    });
}

std::uint64_t QsmShapeData::_getPictureShortfall() const {
    // Asked for again, the model reserves all of its pictures anew while this shape still holds
    // the textures of those that it kept.
    std::uint64_t all = 0;
    bool lacked = false;
    for (const TextureData& texture : _textures) {
        all += texture.room.bytes;
        lacked = lacked || texture.room.lacked;
    }
    // The sum is of use only once a lack is known, and that may show at the last texture, so both
    // are gathered in one pass.
    return lacked ? all : 0;
}

void QsmShapeData::createVertices(VectorData& mesh, const Layout& layout, Bytes bytes) {
    const std::uint32_t stride = layout->getVertexSize();
    // The division rounds down: 30 bytes at a stride of 12 make 2 vertices, and the 6 bytes left
    // over are copied but not counted.
    const auto count = static_cast<std::uint32_t>(bytes.size() / stride);
    mesh.components.push_back({layout, ByteArray::CopyOf(bytes), count});
    for (std::uint32_t i = 0; i < count; ++i) {
        const math::Vector3d position = math::ToVector3(positionOf(bytes, stride, i).xyz());
        // The box starts inverted, so the first vertex sets both corners. It leaves out the
        // placement, which `toShape` applies to the shape as a whole.
        mesh.min.floor(position);
        mesh.max.ceil(position);
    }
}

// Does not check that the indices name vertices of the mesh. The importer does that in
// `isDrawable` before it calls this.
void QsmShapeData::createIndices(VectorData& mesh, Bytes bytes) {
    mesh.indices = ByteArray::CopyOf(bytes);
    // Two bytes make one index, so 7 bytes count as 3.
    mesh.indexCount = static_cast<std::uint32_t>(bytes.size() / sizeof(std::uint16_t));
}

// Ends every reference that the create methods and getters gave out.
void QsmShapeData::_doremoveReference() {
    _geometries.clear();
    _materials.clear();
    _textures.clear();
}

}  // namespace orvex::geometry::serialization::qsm
