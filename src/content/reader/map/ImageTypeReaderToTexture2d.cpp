/*
 * Decodes the bytes with an inner `ImageTypeReaderToImageData`, then uploads the bitmap to the
 * view's device as a texture. Bytes that `_canRead` turns down skip both steps and are answered at
 * once with the null data.
 */
#include "content/reader/map/ImageTypeReaderToTexture2d.h"

#include "content/reader/ImageTypeReaderToImageData.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/texture/ITexture.h"
#include "graphics/texture/TextureUpload.h"
#include "image/ImageData.h"
#include "view/IRenderView.h"

namespace orvex::content::reader {
namespace {

constexpr std::uint32_t kMinimumLength = 2;

}  // namespace

ImageTypeReaderToTexture2d::ImageTypeReaderToTexture2d(view::IRenderView* view, bool pack)
    : WrappingReader(
          view, "imageTexture2d", view->getGraphicsDevice()->getDefaultTexture(),
          std::make_shared<ImageTypeReaderToImageData>(pack, "image", PictureKind::RasterTile)) {}

void ImageTypeReaderToTexture2d::read(const std::shared_ptr<ByteArray>& bytes,
                                      const std::shared_ptr<ICommand>& command,
                                      ContentCallback callback) {
    if (!_canRead(bytes, kMinimumLength)) {
        callback(_nullData);
        return;
    }
    // The cast is unchecked: it holds because the constructor makes the inner reader one that
    // yields `ImageData`. The lambda uses `this`, so the reader and its view must still be there
    // when it runs.
    _readInner(bytes, command, std::move(callback), [this](const auto& bitmap) {
        return graphics::texture::uploadTexture(*_view->getGraphicsDevice(),
                                                std::static_pointer_cast<image::ImageData>(bitmap));
    });
}

}  // namespace orvex::content::reader
