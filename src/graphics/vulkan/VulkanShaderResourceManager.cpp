/*
 * Reflects a vertex and a fragment shader with SPIRV-Cross and gathers what a pipeline needs:
 * vertex input layout, descriptor set bindings, push constants and specialization constants.
 * Resources are recognised by their names in the SPIR-V, which are looked up in shared name
 * tables, so a module stripped of its debug names loses most of these matches. `loadFromSpirv`
 * fills the tables, and the getters then read them. The recorded uniform block offsets also serve
 * later, when single members are written into a byte block on the CPU side.
 */
#include "graphics/vulkan/VulkanShaderResourceManager.h"

#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>

#include "common/Log.h"
#include "graphics/vulkan/VulkanDevice.h"

namespace orvex::graphics::effect {

namespace {

using buffer::VertexSemantic;
using spirv_cross::SPIRType;

// How a vertex input is recorded: the semantic it is stored under, and the bits per component in
// the vertex buffer. `PositionS` is stored as `Position`, so code that searches by semantic need
// not know which packing the shader uses.
struct InputRule {
    VertexSemantic recorded;
    std::uint32_t width;  ///< 0: the shader's own.
};

/// The "_s" inputs are read as 16-bit integers and the "_b" inputs as 8-bit integers.
InputRule RuleOf(VertexSemantic semantic) {
    switch (semantic) {
        case VertexSemantic::PositionS:
            return {VertexSemantic::Position, 16};
        case VertexSemantic::NormalS:
            return {VertexSemantic::Normal, 16};
        case VertexSemantic::UvS:
            return {VertexSemantic::Uv, 16};
        case VertexSemantic::LineS:
            return {VertexSemantic::Line, 16};
        case VertexSemantic::NormalB:
            return {VertexSemantic::Normal, 8};
        case VertexSemantic::UvB:
            return {VertexSemantic::Uv, 8};
        case VertexSemantic::ColorB:
            return {VertexSemantic::Color, 8};
        // Keeps its own semantic but is still narrowed to 8 bits per component.
        case VertexSemantic::Flag:
            return {VertexSemantic::Flag, 8};
        default:
            return {semantic, 0};
    }
}

// Picks the format from bits per component, number of components and base type. Width 16 with 2
// components gives `VK_FORMAT_R16G16_UINT` for an unsigned input and `VK_FORMAT_R16G16_SINT` for
// anything else, floats included. Other widths, such as 64, give `VK_FORMAT_UNDEFINED`.
VkFormat FormatOf(std::uint32_t width, std::uint32_t size, SPIRType::BaseType base) {
    if (size < 1 || size > 4) {
        return VK_FORMAT_UNDEFINED;
    }
    // The tables are ordered by component count, so a size of 1 to 4 becomes an index of 0 to 3;
    // the check above keeps it in range.
    const std::uint32_t n = size - 1;
    static constexpr VkFormat kFloat32[] = {VK_FORMAT_R32_SFLOAT, VK_FORMAT_R32G32_SFLOAT,
                                            VK_FORMAT_R32G32B32_SFLOAT,
                                            VK_FORMAT_R32G32B32A32_SFLOAT};
    static constexpr VkFormat kSint32[] = {VK_FORMAT_R32_SINT, VK_FORMAT_R32G32_SINT,
                                           VK_FORMAT_R32G32B32_SINT, VK_FORMAT_R32G32B32A32_SINT};
    static constexpr VkFormat kUint32[] = {VK_FORMAT_R32_UINT, VK_FORMAT_R32G32_UINT,
                                           VK_FORMAT_R32G32B32_UINT, VK_FORMAT_R32G32B32A32_UINT};
    static constexpr VkFormat kSint16[] = {VK_FORMAT_R16_SINT, VK_FORMAT_R16G16_SINT,
                                           VK_FORMAT_R16G16B16_SINT, VK_FORMAT_R16G16B16A16_SINT};
    static constexpr VkFormat kUint16[] = {VK_FORMAT_R16_UINT, VK_FORMAT_R16G16_UINT,
                                           VK_FORMAT_R16G16B16_UINT, VK_FORMAT_R16G16B16A16_UINT};
    static constexpr VkFormat kSint8[] = {VK_FORMAT_R8_SINT, VK_FORMAT_R8G8_SINT,
                                          VK_FORMAT_R8G8B8_SINT, VK_FORMAT_R8G8B8A8_SINT};
    static constexpr VkFormat kUint8[] = {VK_FORMAT_R8_UINT, VK_FORMAT_R8G8_UINT,
                                          VK_FORMAT_R8G8B8_UINT, VK_FORMAT_R8G8B8A8_UINT};
    const bool isUnsigned = base == SPIRType::UInt;
    switch (width) {
        case 32:
            if (base == SPIRType::Int) {
                return kSint32[n];
            }
            return isUnsigned ? kUint32[n] : kFloat32[n];
        case 16:
            return isUnsigned ? kUint16[n] : kSint16[n];
        case 8:
            return isUnsigned ? kUint8[n] : kSint8[n];
        default:
            return VK_FORMAT_UNDEFINED;
    }
}

// A missing decoration reads as 0. Vertex inputs usually carry no binding decoration, so they all
// gather in binding 0.
std::uint32_t DecorationOf(const spirv_cross::Compiler& compiler, spirv_cross::ID id,
                           spv::Decoration decoration) {
    return compiler.has_decoration(id, decoration) ? compiler.get_decoration(id, decoration) : 0;
}

// Returns a pointer into the shared name table, or null for a name it does not hold; callers must
// test it before use.
const EffectParameterType* ParameterOf(const std::string& name) {
    const auto found = StringToEffectParameterType.find(name);
    return found == StringToEffectParameterType.end() ? nullptr : &found->second;
}

}  // namespace

// Starts with the device's limit on sampled images per stage; `loadFromSpirv` assigns the member
// again before it is used as a descriptor count.
VulkanShaderResourceManager::VulkanShaderResourceManager(const VulkanDevice& device)
    : _maxTextureDescriptors(device.getMaxPerStageDescriptorSampledImages()) {}

bool VulkanShaderResourceManager::loadFromSpirv(const std::vector<std::uint32_t>& vertex,
                                                const std::vector<std::uint32_t>& fragment) {
    const spirv_cross::CompilerGLSL vertexCompiler(vertex);
    const spirv_cross::CompilerGLSL fragmentCompiler(fragment);
    _extractVertexAttributes(vertexCompiler);
    _setLayouts.clear();
    _uniformBlocks.clear();
    // Specialization constants must be read before the layout bindings, because
    // `_extractLayoutBindings` uses `_maxTextureDescriptors` as the count of texture arrays whose
    // size is such a constant.
    _extractSpecializationConstants(vertexCompiler, VK_SHADER_STAGE_VERTEX_BIT);
    _extractSpecializationConstants(fragmentCompiler, VK_SHADER_STAGE_FRAGMENT_BIT);
    _maxTextureDescriptors = _fragmentMaxTextureDescriptors;
    // The vertex stage runs first and creates the bindings; the fragment stage then adds its own
    // or joins its stage flag to those already there.
    _extractLayoutBindings(vertexCompiler, VK_SHADER_STAGE_VERTEX_BIT);
    _extractLayoutBindings(fragmentCompiler, VK_SHADER_STAGE_FRAGMENT_BIT);
    _extractPushConstants(vertexCompiler, VK_SHADER_STAGE_VERTEX_BIT);
    _extractPushConstants(fragmentCompiler, VK_SHADER_STAGE_FRAGMENT_BIT);
    return true;
}

// Derives a tightly packed, interleaved layout for each binding from the shader's inputs. The
// vertex buffers must follow it exactly: attributes in order of location, with no padding between
// them.
void VulkanShaderResourceManager::_extractVertexAttributes(const spirv_cross::Compiler& compiler) {
    _vertexAttributes.clear();
    struct Input {
        std::uint32_t location;
        std::string name;
        spirv_cross::TypeID type;
    };
    std::map<std::uint32_t, std::vector<Input>> byBinding;
    for (const spirv_cross::Resource& input : compiler.get_shader_resources().stage_inputs) {
        const std::uint32_t binding = DecorationOf(compiler, input.id, spv::DecorationBinding);
        const std::uint32_t location = DecorationOf(compiler, input.id, spv::DecorationLocation);
        std::vector<Input>& inputs = byBinding[binding];
        // Within one binding, the first input at a location wins and later ones at the same
        // location are dropped.
        const bool taken = std::any_of(inputs.begin(), inputs.end(), [&](const Input& other) {
            return other.location == location;
        });
        if (!taken) {
            inputs.push_back({location, compiler.get_name(input.id), input.type_id});
        }
    }
    for (auto& [binding, inputs] : byBinding) {
        // Offsets are added up in this order, and SPIR-V does not promise to list inputs by
        // location, so sorting has to come first.
        std::stable_sort(inputs.begin(), inputs.end(),
                         [](const Input& a, const Input& b) { return a.location < b.location; });
        VertexAttributeInfo info;
        std::uint32_t offset = 0;
        for (const Input& input : inputs) {
            const auto semantic = buffer::StringToVertexSemantic.find(input.name);
            if (semantic == buffer::StringToVertexSemantic.end()) {
                // An input with an unknown name gets no attribute and takes up no bytes, so the
                // next one moves up into its place.
                continue;
            }
            const SPIRType& type = compiler.get_type(input.type);
            const InputRule rule = RuleOf(semantic->second);
            const std::uint32_t width = rule.width ? rule.width : type.width;
            // A three-component 32-bit position takes 32 / 8 * 3 = 12 bytes at offset 0. A
            // two-component `UvS` after it takes 16 / 8 * 2 = 4 bytes at offset 12, and the stride
            // ends at 16.
            const std::uint32_t size = width / 8 * type.vecsize;
            info.attributes.push_back(
                {rule.recorded,
                 {input.location, binding, FormatOf(width, type.vecsize, type.basetype), offset}});
            offset += size;
        }
        info.stride = offset;
        _vertexAttributes[binding] = std::move(info);
    }
}

void VulkanShaderResourceManager::_extractSpecializationConstants(
    const spirv_cross::Compiler& compiler, VkShaderStageFlagBits stage) {
    for (const spirv_cross::SpecializationConstant& constant :
         compiler.get_specialization_constants()) {
        // Constants are matched by name, and those the table does not know are skipped. The
        // `constant_id` stored below is the one the pipeline has to use when it supplies a value.
        const auto type = StringToSpecializationConstantType.find(compiler.get_name(constant.id));
        if (type == StringToSpecializationConstantType.end()) {
            continue;
        }
        const spirv_cross::SPIRConstant& value = compiler.get_constant(constant.id);
        const std::uint32_t width = compiler.get_type(value.constant_type).width;
        // The size is kept in bytes, as `VkSpecializationMapEntry` wants it: a 32-bit constant
        // gives 4.
        const SpecializationConstantInfo info{type->second, constant.constant_id, width / 8};
        if (stage == VK_SHADER_STAGE_VERTEX_BIT) {
            if (type->second == SpecializationConstantType::MaxTextureDescriptors) {
                // This is the default value written in the shader, not one supplied later by a
                // pipeline.
                _vertexMaxTextureDescriptors = value.scalar();
            }
            _vertexSpecializationConstants.push_back(info);
        } else if (stage == VK_SHADER_STAGE_FRAGMENT_BIT) {
            if (type->second == SpecializationConstantType::MaxTextureDescriptors) {
                _fragmentMaxTextureDescriptors = value.scalar();
            }
            _fragmentSpecializationConstants.push_back(info);
        }
    }
}

// Records samplers, sampled images and uniform buffers of one stage. Each is added to the set
// layout even if its name is unknown; the name only decides whether it can also be found by layer
// or parameter.
void VulkanShaderResourceManager::_extractLayoutBindings(const spirv_cross::Compiler& compiler,
                                                         VkShaderStageFlagBits stage) {
    const spirv_cross::ShaderResources resources = compiler.get_shader_resources();
    for (const spirv_cross::Resource& sampler : resources.separate_samplers) {
        const std::uint32_t set = DecorationOf(compiler, sampler.id, spv::DecorationDescriptorSet);
        const std::uint32_t binding = DecorationOf(compiler, sampler.id, spv::DecorationBinding);
        const EffectParameterType* type = ParameterOf(compiler.get_name(sampler.id));
        // The name table mixes several kinds of parameter, so the range check is what makes the
        // cast to `SamplerLayer` meaningful.
        if (type && *type >= EffectParameterType::SamplerBegin &&
            *type <= EffectParameterType::SamplerEnd) {
            _samplerLayers.emplace(static_cast<SamplerLayer>(*type), std::pair{set, binding});
        }
        _addLayoutBinding(stage, set, binding, VK_DESCRIPTOR_TYPE_SAMPLER, 1);
    }
    for (const spirv_cross::Resource& image : resources.separate_images) {
        const std::uint32_t set = DecorationOf(compiler, image.id, spv::DecorationDescriptorSet);
        const std::uint32_t binding = DecorationOf(compiler, image.id, spv::DecorationBinding);
        const SPIRType& type = compiler.get_type(image.type_id);
        std::uint32_t count = 1;
        if (!type.array.empty()) {
            // When the size is not a literal, `type.array` holds the ID of a constant and not a
            // length. Using it as a count would give an arbitrary number, so the maximum read from
            // the specialization constants is used.
            count = type.array_size_literal.front() ? type.array.front() : _maxTextureDescriptors;
        }
        const EffectParameterType* parameter = ParameterOf(compiler.get_name(image.id));
        if (parameter && *parameter <= EffectParameterType::TextureEnd) {
            _textureLayers.emplace(static_cast<texture::TextureLayer>(*parameter),
                                   TextureBindingInfo{set, binding, count});
        }
        _addLayoutBinding(stage, set, binding, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, count);
    }
    for (const spirv_cross::Resource& block : resources.uniform_buffers) {
        const std::uint32_t set = DecorationOf(compiler, block.id, spv::DecorationDescriptorSet);
        const std::uint32_t binding = DecorationOf(compiler, block.id, spv::DecorationBinding);
        // The naming rule that selects the descriptor type: a block variable with "Const" in its
        // name becomes a plain uniform buffer, any other a dynamic one that needs an offset at
        // each bind.
        const bool isStatic = compiler.get_name(block.id).find("Const") != std::string::npos;
        const SPIRType& type = compiler.get_type(block.base_type_id);
        VulkanUniformBlockStructureInfo info;
        // The size follows the offsets declared in the shader, padding between members included: a
        // `mat4` followed by a `vec4` gives 64 + 16 = 80 bytes.
        info.size = static_cast<std::uint32_t>(compiler.get_declared_struct_size(type));
        info.set = set;
        info.binding = binding;
        info.dynamic = isStatic ? 0 : 1;
        for (std::uint32_t i = 0; i < type.member_types.size(); ++i) {
            const EffectParameterType* parameter =
                ParameterOf(compiler.get_member_name(block.base_type_id, i));
            // Members with unknown names are left out, so `updateUniformBlockMemberValue` returns
            // false for them.
            if (parameter) {
                info.members.emplace(*parameter, compiler.type_struct_member_offset(type, i));
            }
        }
        // If both stages declare a block at the same set and binding, the fragment stage's
        // description replaces the vertex stage's, so the two declarations have to agree on their
        // offsets.
        _uniformBlocks[{set, binding}] = std::move(info);
        _addLayoutBinding(stage, set, binding,
                          isStatic ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER
                                   : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC,
                          1);
    }
}

void VulkanShaderResourceManager::_addLayoutBinding(VkShaderStageFlagBits stage, std::uint32_t set,
                                                    std::uint32_t binding, VkDescriptorType type,
                                                    std::uint32_t count) {
    const VkDescriptorSetLayoutBinding entry{binding, type, count,
                                             static_cast<VkShaderStageFlags>(stage), nullptr};
    const auto found = _setLayouts.find(set);
    if (found == _setLayouts.end()) {
        _setLayouts[set] = {entry};
        return;
    }
    // A resource that both stages declare is one binding that both stages see.
    bool shared = false;
    for (VkDescriptorSetLayoutBinding& existing : found->second) {
        if (existing.binding == binding && existing.descriptorType == type) {
            // Without the added flag, the second stage could not access the descriptor in a
            // pipeline built from this layout.
            existing.stageFlags |= stage;
            shared = true;
        }
    }
    if (!shared) {
        found->second.push_back(entry);
    }
}

void VulkanShaderResourceManager::_extractPushConstants(const spirv_cross::Compiler& compiler,
                                                        VkShaderStageFlagBits stage) {
    std::vector<PushConstantStructureInfo> list;
    for (const spirv_cross::Resource& block :
         compiler.get_shader_resources().push_constant_buffers) {
        // Yields only the members that this stage really accesses, so a declared but unused push
        // constant does not appear in the list.
        for (const spirv_cross::BufferRange& range : compiler.get_active_buffer_ranges(block.id)) {
            const EffectParameterType* parameter =
                ParameterOf(compiler.get_member_name(block.base_type_id, range.index));
            if (parameter) {
                list.push_back({*parameter, static_cast<std::uint32_t>(range.range),
                                static_cast<std::uint32_t>(range.offset)});
            }
        }
    }
    // Active ranges come in no order to rely on, so they are sorted to let callers walk the block
    // from its start.
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.offset < b.offset; });
    // Stored even when empty, so after a load `getPushConstantList` finds an entry for both
    // stages.
    _pushConstants[stage] = std::move(list);
}

