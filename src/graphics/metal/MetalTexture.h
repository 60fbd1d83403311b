#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/object/ObjectBase.h"
#include "base/toolkit/Size.h"
#include "graphics/device/IRenderTarget.h"
#include "graphics/texture/ITexture.h"
#include "image/PictureMemory.h"
#include "image/PixelFormat.h"
#include "platform/metal/Metal.h"

namespace orvex::graphics {
class MetalGraphicsDevice;
}

namespace orvex::graphics::texture {

namespace mtl = platform::metal;

/// The Metal format of each engine pixel format; invalid for those that have none. RGB is widened
/// to RGBA before it gets here.
mtl::PixelFormat MetalImageFormat(image::PixelFormat format);

/// A texture in private storage, filled through a shared staging buffer and a blit, or a wrapper of
/// a platform texture made elsewhere.
class MetalTexture2D final : public base::object::ObjectBase<ITexture> {
public:
    /// Empty until its first upload. `perFrameStaging` gives each frame slot a staging buffer. Its
    /// bytes are held in `memory`, or among the pictures of the process.
    MetalTexture2D(MetalGraphicsDevice* device, bool perFrameStaging,
                   base::concurrency::MemoryBudget* memory = nullptr);
    /// A wrapper: its size stays 0 x 0.
    MetalTexture2D(MetalGraphicsDevice* device, mtl::TexturePtr texture,
                   std::shared_ptr<mtl::SamplerState> sampler, bool perFrameStaging);

    std::string toString() const override { return "MetalTexture2D"; }

    /// An image of another size or format than the last remakes the texture and its staging.
    void upload(const std::shared_ptr<image::ImageData>& image) override;
    /// Refused, with "Exceed image size.", where the image does not fit; refused too for another
    /// pixel format than the texture's.
    void uploadPartially(const std::shared_ptr<image::ImageData>& image, int x, int y) override;
    std::uint32_t getHandle() const override { return 0; }
    std::uint32_t getWidth() const override { return _size.width; }
    std::uint32_t getHeight() const override { return _size.height; }
    void setUseMipmap(bool useMipmap) override { _useMipmap = useMipmap; }
    bool getUseMipmap() const override { return _useMipmap; }

    /// Gives the texture its storage before any upload, so that it may be filled in parts. RGB is
    /// stored as RGBA.
    void allocate(std::uint32_t width, std::uint32_t height, image::PixelFormat format);

    void setSamplerState(std::shared_ptr<mtl::SamplerState> sampler) {
        _sampler = std::move(sampler);
    }
    const std::shared_ptr<mtl::SamplerState>& getSamplerState() const { return _sampler; }
    const mtl::TexturePtr& getMtlTexture() const { return _texture; }
    image::PixelFormat getPixelFormat() const { return _format; }
    std::size_t getStagingBufferCount() const { return _staging.size(); }

private:
    /// The image as it is stored: RGB becomes RGBA.
    std::shared_ptr<const image::ImageData> _convert(
        const std::shared_ptr<image::ImageData>& image) const;
    const mtl::BufferPtr* _stagingFor(std::uint32_t length, bool remake);
    void _blit(const image::ImageData& source, const mtl::Buffer& staging, std::uint32_t x,
               std::uint32_t y);

    MetalGraphicsDevice* _device;
    bool _useMipmap = false;
    image::PixelFormat _format = image::PixelFormat::None;
    base::toolkit::SizeU _size{0, 0};
    mtl::TexturePtr _texture;
    std::shared_ptr<mtl::SamplerState> _sampler;
    std::vector<mtl::BufferPtr> _staging;
    /// The bytes of the texture, among the pictures of the process.
    base::concurrency::MemoryBudget& _kind = image::PictureMemory::process();
    image::PictureMemory::Share _memory;
    bool _perFrameStaging;
};

}  // namespace orvex::graphics::texture

namespace orvex::graphics {

/// The drawable target over a layer, or an off-screen target of colour textures with one
/// depth-stencil texture.
class MetalRenderTarget final : public base::object::ObjectBase<device::IRenderTarget> {
public:
    using Textures = std::vector<std::shared_ptr<texture::ITexture>>;

    MetalRenderTarget(std::shared_ptr<platform::metal::MetalLayer> layer,
                      std::shared_ptr<texture::ITexture> depth);
    /// Throws `std::out_of_range` for an empty list.
    MetalRenderTarget(Textures colors, std::shared_ptr<texture::ITexture> depth);

    std::string toString() const override { return "MetalRenderTarget"; }

    device::RenderTargetType getTarget() const override {
        return device::RenderTargetType::Texture2D;
    }
    std::uint32_t getHandle() const override { return 0; }
    void setSize(int width, int height) override {
        _width = width;
        _height = height;
    }
    int getWidth() const override { return _width; }
    int getHeight() const override { return _height; }
    /// Throws `std::out_of_range` past the last.
    const std::shared_ptr<texture::ITexture>& getColorTexture(std::uint32_t index) const override {
        return _colors.at(index);
    }
    const std::shared_ptr<texture::ITexture>& getDepthTexture() const override { return _depth; }
    const std::shared_ptr<texture::ITexture>& getStencilTexture() const override { return _depth; }
    void resizeTarget(std::shared_ptr<texture::ITexture>) override {}
    void release() override { _colors.clear(); }
    void setName(const std::string& name) override { _name = name; }
    const std::string& getName() const override { return _name; }
    void setRenderTargetScale(float scale) override { _scale = scale; }
    float getRenderTargetScale() const override { return _scale; }

    void acquireNextDrawable();
    const platform::metal::DrawablePtr& getCurrentDrawable() const { return _drawable; }
    /// Gives up the current drawable, which is not to be presented.
    platform::metal::DrawablePtr takeDrawable() { return std::move(_drawable); }
    std::uint32_t getTargetCount() const { return _targetCount; }
    /// The drawable's texture, whatever the index, or that of the colour texture at the index.
    platform::metal::TexturePtr getMTLColorTexture(std::uint32_t index) const;
    platform::metal::TexturePtr getMTLDepthStencilTexture() const;
    void resizeLayer(std::uint32_t width, std::uint32_t height,
                     std::shared_ptr<texture::ITexture> depth);
    void resizeTarget(std::uint32_t width, std::uint32_t height, Textures colors,
                      std::shared_ptr<texture::ITexture> depth);

private:
    Textures _colors;
    std::shared_ptr<texture::ITexture> _depth;
    std::shared_ptr<platform::metal::MetalLayer> _layer;
    platform::metal::DrawablePtr _drawable;
    int _width = 0;
    int _height = 0;
    std::uint32_t _targetCount = 0;
    std::string _name;
    float _scale = 1.0f;
};

}  // namespace orvex::graphics
