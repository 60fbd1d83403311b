#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/object/IObject.h"
#include "base/toolkit/Size.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/device/GraphicsDeviceInfo.h"
#include "image/PixelFormat.h"

namespace orvex::base::concurrency {
class MemoryBudget;
}

namespace orvex::image {
class ImageData;
}

namespace orvex::graphics::device {

/// Makes the GPU resources that the engine draws with, whatever the graphics API. The engine owns
/// its one device, which outlives every view. Frame thread only; nothing it made may be used after
/// `release`.
class IGraphicsDevice : public base::object::IObject {
public:
    /// Called once, after `setViewSize` and before anything else.
    virtual void initialize() = 0;
    virtual void release() = 0;

    virtual const GraphicsDeviceInfo& getInfo() const = 0;

    virtual std::shared_ptr<buffer::IVertexBuffer> createVertexBuffer(
        const std::shared_ptr<buffer::VertexComponent>& layout, BufferUsageType usage,
        std::uint32_t vertexCount) = 0;

    /// Every device takes `DataType::UInt16`; a type that it cannot draw throws `std::logic_error`.
    virtual std::shared_ptr<buffer::IIndexBuffer> createIndexBuffer(DataType type,
                                                                    BufferUsageType usage,
                                                                    std::uint32_t indexCount) = 0;

    /// The colour texture of the view's `index`-th off-screen target, counted from 1. Empty for 0,
    /// which is the screen, and for a target that the view does not have.
    virtual std::shared_ptr<texture::ITexture> getRenderTargetTexture(const IDrawableView& view,
                                                                      std::uint32_t index) = 0;

    /// An empty texture. `perFrameStaging` announces that it is rewritten while earlier frames may
    /// still be reading it. Its bytes are held in `memory`, or among the pictures of the process.
    virtual std::shared_ptr<texture::ITexture> createTexture2D(
        int width, int height, image::PixelFormat format, const SamplerType& sampler,
        bool perFrameStaging = false, base::concurrency::MemoryBudget* memory = nullptr) = 0;

    virtual std::shared_ptr<IRenderTarget> createRenderTarget2D(
        const std::shared_ptr<texture::ITexture>& colorTexture,
        const RenderTargetDescriptor& descriptor) = 0;

    /// The program of two registered shaders, linked at the first request. Throws if it cannot be.
    virtual std::shared_ptr<effect::ShaderProgram> getShaderProgram(
        const std::string& vertexShaderName, const std::string& fragmentShaderName) = 0;

    /// Registers a shader. The first source given for a name stays.
    virtual void addVertexShader(const std::string& name, const std::string& source) = 0;
    virtual void addFragmentShader(const std::string& name, const std::string& source) = 0;

    /// Draws the renderable's index range with whatever is bound.
    virtual void drawPrimitive(const renderable::IRenderable& renderable) = 0;

    /// Empty on devices other than OpenGL ES.
    virtual std::shared_ptr<IRenderingContext> getRenderingContext() const = 0;

    /// Where meshes of one layout may share their buffers; null on a device that has none, and
    /// after `release`.
    virtual buffer::ISharedMeshBuffers* getSharedMeshBuffers() { return nullptr; }

    /// What a shader samples where no texture was given.
    virtual const std::shared_ptr<texture::ITexture>& getDefaultTexture() const = 0;

    /// The screen. Empty on devices other than OpenGL ES.
    virtual const std::shared_ptr<IRenderTarget>& getDefaultRenderTarget() const = 0;

    /// Submits the queued commands; `finish` also waits for them.
    virtual void flush() = 0;
    virtual void finish() = 0;

    /// The texture of this very image object, made and uploaded at the first request, its bytes
    /// held in `memory` as `createTexture2D` has them; the settings of later requests are ignored.
    /// The device keeps both alive until `removeCachedTexture`.
    virtual const std::shared_ptr<texture::ITexture>& getCachedTexture(
        const std::shared_ptr<image::ImageData>& image, const SamplerType& sampler,
        bool perFrameStaging = false, base::concurrency::MemoryBudget* memory = nullptr) = 0;
    virtual void removeCachedTexture(const std::shared_ptr<image::ImageData>& image) = 0;

    /// The size of the whole drawing surface, in pixels.
    virtual base::toolkit::SizeU getViewSize() const = 0;
    virtual void setViewSize(const base::toolkit::SizeU& size) = 0;

    /// A technique of this device's kind, with no render passes yet.
    virtual std::shared_ptr<effect::IEffectTechnique> createEffectTechnique() = 0;

    /// Called by a view after its viewport changed, for devices that keep targets for it.
    virtual void onViewportChanged(const IDrawableView& view) = 0;
};

}  // namespace orvex::graphics::device
