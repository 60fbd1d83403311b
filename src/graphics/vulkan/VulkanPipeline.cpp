/*
 * Builds and tears down what a Vulkan technique draws with: pipelines with their descriptor sets,
 * and the render pass with its frame buffers and ordered operations. `VulkanPipeline` derives its
 * pool, set layouts, push-constant ranges and specialization data from one resource manager in its
 * constructor; its fixed-function state can then be adjusted until `createPipeline` bakes it in
 * for a render pass. `VulkanRenderPass` is described first, with attachments and subpasses, then
 * created, and only then can frame buffers be made for it. Its `destroy` waits for the device and
 * takes down frame buffers, pipelines and render pass, in that order.
 */
#include "graphics/vulkan/VulkanPipeline.h"

#include <algorithm>
#include <stdexcept>

#include "common/Log.h"
#include "graphics/IDrawableView.h"
#include "graphics/effect/ClearBufferElements.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/vulkan/VulkanDevice.h"
#include "graphics/vulkan/VulkanDrawingManager.h"
#include "graphics/vulkan/VulkanGraphicsDevice.h"
#include "graphics/vulkan/VulkanShader.h"
#include "graphics/vulkan/VulkanTexture.h"

namespace orvex::graphics::effect {

// The order of the steps matters: the pool has to exist before sets are allocated from it, and the
// set layouts and push-constant ranges before the pipeline layout that lists them. The pipeline
// itself is not made here, because it needs a render pass.
VulkanPipeline::VulkanPipeline(VkDevice device, std::uint32_t frameCount,
                               std::shared_ptr<VulkanShaderResourceManager> resources,
                               std::shared_ptr<VulkanVertexShader> vertexShader,
                               std::shared_ptr<VulkanFragmentShader> fragmentShader)
    : _device(device),
      _frameCount(frameCount),
      _vertexShader(std::move(vertexShader)),
      _fragmentShader(std::move(fragmentShader)),
      _resources(std::move(resources)) {
    _setLayoutTable = _resources->getDescriptorSetToLayoutBindingsTable();

    for (const auto& [place, block] : _resources->getUniformBlockStructureInfo()) {
        for (const auto& [type, offset] : block.members) {
            // Each member is listed with the set and binding of its block, so a block of three
            // members adds three entries that name the same descriptor.
            if (block.dynamic) {
                _dynamicUniforms.emplace_back(type, block.set, block.binding);
                _firstDynamicSet = std::min(_firstDynamicSet, block.set);
            } else {
                _frameConstUniforms.emplace_back(type, block.set, block.binding);
                _firstFrameConstSet = std::min(_firstFrameConstSet, block.set);
            }
        }
    }

    VkPipelineCacheCreateInfo cache{};
    cache.sType = VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO;
    vkCreatePipelineCache(_device, &cache, nullptr, &_pipelineCache);
    _createDescriptorPool();
    _createSetLayoutsAndSets();
    _createPushConstantRanges();
    _buildSpecialization(VK_SHADER_STAGE_VERTEX_BIT, _vertexSpecialization);
    _buildSpecialization(VK_SHADER_STAGE_FRAGMENT_BIT, _fragmentSpecialization);

    VkPipelineLayoutCreateInfo layout{};
    layout.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layout.setLayoutCount = static_cast<std::uint32_t>(_setLayouts.size());
    layout.pSetLayouts = _setLayouts.empty() ? nullptr : _setLayouts.data();
    layout.pushConstantRangeCount = static_cast<std::uint32_t>(_pushConstantRanges.size());
    layout.pPushConstantRanges = _pushConstantRanges.empty() ? nullptr : _pushConstantRanges.data();
    vkCreatePipelineLayout(_device, &layout, nullptr, &_pipelineLayout);
    _setDefaultStates();
}

// `VulkanRenderPass::destroy` may already have called `destroyPipeline`; a second call finds null
// handles and empty lists and does nothing. The cache is dropped only here, so the logical device
// must still exist when the last reference goes.
VulkanPipeline::~VulkanPipeline() {
    destroyPipeline();
    if (_pipelineCache != VK_NULL_HANDLE) {
        vkDestroyPipelineCache(_device, _pipelineCache, nullptr);
    }
}

// Sizes the pool for the sets of all frames. Take 2 frames and three sets, one with a uniform
// buffer, one with a dynamic one and one with an array of 4 images, and write K for
// `kTextureSetsPerFrame`. The pool gets 2 descriptors for each buffer type and 4 * 2 * K for
// images. The set limit is 2 * 3 + K * 2 * 1 = 6 + 2K, while 4 + 2K sets are allocated.
void VulkanPipeline::_createDescriptorPool() {
    std::uint32_t imageBindings = 0;
    for (const auto& [set, bindings] : _setLayoutTable) {
        for (const VkDescriptorSetLayoutBinding& binding : bindings) {
            if (binding.descriptorType == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE) {
                _poolSizes.push_back(
                    {binding.descriptorType,
                     binding.descriptorCount * _frameCount * kTextureSetsPerFrame});
                ++imageBindings;
            } else {
                _poolSizes.push_back({binding.descriptorType, _frameCount});
            }
        }
    }
    _poolMaxSets = _frameCount * static_cast<std::uint32_t>(_poolSizes.size()) +
                   kTextureSetsPerFrame * _frameCount * imageBindings;
    // Without bindings there is nothing to allocate, and Vulkan does not accept a pool whose
    // `maxSets` is 0, so no pool is made.
    if (_poolSizes.empty()) {
        return;
    }
    VkDescriptorPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    info.maxSets = _poolMaxSets;
    info.poolSizeCount = static_cast<std::uint32_t>(_poolSizes.size());
    info.pPoolSizes = _poolSizes.data();
    vkCreateDescriptorPool(_device, &info, nullptr, &_descriptorPool);
}

void VulkanPipeline::_createSetLayoutsAndSets() {
    _frames.assign(_frameCount, FrameSets{});
    for (const auto& [set, bindings] : _setLayoutTable) {
        VkDescriptorSetLayoutCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
        info.bindingCount = static_cast<std::uint32_t>(bindings.size());
        info.pBindings = bindings.data();
        VkDescriptorSetLayout layout = VK_NULL_HANDLE;
        vkCreateDescriptorSetLayout(_device, &info, nullptr, &layout);
        // The position in this list becomes the set number in the pipeline layout, so the table
        // has to yield its sets in ascending order from 0 without a gap. With only sets 0 and 2,
        // set 2 would land at index 1.
        _setLayouts.push_back(layout);

        enum class Kind { FrameConst, Dynamic, Texture } kind = Kind::FrameConst;
        // An image decides at once and ends the search; a dynamic buffer only notes its kind,
        // since an image may still follow. A set with a dynamic buffer and then an image thus
        // counts as a texture set, and one with neither as frame-constant.
        for (const VkDescriptorSetLayoutBinding& binding : bindings) {
            if (binding.descriptorType == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE) {
                kind = Kind::Texture;
                break;
            }
            if (binding.descriptorType == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC) {
                kind = Kind::Dynamic;
            }
        }

        VkDescriptorSetAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
        allocate.descriptorPool = _descriptorPool;
        allocate.descriptorSetCount = 1;
        allocate.pSetLayouts = &layout;
        for (FrameSets& frame : _frames) {
            if (kind == Kind::Texture) {
                if (frame.textureMap.contains(set)) {
                    continue;
                }
                // A descriptor set must not be rewritten while a recorded or running command
                // buffer uses it, so a single set would allow one choice of textures per frame;
                // the ring gives `kTextureSetsPerFrame` of them.
                std::vector<VkDescriptorSet> ring(kTextureSetsPerFrame, VK_NULL_HANDLE);
                for (VkDescriptorSet& descriptor : ring) {
                    vkAllocateDescriptorSets(_device, &allocate, &descriptor);
                }
                frame.textureMap.emplace(set, std::move(ring));
                continue;
            }
            VkDescriptorSet descriptor = VK_NULL_HANDLE;
            vkAllocateDescriptorSets(_device, &allocate, &descriptor);
            if (kind == Kind::Dynamic) {
                frame.dynamicMap[set] = descriptor;
                frame.dynamicList.push_back(descriptor);
            } else {
                frame.frameConstMap[set] = descriptor;
                frame.frameConstList.push_back(descriptor);
            }
        }
    }
}

void VulkanPipeline::_createPushConstantRanges() {
    for (const VkShaderStageFlagBits stage :
         {VK_SHADER_STAGE_VERTEX_BIT, VK_SHADER_STAGE_FRAGMENT_BIT}) {
        const std::vector<PushConstantStructureInfo>* list = nullptr;
        // A stage without push constants can show up as a missing entry, which throws, or as an
        // empty list; either way it gets no range.
        try {
            list = &_resources->getPushConstantList(stage);
        } catch (const std::out_of_range&) {
            continue;
        }
        if (list->empty()) {
            continue;
        }
        // The range spans the first member to the end of the last, gaps included.
        std::uint32_t end = 0;
        for (const PushConstantStructureInfo& member : *list) {
            end = std::max(end, member.offset + member.size);
        }
        // The start is taken from the first member, so that member must have the lowest offset.
        // Members of 16 bytes at 64 and 96 give an end of 112, hence a range at 64 of 48 bytes.
        const std::uint32_t begin = list->front().offset;
        _pushConstantRanges.push_back({static_cast<VkShaderStageFlags>(stage), begin, end - begin});
    }
}

void VulkanPipeline::_buildSpecialization(VkShaderStageFlagBits stage,
                                          Specialization& specialization) {
    std::uint32_t total = 0;
    const std::vector<SpecializationConstantInfo> constants =
        _resources->getSpecializationConstantInfos(stage);
    // Packs the constants one after another: sizes 4, 8 and 4 give offsets 0, 4 and 12 and a total
    // of 16.
    for (const SpecializationConstantInfo& constant : constants) {
        specialization.entries.push_back({constant.constantId, total, constant.size});
        total += constant.size;
    }
    specialization.data = std::make_shared<base::container::ByteArray>(total);
    specialization.data->setPosition(0);
    for (std::size_t i = 0; i < constants.size(); ++i) {
        if (constants[i].type == SpecializationConstantType::MaxTextureDescriptors &&
            constants[i].size == sizeof(std::uint32_t)) {
            // The length is raised to the entry's offset before the position moves there, and
            // `std::max` keeps it from shrinking below what it already is.
            specialization.data->setLength(
                std::max(specialization.data->getLength(), specialization.entries[i].offset));
            specialization.data->setPosition(specialization.entries[i].offset);
            specialization.data->writeUint32(_resources->getMaxTextureDescriptors());
        }
    }
    // `info` points into `entries` and `data` instead of copying them, so neither may grow or be
    // replaced after this; `createPipeline` has Vulkan read through these pointers.
    specialization.info.mapEntryCount = static_cast<std::uint32_t>(specialization.entries.size());
    specialization.info.pMapEntries = specialization.entries.data();
    specialization.info.dataSize = total;
    specialization.info.pData = specialization.data->getBegin();
}

void VulkanPipeline::_setDefaultStates() {
    _dynamicStateCount = 0;
    // These three states are not fixed by the pipeline and must be set by commands in the command
    // buffer before a draw. They also take up the first slots of `_dynamicStates`.
    addDynamicState(VK_DYNAMIC_STATE_VIEWPORT);
    addDynamicState(VK_DYNAMIC_STATE_SCISSOR);
    addDynamicState(VK_DYNAMIC_STATE_DEPTH_BIAS);

    _inputAssembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    _inputAssembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    _inputAssembly.primitiveRestartEnable = VK_FALSE;

    _rasterization.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    _rasterization.depthClampEnable = VK_FALSE;
    _rasterization.rasterizerDiscardEnable = VK_FALSE;
    _rasterization.polygonMode = VK_POLYGON_MODE_FILL;
    _rasterization.cullMode = VK_CULL_MODE_BACK_BIT;
    _rasterization.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    // Bias is switched on with zero factors because its amount is dynamic: with the switch off,
    // values set at draw time would have no effect.
    _rasterization.depthBiasEnable = VK_TRUE;
    _rasterization.depthBiasConstantFactor = 0.0f;
    _rasterization.depthBiasClamp = 0.0f;
    _rasterization.depthBiasSlopeFactor = 0.0f;
    _rasterization.lineWidth = 1.0f;

    _depthStencil = getDefaultDepthStencilInfo();

    // Only the counts matter here; as viewport and scissor are dynamic, Vulkan ignores any
    // rectangles given with them.
    _viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    _viewport.viewportCount = 1;
    _viewport.scissorCount = 1;
}

// A starting point for callers that change a few fields and pass the record to
// `setDepthStencilStateInfo`. `VK_COMPARE_OP_NEVER` does nothing while the depth test is off, but
// whoever turns the test on must choose another operation too, or every fragment fails it.
VkPipelineDepthStencilStateCreateInfo VulkanPipeline::getDefaultDepthStencilInfo() const {
    VkPipelineDepthStencilStateCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    info.depthTestEnable = VK_FALSE;
    info.depthWriteEnable = VK_FALSE;
    info.depthCompareOp = VK_COMPARE_OP_NEVER;
    info.depthBoundsTestEnable = VK_FALSE;
    info.stencilTestEnable = VK_FALSE;
    info.back = {
        VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_COMPARE_OP_ALWAYS, 0, 0, 0};
    info.front = info.back;
    info.minDepthBounds = 0.0f;
    info.maxDepthBounds = 0.0f;
    return info;
}

// Answers false once the slots are all taken. Vulkan forbids the same state twice in a pipeline
// and repeats are not filtered here, so add only states other than the three defaults.
bool VulkanPipeline::addDynamicState(VkDynamicState state) {
    if (_dynamicStateCount >= kMaxDynamicStates) {
        return false;
    }
    _dynamicStates[_dynamicStateCount++] = state;
    return true;
}

// Vulkan pairs these with the subpass's color attachments by index, so add one for each, in that
// order, before `createPipeline`.
void VulkanPipeline::addColorBlendAttachmentState(
    const VkPipelineColorBlendAttachmentState& state) {
    _blendAttachments.push_back(state);
}

// Like the other state setters, this changes only a record that `createPipeline` reads; a pipeline
// already made keeps its state.
void VulkanPipeline::setInputAssemblyInfo(bool primitiveRestart, VkPrimitiveTopology topology) {
    _inputAssembly.primitiveRestartEnable = primitiveRestart ? VK_TRUE : VK_FALSE;
    _inputAssembly.topology = topology;
}

void VulkanPipeline::setRasterizationStateInfo(VkPolygonMode mode, VkCullModeFlags cull,
                                               VkFrontFace front, float lineWidth) {
    _rasterization.polygonMode = mode;
    _rasterization.cullMode = cull;
    _rasterization.frontFace = front;
    _rasterization.lineWidth = lineWidth;
}

void VulkanPipeline::setDepthStencilStateInfo(const VkPipelineDepthStencilStateCreateInfo& info) {
    _depthStencil = info;
}

// Stored apart from `_rasterization`, whose bias factors Vulkan ignores while depth bias is a
// dynamic state; these values reach the GPU only through a command that sets the bias.
void VulkanPipeline::setDepthBiasFactors(float slope, float constant) {
    _depthBiasSlope = slope;
    _depthBiasConstant = constant;
}

// Call it once per object: the handle is written without looking at an old one, and
// `destroyPipeline` also drops the layout and sets that another pipeline would need. The result is
// Vulkan's own, or `VK_ERROR_INITIALIZATION_FAILED` when a shader is absent or not valid.
VkResult VulkanPipeline::createPipeline(VkRenderPass renderPass, std::uint32_t subpass) {
    if (!_vertexShader || !_vertexShader->isValid() || !_fragmentShader ||
        !_fragmentShader->isValid()) {
        common::log2Error(common::kCoreTag, "A pipeline needs two compiled shaders.");
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = _vertexShader->getShaderModule();
    stages[0].pName = "main";
    stages[0].pSpecializationInfo =
        _vertexSpecialization.entries.empty() ? nullptr : &_vertexSpecialization.info;
    stages[1] = stages[0];
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = _fragmentShader->getShaderModule();
    stages[1].pSpecializationInfo =
        _fragmentSpecialization.entries.empty() ? nullptr : &_fragmentSpecialization.info;

    // `vertexInput` only points to this list and the next one, so both must stay in scope until
    // the create call at the end.
    const std::vector<VkVertexInputBindingDescription> bindings =
        _resources->getVertexInputBindingDescriptions(VK_VERTEX_INPUT_RATE_VERTEX);
    const std::vector<VkVertexInputAttributeDescription> attributes =
        _resources->getVertexInputAttributeDescriptions();
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vertexInput.vertexBindingDescriptionCount = static_cast<std::uint32_t>(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.empty() ? nullptr : bindings.data();
    vertexInput.vertexAttributeDescriptionCount = static_cast<std::uint32_t>(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.empty() ? nullptr : attributes.data();

    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.logicOpEnable = VK_FALSE;
    blend.attachmentCount = static_cast<std::uint32_t>(_blendAttachments.size());
    blend.pAttachments = _blendAttachments.empty() ? nullptr : _blendAttachments.data();
    blend.blendConstants[0] = blend.blendConstants[1] = blend.blendConstants[2] =
        blend.blendConstants[3] = 1.0f;

    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    // Fixed at one sample, so the attachments of the subpass have to be single-sampled as well.
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = _dynamicStateCount;
    dynamic.pDynamicStates = _dynamicStates.data();

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &_inputAssembly;
    info.pViewportState = &_viewport;
    info.pRasterizationState = &_rasterization;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &_depthStencil;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = _pipelineLayout;
    info.renderPass = renderPass;
    info.subpass = subpass;
    info.basePipelineIndex = -1;
    return vkCreateGraphicsPipelines(_device, _pipelineCache, 1, &info, nullptr, &_pipeline);
}

// The GPU must be done with all of this first; `VulkanRenderPass::destroy` has waited for idle by
// the time it calls here. Afterwards the object cannot build again, because only the constructor
// makes the pool, the layouts and the sets.
void VulkanPipeline::destroyPipeline() {
    for (VkDescriptorSetLayout layout : _setLayouts) {
        vkDestroyDescriptorSetLayout(_device, layout, nullptr);
    }
    _setLayouts.clear();
    if (_descriptorPool != VK_NULL_HANDLE) {
        vkDestroyDescriptorPool(_device, _descriptorPool, nullptr);
        _descriptorPool = VK_NULL_HANDLE;
    }
    // Destroying the pool has freed the sets, so their handles are only forgotten.
    _frames.clear();
    if (_pipeline != VK_NULL_HANDLE) {
        vkDestroyPipeline(_device, _pipeline, nullptr);
        _pipeline = VK_NULL_HANDLE;
    }
    if (_pipelineLayout != VK_NULL_HANDLE) {
        vkDestroyPipelineLayout(_device, _pipelineLayout, nullptr);
        _pipelineLayout = VK_NULL_HANDLE;
    }
}

// Here and in the four getters that follow, `at` throws `std::out_of_range` for a frame number
// from `_frameCount` upward, and for any number once `destroyPipeline` has cleared the frames.
const VulkanPipeline::SetMap& VulkanPipeline::getFrameConstDescriptorSetMap(
    std::uint32_t frame) const {
    return _frames.at(frame).frameConstMap;
}

const VulkanPipeline::SetList& VulkanPipeline::getFrameConstDescriptorSetList(
    std::uint32_t frame) const {
    return _frames.at(frame).frameConstList;
}

const VulkanPipeline::SetMap& VulkanPipeline::getDynamicDescriptorSetMap(
    std::uint32_t frame) const {
    return _frames.at(frame).dynamicMap;
}

const VulkanPipeline::SetList& VulkanPipeline::getDynamicDescriptorSetList(
    std::uint32_t frame) const {
    return _frames.at(frame).dynamicList;
}

const VulkanPipeline::TextureSetMap& VulkanPipeline::getTextureDescriptorSetMap(
    std::uint32_t frame) const {
    return _frames.at(frame).textureMap;
}

const std::map<texture::TextureLayer, TextureBindingInfo>&
VulkanPipeline::getTextureBindingInfoTable() const {
    return _resources->getTextureLayerBindingTable();
}

std::map<SamplerLayer, std::pair<std::uint32_t, std::uint32_t>>
VulkanPipeline::getSamplerBindingInfoTable() const {
    return _resources->getSamplerLayerBindingTable();
}

std::uint32_t VulkanPipeline::getMaxTextureDescriptors() const {
    return _resources->getMaxTextureDescriptors();
}

const VkSpecializationInfo& VulkanPipeline::getSpecializationInfo(
    VkShaderStageFlagBits stage) const {
    return stage == VK_SHADER_STAGE_VERTEX_BIT ? _vertexSpecialization.info
                                               : _fragmentSpecialization.info;
}

// Takes effect at once, unlike `VulkanRenderPass::writeDescriptorSet`, which gathers its writes.
void VulkanPipeline::updateDescriptorSet(const std::vector<VkWriteDescriptorSet>& writes,
                                         const std::vector<VkCopyDescriptorSet>& copies) {
    vkUpdateDescriptorSets(_device, static_cast<std::uint32_t>(writes.size()), writes.data(),
                           static_cast<std::uint32_t>(copies.size()), copies.data());
}

// Keeps both pointers without owning them, so the device and the view must outlive the render
// pass.
VulkanRenderPass::VulkanRenderPass(VulkanGraphicsDevice* device, const IDrawableView* view)
    : _device(device), _view(view) {}

VulkanRenderPass::~VulkanRenderPass() {
    if (_renderPass != VK_NULL_HANDLE) {
        destroy();
    }
}

// The order sets the index that subpasses refer to. `createFrameBuffers` supplies the color view
// at 0 and the depth-stencil view at 1, so the attachments have to be added in that order.
void VulkanRenderPass::addAttachment(const VkAttachmentDescription& attachment) {
    _attachments.push_back(attachment);
}

// The description is stored with its inner pointers as they are, so the attachment references
// behind them must live until `createRenderPass` has run.
void VulkanRenderPass::addSubpass(const VkSubpassDescription& subpass) {
    _subpasses.push_back(subpass);
}

void VulkanRenderPass::addSubpassDependency(const VkSubpassDependency& dependency) {
    _dependencies.push_back(dependency);
}

void VulkanRenderPass::addPipeline(std::shared_ptr<VulkanPipeline> pipeline) {
    _pipelines.push_back(std::move(pipeline));
}

VkResult VulkanRenderPass::createRenderPass() {
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = static_cast<std::uint32_t>(_attachments.size());
    info.pAttachments = _attachments.data();
    info.subpassCount = static_cast<std::uint32_t>(_subpasses.size());
    info.pSubpasses = _subpasses.data();
    info.dependencyCount = static_cast<std::uint32_t>(_dependencies.size());
    info.pDependencies = _dependencies.data();
    return vkCreateRenderPass(_device->getDevice()->getDevice(), &info, nullptr, &_renderPass);
}

const std::shared_ptr<VulkanPipeline>& VulkanRenderPass::getPipeline(std::size_t index) const {
    return _pipelines.at(index);
}

void VulkanRenderPass::setClearBufferValues(const view::ClearBufferElements& elements) {
    const math::Vector4f& color = elements.normalizedColor;
    _colorClear.color = {{color.x, color.y, color.z, color.w}};
    _depthClear.depthStencil = {elements.depth, elements.getStencilValue()};
}

// The pass goes into the ordered list and also into a lookup by name, where several passes may
// share one name. The lookup copies the pointer before the list takes it by move; the other way
// round, `pass` would be null when its name is read.
void VulkanRenderPass::addPass(std::shared_ptr<IEffectPass> pass) {
    _passesByName[pass->getName()].push_back(pass);
    _operations.push_back(std::move(pass));
}

void VulkanRenderPass::addCommand(std::shared_ptr<IGraphicsCommand> command) {
    _operations.push_back(std::move(command));
}

// An unknown pass is left alone and not released. The caller should hold a pointer of its own: a
// reference into the list from `getPasses` would end with the erase, and `release` still needs the
// pass afterwards.
void VulkanRenderPass::removePass(const std::shared_ptr<IEffectPass>& pass) {
    const auto found = std::find(_operations.begin(), _operations.end(), pass);
    if (found == _operations.end()) {
        return;
    }
    _operations.erase(found);
    const auto named = _passesByName.find(pass->getName());
    if (named != _passesByName.end()) {
        std::erase(named->second, pass);
        if (named->second.empty()) {
            _passesByName.erase(named);
        }
    }
    pass->release();
}

void VulkanRenderPass::removeCommand(const std::shared_ptr<IGraphicsCommand>& command) {
    const auto found = std::find(_operations.begin(), _operations.end(), command);
    if (found == _operations.end()) {
        return;
    }
    _operations.erase(found);
    command->release();
}

// `release` must not add or remove operations, because the loop is still walking the list.
void VulkanRenderPass::clearOperations() {
    for (const auto& operation : _operations) {
        operation->release();
    }
    _operations.clear();
    _passesByName.clear();
}

// An unknown name gives an empty list, so the result can be looped over without a check. Use the
// reference at once: adding or removing passes can change the list or end it.
const VulkanRenderPass::Passes& VulkanRenderPass::getPasses(const std::string& name) const {
    const auto found = _passesByName.find(name);
    return found == _passesByName.end() ? _noPasses : found->second;
}

// Lower z-orders come first. `std::sort` does not keep the order of equal values, so operations
// that must follow each other need different z-orders. Adding does not sort, so call this after
// the last addition.
void VulkanRenderPass::sortOperations() {
    std::sort(_operations.begin(), _operations.end(),
              [](const auto& a, const auto& b) { return a->getZOrder() < b->getZOrder(); });
}

// Makes one frame buffer per render target of the view, at the same index. It needs the render
// pass and the drawing manager, and old frame buffers must have gone through
// `destroyFrameBuffers`, since `assign` drops their handles without destroying them.
void VulkanRenderPass::createFrameBuffers() {
    _device->waitForDeviceIdle();
    VulkanDrawingManager* drawing = _device->getDrawingManager();
    const std::uint32_t count = drawing->getRenderTargetCount(_view, _renderTargetIndex);
    const auto& targets = drawing->getRenderTargets(_view, _renderTargetIndex);
    // Starting from null lets `destroyFrameBuffers` skip entries that were not reached when a
    // failure throws: with 3 targets and a failure at index 1, entry 0 is destroyed and entry 2 is
    // passed over.
    _framebuffers.assign(count, VK_NULL_HANDLE);
    _framebufferExtents.assign(count, VkExtent2D{0, 0});
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto& target = targets.at(i);
        const auto color = target->getColorImage();
        const auto depth = target->getDepthStencilImage();
        const VkImageView attachments[] = {color ? color->getImageView() : VK_NULL_HANDLE,
                                           depth ? depth->getImageView() : VK_NULL_HANDLE};
        VkFramebufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        info.renderPass = _renderPass;
        info.attachmentCount = 2;
        info.pAttachments = attachments;
        // A view's own targets can be smaller than the swap chain.
        info.width = static_cast<std::uint32_t>(target->getWidth());
        info.height = static_cast<std::uint32_t>(target->getHeight());
        info.layers = 1;
        if (vkCreateFramebuffer(_device->getDevice()->getDevice(), &info, nullptr,
                                &_framebuffers[i]) != VK_SUCCESS) {
            throw std::runtime_error("failed to create framebuffer!");
        }
        _framebufferExtents[i] = {info.width, info.height};
    }
}

void VulkanRenderPass::destroyFrameBuffers() {
    // Without a logical device there is nothing to destroy the handles with, so they are only
    // forgotten.
    if (!_device->getDevice()) {
        _framebuffers.clear();
        _framebufferExtents.clear();
        return;
    }
    _device->waitForDeviceIdle();
    for (VkFramebuffer framebuffer : _framebuffers) {
        if (framebuffer != VK_NULL_HANDLE) {
            vkDestroyFramebuffer(_device->getDevice()->getDevice(), framebuffer, nullptr);
        }
    }
    _framebuffers.clear();
    _framebufferExtents.clear();
}

VkFramebuffer VulkanRenderPass::getFramebuffer(std::size_t index) const {
    return _framebuffers.at(index);
}

// A render area must fit inside this extent: a 640 by 360 target in a 1280 by 720 window answers
// 640 by 360.
VkExtent2D VulkanRenderPass::getFramebufferExtent(std::size_t index) const {
    return _framebufferExtents.at(index);
}

// Queues the write without copying what `images`, `buffers` or `texelBufferViews` point to, so
// these must live until `executeUpdateDescriptorSets`. Which of the three Vulkan reads depends on
// `type`; the others may be null.
void VulkanRenderPass::writeDescriptorSet(VkDescriptorSet set, std::uint32_t binding,
                                          std::uint32_t element, std::uint32_t count,
                                          VkDescriptorType type,
                                          const VkDescriptorImageInfo* images,
                                          const VkDescriptorBufferInfo* buffers,
                                          const VkBufferView* texelBufferViews) {
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = binding;
    write.dstArrayElement = element;
    write.descriptorCount = count;
    write.descriptorType = type;
    write.pImageInfo = images;
    write.pBufferInfo = buffers;
    write.pTexelBufferView = texelBufferViews;
    _writes.push_back(write);
}

// Sends everything gathered in one call, then empties the lists so that nothing is written twice.
// Vulkan carries out the writes before the copies, so a copy can take from a set written in the
// same call.
void VulkanRenderPass::executeUpdateDescriptorSets() {
    if (_writes.empty() && _copies.empty()) {
        return;
    }
    vkUpdateDescriptorSets(_device->getDevice()->getDevice(),
                           static_cast<std::uint32_t>(_writes.size()), _writes.data(),
                           static_cast<std::uint32_t>(_copies.size()), _copies.data());
    _writes.clear();
    _copies.clear();
}

// The frame buffers go first, and with them comes the wait for the GPU that the pipelines rely on
// too. The descriptions are cleared, so a new `createRenderPass` needs them added again; the
// operations stay.
void VulkanRenderPass::destroy() {
    destroyFrameBuffers();
    if (!_device->getDevice()) {
        return;
    }
    for (const auto& pipeline : _pipelines) {
        // Called outright because the pointer may be shared: the Vulkan objects go now, even if
        // someone else still holds the pipeline.
        pipeline->destroyPipeline();
    }
    _pipelines.clear();
    _attachments.clear();
    _subpasses.clear();
    _dependencies.clear();
    if (_renderPass != VK_NULL_HANDLE) {
        vkDestroyRenderPass(_device->getDevice()->getDevice(), _renderPass, nullptr);
        _renderPass = VK_NULL_HANDLE;
    }
}

}  // namespace orvex::graphics::effect
