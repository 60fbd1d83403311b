/*
 * Declares the two objects a draw goes through: a pipeline, which holds the layouts, descriptor
 * sets and fixed-function state for two shaders, and a render pass, which holds attachments,
 * subpasses, frame buffers and the pipelines that serve them. The render pass handle has to exist
 * first, since `createPipeline` takes it and Vulkan also needs it for frame buffers. State setters
 * belong before `createPipeline`, because a Vulkan pipeline keeps the state it was built with.
 * Both classes hold raw Vulkan handles, so neither can be copied.
 */
#pragma once

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/container/ByteArray.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/effect/IEffectTechnique.h"
#include "graphics/vulkan/VulkanShaderResourceManager.h"

namespace orvex::view {
struct ClearBufferElements;
}

namespace orvex::graphics {
class VulkanGraphicsDevice;
}

namespace orvex::graphics::effect {

// `std::shared_ptr` members work with incomplete types, so the shader classes need to be complete
// only where such a pointer is created from a raw one.
class VulkanVertexShader;
class VulkanFragmentShader;

/// How many descriptor sets each texture set has per frame: a ring that the draws of a frame use
/// in turn.
inline constexpr std::uint32_t kTextureSetsPerFrame = 30;

/// A graphics pipeline for one reflected pair of shaders, with everything it binds: set layouts,
/// a descriptor pool, the descriptor sets of every frame (frame constants, dynamic uniforms and a
/// ring of texture sets), push-constant ranges, specialization data and the fixed-function state.
/// Set numbers must run from 0 without gaps, and a texture set may hold only textures.
class VulkanPipeline {
public:
    /// Where a recognised member of a uniform block lives.
    using UniformBlockInfo =
        std::vector<std::tuple<EffectParameterType, std::uint32_t, std::uint32_t>>;
    using SetMap = std::map<std::uint32_t, VkDescriptorSet>;
    using SetList = std::vector<VkDescriptorSet>;
    using TextureSetMap = std::map<std::uint32_t, std::vector<VkDescriptorSet>>;

    /// `frameCount` is the swap chain's image count.
    VulkanPipeline(VkDevice device, std::uint32_t frameCount,
                   std::shared_ptr<VulkanShaderResourceManager> resources,
                   std::shared_ptr<VulkanVertexShader> vertexShader,
                   std::shared_ptr<VulkanFragmentShader> fragmentShader);
    ~VulkanPipeline();
    VulkanPipeline(const VulkanPipeline&) = delete;
    VulkanPipeline& operator=(const VulkanPipeline&) = delete;

    // `subpass` must be a valid subpass index of `renderPass`. State that was not made dynamic is
    // baked in here, so a setter called later cannot change the pipeline already built.
    VkResult createPipeline(VkRenderPass renderPass, std::uint32_t subpass);
    void destroyPipeline();

    /// False once the array of dynamic states is full.
    bool addDynamicState(VkDynamicState state);
    // Vulkan matches these to the subpass's colour attachments by position, so the order of calls
    // matters and there must be one state for each colour attachment.
    void addColorBlendAttachmentState(const VkPipelineColorBlendAttachmentState& state);
    void setInputAssemblyInfo(bool primitiveRestart, VkPrimitiveTopology topology);
    // Modes other than `VK_POLYGON_MODE_FILL` need the device feature `fillModeNonSolid`, and
    // widths other than 1.0 need `wideLines`.
    void setRasterizationStateInfo(VkPolygonMode mode, VkCullModeFlags cull, VkFrontFace front,
                                   float lineWidth);
    void setDepthStencilStateInfo(const VkPipelineDepthStencilStateCreateInfo& info);
    // Returned by value, so a caller can change a few fields and pass the result to
    // `setDepthStencilStateInfo`.
    VkPipelineDepthStencilStateCreateInfo getDefaultDepthStencilInfo() const;
    // The slope factor comes first here, while `vkCmdSetDepthBias` takes the constant factor first
    // and the slope factor last.
    void setDepthBiasFactors(float slope, float constant);
    float getDepthBiasSlopeFactor() const { return _depthBiasSlope; }
    float getDepthBiasConstantFactor() const { return _depthBiasConstant; }

