#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/object/ObjectBase.h"
#include "base/toolkit/Size.h"
#include "graphics/device/IRenderTarget.h"
#include "graphics/texture/ITexture.h"
#include "graphics/vulkan/VulkanMemory.h"
#include "image/PictureMemory.h"
#include "image/PixelFormat.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::graphics {

class VulkanGraphicsDevice;

/// An image with its view and the memory that it owns: an allocation, device memory of its own, or
/// none for a swap-chain image, whose view alone it destroys.
class VulkanImage {
public:
    VulkanImage(VulkanGraphicsDevice* device, VkImage image, VkImageView view,
                VmaAllocation allocation, VkFormat format, VkExtent3D extent);
    VulkanImage(VulkanGraphicsDevice* device, VkImage image, VkImageView view,
                VkDeviceMemory memory, VkFormat format, VkExtent3D extent, bool);
    ~VulkanImage();
    VulkanImage(const VulkanImage&) = delete;
    VulkanImage& operator=(const VulkanImage&) = delete;

    VkImage getImage() const { return _image; }
    VkImageView getImageView() const { return _view; }
    VkExtent3D getExtent() const { return _extent; }
    VkFormat getFormat() const { return _format; }

    /// The layout that the last recorded barrier left the image in.
    VkImageLayout getLayout() const { return _layout; }
    void setLayout(VkImageLayout layout) { _layout = layout; }

private:
    VulkanGraphicsDevice* _device;
    VkImage _image;
    VkImageView _view;
    VkExtent3D _extent;
    VkFormat _format;
    VmaAllocation _allocation = VK_NULL_HANDLE;
    VkDeviceMemory _memory = VK_NULL_HANDLE;
    VkImageLayout _layout = VK_IMAGE_LAYOUT_UNDEFINED;
};

/// The Vulkan format of a pixel format; undefined for one that has none.
VkFormat VulkanImageFormat(image::PixelFormat format);

/// What a Vulkan texture has besides its interface: the image, its sampler and the record that a
/// descriptor set takes.
template <class I>
class VulkanTextureBase : public base::object::ObjectBase<I> {
public:
    virtual void setSampler(VkSampler sampler) { _sampler = sampler; }
    VkSampler getSampler() const { return _sampler; }
    VkFormat getPixelFormat() const { return _format; }
    const VkDescriptorImageInfo& getDescriptorImageInfo() const { return _descriptorImageInfo; }
    VkImage getImage() const;
    VkImageView getImageView() const;
    const std::shared_ptr<VulkanImage>& getVulkanImage() const { return _image; }

protected:
    explicit VulkanTextureBase(VulkanGraphicsDevice* device);

    VulkanGraphicsDevice* _graphicsDevice;
    bool _useMipmap = false;
    VkDevice _device;
    VkSampler _sampler = VK_NULL_HANDLE;
    std::shared_ptr<VulkanImage> _image;
    VkDescriptorImageInfo _descriptorImageInfo{};
    VkFormat _format = VK_FORMAT_UNDEFINED;
    base::toolkit::SizeU _size{0, 0};
};

/// A texture filled from bitmaps. Each upload copies its bytes into a staging buffer of its own,
/// which is released once the frame that records the copy is done, so uploads of one frame never
/// share bytes. The copy goes into the frame's command buffer, or into a one-time command buffer
/// outside frames.
class VulkanTexture2D final : public VulkanTextureBase<texture::ITexture> {
public:
    /// Its bytes are held in `memory`, or among the pictures of the process.
    VulkanTexture2D(VulkanGraphicsDevice* device, bool perFrameStaging,
                    base::concurrency::MemoryBudget* memory = nullptr);

    /// An image of another size or format than the last replaces the texture's image.
    void upload(const std::shared_ptr<image::ImageData>& image) override;
    void uploadPartially(const std::shared_ptr<image::ImageData>& image, int x, int y) override;
    std::uint32_t getHandle() const override { return 0; }
    std::uint32_t getWidth() const override { return _size.width; }
    std::uint32_t getHeight() const override { return _size.height; }
    void setUseMipmap(bool useMipmap) override { _useMipmap = useMipmap; }
    bool getUseMipmap() const override { return _useMipmap; }

    void setRgbOptimalTileSupported(bool supported) { _rgbOptimalTileSupported = supported; }
    bool isRgbOptimalTileSupported() const { return _rgbOptimalTileSupported; }
    bool isPerFrameStaging() const { return _perFrameStaging; }

    /// Makes the texture show an image made elsewhere, as a render target's.
    void setImage(std::shared_ptr<VulkanImage> image, VkSampler sampler);

private:
    /// The image as it is to be uploaded: widened where the device cannot sample its format.
    std::shared_ptr<image::ImageData> _uploadable(const std::shared_ptr<image::ImageData>& image);
    void _createImage();
    void _copyImageToBuffer(const image::ImageData& image, std::int32_t x, std::int32_t y);

    std::uint32_t _mipLevels = 1;
    bool _rgbOptimalTileSupported = false;
    bool _perFrameStaging;
    /// The bytes of the image that the texture made, in `_kind`.
    base::concurrency::MemoryBudget& _kind;
    image::PictureMemory::Share _memory;
};

/// Colour and depth-stencil attachments, given as images (the swap chain's) or as textures (a
/// view's own targets).
class VulkanRenderTarget final : public base::object::ObjectBase<device::IRenderTarget> {
public:
    VulkanRenderTarget(std::shared_ptr<VulkanImage> colorImage,
                       std::shared_ptr<VulkanImage> depthImage);
    VulkanRenderTarget(std::shared_ptr<texture::ITexture> colorTexture,
                       std::shared_ptr<texture::ITexture> depthTexture, bool);

    device::RenderTargetType getTarget() const override {
        return device::RenderTargetType::Texture2D;
    }
    std::uint32_t getHandle() const override { return 0; }
    void setSize(int width, int height) override;
    int getWidth() const override { return static_cast<int>(_width); }
    int getHeight() const override { return static_cast<int>(_height); }
    const std::shared_ptr<texture::ITexture>& getColorTexture(std::uint32_t) const override {
        return _colorTexture;
    }
    const std::shared_ptr<texture::ITexture>& getDepthTexture() const override {
        return _depthTexture;
    }
    const std::shared_ptr<texture::ITexture>& getStencilTexture() const override {
        return _depthTexture;
    }
    /// Attachments are remade by the drawing manager; this does nothing.
    void resizeTarget(std::shared_ptr<texture::ITexture>) override {}
    void resizeTarget(std::shared_ptr<texture::ITexture> colorTexture,
                      std::shared_ptr<texture::ITexture> depthTexture, bool);
    void resizeTarget(std::shared_ptr<VulkanImage> colorImage,
                      std::shared_ptr<VulkanImage> depthImage);
    void release() override {}
    void setName(const std::string& name) override { _name = name; }
    const std::string& getName() const override { return _name; }
    void setRenderTargetScale(float scale) override { _scale = scale; }
    float getRenderTargetScale() const override { return _scale; }

    std::shared_ptr<VulkanImage> getColorImage() const;
    std::shared_ptr<VulkanImage> getDepthStencilImage() const;

private:
    std::shared_ptr<texture::ITexture> _colorTexture;
    std::shared_ptr<texture::ITexture> _depthTexture;
    std::shared_ptr<VulkanImage> _colorImage;
    std::shared_ptr<VulkanImage> _depthImage;
    std::uint32_t _width = 0;
    std::uint32_t _height = 0;
    std::string _name;
    float _scale = 1.0f;
};

}  // namespace orvex::graphics
