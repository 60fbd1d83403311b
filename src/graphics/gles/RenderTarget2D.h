#pragma once

#include <memory>
#include <string>

#include "base/object/ObjectBase.h"
#include "graphics/device/IRenderTarget.h"
#include "graphics/gles/Buffers.h"

namespace orvex::graphics::device {

/// A GL frame buffer with its attachments.
class RenderTarget2D final : public base::object::ObjectBase<IRenderTarget> {
public:
    using RenderBuffer = std::shared_ptr<buffer::RenderBuffer>;
    using Texture = std::shared_ptr<texture::ITexture>;

    /// Stands for a frame buffer that somebody else owns, such as the screen.
    RenderTarget2D(std::uint32_t frameBuffer, int width, int height);

    /// Takes over a frame buffer that draws into render buffers.
    RenderTarget2D(std::shared_ptr<IRenderingContext> context, std::uint32_t frameBuffer,
                   RenderBuffer color, RenderBuffer depthStencil);

    /// Takes over a frame buffer that draws into a texture; only this kind can be resized. `depth`
    /// and `stencil` may be empty, or one and the same.
    RenderTarget2D(std::shared_ptr<IRenderingContext> context, std::uint32_t frameBuffer,
                   Texture color, RenderBuffer depth, RenderBuffer stencil,
                   const RenderTargetDescriptor& descriptor);

    RenderTarget2D(const RenderTarget2D&) = delete;
    RenderTarget2D& operator=(const RenderTarget2D&) = delete;
    ~RenderTarget2D() override { release(); }

    RenderTargetType getTarget() const override { return RenderTargetType::Texture2D; }
    std::uint32_t getHandle() const override { return _frameBuffer; }
    void setSize(int width, int height) override;
    int getWidth() const override { return _width; }
    int getHeight() const override { return _height; }

    /// There is one colour texture, whatever the index. Depth and stencil are never textures.
    const Texture& getColorTexture(std::uint32_t) const override { return _colorTexture; }
    const Texture& getDepthTexture() const override;
    const Texture& getStencilTexture() const override { return getDepthTexture(); }

    void resizeTarget(Texture colorTexture) override;
    void release() override;
    void setName(const std::string& name) override { _name = name; }
    const std::string& getName() const override { return _name; }
    void setRenderTargetScale(float scale) override { _scale = scale; }
    float getRenderTargetScale() const override { return _scale; }

    const RenderBuffer& getColorRenderBuffer() const { return _colorBuffer; }
    const RenderBuffer& getDepthRenderBuffer() const { return _depthBuffer; }
    const RenderBuffer& getStencilRenderBuffer() const { return _stencilBuffer; }

private:
    std::shared_ptr<IRenderingContext> _context;  ///< Empty unless the frame buffer is ours.
    std::uint32_t _frameBuffer;
    int _width;
    int _height;
    Texture _colorTexture;
    RenderBuffer _colorBuffer;
    RenderBuffer _depthBuffer;
    RenderBuffer _stencilBuffer;
    RenderTargetDescriptor _descriptor;
    std::string _name;
    float _scale = 1.0f;
};

}  // namespace orvex::graphics::device
