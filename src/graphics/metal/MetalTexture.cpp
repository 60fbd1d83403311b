/*
 * Moves image pixels into GPU-private textures and groups textures into render targets. An upload
 * converts the image where the device cannot take its format, copies the bytes into a staging
 * buffer, and records a blit on the rendering manager's upload queue; the event handed to the
 * manager makes the frame wait for that blit. A render target is either backed by a layer, with a
 * colour texture that changes with each drawable, or by a fixed list of colour textures, and it
 * carries a depth texture beside them.
 */
#include "graphics/metal/MetalTexture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/Log.h"
#include "graphics/metal/MetalGraphicsDevice.h"
#include "graphics/metal/MetalRenderingManager.h"
#include "image/ImageData.h"
#include "image/PixelFormatConverter.h"

namespace orvex::graphics::texture {

mtl::PixelFormat MetalImageFormat(image::PixelFormat format) {
    // Indexed by the number of the enumerator, so the order must follow image::PixelFormat: value
    // 4 gives RGBA8Unorm. Values of 10 and above fall outside the table and give Invalid, as do
    // the gaps in it.
    static constexpr mtl::PixelFormat table[] = {
        mtl::PixelFormat::Invalid,    mtl::PixelFormat::R8Unorm,    mtl::PixelFormat::RG8Unorm,
        mtl::PixelFormat::Invalid,    mtl::PixelFormat::RGBA8Unorm, mtl::PixelFormat::B5G6R5Unorm,
        mtl::PixelFormat::ABGR4Unorm, mtl::PixelFormat::R16Unorm,   mtl::PixelFormat::R8Unorm,
        mtl::PixelFormat::Invalid};
    const auto index = static_cast<std::uint32_t>(format);
    return index < std::size(table) ? table[index] : mtl::PixelFormat::Invalid;
}

MetalTexture2D::MetalTexture2D(MetalGraphicsDevice* device, bool perFrameStaging,
                               base::concurrency::MemoryBudget* memory)
    : _device(device),
      _kind(image::PictureMemory::orProcess(memory)),
      _perFrameStaging(perFrameStaging) {}

// Wraps a texture made elsewhere, such as the colour or depth of a render target. No picture
// memory is counted for it here.
MetalTexture2D::MetalTexture2D(MetalGraphicsDevice* device, mtl::TexturePtr texture,
                               std::shared_ptr<mtl::SamplerState> sampler, bool perFrameStaging)
    : _device(device),
      _texture(std::move(texture)),
      _sampler(std::move(sampler)),
      _perFrameStaging(perFrameStaging) {}

std::shared_ptr<const image::ImageData> MetalTexture2D::_convert(
    const std::shared_ptr<image::ImageData>& image) const {
    // Metal has no 24-bit RGB format, so RGB is widened on every device; the two 16-bit formats
    // are widened where the device lacks them.
    const bool widen =
        image->getPixelFormat() == image::PixelFormat::RGB ||
        (image->getPixelFormat() == image::PixelFormat::RGB565 && !_device->isSupportRGB565()) ||
        (image->getPixelFormat() == image::PixelFormat::RGBA4444 && !_device->isSupportRGBA4444());
    if (!widen) {
        // No copy is made here: the result is the caller's own image.
        return image;
    }
    auto rgba = std::make_shared<image::ImageData>(image->getWidth(), image->getHeight(),
                                                   image::PixelFormat::RGBA);
    if (image->getPixelFormat() == image::PixelFormat::RGB) {
        image::PixelFormatConverter::RGBtoRGBA(rgba.get(), *image);
    } else {
        rgba->drawBitmap(*image);
    }
    return rgba;
}

const mtl::BufferPtr* MetalTexture2D::_stagingFor(std::uint32_t length, bool remake) {
    const MetalRenderingManager* manager = _device->getRenderingManager();
    const std::uint32_t slot = manager ? manager->getCurrentSwapchainIndex() : 0;
    // One buffer for each swap-chain image lets the CPU fill the current slot while the GPU may
    // still read those of earlier frames. Without per-frame staging there is a single buffer, at
    // index 0.
    const std::uint32_t wanted =
        _perFrameStaging && manager ? manager->getSwapChainImageCount() : 1;
    if (remake) {
        _staging.clear();
    }
    // Grows the list but does not shrink it, so buffers already made stay in place.
    _staging.resize(std::max<std::size_t>(_staging.size(), wanted));
    mtl::BufferPtr& buffer = _staging[_perFrameStaging ? slot : 0];
    // Partial uploads of rising sizes, as an atlas fills, remake it by halves again, not each time.
    if (!buffer || buffer->length() < length) {
        // A buffer of 1000 bytes asked for 1100 becomes 1500, while a request for 4000 gives 4000.
        // A first buffer gets just the length asked for.
        const std::uint64_t grown =
            buffer ? std::max<std::uint64_t>(length, buffer->length() * 3 / 2) : length;
        buffer = _device->getDevice()->newBuffer(grown);
    }
    // Points into _staging, so it holds until the next call that clears or resizes the list.
    return &buffer;
}

void MetalTexture2D::upload(const std::shared_ptr<image::ImageData>& image) {
    if (!image || !_device->getDevice()) {
        return;
    }
    // From here on the converted image counts. An RGB picture is recorded as RGBA, so uploading
    // another one of the same size reuses the texture.
    const auto source = _convert(image);
    const mtl::PixelFormat format = MetalImageFormat(source->getPixelFormat());
    if (format == mtl::PixelFormat::Invalid || source->getWidth() == 0 ||
        source->getHeight() == 0) {
        common::log2Error(common::kCoreTag, "a texture cannot hold pixels of format %u",
                          static_cast<unsigned>(source->getPixelFormat()));
        return;
    }
    // Another size or format needs another texture; its staging goes with it.
    const bool remake =
        _texture && (source->getWidth() != _size.width || source->getHeight() != _size.height ||
                     source->getPixelFormat() != _format);
    _size = {source->getWidth(), source->getHeight()};
    _format = source->getPixelFormat();
    const mtl::BufferPtr* staging = _stagingFor(source->getLength(), remake);
    // The copy is finished before the function returns, so the caller may change or drop the image
    // afterwards.
    std::memcpy((*staging)->contents(), source->getBuffer(), source->getLength());
    if (!_texture || remake) {
        auto descriptor = mtl::TextureDescriptor::texture2DDescriptor(format, _size.width,
                                                                      _size.height, _useMipmap);
        descriptor.storageMode = mtl::StorageMode::Private;
        descriptor.usage = mtl::TextureUsage::ShaderRead;
        _texture = _device->getDevice()->newTexture(descriptor);
        // The first factor is widened to 64 bits so that the product cannot wrap at 32. At 4 bytes
        // a pixel, 1024 x 1024 counts as 4194304 bytes.
        _memory =
            _kind.hold(std::uint64_t{_size.width} * _size.height * image::GetPixelSize(_format));
    }
    _blit(*source, **staging, 0, 0);
}

void MetalTexture2D::allocate(std::uint32_t width, std::uint32_t height,
                              image::PixelFormat format) {
    // _convert() widens RGB in the same way, so later partial uploads of RGB images match the
    // format of this texture.
    if (format == image::PixelFormat::RGB) {
        format = image::PixelFormat::RGBA;
    }
    const mtl::PixelFormat metal = MetalImageFormat(format);
    if (metal == mtl::PixelFormat::Invalid || width == 0 || height == 0 || !_device->getDevice() ||
        !image::ImageData::IsAddressable(width, height, format)) {
        return;
    }
    auto descriptor = mtl::TextureDescriptor::texture2DDescriptor(metal, width, height, _useMipmap);
    descriptor.storageMode = mtl::StorageMode::Private;
    descriptor.usage = mtl::TextureUsage::ShaderRead;
    _texture = _device->getDevice()->newTexture(descriptor);
    // Size, format and memory are updated only when the texture was made. After a failure _texture
    // is null, and uploadPartially() returns without copying.
    if (_texture) {
        _size = {width, height};
        _format = format;
        _staging.clear();
        _memory = _kind.hold(std::uint64_t{width} * height * image::GetPixelSize(format));
    }
}

void MetalTexture2D::uploadPartially(const std::shared_ptr<image::ImageData>& image, int x, int y) {
    if (!image) {
        return;
    }
    // The signs are tested first, because the sums below are unsigned. In a texture 256 wide, a
    // patch of 64 fits at x = 192, where it ends at exactly 256, but is refused at 200.
    if (x < 0 || y < 0 || x + image->getWidth() > _size.width ||
        y + image->getHeight() > _size.height) {
        common::log2Warn(common::kCoreTag, "Exceed image size.");
        return;
    }
    // Converted before the formats are compared, as _format holds the format after conversion.
    const auto source = _convert(image);
    if (source->getPixelFormat() != _format) {
        common::log2Warn(common::kCoreTag,
                         "a partial upload of pixel format %u into a texture "
                         "of format %u is refused",
                         static_cast<unsigned>(source->getPixelFormat()),
                         static_cast<unsigned>(_format));
        return;
    }
    if (!_texture) {
        return;
    }
    // Passes false because the texture stays as it is; a staging buffer that is large enough is
    // used again.
    const mtl::BufferPtr* staging = _stagingFor(source->getLength(), false);
    std::memcpy((*staging)->contents(), source->getBuffer(), source->getLength());
    _blit(*source, **staging, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
}

void MetalTexture2D::_blit(const image::ImageData& source, const mtl::Buffer& staging,
                           std::uint32_t x, std::uint32_t y) {
    MetalRenderingManager* manager = _device->getRenderingManager();
    // A manager that is not ready has no queues to take a buffer from, so the copy is dropped.
    if (!_texture || !manager || !manager->isReady()) {
        return;
    }
    const mtl::CommandBufferPtr commands = manager->getBlitCommandBuffer();
    const auto blit = commands->blitCommandEncoder();
    // The staging rows are tightly packed as in the image, so its line length serves as the
    // stride. The origin {x, y} lies in the texture; reading starts at byte 0 of the buffer.
    blit->copyFromBuffer(staging, 0, source.getLineByteLength(), source.getLength(),
                         {source.getWidth(), source.getHeight(), 1}, *_texture, 0, 0, {x, y, 0});
    blit->optimizeContentsForGPUAccess(*_texture);
    blit->endEncoding();
    // A new event for each copy, since a reused one would already stand at the signalled value.
    const mtl::EventPtr event = _device->getDevice()->newEvent();
    // Registered with the manager so that the next encodeEventWait() makes a frame wait for this
    // copy before it draws with the texture.
    manager->addEvent(event);
    manager->commitBlitCommandBuffer(commands, event);
}

}  // namespace orvex::graphics::texture

namespace orvex::graphics {

using platform::metal::TexturePtr;

MetalRenderTarget::MetalRenderTarget(std::shared_ptr<platform::metal::MetalLayer> layer,
                                     std::shared_ptr<texture::ITexture> depth)
    : _depth(std::move(depth)), _layer(std::move(layer)) {
    // With a layer the colour comes from the drawable, so no colour list is filled and the count
    // is that of the layer's drawables.
    _targetCount = _layer ? static_cast<std::uint32_t>(_layer->maximumDrawableCount()) : 0;
}

MetalRenderTarget::MetalRenderTarget(Textures colors, std::shared_ptr<texture::ITexture> depth)
    : _colors(std::move(colors)), _depth(std::move(depth)) {
    if (_colors.empty()) {
        throw std::out_of_range("a render target needs a colour texture");
    }
    // The first colour gives the size of the whole target; the others are not compared with it.
    _width = static_cast<int>(_colors.front()->getWidth());
    _height = static_cast<int>(_colors.front()->getHeight());
    _targetCount = static_cast<std::uint32_t>(_colors.size());
}

void MetalRenderTarget::acquireNextDrawable() {
    if (_layer) {
        _drawable = _layer->nextDrawable();
    }
}

TexturePtr MetalRenderTarget::getMTLColorTexture(std::uint32_t index) const {
    if (_layer) {
        // Null until acquireNextDrawable() has obtained a drawable. The index plays no part here,
        // as a drawable has one texture.
        return _drawable ? _drawable->texture() : nullptr;
    }
    // `at` throws for an index past the list, while a colour of another texture class gives null.
    const auto* color = dynamic_cast<const texture::MetalTexture2D*>(_colors.at(index).get());
    return color ? color->getMtlTexture() : nullptr;
}

TexturePtr MetalRenderTarget::getMTLDepthStencilTexture() const {
    const auto* depth = dynamic_cast<const texture::MetalTexture2D*>(_depth.get());
    return depth ? depth->getMtlTexture() : nullptr;
}

void MetalRenderTarget::resizeLayer(std::uint32_t, std::uint32_t,
                                    std::shared_ptr<texture::ITexture> depth) {
    // The sizes are unused: the manager has already resized the layer, and new drawables take
    // their size from it. The depth texture is all that has to be replaced.
    _depth = std::move(depth);
}

void MetalRenderTarget::resizeTarget(std::uint32_t width, std::uint32_t height, Textures colors,
                                     std::shared_ptr<texture::ITexture> depth) {
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _colors = std::move(colors);
    _depth = std::move(depth);
}

}  // namespace orvex::graphics
