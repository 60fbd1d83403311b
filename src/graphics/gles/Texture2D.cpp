/*
 * Creates a GL texture through the rendering context, fills it from images and deletes it on
 * destruction. Both uploads check the pixel format and then go through `_write`, but they differ
 * on a mismatch: the full one logs and leaves the texture as it was, while the partial one throws.
 */
#include "graphics/gles/Texture2D.h"

#include <stdexcept>
#include <utility>

#include "common/Log.h"
#include "graphics/device/IRenderingContext.h"
#include "image/ImageData.h"

namespace orvex::graphics::texture {

namespace {

constexpr char kFormatMismatch[] = "pixel format is not matched.";

}  // namespace

// The members are initialised in the order of their declaration, which matters: the handle needs
// the context, and the memory share needs the width and height. The size is multiplied in 64 bits;
// 256 by 128 pixels of 4 bytes count as 131,072.
Texture2D::Texture2D(std::shared_ptr<device::IRenderingContext> context, int width, int height,
                     image::PixelFormat format, const SamplerType& sampler,
                     base::concurrency::MemoryBudget* memory)
    : _context(std::move(context)),
      _handle(_context->makeTexture(TextureTargetType::Texture2D, format, width, height)),
      _width(static_cast<std::uint32_t>(width)),
      _height(static_cast<std::uint32_t>(height)),
      _format(format),
      _useMipmap(sampler.useMipmap),
      _memory(image::PictureMemory::orProcess(memory).hold(std::uint64_t{_width} * _height *
                                                           image::GetPixelSize(format))) {
    _context->updateTextureParameters(TextureTargetType::Texture2D, sampler);
}

Texture2D::~Texture2D() {
    _context->deleteTexture(_handle);
}

void Texture2D::upload(const std::shared_ptr<image::ImageData>& image) {
    // GL reads the pixels in the texture's format, and so past the end of a narrower bitmap.
    if (image->getPixelFormat() != _format) {
        common::log2Error(common::kCoreTag, kFormatMismatch);
        return;
    }
    _write(*image, 0, 0);
}

void Texture2D::uploadPartially(const std::shared_ptr<image::ImageData>& image, int x, int y) {
    if (image->getPixelFormat() != _format) {
        throw std::logic_error(kFormatMismatch);
    }
    _write(*image, x, y);
    if (_useMipmap) {
        common::log2Debug(common::kCoreTag,
                          "performance warning: texture %d texSubImage2d + mipmap", _handle);
    }
}

// The area written takes its size from the image, so a smaller image replaces just that part.
// `_useMipmap` is read at each write, and a change applies from the next one.
void Texture2D::_write(const image::ImageData& image, int x, int y) {
    const base::toolkit::RectangleI area(x, y, static_cast<int>(image.getWidth()),
                                         static_cast<int>(image.getHeight()));
    _context->updateTexture(_handle, TextureTargetType::Texture2D, _format, area, image.getBuffer(),
                            _useMipmap);
}

}  // namespace orvex::graphics::texture
