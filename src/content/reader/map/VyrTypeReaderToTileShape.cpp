/*
 * Wraps a `VyrTypeReaderToShape` and decides what stands in for a tile that it can't deliver.
 * Shapes from the inner reader pass through unchanged. The other cases go to `_makeBlankTile` or
 * `_makeEmptyTile`, which differ in whether the result also becomes `_nullData`.
 */
#include "content/reader/map/VyrTypeReaderToTileShape.h"

#include "content/reader/map/VyrTypeReaderToShape.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/node/shape/IShape.h"

namespace orvex::content::reader {
namespace {

constexpr const char* kVectorLayerType = "vector";

}  // namespace

VyrTypeReaderToTileShape::VyrTypeReaderToTileShape(view::IRenderView* view,
                                                   std::shared_ptr<scene::layer::IVyrLayer> layer,
                                                   ContentType contentType, std::string layerType,
                                                   const image::Color& emptyColor)
    : WrappingReader(view, contentType, scene::factory::ShapeFactory::CreateShape(),
                     std::make_shared<VyrTypeReaderToShape>(view, contentType)),
      _layer(std::move(layer)),
      _layerType(std::move(layerType)),
      _emptyColor(emptyColor) {
    // If one of these conditions fails, `_emptyTiles` stays unset and both makers fall back to
    // shapes without meshes.
    if (_layer && _layerType == kVectorLayerType && _emptyColor.getAlpha() != 0) {
        _emptyTiles.emplace(*view, _layer, _emptyColor);
    }
}

void VyrTypeReaderToTileShape::read(const std::shared_ptr<ByteArray>& bytes,
                                    const std::shared_ptr<ICommand>& command,
                                    ContentCallback callback) {
    const TileKey key = _getRequest().tileKey;
    // With a view, a body of 12 bytes gets a blank tile, while one of 0 bytes or a null pointer
    // gets the null data.
    if (!_canRead(bytes, VyrTypeReaderToShape::kMinimumLength)) {
        // A payload too short to hold anything is a tile with nothing on it: an answer, kept as
        // such. No bytes at all are none, which is asked for again.
        callback(_view && bytes && bytes->getLength() > 0 ? _makeBlankTile(key)
                                                          : _makeEmptyTile(key));
        return;
    }
    // The fallback is passed as a function because calling it may replace `_nullData`, which
    // should happen only when it is needed.
    _readInner(
        bytes, command, std::move(callback), [](const auto& shape) { return shape; },
        [this, key] { return _makeEmptyTile(key); });
}

// After `release` the layer is null, so a clone made then has no squares to give.
std::shared_ptr<IObject> VyrTypeReaderToTileShape::memberwiseClone() const {
    return _makeClone<VyrTypeReaderToTileShape>(_layer, _getCloneType(), _layerType, _emptyColor);
}

void VyrTypeReaderToTileShape::release() {
    if (_emptyTiles) {
        // The sub-layer has to be removed while `_emptyTiles` still exists. Resetting it
        // afterwards lets a second call skip this block.
        _emptyTiles->removeSubLayer();
        _emptyTiles.reset();
    }
    _layer.reset();
    WrappingReader::release();
}

// Leaves `_nullData` alone, so that the result isn't mistaken for it.
std::shared_ptr<IObject> VyrTypeReaderToTileShape::_makeBlankTile(const TileKey& key) {
    if (_emptyTiles) {
        return _emptyTiles->makeTile(key);
    }
    return scene::factory::ShapeFactory::CreateShape();
}

std::shared_ptr<IObject> VyrTypeReaderToTileShape::_makeEmptyTile(const TileKey& key) {
    if (_emptyTiles) {
        // Storing the square before returning it makes the two pointers equal, which marks the
        // answer as null data.
        _nullData = _emptyTiles->makeTile(key);
    }
    return _nullData;
}

}  // namespace orvex::content::reader