    VkPipeline getPipeline() const { return _pipeline; }
    VkPipelineLayout getPipelineLayout() const { return _pipelineLayout; }
    std::uint32_t getFirstFrameConstSetNum() const { return _firstFrameConstSet; }
    std::uint32_t getFirstDynamicSetNum() const { return _firstDynamicSet; }
    // `frame` must be below the `frameCount` given to the constructor; the same holds for the
    // other getters that take a frame.
    const SetMap& getFrameConstDescriptorSetMap(std::uint32_t frame) const;
    const SetList& getFrameConstDescriptorSetList(std::uint32_t frame) const;
    const SetMap& getDynamicDescriptorSetMap(std::uint32_t frame) const;
    const SetList& getDynamicDescriptorSetList(std::uint32_t frame) const;
    const TextureSetMap& getTextureDescriptorSetMap(std::uint32_t frame) const;
    const UniformBlockInfo& getFrameConstUniformBlockInfo() const { return _frameConstUniforms; }
    const UniformBlockInfo& getDynamicUniformBlockInfo() const { return _dynamicUniforms; }
    const std::map<texture::TextureLayer, TextureBindingInfo>& getTextureBindingInfoTable() const;
    // Returned by value, unlike the texture table, so `find` and `end` must be called on one kept
    // copy and not on the results of two calls.
    std::map<SamplerLayer, std::pair<std::uint32_t, std::uint32_t>> getSamplerBindingInfoTable()
        const;
    std::uint32_t getMaxTextureDescriptors() const;
    const std::shared_ptr<VulkanShaderResourceManager>& getShaderResourceManager() const {
        return _resources;
    }
    const std::vector<VkPushConstantRange>& getPushConstantRanges() const {
        return _pushConstantRanges;
    }
    std::uint32_t getDescriptorPoolMaxSets() const { return _poolMaxSets; }
    const std::vector<VkDescriptorPoolSize>& getDescriptorPoolSizes() const { return _poolSizes; }
    std::size_t getDescriptorSetLayoutCount() const { return _setLayouts.size(); }
    const VkSpecializationInfo& getSpecializationInfo(VkShaderStageFlagBits stage) const;

    // The sets written must not be in use by pending command buffers, and the image and buffer
    // infos that the writes point to must live until this returns.
    void updateDescriptorSet(const std::vector<VkWriteDescriptorSet>& writes,
                             const std::vector<VkCopyDescriptorSet>& copies);

private:
    // `VkSpecializationInfo` holds only raw pointers, so the map entries and the data bytes it
    // refers to must stay alive and unmoved until the pipeline is created.
    struct Specialization {
        VkSpecializationInfo info{};
        std::vector<VkSpecializationMapEntry> entries;
        std::shared_ptr<base::container::ByteArray> data;
    };
    // The maps find a set by its number; the lists hold handles contiguously, the form
    // `vkCmdBindDescriptorSets` takes. That call binds consecutive numbers: a first set of 1 with
    // a list of two binds sets 1 and 2.
    struct FrameSets {
        SetMap frameConstMap;
        SetList frameConstList;
        SetMap dynamicMap;
        SetList dynamicList;
        TextureSetMap textureMap;
    };

    void _createDescriptorPool();
    // Needs the descriptor pool, since sets are allocated from it, so `_createDescriptorPool` has
    // to run earlier.
    void _createSetLayoutsAndSets();
    void _createPushConstantRanges();
    void _buildSpecialization(VkShaderStageFlagBits stage, Specialization& specialization);
    void _setDefaultStates();

    VkDevice _device;
    std::uint32_t _frameCount;
    VkPipeline _pipeline = VK_NULL_HANDLE;
    VkPipelineCache _pipelineCache = VK_NULL_HANDLE;
    VkPipelineLayout _pipelineLayout = VK_NULL_HANDLE;
    std::shared_ptr<VulkanVertexShader> _vertexShader;
    std::shared_ptr<VulkanFragmentShader> _fragmentShader;
    std::shared_ptr<VulkanShaderResourceManager> _resources;
    // Destroying the pool also frees the sets allocated from it, so the handles in `_frames`
    // become invalid with it and need no freeing of their own.
    VkDescriptorPool _descriptorPool = VK_NULL_HANDLE;
    std::vector<VkDescriptorPoolSize> _poolSizes;
    // Must cover every set allocated from the pool. With 3 frames and one set each for frame
    // constants, dynamic uniforms and textures, that is 3 * (1 + 1 + 30) = 96.
    std::uint32_t _poolMaxSets = 0;
    // A pipeline layout takes the set number from the position in its array, so entry i has to
    // describe set i; a gap would shift the later sets.
    std::vector<VkDescriptorSetLayout> _setLayouts;
    VulkanShaderResourceManager::SetLayoutTable _setLayoutTable;
    UniformBlockInfo _frameConstUniforms;
    UniformBlockInfo _dynamicUniforms;
    // This and the next field read 10000 until a set number is stored, so a caller should compare
    // them with the number of set layouts before binding.
    std::uint32_t _firstFrameConstSet = 10000;
    std::uint32_t _firstDynamicSet = 10000;
    std::vector<FrameSets> _frames;
    std::vector<VkPushConstantRange> _pushConstantRanges;
    Specialization _vertexSpecialization;
    Specialization _fragmentSpecialization;
    static constexpr std::size_t kMaxDynamicStates = 16;
    // Only the first `_dynamicStateCount` entries count. The unused ones are zero, which is itself
    // a valid state, `VK_DYNAMIC_STATE_VIEWPORT`, so they cannot be told apart by value.
    std::uint32_t _dynamicStateCount = 0;
    std::array<VkDynamicState, kMaxDynamicStates> _dynamicStates{};
    VkPipelineInputAssemblyStateCreateInfo _inputAssembly{};
    VkPipelineRasterizationStateCreateInfo _rasterization{};
    VkPipelineDepthStencilStateCreateInfo _depthStencil{};
    VkPipelineViewportStateCreateInfo _viewport{};
    // Adding an entry may move the storage, so a pointer to it for pipeline creation must be taken
    // after the last one is added.
    std::vector<VkPipelineColorBlendAttachmentState> _blendAttachments;
    float _depthBiasSlope = 0.0f;
    float _depthBiasConstant = 0.0f;
};

/// One Vulkan render pass of a view: attachments, subpasses (pipeline i serves subpass i), a
/// frame buffer per render target of the view, the clear values and the operations drawn in it.
class VulkanRenderPass {
public:
    using Passes = IEffectTechnique::Passes;
    using Operations = IEffectTechnique::Operations;

