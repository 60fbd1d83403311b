#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/object/ObjectBase.h"
#include "graphics/IDrawableView.h"
#include "graphics/device/GraphicsDeviceInfo.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/vulkan/VulkanDevice.h"
#include "graphics/vulkan/VulkanDrawingManager.h"
#include "graphics/vulkan/VulkanEffectTechnique.h"
#include "graphics/vulkan/VulkanGraphicsDevice.h"
#include "graphics/vulkan/VulkanPipeline.h"
#include "graphics/vulkan/VulkanResourceManager.h"
#include "graphics/vulkan/VulkanShader.h"
#include "graphics/vulkan/VulkanTexture.h"
#include "support/base/LogCapture.h"
#include "support/vulkan/XWindow.h"

namespace orvex::test {

/// A render view as far as a Vulkan technique and its commands look at one.
class VulkanTestView final : public graphics::IDrawableView {
public:
    VulkanTestView(graphics::device::IGraphicsDevice* device,
                   std::shared_ptr<content::asset::AssetManager> assets);

    const std::string& getName() const override { return _name; }
    graphics::device::IGraphicsDevice* getGraphicsDevice() const override { return _device; }
    const std::shared_ptr<graphics::effect::IEffectTechnique>& getEffectTechnique() const override {
        return _technique;
    }
    const std::shared_ptr<content::asset::AssetManager>& getAssetManager() const override {
        return _assets;
    }
    base::toolkit::RectangleI getViewportRectangle() const override { return _viewport; }
    graphics::LenseState getLenseState() const override { return {}; }
    const math::Vector3d& getReferenceCenter() const override { return _center; }
    const math::Matrix4d& getReferenceViewMatrix() const override { return _viewMatrix; }
    const view::ClearBufferElements& getClearBufferElements() const override { return _clear; }
    math::Vector3d getViewPosition(const math::Vector2d& point) const override {
        return {point.x, point.y, 0};
    }
    math::Vector4f getEffectParameter(graphics::effect::ViewEffectParameterType) const override {
        return {};
    }
    Renderables getCollectedRenderables(const std::string&) const override { return {}; }
    std::shared_ptr<graphics::device::IRenderTarget> getScreenRenderTarget(
        std::uint32_t) const override {
        return nullptr;
    }

    void setTechnique(std::shared_ptr<graphics::effect::IEffectTechnique> technique) {
        _technique = std::move(technique);
    }
    void setViewport(const base::toolkit::RectangleI& viewport) { _viewport = viewport; }
    view::ClearBufferElements& clear() { return _clear; }

private:
    std::string _name = "vulkan";
    graphics::device::IGraphicsDevice* _device;
    std::shared_ptr<content::asset::AssetManager> _assets;
    std::shared_ptr<graphics::effect::IEffectTechnique> _technique;
    base::toolkit::RectangleI _viewport{0, 0, 0, 0};
    math::Vector3d _center{0.0, 0.0, 0.0};
    math::Matrix4d _viewMatrix = math::Matrix4d::Identity();
    view::ClearBufferElements _clear;
};

/// A textured, indexed mesh: positions (x, y, z) and texture coordinates (u, v).
struct TexturedMesh {
    std::shared_ptr<graphics::buffer::IVertexBuffer> vertices;
    std::shared_ptr<graphics::buffer::IIndexBuffer> indices;
    std::shared_ptr<graphics::texture::ITexture> texture;
};

/// A pass as a back end would make one for the Vulkan device: it owns its uniform buffers, queues
/// its descriptor writes before the render pass begins, and binds and draws in it.
class VulkanTestPass final : public base::object::ObjectBase<graphics::effect::IEffectPass> {
public:
    VulkanTestPass(graphics::VulkanGraphicsDevice& device,
                   graphics::effect::VulkanRenderPass& renderPass, std::uint32_t pipelineIndex);
    ~VulkanTestPass() override;

    void setMesh(std::shared_ptr<TexturedMesh> mesh) { _mesh = std::move(mesh); }

    /// Multiplies what the texture shows.
    void setTint(const math::Vector4f& tint) { _tint = tint; }

    const std::string& getName() const override { return _name; }
    std::int32_t getZOrder() const override { return _zOrder; }
    void setZOrder(std::int32_t zOrder) override { _zOrder = zOrder; }
    std::int32_t getRenderableCount() const override { return _mesh ? 1 : 0; }
    void prepareExecute() override;
    std::int32_t execute() override;
    void release() override;
    bool isCommand() const override { return false; }

