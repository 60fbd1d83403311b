#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/object/ObjectBase.h"
#include "graphics/device/DeviceTextures.h"
#include "graphics/device/IGraphicsDevice.h"
#include "platform/metal/Metal.h"

namespace orvex::graphics {

class MetalRenderingManager;

/// Platform buffers that a frame may still read: each waits under the frame slot that last used it
/// until that slot comes round again.
class MetalResourceManager {
public:
    explicit MetalResourceManager(std::uint32_t slotCount) : _retired(slotCount) {}

    /// Never throws, as buffers retire from destructors: without memory to keep it in, the buffer
    /// goes at once.
    void delayedDeleteBuffer(platform::metal::BufferPtr buffer, std::uint32_t slot) noexcept;
    void autoReleaseResources(std::uint32_t slot);
    void clearResources();
    std::size_t getRetiredCount(std::uint32_t slot) const {
        return slot < _retired.size() ? _retired[slot].size() : 0;
    }

private:
    std::vector<std::vector<platform::metal::BufferPtr>> _retired;
};

/// The device on the Metal layer. Its GPU device and layer are the ones that the information names.
class MetalGraphicsDevice final : public base::object::ObjectBase<device::IGraphicsDevice> {
public:
    /// `info` names the GPU device (`nativeDevice`, a `platform::metal::Device`) and the layer
    /// (`nativeLayer`, a `platform::metal::MetalLayer`), and must outlive the device.
    MetalGraphicsDevice(const device::GraphicsDeviceInfo& info,
                        std::shared_ptr<content::asset::AssetManager> assetManager);
    ~MetalGraphicsDevice() override;

    std::string toString() const override { return "MetalGraphicsDevice"; }
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;

    void initialize() override;
    void release() override;
    const device::GraphicsDeviceInfo& getInfo() const override { return _info; }
    std::shared_ptr<buffer::IVertexBuffer> createVertexBuffer(
        const std::shared_ptr<buffer::VertexComponent>& layout, BufferUsageType usage,
        std::uint32_t vertexCount) override;
    /// 16-bit and 8-bit indices; any other type throws `std::logic_error` "not support".
    std::shared_ptr<buffer::IIndexBuffer> createIndexBuffer(DataType type, BufferUsageType usage,
                                                            std::uint32_t indexCount) override;
    std::shared_ptr<texture::ITexture> getRenderTargetTexture(const IDrawableView& view,
                                                              std::uint32_t index) override;
    /// The size and format come with the first upload.
    std::shared_ptr<texture::ITexture> createTexture2D(
        int width, int height, image::PixelFormat format, const SamplerType& sampler,
        bool perFrameStaging = false, base::concurrency::MemoryBudget* memory = nullptr) override;
    std::shared_ptr<device::IRenderTarget> createRenderTarget2D(
        const std::shared_ptr<texture::ITexture>& colorTexture,
        const device::RenderTargetDescriptor& descriptor) override;
    std::shared_ptr<effect::ShaderProgram> getShaderProgram(const std::string&,
                                                            const std::string&) override {
        return nullptr;
    }
    void addVertexShader(const std::string&, const std::string&) override {}
    void addFragmentShader(const std::string&, const std::string&) override {}
    void drawPrimitive(const renderable::IRenderable&) override {}
    std::shared_ptr<device::IRenderingContext> getRenderingContext() const override {
        return _NullContext;
    }
    const std::shared_ptr<texture::ITexture>& getDefaultTexture() const override {
        return _defaultTexture;
    }
    const std::shared_ptr<device::IRenderTarget>& getDefaultRenderTarget() const override {
        return _defaultRenderTarget;
    }
    void flush() override {}
    void finish() override {}
    const std::shared_ptr<texture::ITexture>& getCachedTexture(
        const std::shared_ptr<image::ImageData>& image, const SamplerType& sampler,
        bool perFrameStaging = false, base::concurrency::MemoryBudget* memory = nullptr) override;
    void removeCachedTexture(const std::shared_ptr<image::ImageData>& image) override;
    base::toolkit::SizeU getViewSize() const override { return _viewSize; }
    void setViewSize(const base::toolkit::SizeU& size) override { _viewSize = size; }
    std::shared_ptr<effect::IEffectTechnique> createEffectTechnique() override;
    /// Remakes the view's off-screen targets at its new size.
    void onViewportChanged(const IDrawableView& view) override;

    /// The default texture, once.
    void prepareResources();
    void unprepareResources();
    const platform::metal::DevicePtr& getDevice() const { return _gpu; }
    /// Null before `initialize`.
    MetalRenderingManager* getRenderingManager() const { return _renderingManager.get(); }
    MetalResourceManager* getResourceManager() const { return _resourceManager.get(); }
    bool isSupportRGB565() const { return _supportRGB565; }
    bool isSupportRGBA4444() const { return _supportRGBA4444; }
    std::shared_ptr<platform::metal::SamplerState> findOrCreateSamplerState(
        const SamplerType& sampler);

private:
    static inline const std::shared_ptr<device::IRenderingContext> _NullContext;

    platform::metal::DevicePtr _gpu;
    const device::GraphicsDeviceInfo& _info;
    bool _supportRGB565 = true;
    bool _supportRGBA4444 = true;
    base::toolkit::SizeU _viewSize{0, 0};
    std::shared_ptr<content::asset::AssetManager> _assetManager;
    std::shared_ptr<MetalRenderingManager> _renderingManager;
    std::shared_ptr<MetalResourceManager> _resourceManager;
    std::shared_ptr<texture::ITexture> _defaultTexture;
    std::shared_ptr<device::IRenderTarget> _defaultRenderTarget;
    device::TextureCache _textureCache;
    std::unordered_map<std::uint32_t, std::shared_ptr<platform::metal::SamplerState>> _samplers;
};

}  // namespace orvex::graphics
