#pragma once

#include <optional>

#include "content/reader/map/MapReaderBase.h"
#include "content/reader/map/TileSquare.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::content::reader {

/// Turns a raster tile into a textured square that covers the tile. A body that is missing or
/// unusable gives a square with the empty image.
///
/// The null data is the latest square if that has the empty image, and otherwise null.
class ImageTypeReaderToTileShape : public WrappingReader {
public:
    using Image = std::shared_ptr<image::ImageData>;

    /// With `pack`, coloured images get 16 bits a texel: enough for pictures, but not for normals.
    ImageTypeReaderToTileShape(view::IRenderView* view, Image emptyImage, bool pack,
                               ContentType contentType);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;

    std::shared_ptr<IObject> memberwiseClone() const override;
    void release() override;
    /// A tile whose picture found no room is no unread answer: its layer asks for it again once
    /// there is room.
    bool foundNoRoom(const std::shared_ptr<IObject>& result) const override;

protected:
    using Shape = std::shared_ptr<scene::IShape>;
    using Texture = TileSquare::Texture;

    /// The answer to a body that is too short to be an image.
    virtual Shape _makeMissingTile(const TileKey& key) { return _makeTile(_emptyTexture, key); }

    Shape _makeTile(const Texture& texture, const TileKey& key);

    /// A square at the origin. It decides what the null data is.
    Shape _makeShape(const Texture& texture);

    Texture _upload(const Image& image) const;

    Texture _emptyTexture;

private:
    Image _emptyImage;
    std::optional<TileSquare> _square;
    double _rootSize;
    bool _pack;
};

/// A raster reader that does not pack, and whose empty image is transparent. A body that is too
/// short gives a square that also has an overlay, as its second diffuse texture; that one is left
/// at the origin. A clone is a plain raster reader.
class ImageTypeReaderToOverlayTileShape : public ImageTypeReaderToTileShape {
public:
    ImageTypeReaderToOverlayTileShape(view::IRenderView* view, const Image& overlayImage,
                                      ContentType contentType);

    void release() override;

private:
    Shape _makeMissingTile(const TileKey& key) override;

    Texture _overlayTexture;
};

}  // namespace orvex::content::reader
