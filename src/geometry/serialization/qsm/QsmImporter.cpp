/*
 * Decodes a model payload into a `QsmShapeData`, one chunk after another. Each id picks a reader
 * that adds to a shared `Import` record. Meshes are numbered in the order they arrive, and entity
 * and renderable chunks refer back to them by that number, so a chunk that names a mesh not yet
 * read adds nothing. Index ranges are checked against their mesh before they are stored.
 */
#include "geometry/serialization/qsm/QsmImporter.h"

#include <stdexcept>
#include <utility>

#include "geometry/primitive/PrimitiveData.h"
#include "geometry/serialization/qsm/QsmChunks.h"
#include "graphics/buffer/VertexComponentPreset.h"

namespace orvex::geometry::serialization::qsm {
namespace {

using graphics::buffer::VertexComponentPreset;

enum class LayoutCode : std::uint16_t { Ps4Nb4 = 1, Ps4Ts = 2, Ps4 = 4 };

template <class Chunk>
Chunk read(ByteArray& bytes) {
    Chunk chunk;
    chunk.fromByteArray(bytes);
    return chunk;
}

bool isDrawable(const MeshChunk& mesh, const Layout& layout) {
    // This test comes first because the next step divides by the stride. It also makes the count
    // below agree with `createVertices`, which divides by the layout's size.
    if (mesh.stride != layout->getVertexSize()) {
        return false;
    }
    const std::size_t vertexCount = mesh.vertices.size() / mesh.stride;
    const PackedArray<std::uint16_t> indices(mesh.indices);
    return vertexCount <= VertexMaxSize && indices.size() <= IndexMaxSize &&
           indicesFit(indices, vertexCount);
}

}  // namespace

VectorData* QsmImporter::Import::findMesh(std::uint16_t number) const {
    // With two meshes, 1 and 2 give `meshes[0]` and `meshes[1]`, while 0 and 3 give null. A mesh
    // that was left out gives null too, so callers need one test for both.
    return number >= 1 && number <= meshes.size() ? meshes[number - 1] : nullptr;
}

std::shared_ptr<IShapeData> QsmImporter::_doImport(ByteArray& bytes) {
    if (!read<FileHeader>(bytes).isModel()) {
        return nullptr;
    }
    Import import{std::make_shared<QsmShapeData>()};
    // Cancelling ends the loop between chunks, and the model read so far is still returned.
    while (bytes.getAvailLength() > 0 && !_isCancelled()) {
        // An unknown id has no body that could be skipped: the next two bytes are tried instead.
        switch (static_cast<ChunkId>(bytes.readInt16())) {
            case ChunkId::Mesh:
                _readMesh(bytes, import);
                break;
            case ChunkId::Entities:
                _readEntities(bytes, import);
                break;
            case ChunkId::Material:
                import.model->createMaterial() = read<MaterialChunk>(bytes).material;
                break;
            case ChunkId::Texture:
                _readTexture(bytes, import);
                break;
            case ChunkId::Renderable:
                _readRenderable(bytes, import);
                break;
        }
    }
    import.draws.report("model");
    return import.model;
}

void QsmImporter::_readMesh(ByteArray& bytes, Import& import) {
    const auto chunk = read<MeshChunk>(bytes);
    const Layout& layout = _getComponent(chunk.layoutCode);
    // Comes before the drawable test, so a mesh that is left out still places the model.
    chunk.placement.applyTo(*import.model);
    if (!isDrawable(chunk, layout)) {
        import.meshes.push_back(nullptr);
        return;
    }
    // Appending to the deque behind this does not move its records, so the address stored below
    // stays good for later chunks.
    VectorData& mesh = import.model->createGeometry();
    QsmShapeData::createVertices(mesh, layout, chunk.vertices);
    if (!chunk.indices.empty()) {
        QsmShapeData::createIndices(mesh, chunk.indices);
    }
    import.draws.hold(mesh.indexCount);
    import.meshes.push_back(&mesh);
}

void QsmImporter::_readEntities(ByteArray& bytes, Import& import) {
    auto chunk = read<EntityChunk>(bytes);
    VectorData* mesh = import.findMesh(chunk.meshNumber);
    for (EntityData& entity : chunk.entities) {
        if (mesh && rangeFits(entity.indexOffset, entity.indexCount, mesh->indexCount)) {
            QsmShapeData::createEntity(*mesh) = std::move(entity);
        }
    }
}

void QsmImporter::_readRenderable(ByteArray& bytes, Import& import) {
    const auto [meshNumber, range] = read<RenderableChunk>(bytes);
    VectorData* mesh = import.findMesh(meshNumber);
    // `take` stands last, so a range refused for its mesh or its bounds is not counted against the
    // draw budget.
    if (mesh && rangeFits(range.indexOffset, range.indexCount, mesh->indexCount) &&
        import.draws.take(range.indexCount)) {
        QsmShapeData::createRenderable(*mesh) = range;
    }
}

void QsmImporter::_readTexture(ByteArray& bytes, Import& import) const {
    const auto chunk = read<TextureChunk>(bytes);
    // The record is added even if no image comes of it, because materials name textures by
    // position.
    TextureData& texture = import.model->createTexture();
    texture.id = chunk.id;
    // A texture that finds no room among the pictures leaves out only what it colours.
    texture.image = decodeTextureImage(chunk.file, import.textures,
                                       content::PictureKind::ModelTexture, &texture.room);
    if (_keepTextureData) {
        texture.data = ByteArray::CopyOf(chunk.file);
    }
}

const Layout& QsmImporter::_getComponent(std::uint16_t code) {
    // The cast is valid for any u16. A code without a case reaches the throw, which ends the whole
    // import and not just this mesh.
    switch (static_cast<LayoutCode>(code)) {
        case LayoutCode::Ps4Nb4:
            return VertexComponentPreset::GetPs4Nb4();
        case LayoutCode::Ps4Ts:
            return VertexComponentPreset::GetPs4Ts();
        case LayoutCode::Ps4:
            return VertexComponentPreset::GetPs4();
    }
    throw std::runtime_error("Unkown semantic type");
}

}  // namespace orvex::geometry::serialization::qsm
