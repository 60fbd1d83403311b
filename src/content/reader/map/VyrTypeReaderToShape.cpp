/*
 * Imports the bytes of a tile on a worker and then builds a shape from what the import left. Both
 * lambdas given to `_readOnWorker` hold the same importer, which carries the data from the first
 * to the second. A body that fails the length check takes neither step and is answered within the
 * call.
 */
#include "content/reader/map/VyrTypeReaderToShape.h"

#include <utility>

#include "geometry/serialization/IImporter.h"
#include "geometry/serialization/IShapeData.h"
#include "geometry/serialization/MeshParts.h"
#include "geometry/serialization/SerializationFactory.h"
#include "geometry/serialization/vyr/TileShapeData.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileSystem.h"

namespace orvex::content::reader {

// The shape made here becomes the null data, so all bodies that are too short, such as one of 40
// bytes, are answered with the same object.
VyrTypeReaderToShape::VyrTypeReaderToShape(view::IRenderView* view, ContentType contentType)
    : MapReaderBase(view, std::move(contentType), scene::factory::ShapeFactory::CreateShape()) {}

void VyrTypeReaderToShape::read(const std::shared_ptr<ByteArray>& bytes,
                                const std::shared_ptr<ICommand>& command,
                                ContentCallback callback) {
    if (!_canRead(bytes, kMinimumLength)) {
        callback(_nullData);
        return;
    }
    // The request and the tile size are read before the work is handed over; the worker's lambda
    // holds its own copies and no `this`.
    const LoadingOption& request = _getRequest();
    const auto importer = geometry::factory::SerializationFactory::CreateVyrImporter(
        *_view, request.tileKey, request.layerId, command);
    const double tileSize = geometry::serialization::getTileSystem(*_view)
                                .getTileInfoPerLevel(request.tileKey.level)
                                ->tileSize;
    _readOnWorker(
        command, std::move(callback),
        [importer, bytes, tileSize] {
            importer->import(bytes, nullptr);
            // Only the buffers' upload is left for the frame thread, of the meshes that there is
            // room for.
            if (auto* tile = dynamic_cast<geometry::serialization::vyr::TileShapeData*>(
                    importer->getShapeData().get())) {
                tile->reserveMeshes();
                tile->reserveLabels();
                tile->prepareMeshes(tileSize);
            }
        },
        [this, importer] {
            const auto& data = importer->getShapeData();
            // An import without data gives a null pointer, which differs from the null data of a
            // short body.
            if (!data) {
                return std::shared_ptr<IObject>();
            }
            std::shared_ptr<IObject> shape = toShape(*data, *_view);
            // The meshes hold copies on the GPU now, which the device counts itself.
            if (auto* tile =
                    dynamic_cast<geometry::serialization::vyr::TileShapeData*>(data.get())) {
                // This has to follow `toShape`, which still needs what is taken out here. Handing
                // it on keeps it from being freed along with the importer.
                _releaseOnWorker(std::pair(tile->takeBuffers(), tile->takeMeshShares()));
            }
            return shape;
        });
}

std::shared_ptr<IObject> VyrTypeReaderToShape::memberwiseClone() const {
    return _makeClone<VyrTypeReaderToShape>(_getCloneType());
}

}  // namespace orvex::content::reader