// One input rate applies to all bindings returned; the stride of each is the sum of its recorded
// attributes.
std::vector<VkVertexInputBindingDescription>
VulkanShaderResourceManager::getVertexInputBindingDescriptions(VkVertexInputRate rate) const {
    std::vector<VkVertexInputBindingDescription> bindings;
    for (const auto& [binding, info] : _vertexAttributes) {
        bindings.push_back({binding, info.stride, rate});
    }
    return bindings;
}

std::vector<VkVertexInputAttributeDescription>
VulkanShaderResourceManager::getVertexInputAttributeDescriptions() const {
    std::vector<VkVertexInputAttributeDescription> attributes;
    for (const auto& [binding, info] : _vertexAttributes) {
        // The semantic is dropped here, since Vulkan matches attributes to shader inputs by
        // location alone.
        for (const auto& [semantic, attribute] : info.attributes) {
            attributes.push_back(attribute);
        }
    }
    return attributes;
}

// On false the three output arguments keep their old values, so the result must be checked before
// they are used.
bool VulkanShaderResourceManager::getTextureBindingInfo(texture::TextureLayer layer,
                                                        std::uint32_t& set, std::uint32_t& binding,
                                                        std::uint32_t& count) const {
    const auto found = _textureLayers.find(layer);
    if (found == _textureLayers.end()) {
        return false;
    }
    set = found->second.set;
    binding = found->second.binding;
    count = found->second.count;
    return true;
}

