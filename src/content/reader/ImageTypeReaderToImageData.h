#pragma once

#include "content/Bitmaps.h"
#include "content/reader/TypeReaderBase.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::content::reader {

/// Decodes a PNG, JPEG or WebP body into an `ImageData` on a reader worker.
/// Its null data is a transparent 1 x 1 bitmap, which also answers a picture longer than its kind
/// may be, and one that finds no room among the pictures of the process: what it takes is reserved
/// on the worker as its decoding begins, and held for as long as its bitmap lives, so that a read
/// that waits for a worker holds nothing.
class ImageTypeReaderToImageData : public TypeReaderBase {
public:
    /// With `pack`, RGB and RGBA images are delivered with 16 bits a pixel. Its pictures are of
    /// `kind`, which bounds their sides.
    ImageTypeReaderToImageData(bool pack, ContentType contentType,
                               PictureKind kind = PictureKind::RasterTile);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;

    /// As `read`; where the picture finds no room among the pictures, `onShort` learns, on the
    /// frame thread and before `callback`, what it would take there.
    void readPicture(const std::shared_ptr<ByteArray>& bytes,
                     const std::shared_ptr<ICommand>& command, ContentCallback callback,
                     std::function<void(std::uint64_t)> onShort);

    /// Null after `release`.
    std::shared_ptr<IObject> getNullData() const override;

    void release() override;

private:
    std::shared_ptr<image::ImageData> _nullData;
    bool _pack;
    PictureKind _kind;
};

}  // namespace orvex::content::reader
