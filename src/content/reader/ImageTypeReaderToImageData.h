#pragma once

#include "content/reader/TypeReaderBase.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::content::reader {

/// Decodes a PNG, JPEG or WebP body into an `ImageData` on a reader worker.
/// Its null data is a transparent 1 x 1 bitmap.
class ImageTypeReaderToImageData : public TypeReaderBase {
public:
    /// With `pack`, RGB and RGBA images are delivered with 16 bits a pixel.
    ImageTypeReaderToImageData(bool pack, ContentType contentType);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;

    /// Null after `release`.
    std::shared_ptr<IObject> getNullData() const override;

    void release() override;

private:
    std::shared_ptr<image::ImageData> _nullData;
    bool _pack;
};

}  // namespace orvex::content::reader
