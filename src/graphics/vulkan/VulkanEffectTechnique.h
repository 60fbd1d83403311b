#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/object/ObjectBase.h"
#include "graphics/effect/GraphicsCommandBase.h"
#include "graphics/effect/IEffectTechnique.h"
#include "image/Color.h"

namespace orvex::graphics {
class VulkanGraphicsDevice;
}

namespace orvex::graphics::effect {

class VulkanRenderPass;

/// Records a view's frame into the drawing manager's command buffer, one render pass after the
/// other. In a render pass, each pass takes the next subpass and its pipeline; plain commands run
/// where they stand.
class VulkanEffectTechnique final : public base::object::ObjectBase<IEffectTechnique> {
public:
    explicit VulkanEffectTechnique(VulkanGraphicsDevice* device);
    ~VulkanEffectTechnique() override;

    void setRenderer(const IDrawableView* view) override { _view = view; }
    const IDrawableView* getRenderer() const { return _view; }
    const ScreenTargets& getScreenTargets() const override;

    void addRenderPass(std::shared_ptr<VulkanRenderPass> renderPass);
    void initializeEffectTechnique();

    /// The clear command of `renderEmpty`, in the colour of the first render pass that draws to
    /// the swap chain. Nothing if there is none.
    void addClearCommand(const IDrawableView& view);

    /// Throws `std::out_of_range` for a render pass that does not exist.
    void addPass(std::shared_ptr<IEffectPass> pass, std::uint32_t renderPassIndex) override;
    void addCommand(std::shared_ptr<IGraphicsCommand> command,
                    std::uint32_t renderPassIndex) override;
    void removePass(std::shared_ptr<IEffectPass> pass) override;
    void removeCommand(std::shared_ptr<IGraphicsCommand> command) override;
    const Passes& getPasses(const std::string& passName) const override;
    void clearOperations() override;
    const Operations& getOperations(std::uint32_t renderPassIndex) const override;
    const std::shared_ptr<VulkanRenderPass>& getRenderPass(std::uint32_t index) const;
    std::uint32_t getRenderPassCount() const override {
        return static_cast<std::uint32_t>(_renderPasses.size());
    }
    void render(bool first) override;
    void renderEmpty(bool first) override;
    /// Records a frame's operations in one go.
    bool setOperationListener(OperationListener) override { return false; }
    void release() override;
    void needSorting() override { _sortingNeeded = true; }
    bool isSortingNeeded() const { return _sortingNeeded; }

    void removeAllFrameBuffers();
    void recreateAllFrameBuffers();

    /// The frame buffer being recorded, while a render pass is open.
    VkRect2D getCurrentFramebufferRect() const { return _currentFramebuffer; }

    /// The area that a render pass of a view of this size and viewport draws into.
    static VkRect2D RenderArea(std::uint32_t width, std::uint32_t height, int x, int y,
                               int areaWidth, int areaHeight, VkExtent2D framebuffer);

private:
    std::uint32_t _framebufferIndex(const VulkanRenderPass& renderPass, std::uint32_t image) const;
    VkRect2D _renderArea(std::uint32_t framebuffer, const VulkanRenderPass& renderPass) const;
    void _layoutChangeOnly(VkCommandBuffer commandBuffer, std::uint32_t image);

    bool _sortingNeeded = false;
    const IDrawableView* _view = nullptr;
    VulkanGraphicsDevice* _device;
    std::vector<std::shared_ptr<VulkanRenderPass>> _renderPasses;
    Passes _noPasses;
    std::shared_ptr<IGraphicsCommand> _clearCommand;
    VkRect2D _currentFramebuffer{};
};

/// Clears one aspect of the current render pass's attachments over the view's viewport.
class VulkanClearCommandBase : public GraphicsCommandBase {
public:
    std::int32_t execute() override;

protected:
    VulkanClearCommandBase(const IDrawableView& view, std::string name, VkClearAttachment clear);

    VulkanGraphicsDevice* _device;
    VkClearAttachment _clear;
    VkClearRect _rect{};
};

class VulkanClearColorBufferCommand final : public VulkanClearCommandBase {
public:
    VulkanClearColorBufferCommand(const IDrawableView& view, std::uint32_t attachment,
                                  image::Color color);
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;
    std::string toString() const override { return getName(); }

private:
    std::uint32_t _attachment;
    image::Color _color;
};

class VulkanClearDepthBufferCommand final : public VulkanClearCommandBase {
public:
    VulkanClearDepthBufferCommand(const IDrawableView& view, float depth);
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;
    std::string toString() const override { return getName(); }

private:
    float _depth;
};

class VulkanClearStencilBufferCommand final : public VulkanClearCommandBase {
public:
    VulkanClearStencilBufferCommand(const IDrawableView& view, std::uint32_t stencil);
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;
    std::string toString() const override { return getName(); }

private:
    std::uint32_t _stencil;
};

class VulkanClearDepthStencilBufferCommand final : public VulkanClearCommandBase {
public:
    VulkanClearDepthStencilBufferCommand(const IDrawableView& view, float depth,
                                         std::uint32_t stencil);
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;
    std::string toString() const override { return getName(); }

private:
    float _depth;
    std::uint32_t _stencil;
};

/// Sets the depth bias of one pipeline of the view's technique, applied when the technique next
/// records a pass with it.
class VulkanPolygonOffsetCommand final : public GraphicsCommandBase {
public:
    VulkanPolygonOffsetCommand(const IDrawableView& view, float slopeFactor, float constantFactor,
                               std::uint32_t renderPassIndex, std::uint32_t pipelineIndex);
    std::int32_t execute() override;
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;
    std::string toString() const override { return getName(); }

private:
    float _slopeFactor;
    float _constantFactor;
    std::uint32_t _renderPassIndex;
    std::uint32_t _pipelineIndex;
};

}  // namespace orvex::graphics::effect
