/*
 * Turns the bytes of a 3D model into a shape in two stages. An inner reader imports them on a
 * worker into model data, and the outer reader then builds the shape from that data for its view.
 * Both shape readers use the same importer: they differ in the shortest body they take and in
 * `_dress`, which runs last and may add a texture. Room for the meshes is reserved on the worker,
 * and those shares are taken back only once the shape is built.
 */
#include "content/reader/map/ModelReaders.h"

#include <algorithm>

#include "base/container/ByteArray.h"
#include "geometry/serialization/IImporter.h"
#include "geometry/serialization/IShapeData.h"
#include "geometry/serialization/MeshParts.h"
#include "geometry/serialization/SerializationFactory.h"
#include "geometry/serialization/qsm/QsmShapeData.h"
#include "graphics/texture/TextureUpload.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "view/IRenderView.h"

namespace orvex::content::reader {
namespace {

using geometry::factory::SerializationFactory;
using geometry::serialization::IShapeData;

// The inner reader tests this for itself, after the outer reader's own minimum. A body of 50 bytes
// passes the outer test at 11, but here it is answered with the empty model data and not imported.
constexpr std::uint32_t kMinimumImportLength = 100;
constexpr std::uint32_t kMinimumQsmLength = 101;
constexpr std::uint32_t kMinimumQsbLength = 11;

constexpr int kTexturedRenderableCount = 2;

}  // namespace

QsmTypeReaderToShapeData::QsmTypeReaderToShapeData(bool keepTextureData, ContentType contentType)
    : TypeReaderBase(std::move(contentType)),
      _nullData(SerializationFactory::CreateQsmShapeData()),
      _keepTextureData(keepTextureData) {}

void QsmTypeReaderToShapeData::read(const std::shared_ptr<ByteArray>& bytes,
                                    const std::shared_ptr<ICommand>& command,
                                    ContentCallback callback) {
    if (!bytes || bytes->getLength() < kMinimumImportLength) {
        // This answer comes before `read` returns, so a caller must be ready for its callback
        // within the call.
        callback(_nullData);
        return;
    }
    const auto importer = SerializationFactory::CreateQsmImporter(_keepTextureData, command);
    importer->setContentManager(_getContentManager());
    // Both steps share the importer, which carries the result from the first to the second. They
    // capture no `this`, so they do not depend on the members that `release` resets.
    _readOnWorker(
        command, std::move(callback),
        [importer, bytes] {
            importer->import(bytes, nullptr);
            // Only the buffers' upload is left for the frame thread, of the meshes that there is
            // room for.
            if (auto* model = dynamic_cast<geometry::serialization::qsm::QsmShapeData*>(
                    importer->getShapeData().get())) {
                model->reserveMeshes();
            }
        },
        [importer] { return importer->getShapeData(); });
}

void QsmTypeReaderToShapeData::release() {
    TypeReaderBase::release();
    _nullData.reset();
}

// The content type is copied, not moved, because the base and the inner reader both need it and
// the order in which arguments are evaluated is not fixed.
ModelReaderBase::ModelReaderBase(view::IRenderView* view, ContentType contentType,
                                 std::uint32_t minimumLength)
    : WrappingReader(
          view, contentType, scene::factory::ShapeFactory::CreateShape(),
          std::make_shared<QsmTypeReaderToShapeData>(/*keepTextureData=*/false, contentType)),
      _minimumLength(minimumLength) {}

void ModelReaderBase::read(const std::shared_ptr<ByteArray>& bytes,
                           const std::shared_ptr<ICommand>& command, ContentCallback callback) {
    if (!_canRead(bytes, _minimumLength)) {
        callback(_nullData);
        return;
    }
    _readInner(bytes, command, std::move(callback), [this](const auto& data) {
        auto shape = toShape(static_cast<const IShapeData&>(*data), *_view);
        // The meshes hold copies on the GPU now, which the device counts itself.
        if (auto* model = dynamic_cast<geometry::serialization::qsm::QsmShapeData*>(data.get())) {
            model->takeMeshShares();
        }
        // Comes after `toShape`, since an override works on the meshes and renderables of the
        // finished shape.
        _dress(*shape);
        return shape;
    });
}

QsmTypeReaderToShape::QsmTypeReaderToShape(view::IRenderView* view, ContentType contentType)
    : ModelReaderBase(view, std::move(contentType), kMinimumQsmLength) {}

std::shared_ptr<IObject> QsmTypeReaderToShape::memberwiseClone() const {
    // With a content type named "model", the clone's is "model ex", and that of a clone's clone
    // "model ex ex". The clone builds its own inner reader and null shape.
    return _makeClone<QsmTypeReaderToShape>(_getCloneType());
}

// The texture is uploaded once, here, and then offered to the meshes of each model read.
QsbTypeReaderToShape::QsbTypeReaderToShape(view::IRenderView* view,
                                           const std::shared_ptr<image::ImageData>& image,
                                           ContentType contentType)
    : ModelReaderBase(view, std::move(contentType), kMinimumQsbLength),
      _texture(graphics::texture::uploadTexture(*view->getGraphicsDevice(), image)) {}

void QsbTypeReaderToShape::release() {
    ModelReaderBase::release();
    // Drops this reader's reference alone; the texture lives on while something else holds it.
    _texture.reset();
}

void QsbTypeReaderToShape::_dress(const scene::IShape& shape) const {
    for (const auto& mesh : shape.getMeshes()) {
        // The smaller count bounds the loop: a mesh with one renderable gets one offer, a mesh
        // with three keeps its third as it was, and one with none is passed over.
        for (int i = 0; i < std::min(mesh->getRenderableCount(), kTexturedRenderableCount); ++i) {
            geometry::serialization::offerTexture(*mesh->getRenderables()[i], _texture);
        }
    }
}

}  // namespace orvex::content::reader
