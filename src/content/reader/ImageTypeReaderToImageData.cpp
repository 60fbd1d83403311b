#include "content/reader/ImageTypeReaderToImageData.h"

#include "common/Log.h"
#include "content/Bitmaps.h"

namespace orvex::content::reader {
namespace {

using image::ImageData;
using image::PixelFormat;

constexpr std::uint32_t kMinimumImageLength = 2;

/// The bitmap, which takes the share of the pictures' memory with it when it goes.
std::shared_ptr<ImageData> decode(const ByteArray& bytes, const image::ImageHeader& header,
                                  bool pack, image::PictureMemory::Share share) {
    const auto bitmap = decodeBitmap(bytes, header);
    const auto packed = bitmap && pack ? packBitmap(*bitmap) : nullptr;
    // Grey images are small enough as they are.
    return keepingShare(packed ? packed : bitmap, std::move(share));
}

}  // namespace

ImageTypeReaderToImageData::ImageTypeReaderToImageData(bool pack, ContentType contentType,
                                                       PictureKind kind)
    : TypeReaderBase(std::move(contentType)),
      _nullData(makePlaceholderBitmap(pack ? PixelFormat::RGBA4444 : PixelFormat::RGBA)),
      _pack(pack),
      _kind(kind) {}

void ImageTypeReaderToImageData::read(const std::shared_ptr<ByteArray>& bytes,
                                      const std::shared_ptr<ICommand>& command,
                                      ContentCallback callback) {
    readPicture(bytes, command, std::move(callback), nullptr);
}

void ImageTypeReaderToImageData::readPicture(const std::shared_ptr<ByteArray>& bytes,
                                             const std::shared_ptr<ICommand>& command,
                                             ContentCallback callback,
                                             std::function<void(std::uint64_t)> onShort) {
    const bool isLongEnough = bytes && bytes->getLength() >= kMinimumImageLength;
    const auto header = isLongEnough ? readPictureHeader(*bytes, _kind) : std::nullopt;
    if (!header) {
        callback(_nullData);
        return;
    }

    // What the picture takes is reserved as its decoding begins, not while it waits for a worker:
    // a view's tiles come together, and those in the queue would otherwise be refused for what the
    // others may take, though the workers decode only a few at a time.
    const auto bitmap = std::make_shared<std::shared_ptr<ImageData>>();
    const auto lacked = std::make_shared<std::uint64_t>(0);
    _readOnWorker(
        command, std::move(callback),
        [bitmap, lacked, bytes, header = *header, pack = _pack, kind = _kind] {
            auto share = reservePicture(header, pack);
            if (!share) {
                common::log2Error(common::kCoreTag, "%s", budgetRefusal(header, kind).c_str());
                *lacked = pictureBytes(header, pack);
                return;
            }
            *bitmap = decode(*bytes, header, pack, std::move(*share));
        },
        [bitmap, lacked, onShort = std::move(onShort)] {
            if (*lacked > 0 && onShort) {
                onShort(*lacked);
            }
            return std::move(*bitmap);
        });
}

std::shared_ptr<IObject> ImageTypeReaderToImageData::getNullData() const {
    return _nullData;
}

void ImageTypeReaderToImageData::release() {
    TypeReaderBase::release();
    _nullData.reset();
}

}  // namespace orvex::content::reader
