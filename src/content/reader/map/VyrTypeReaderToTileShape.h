#pragma once

#include <optional>
#include <string>

#include "content/reader/map/EmptyTiles.h"
#include "content/reader/map/MapReaderBase.h"
#include "image/Color.h"

namespace orvex::content::reader {

/// The reader of a layer of tile geometry. On a layer of the type "vector" whose empty colour can
/// be seen, a body that is missing or unusable gives a square of that colour.
///
/// The null data is a shape without meshes at first, and then the latest of those squares, so that
/// they are not cached.
class VyrTypeReaderToTileShape : public WrappingReader {
public:
    /// `layer` may be null.
    VyrTypeReaderToTileShape(view::IRenderView* view,
                             std::shared_ptr<scene::layer::IVyrLayer> layer,
                             ContentType contentType, std::string layerType,
                             const image::Color& emptyColor);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;

    std::shared_ptr<IObject> memberwiseClone() const override;

    /// Also removes the sub-layer of the empty tiles.
    void release() override;

private:
    /// Returns the null data, which is a new one if this reader fills empty tiles.
    std::shared_ptr<IObject> _makeEmptyTile(const TileKey& key);
    /// An empty tile as the null data is, but an answer of its own: for a payload with nothing on
    /// it.
    std::shared_ptr<IObject> _makeBlankTile(const TileKey& key);

    std::shared_ptr<scene::layer::IVyrLayer> _layer;
    std::string _layerType;
    image::Color _emptyColor;
    std::optional<EmptyTiles> _emptyTiles;
};

}  // namespace orvex::content::reader