const std::vector<PushConstantStructureInfo>& VulkanShaderResourceManager::getPushConstantList(
    VkShaderStageFlagBits stage) const {
    // `at` throws `std::out_of_range` for a stage that has not been loaded, and the reference
    // returned is to the manager's own list, which the next load replaces.
    return _pushConstants.at(stage);
}

std::vector<SpecializationConstantInfo> VulkanShaderResourceManager::getSpecializationConstantInfos(
    VkShaderStageFlagBits stage) const {
    if (stage == VK_SHADER_STAGE_VERTEX_BIT) {
        return _vertexSpecializationConstants;
    }
    if (stage == VK_SHADER_STAGE_FRAGMENT_BIT) {
        return _fragmentSpecializationConstants;
    }
    // Stages other than vertex and fragment are not reflected, so they get an empty list.
    return {};
}

// Writes one member into a caller's byte block, which may hold several copies of the uniform
// block; `baseOffset` selects the copy. The size is checked against the block's capacity and not
// against the member, so the caller must pass the member's true size.
bool VulkanShaderResourceManager::updateUniformBlockMemberValue(
    EffectParameterType type, std::uint32_t set, std::uint32_t binding,
    base::container::ByteArray& block, const void* data, std::uint32_t baseOffset,
    std::uint32_t size) const {
    const auto found = _uniformBlocks.find({set, binding});
    if (found == _uniformBlocks.end()) {
        return false;
    }
    const auto member = found->second.members.find(type);
    if (member == found->second.members.end()) {
        return false;
    }
    // Added in 64 bits, because two large 32-bit offsets could wrap round to a small position that
    // seems to fit.
    const std::uint64_t position = std::uint64_t{baseOffset} + member->second;
    // Testing the position first keeps the subtraction from going below zero. With capacity 256,
    // base 192 and member offset 48, the position is 240 and 16 bytes remain: a size of 16 fits
    // and 17 is refused.
    if (position > block.getCapacity() || block.getCapacity() - position < size) {
        common::log2Error(common::kCoreTag,
                          "%u bytes at byte %llu do not fit the uniform block of %u bytes.", size,
                          static_cast<unsigned long long>(position), block.getCapacity());
        return false;
    }
    const auto at = static_cast<std::uint32_t>(position);
    // A member may be written before those in front of it, so the length is first raised to reach
    // the write position.
    if (block.getLength() < at) {
        block.setLength(at);
    }
    block.setPosition(at);
    block.writeBuffer(data, size);
    return true;
}

}  // namespace orvex::graphics::effect
