#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/object/ObjectBase.h"
#include "graphics/device/DeviceTextures.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/effect/EffectParameterType.h"
#include "graphics/gles/SharedMeshBuffers.h"

namespace orvex::graphics::device {

class RenderingContextGLES2;

/// The name of the shaders that stand in for missing and broken ones. Their program has no input
/// that the engine feeds, so it draws nothing.
inline constexpr char DefaultShaderName[] = "default";

/// The OpenGL ES 2.0 device. The host's GL context must be current from `initialize` until the
/// device and all that it made are gone.
class GraphicsDevice final : public base::object::ObjectBase<IGraphicsDevice> {
public:
    GraphicsDevice(const GraphicsDeviceInfo& info,
                   std::shared_ptr<content::asset::AssetManager> assetManager);
    ~GraphicsDevice() override;

    void initialize() override;
    void release() override;
    const GraphicsDeviceInfo& getInfo() const override { return _info; }

    std::shared_ptr<buffer::IVertexBuffer> createVertexBuffer(
        const std::shared_ptr<buffer::VertexComponent>& layout, BufferUsageType usage,
        std::uint32_t vertexCount) override;

    /// The buffer is static, whatever the usage.
    std::shared_ptr<buffer::IIndexBuffer> createIndexBuffer(DataType type, BufferUsageType usage,
                                                            std::uint32_t indexCount) override;

    std::shared_ptr<texture::ITexture> getRenderTargetTexture(const IDrawableView& view,
                                                              std::uint32_t index) override;
    std::shared_ptr<texture::ITexture> createTexture2D(
        int width, int height, image::PixelFormat format, const SamplerType& sampler,
        bool perFrameStaging = false, base::concurrency::MemoryBudget* memory = nullptr) override;
    std::shared_ptr<IRenderTarget> createRenderTarget2D(
        const std::shared_ptr<texture::ITexture>& colorTexture,
        const RenderTargetDescriptor& descriptor) override;

    /// If either name is unknown, the program is that of the two default shaders.
    std::shared_ptr<effect::ShaderProgram> getShaderProgram(
        const std::string& vertexShaderName, const std::string& fragmentShaderName) override;

    /// A source that does not compile is logged, and its name stands for the default shader.
    void addVertexShader(const std::string& name, const std::string& source) override;
    void addFragmentShader(const std::string& name, const std::string& source) override;

    void drawPrimitive(const renderable::IRenderable& renderable) override;
    std::shared_ptr<IRenderingContext> getRenderingContext() const override;
    buffer::ISharedMeshBuffers* getSharedMeshBuffers() override;
    const std::shared_ptr<texture::ITexture>& getDefaultTexture() const override {
        return _defaultTexture;
    }
    const std::shared_ptr<IRenderTarget>& getDefaultRenderTarget() const override {
        return _defaultRenderTarget;
    }
    void setDefaultRenderTarget(std::shared_ptr<IRenderTarget> target);
    void flush() override;
    void finish() override;

    const std::shared_ptr<texture::ITexture>& getCachedTexture(
        const std::shared_ptr<image::ImageData>& image, const SamplerType& sampler,
        bool perFrameStaging = false, base::concurrency::MemoryBudget* memory = nullptr) override;
    void removeCachedTexture(const std::shared_ptr<image::ImageData>& image) override;

    base::toolkit::SizeU getViewSize() const override { return _viewSize; }
    void setViewSize(const base::toolkit::SizeU& size) override { _viewSize = size; }

    std::shared_ptr<effect::IEffectTechnique> createEffectTechnique() override;

    /// On this device a view's own render-target manager resizes its targets.
    void onViewportChanged(const IDrawableView&) override {}

private:
    /// GL shaders by name; 0 where not even the default shader compiled.
    using Shaders = std::map<std::string, std::uint32_t>;
    using Compile = std::uint32_t (RenderingContextGLES2::*)(const std::string&);

    void _addShader(Shaders& shaders, Compile compile, const std::string& name,
                    const std::string& source);
    void _deleteShaders(Shaders& shaders) noexcept;
    std::shared_ptr<effect::ShaderProgram> _linkProgram(const std::string& vertexShaderName,
                                                        const std::string& fragmentShaderName);

    const GraphicsDeviceInfo& _info;
    std::shared_ptr<content::asset::AssetManager> _assetManager;
    std::shared_ptr<RenderingContextGLES2> _context;
    std::unique_ptr<buffer::SharedMeshBuffers> _sharedMeshBuffers;
    std::shared_ptr<IRenderTarget> _defaultRenderTarget;
    std::shared_ptr<texture::ITexture> _defaultTexture;
    Shaders _vertexShaders;
    Shaders _fragmentShaders;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<effect::ShaderProgram>> _programs;
    std::vector<effect::EffectParameterType> _parameterTypes;
    TextureCache _textureCache;
    base::toolkit::SizeU _viewSize;
};

}  // namespace orvex::graphics::device
