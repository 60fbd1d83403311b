/*
 * Puts bitmaps into GPU images and lets render targets refer to such images. An upload first makes
 * sure that the device can sample the pixel format, widening it to RGBA if not, then creates or
 * reuses an image and copies the pixels through a staging buffer. The copy is recorded into the
 * current frame's command buffer if there is one, and otherwise submitted alone and waited for.
 * Images are shared by pointer; when the last owner lets go, the destructor picks the way of
 * release that fits how the memory was obtained. Where a drawing manager exists, deletion is tied
 * to its swap chain index, so that frames still running keep what they read.
 */
#include "graphics/vulkan/VulkanTexture.h"

#include <cstring>
#include <stdexcept>

#include "common/Log.h"
#include "graphics/vulkan/VulkanDevice.h"
#include "graphics/vulkan/VulkanDrawingManager.h"
#include "graphics/vulkan/VulkanGraphicsDevice.h"
#include "graphics/vulkan/VulkanResourceManager.h"
#include "image/ImageData.h"
#include "image/PixelFormatConverter.h"

namespace orvex::graphics {

namespace {

// The index under which delayed deletions are filed; 0 when there is no drawing manager.
std::uint32_t CurrentIndex(const VulkanGraphicsDevice& device) {
    const VulkanDrawingManager* drawing = device.getDrawingManager();
    return drawing ? drawing->getCurrentSwapchainIndex() : 0;
}

// Looks at the optimal tiling features because _createImage makes its images with that tiling;
// linear support would not help.
bool CanSample(const VulkanGraphicsDevice& device, VkFormat format) {
    VkFormatProperties properties{};
    vkGetPhysicalDeviceFormatProperties(device.getDevice()->getPhysicalDevice(), format,
                                        &properties);
    return properties.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT;
}

/// RGBA of a format that the device cannot sample; null where no conversion exists.
std::shared_ptr<image::ImageData> Widened(const image::ImageData& source) {
    using image::PixelFormat;
    using image::PixelFormatConverter;
    // Same width and height, only wider pixels: an RGB565 pixel grows from 2 bytes to 4.
    auto widened = std::make_shared<image::ImageData>(source.getWidth(), source.getHeight(),
                                                      PixelFormat::RGBA);
    switch (source.getPixelFormat()) {
        case PixelFormat::RGB:
            PixelFormatConverter::RGBtoRGBA(widened.get(), source);
            return widened;
        case PixelFormat::RGBA4444:
            PixelFormatConverter::RGBA4444ToRGBA(widened.get(), source);
            return widened;
        case PixelFormat::RGB565:
            PixelFormatConverter::RGB565ToRGBA(widened.get(), source);
            return widened;
        case PixelFormat::Gray:
            PixelFormatConverter::GrayToRGBA(widened.get(), source);
            return widened;
        case PixelFormat::GrayAlpha:
            PixelFormatConverter::GrayAlphaToRGBA(widened.get(), source);
            return widened;
        // Among others Alpha and RGBA5551 end here, and the caller reports the failure.
        default:
            return nullptr;
    }
}

}  // namespace

// For an image whose memory comes from the allocator. It takes over the image, view and
// allocation, and the destructor releases them through the resource manager.
VulkanImage::VulkanImage(VulkanGraphicsDevice* device, VkImage image, VkImageView view,
                         VmaAllocation allocation, VkFormat format, VkExtent3D extent)
    : _device(device),
      _image(image),
      _view(view),
      _extent(extent),
      _format(format),
      _allocation(allocation) {}

// For an image with its own device memory, or a borrowed one when the memory is null. The unnamed
// bool carries no information; it keeps this overload distinct, since VK_NULL_HANDLE could fit
// either handle type.
VulkanImage::VulkanImage(VulkanGraphicsDevice* device, VkImage image, VkImageView view,
                         VkDeviceMemory memory, VkFormat format, VkExtent3D extent, bool)
    : _device(device),
      _image(image),
      _view(view),
      _extent(extent),
      _format(format),
      _memory(memory) {}

// Three cases: with an allocation, the resource manager deletes everything; with plain device
// memory, view, image and memory are destroyed here; with neither, the image belongs to someone
// else and only the view is destroyed.
VulkanImage::~VulkanImage() {
    const VkDevice device =
        _device->getDevice() ? _device->getDevice()->getDevice() : VK_NULL_HANDLE;
    // Without a logical device there is nothing to call the destroy functions on.
    if (device == VK_NULL_HANDLE) {
        return;
    }
    if (_allocation == VK_NULL_HANDLE) {
        if (_view != VK_NULL_HANDLE) {
            vkDestroyImageView(device, _view, nullptr);
        }
        // Memory marks the image as owned. A swap chain image, for example, has none and must not
        // be destroyed here, as its chain does that.
        if (_memory != VK_NULL_HANDLE) {
            vkDestroyImage(device, _image, nullptr);
            // The memory is freed after the image that is bound to it.
            vkFreeMemory(device, _memory, nullptr);
        }
        return;
    }
    VulkanResourceManager* resources = _device->getResourceManager();
    if (!resources || _image == VK_NULL_HANDLE || _view == VK_NULL_HANDLE) {
        return;
    }
    // A frame in flight may still read the image, so with a drawing manager the deletion is put
    // off under the current index; without one it happens at once.
    if (_device->getDrawingManager()) {
        resources->delayedDeleteImage(_image, _view, _allocation, CurrentIndex(*_device));
    } else {
        resources->immediateDeleteImage(_image, _view, _allocation);
    }
}

// Maps a pixel format to the Vulkan format with the same channels, all as plain values and not
// sRGB. Gray and Alpha both become a single red channel, so a shader has to know which of the two
// it reads. Formats without a counterpart give VK_FORMAT_UNDEFINED.
VkFormat VulkanImageFormat(image::PixelFormat format) {
    using image::PixelFormat;
    switch (format) {
        case PixelFormat::Gray:
        case PixelFormat::Alpha:
            return VK_FORMAT_R8_UNORM;
        case PixelFormat::GrayAlpha:
            return VK_FORMAT_R8G8_UNORM;
        case PixelFormat::RGB:
            return VK_FORMAT_R8G8B8_UNORM;
        case PixelFormat::RGBA:
            return VK_FORMAT_R8G8B8A8_UNORM;
        case PixelFormat::RGB565:
            return VK_FORMAT_R5G6B5_UNORM_PACK16;
        case PixelFormat::RGBA4444:
            return VK_FORMAT_R4G4B4A4_UNORM_PACK16;
        case PixelFormat::RGBA5551:
            return VK_FORMAT_R5G5B5A1_UNORM_PACK16;
        case PixelFormat::Depth24Stencil8:
            return VK_FORMAT_D24_UNORM_S8_UINT;
        case PixelFormat::Depth32FStencil8:
            return VK_FORMAT_D32_SFLOAT_S8_UINT;
        default:
            return VK_FORMAT_UNDEFINED;
    }
}

template <class I>
VulkanTextureBase<I>::VulkanTextureBase(VulkanGraphicsDevice* device)
    : _graphicsDevice(device), _device(device->getDevice()->getDevice()) {}

// A null handle means that nothing has been uploaded or set yet.
template <class I>
VkImage VulkanTextureBase<I>::getImage() const {
    return _image ? _image->getImage() : VK_NULL_HANDLE;
}

template <class I>
VkImageView VulkanTextureBase<I>::getImageView() const {
    return _image ? _image->getImageView() : VK_NULL_HANDLE;
}

// The template's members are defined in this source file, so each base type used elsewhere needs
// an instantiation here, or linking fails.
template class VulkanTextureBase<texture::ITexture>;

VulkanTexture2D::VulkanTexture2D(VulkanGraphicsDevice* device, bool perFrameStaging,
                                 base::concurrency::MemoryBudget* memory)
    : VulkanTextureBase(device),
      _perFrameStaging(perFrameStaging),
      _kind(image::PictureMemory::orProcess(memory)) {}

// Adopts an existing image in place of an upload; it must not be null, as its format and extent
// are read at once. The descriptor promises the shader-read layout, so the image has to be in that
// layout when it is sampled.
void VulkanTexture2D::setImage(std::shared_ptr<VulkanImage> image, VkSampler sampler) {
    _image = std::move(image);
    _format = _image->getFormat();
    _size = {_image->getExtent().width, _image->getExtent().height};
    _sampler = sampler;
    _descriptorImageInfo = {_sampler, _image->getImageView(),
                            VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
}

// Returns the source itself when the device can sample it, so the usual case copies nothing.
// Otherwise it returns an RGBA copy, or null after logging if there is no conversion.
std::shared_ptr<image::ImageData> VulkanTexture2D::_uploadable(
    const std::shared_ptr<image::ImageData>& image) {
    const image::PixelFormat format = image->getPixelFormat();
    // RGB is decided by the stored flag, every other format by asking the device.
    const bool widen = (format == image::PixelFormat::RGB && !_rgbOptimalTileSupported) ||
                       (format != image::PixelFormat::RGB &&
                        !CanSample(*_graphicsDevice, VulkanImageFormat(format)));
    if (!widen) {
        return image;
    }
    auto widened = Widened(*image);
    if (!widened) {
        common::log2Error(common::kCoreTag, "The Vulkan device cannot show pixel format %u.",
                          static_cast<unsigned>(format));
    }
    return widened;
}

// Replaces the whole picture. A null or empty source is ignored and leaves the previous picture in
// place, as does a format that cannot be converted.
void VulkanTexture2D::upload(const std::shared_ptr<image::ImageData>& source) {
    if (!source || source->getWidth() == 0 || source->getHeight() == 0) {
        return;
    }
    const std::shared_ptr<image::ImageData> image = _uploadable(source);
    if (!image) {
        return;
    }
    const base::toolkit::SizeU size{image->getWidth(), image->getHeight()};
    // Taken after widening, so an RGB source turned into RGBA is compared and created as RGBA.
    const VkFormat format = VulkanImageFormat(image->getPixelFormat());
    // An image has a fixed size and format, so it is reused only if both match. Going from 64 by
    // 64 to 128 by 64 needs a new one, while new pixels at the same size go into the old.
    if (_image && (size != _size || format != _format)) {
        _image.reset();
    }
    _size = size;
    _format = format;
    if (!_image) {
        // The old hold is dropped before the new image is made and a new one is taken only after
        // success, so a failed creation leaves nothing counted.
        _memory = {};
        _createImage();
        if (!_image) {
            return;
        }
        // The first factor is widened to 64 bits so that the product cannot wrap at 32. At 4 bytes
        // per pixel, 256 by 128 counts as 131072 bytes.
        _memory = _kind.hold(std::uint64_t{size.width} * size.height *
                             image::GetPixelSize(image->getPixelFormat()));
    }
    _copyImageToBuffer(*image, 0, 0);
    // Refreshed on each upload, because the view may belong to a new image.
    _descriptorImageInfo = {_sampler, _image->getImageView(),
                            VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
}

// Overwrites a rectangle whose top left corner is at x, y and leaves the other pixels alone. It
// needs an image from upload or setImage, and a source that is not null.
void VulkanTexture2D::uploadPartially(const std::shared_ptr<image::ImageData>& source, int x,
                                      int y) {
    if (!_image) {
        common::log2Warn(common::kCoreTag, "Upload texture first.");
        return;
    }
    // The sums are made in 64 bits, so a large offset cannot wrap and pass the test. In a texture
    // 256 wide, x = 200 with a source 100 wide gives 300 and is refused; x = 156 just fits.
    if (x < 0 || y < 0 || x + std::int64_t{source->getWidth()} > _size.width ||
        y + std::int64_t{source->getHeight()} > _size.height) {
        common::log2Warn(common::kCoreTag, "Exceed image size.");
        return;
    }
    const std::shared_ptr<image::ImageData> image = _uploadable(source);
    if (!image) {
        return;
    }
    // The copy moves raw bytes without conversion, so the formats must agree. The test comes after
    // widening: an RGB source fits an RGBA texture on a device where RGB is widened.
    if (VulkanImageFormat(image->getPixelFormat()) != _format) {
        throw std::logic_error("A partial upload must have the texture's pixel format.");
    }
    // Vulkan accepts neither an empty buffer nor a copy region without extent.
    if (image->getWidth() == 0 || image->getHeight() == 0) {
        return;
    }
    _copyImageToBuffer(*image, x, y);
}

// Makes an image and view from _size, _format and _mipLevels, which must be set beforehand. On
// failure _image stays null, which upload checks.
void VulkanTexture2D::_createImage() {
    VkFormatProperties properties{};
    vkGetPhysicalDeviceFormatProperties(_graphicsDevice->getDevice()->getPhysicalDevice(), _format,
                                        &properties);
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = _format;
    info.extent = {_size.width, _size.height, 1};
    info.mipLevels = _mipLevels;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    // Usage bits must be backed by the format's features. Sampling is preferred, storage comes
    // second, and transfer destination is always there because the pixels arrive by copy.
    if (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT) {
        info.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    } else if (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) {
        info.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_STORAGE_BIT;
    } else {
        info.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    }

    VkImageViewCreateInfo view{};
    view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = _format;
    view.components = {VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_G, VK_COMPONENT_SWIZZLE_B,
                       VK_COMPONENT_SWIZZLE_A};
    // One view spans all mip levels of the single layer.
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, _mipLevels, 0, 1};

    VmaAllocationCreateInfo allocation{};
    // The memory is on the device and not meant for mapping, which is why the pixels take the way
    // over a staging buffer.
    allocation.usage = VMA_MEMORY_USAGE_GPU_ONLY;
    allocation.requiredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    _image = _graphicsDevice->createImage(info, view, allocation);
}

// Packs the pixels into a temporary buffer and records the copy to position x, y. _image must
// exist and the rectangle must lie inside it; the callers see to both.
void VulkanTexture2D::_copyImageToBuffer(const image::ImageData& image, std::int32_t x,
                                         std::int32_t y) {
    VulkanResourceManager* resources = _graphicsDevice->getResourceManager();
    if (!resources) {
        return;
    }
    // Bytes of one row without padding: 3 RGB pixels take 9 bytes here, while a bitmap row padded
    // to 4 takes 12.
    const std::uint32_t rowLength = image.getWidth() * image.getPixelSize();
    const std::uint32_t length = rowLength * image.getHeight();

    VkBufferCreateInfo bufferInfo{};
    bufferInfo.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    bufferInfo.size = length;
    bufferInfo.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    bufferInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VmaAllocationCreateInfo allocationInfo{};
    allocationInfo.usage = VMA_MEMORY_USAGE_CPU_ONLY;
    // Host visible memory can be mapped, and host coherent memory needs no flush after the write.
    allocationInfo.requiredFlags =
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    VkBuffer staging = VK_NULL_HANDLE;
    VmaAllocation stagingMemory = VK_NULL_HANDLE;
    if (resources->createBuffer(bufferInfo, allocationInfo, staging, stagingMemory, nullptr, 0) !=
        VK_SUCCESS) {
        common::log2Error(common::kCoreTag, "A texture's staging buffer could not be made.");
        return;
    }

    // Bitmap rows are padded to 4 bytes; the staging buffer holds them packed.
    void* mapped = nullptr;
    if (resources->mapMemory(stagingMemory, &mapped) == VK_SUCCESS) {
        auto* to = static_cast<std::uint8_t*>(mapped);
        for (std::uint32_t row = 0; row < image.getHeight(); ++row) {
            // Asking for the address of each row skips the source's padding; one copy of the whole
            // block would shift the rows after the first.
            std::memcpy(to + std::size_t{row} * rowLength, image.getPixel(0, row), rowLength);
        }
        resources->unmapMemory(stagingMemory);
    }

    VulkanDrawingManager* drawing = _graphicsDevice->getDrawingManager();
    VkCommandBuffer commandBuffer = drawing ? drawing->getCurrentCommandBuffer() : VK_NULL_HANDLE;
    // No drawing manager, or none of its command buffers current, means that no frame is being
    // recorded, so a command buffer is allocated just for this copy.
    const bool oneTime = commandBuffer == VK_NULL_HANDLE;
    if (oneTime) {
        resources->allocCommandBuffer(&commandBuffer);
        CommandBufferUtil::BeginCommandBuffer(commandBuffer);
    }

    // Only mip level 0 is written, so only that level changes layout.
    const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // The transition starts from the tracked layout and not from VK_IMAGE_LAYOUT_UNDEFINED, which
    // would let the driver discard the pixels that a partial upload means to keep.
    _graphicsDevice->setImageLayout(commandBuffer, _image->getImage(), VK_IMAGE_ASPECT_COLOR_BIT,
                                    _image->getLayout(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                    range, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                                    VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT);
    // Row length and image height stay 0, which tells Vulkan that the buffer is tightly packed to
    // the extent, as the loop above wrote it.
    VkBufferImageCopy region{};
    region.bufferOffset = 0;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {x, y, 0};
    region.imageExtent = {image.getWidth(), image.getHeight(), 1};
    vkCmdCopyBufferToImage(commandBuffer, staging, _image->getImage(),
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    // Brings the image into the layout that the descriptor info names.
    _graphicsDevice->setImageLayout(
        commandBuffer, _image->getImage(), VK_IMAGE_ASPECT_COLOR_BIT,
        VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, range,
        VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT);
    // The tracked layout has to follow the recorded transition, since the next upload uses it as
    // its starting layout.
    _image->setLayout(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);

    if (oneTime) {
        CommandBufferUtil::EndCommandBuffer(commandBuffer);
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commandBuffer;
        resources->submitCommandBuffer(commandBuffer, submit);
        // No frame's fence covers a copy made outside frames, so it is waited for here.
        _graphicsDevice->getDevice()->getGraphicsQueue()->waitIdle();
        // The queue is idle by now, so the buffer can go at once.
        resources->immediateDeleteBuffer(staging, stagingMemory);
        return;
    }
    // The bytes stay until the frame that reads them has finished.
    resources->delayedDeleteBuffer(staging, stagingMemory, CurrentIndex(*_graphicsDevice));
}

VulkanRenderTarget::VulkanRenderTarget(std::shared_ptr<VulkanImage> colorImage,
                                       std::shared_ptr<VulkanImage> depthImage) {
    resizeTarget(std::move(colorImage), std::move(depthImage));
}

// The bool is ignored; it keeps this overload apart from the one for images, as a null pointer
// would suit both.
VulkanRenderTarget::VulkanRenderTarget(std::shared_ptr<texture::ITexture> colorTexture,
                                       std::shared_ptr<texture::ITexture> depthTexture, bool) {
    resizeTarget(std::move(colorTexture), std::move(depthTexture), false);
}

// Changes only the reported size, not the attachments, and the next resizeTarget overwrites it.
// Negative values become 0, so -5 does not turn into a huge unsigned number.
void VulkanRenderTarget::setSize(int width, int height) {
    _width = static_cast<std::uint32_t>(std::max(width, 0));
    _height = static_cast<std::uint32_t>(std::max(height, 0));
}

// Takes shared ownership of both textures. The size follows the colour texture alone, so a target
// with only depth reports 0 by 0.
void VulkanRenderTarget::resizeTarget(std::shared_ptr<texture::ITexture> colorTexture,
                                      std::shared_ptr<texture::ITexture> depthTexture, bool) {
    _colorTexture = std::move(colorTexture);
    _depthTexture = std::move(depthTexture);
    _width = _colorTexture ? _colorTexture->getWidth() : 0;
    _height = _colorTexture ? _colorTexture->getHeight() : 0;
}

// The same rule for images: the size comes from the colour image, or is 0 without one.
void VulkanRenderTarget::resizeTarget(std::shared_ptr<VulkanImage> colorImage,
                                      std::shared_ptr<VulkanImage> depthImage) {
    _colorImage = std::move(colorImage);
    _depthImage = std::move(depthImage);
    _width = _colorImage ? _colorImage->getExtent().width : 0;
    _height = _colorImage ? _colorImage->getExtent().height : 0;
}

// An image given directly comes before the one inside the colour texture.
std::shared_ptr<VulkanImage> VulkanRenderTarget::getColorImage() const {
    if (_colorImage) {
        return _colorImage;
    }
    // The cast gives null for a missing texture as well as for one of another class, so both end
    // as a null result. The texture is asked on each call, so an image it has replaced in the
    // meantime is picked up.
    const auto* texture = dynamic_cast<const VulkanTexture2D*>(_colorTexture.get());
    return texture ? texture->getVulkanImage() : nullptr;
}

// Follows the same order as getColorImage, for the depth attachment; null means that the target
// has none.
std::shared_ptr<VulkanImage> VulkanRenderTarget::getDepthStencilImage() const {
    if (_depthImage) {
        return _depthImage;
    }
    const auto* texture = dynamic_cast<const VulkanTexture2D*>(_depthTexture.get());
    return texture ? texture->getVulkanImage() : nullptr;
}

}  // namespace orvex::graphics