    void setColorMasks(const ColorMask&) override {}
    void setCulling(graphics::CullFaceType) override {}
    void setBlendState(const BlendState&) override {}
    void setBlendColor(const math::Vector4f&) override {}
    void setDepthTest(const DepthTest&) override {}
    void setStencilState(const graphics::device::StencilState&) override {}
    void addLayerInfo(const LayerInfo& layer) override { _layers.push_back(layer); }
    void removeLayerInfo(const std::string&) override {}
    const std::vector<LayerInfo>& getLayerInfos() const override { return _layers; }
    void setReadRenderTarget(graphics::texture::TextureLayer,
                             std::shared_ptr<graphics::device::IRenderTarget>) override {}
    void setTexture(graphics::texture::TextureLayer,
                    std::shared_ptr<graphics::texture::ITexture>) override {}
    std::shared_ptr<graphics::device::IRenderTarget> getReadRenderTarget(
        graphics::texture::TextureLayer) const override {
        return nullptr;
    }

private:
    struct UniformBuffer {
        VkBuffer buffer = VK_NULL_HANDLE;
        VmaAllocation allocation = VK_NULL_HANDLE;
        VkDescriptorBufferInfo info{};
    };
    struct Frame {
        std::vector<UniformBuffer> frameConst;
        std::vector<UniformBuffer> dynamic;
        VkDescriptorImageInfo image{};
        VkDescriptorImageInfo sampler{};
    };

    void _write(const UniformBuffer& buffer, std::uint32_t set, std::uint32_t binding);

    graphics::VulkanGraphicsDevice& _device;
    graphics::effect::VulkanRenderPass& _renderPass;
    std::uint32_t _pipelineIndex;
    std::string _name = "test_pass";
    std::int32_t _zOrder = 0;
    std::vector<LayerInfo> _layers;
    std::shared_ptr<TexturedMesh> _mesh;
    math::Vector4f _tint{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<Frame> _frames;
};

/// The Vulkan device driven as a frame loop would drive it, with the validation layers on, in a
/// window of a virtual X server. One render pass with one subpass and pipeline, drawing a
/// textured mesh into the swap chain. A validation message up to the end of tear-down fails the
/// test.
class VulkanHarness {
public:
    explicit VulkanHarness(int width = 64, int height = 64);
    ~VulkanHarness();
    VulkanHarness(const VulkanHarness&) = delete;
    VulkanHarness& operator=(const VulkanHarness&) = delete;

    graphics::VulkanGraphicsDevice& device() { return *_device; }
    graphics::VulkanDrawingManager& drawing() { return *_drawing; }
    graphics::VulkanResourceManager& resources() { return *_device->getResourceManager(); }
    graphics::effect::VulkanEffectTechnique& technique() { return *_technique; }
    graphics::effect::VulkanRenderPass& renderPass() { return *_renderPass; }
    VulkanTestView& view() { return *_view; }
    VulkanTestPass& pass() { return *_pass; }
    XWindow& window() { return _window; }

    /// Sets the clear colour of the render pass.
    void setClearColor(float red, float green, float blue);

    /// A mesh of two triangles over the whole view, showing the texture the right way up.
    std::shared_ptr<TexturedMesh> makeQuad(std::shared_ptr<graphics::texture::ITexture> texture);

    /// One frame; `uploads` runs while the frame's command buffer records, before the render pass.
    void frame(const std::function<void()>& uploads = {});

    /// Resizes the window, the swap chain and the frame buffers.
    void resize(int width, int height);

    /// What the window shows once the last frame is on it.
    Picture picture();

    /// Every message of the validation layers so far.
    std::vector<std::string> validationMessages() const;

private:
    XWindow _window;
    LogCapture _log;
    graphics::device::GraphicsDeviceInfo _info;
    std::shared_ptr<graphics::VulkanGraphicsDevice> _device;
    std::shared_ptr<graphics::VulkanDrawingManager> _drawing;
    std::unique_ptr<VulkanTestView> _view;
    std::shared_ptr<graphics::effect::VulkanEffectTechnique> _technique;
    std::shared_ptr<graphics::effect::VulkanRenderPass> _renderPass;
    std::shared_ptr<VulkanTestPass> _pass;
};

/// Shader sources of the harness's pipeline.
extern const char* const kQuadVertexShader;
extern const char* const kQuadFragmentShader;

}  // namespace orvex::test
