#include "content/reader/ImageTypeReaderToImageData.h"

#include "content/Bitmaps.h"

namespace orvex::content::reader {
namespace {

using image::ImageData;
using image::PixelFormat;

constexpr std::uint32_t kMinimumImageLength = 2;

std::shared_ptr<ImageData> decode(const ByteArray& bytes, const image::ImageHeader& header,
                                  bool pack) {
    const auto bitmap = decodeBitmap(bytes, header);
    const auto packed = bitmap && pack ? packBitmap(*bitmap) : nullptr;
    return packed ? packed : bitmap;  // Grey images are small enough as they are.
}

}  // namespace

ImageTypeReaderToImageData::ImageTypeReaderToImageData(bool pack, ContentType contentType)
    : TypeReaderBase(std::move(contentType)),
      _nullData(makePlaceholderBitmap(pack ? PixelFormat::RGBA4444 : PixelFormat::RGBA)),
      _pack(pack) {}

void ImageTypeReaderToImageData::read(const std::shared_ptr<ByteArray>& bytes,
                                      const std::shared_ptr<ICommand>& command,
                                      ContentCallback callback) {
    const bool isLongEnough = bytes && bytes->getLength() >= kMinimumImageLength;
    const auto header = isLongEnough ? readImageHeader(*bytes) : std::nullopt;
    if (!header) {
        callback(_nullData);
        return;
    }

    const auto bitmap = std::make_shared<std::shared_ptr<ImageData>>();
    _readOnWorker(
        command, std::move(callback),
        [bitmap, bytes, header, pack = _pack] { *bitmap = decode(*bytes, *header, pack); },
        [bitmap] { return std::move(*bitmap); });
}

std::shared_ptr<IObject> ImageTypeReaderToImageData::getNullData() const {
    return _nullData;
}

void ImageTypeReaderToImageData::release() {
    TypeReaderBase::release();
    _nullData.reset();
}

}  // namespace orvex::content::reader