    // Both pointers are kept without ownership, so the device and the view must outlive this
    // object.
    VulkanRenderPass(VulkanGraphicsDevice* device, const IDrawableView* view);
    ~VulkanRenderPass();
    VulkanRenderPass(const VulkanRenderPass&) = delete;
    VulkanRenderPass& operator=(const VulkanRenderPass&) = delete;

    /// The attachment references of a subpass must live until `createRenderPass`.
    void addAttachment(const VkAttachmentDescription& attachment);
    void addSubpass(const VkSubpassDescription& subpass);
    void addSubpassDependency(const VkSubpassDependency& dependency);
    // Call in subpass order: the first pipeline serves subpass 0, the second subpass 1.
    void addPipeline(std::shared_ptr<VulkanPipeline> pipeline);
    VkResult createRenderPass();
    VkRenderPass getRenderPass() const { return _renderPass; }
    const std::vector<std::shared_ptr<VulkanPipeline>>& getPipelines() const { return _pipelines; }
    const std::shared_ptr<VulkanPipeline>& getPipeline(std::size_t index) const;
    std::size_t getSubpassCount() const { return _subpasses.size(); }

    /// Which of the view's render-target lists it draws into; 0 is the swap chain's.
    void setRenderTargetIndex(std::uint32_t index) { _renderTargetIndex = index; }
    std::uint32_t getRenderTargetIndex() const { return _renderTargetIndex; }
    void setClearBufferValues(const view::ClearBufferElements& elements);
    // Vulkan picks clear values by attachment index, so this order fits a render pass with colour
    // as attachment 0 and depth as attachment 1.
    std::array<VkClearValue, 2> getClearValues() const { return {_colorClear, _depthClear}; }

    void addPass(std::shared_ptr<IEffectPass> pass);
    void addCommand(std::shared_ptr<IGraphicsCommand> command);
    void removePass(const std::shared_ptr<IEffectPass>& pass);
    void removeCommand(const std::shared_ptr<IGraphicsCommand>& command);
    void clearOperations();
    const Operations& getOperations() const { return _operations; }
    const Passes& getPasses(const std::string& name) const;
    void sortOperations();

    /// Waits for the device to be idle. Throws `std::runtime_error` if one cannot be made.
    void createFrameBuffers();
    void destroyFrameBuffers();
    VkFramebuffer getFramebuffer(std::size_t index) const;

    /// The size of frame buffer `index`.
    VkExtent2D getFramebufferExtent(std::size_t index) const;

    // The write waits in `_writes` for `executeUpdateDescriptorSets`, and its struct stores only
    // pointers, so the arrays passed here must live until then. `type` decides which of the three
    // Vulkan reads.
    void writeDescriptorSet(VkDescriptorSet set, std::uint32_t binding, std::uint32_t element,
                            std::uint32_t count, VkDescriptorType type,
                            const VkDescriptorImageInfo* images,
                            const VkDescriptorBufferInfo* buffers,
                            const VkBufferView* texelBufferViews);
    void executeUpdateDescriptorSets();
    void destroy();

private:
    VulkanGraphicsDevice* _device;
    const IDrawableView* _view;
    VkRenderPass _renderPass = VK_NULL_HANDLE;
    std::uint32_t _renderTargetIndex = 0;
    VkClearValue _colorClear{};
    VkClearValue _depthClear{};
    std::vector<VkAttachmentDescription> _attachments;
    std::vector<VkSubpassDescription> _subpasses;
    std::vector<VkSubpassDependency> _dependencies;
    std::vector<std::shared_ptr<VulkanPipeline>> _pipelines;
    std::vector<VkWriteDescriptorSet> _writes;
    std::vector<VkCopyDescriptorSet> _copies;
    Operations _operations;
    std::map<std::string, Passes> _passesByName;
    // `getPasses` returns a reference, so a name without passes needs an empty list that outlives
    // the call.
    Passes _noPasses;
    // Runs parallel to `_framebufferExtents`: index i in both means the same render target.
    std::vector<VkFramebuffer> _framebuffers;
    std::vector<VkExtent2D> _framebufferExtents;
};

}  // namespace orvex::graphics::effect
