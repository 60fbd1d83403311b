#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/container/ByteArray.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/buffer/VertexSemantic.h"
#include "graphics/effect/EffectParameterType.h"

namespace spirv_cross {
class Compiler;
}

namespace orvex::graphics {
class VulkanDevice;
}

namespace orvex::graphics::effect {

/// The sampler slot of a pass, numbered as the sampler parameters are.
enum class SamplerLayer : std::uint32_t {
    Screen = 200,
    Decal = 201,
    Depth = 202,
    Diffuse = 203,
    Diffuse2 = 204,
    Diffuse3 = 205,
    Diffuse4 = 206,
};

/// The inputs of one vertex binding, in location order.
struct VertexAttributeInfo {
    std::uint32_t stride = 0;
    std::vector<std::pair<buffer::VertexSemantic, VkVertexInputAttributeDescription>> attributes;
};

struct VulkanUniformBlockStructureInfo {
    std::uint32_t size = 0;
    std::uint32_t set = 0;
    std::uint32_t binding = 0;
    std::uint32_t dynamic = 0;                             ///< 1 for a dynamic uniform buffer.
    std::map<EffectParameterType, std::uint32_t> members;  ///< Byte offsets.
};

struct TextureBindingInfo {
    std::uint32_t set = 0;
    std::uint32_t binding = 0;
    std::uint32_t count = 1;
};

struct PushConstantStructureInfo {
    EffectParameterType type{};
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

struct SpecializationConstantInfo {
    SpecializationConstantType type{};
    std::uint32_t constantId = 0;
    std::uint32_t size = 0;
};

/// What a pipeline needs to know of a vertex and a fragment shader, read from their SPIR-V by
/// name: inputs by vertex semantic, block members, textures and samplers by parameter name.
/// Whatever has another name still gets its descriptor binding, but is not described further.
class VulkanShaderResourceManager {
public:
    using SetLayoutTable = std::map<std::uint32_t, std::vector<VkDescriptorSetLayoutBinding>>;
    using UniformBlockTable =
        std::map<std::pair<std::uint32_t, std::uint32_t>, VulkanUniformBlockStructureInfo>;

    explicit VulkanShaderResourceManager(const VulkanDevice& device);
    virtual ~VulkanShaderResourceManager() = default;

    /// Load once.
    bool loadFromSpirv(const std::vector<std::uint32_t>& vertex,
                       const std::vector<std::uint32_t>& fragment);

    std::vector<VkVertexInputBindingDescription> getVertexInputBindingDescriptions(
        VkVertexInputRate rate) const;
    std::vector<VkVertexInputAttributeDescription> getVertexInputAttributeDescriptions() const;
    const std::map<std::uint32_t, VertexAttributeInfo>& getVertexInputAttributeTable() const {
        return _vertexAttributes;
    }
    SetLayoutTable getDescriptorSetToLayoutBindingsTable() const { return _setLayouts; }
    UniformBlockTable getUniformBlockStructureInfo() const { return _uniformBlocks; }
    const std::map<texture::TextureLayer, TextureBindingInfo>& getTextureLayerBindingTable() const {
        return _textureLayers;
    }
    std::map<SamplerLayer, std::pair<std::uint32_t, std::uint32_t>> getSamplerLayerBindingTable()
        const {
        return _samplerLayers;
    }
    bool getTextureBindingInfo(texture::TextureLayer layer, std::uint32_t& set,
                               std::uint32_t& binding, std::uint32_t& count) const;

    /// Throws `std::out_of_range` for a stage that was never loaded.
    const std::vector<PushConstantStructureInfo>& getPushConstantList(
        VkShaderStageFlagBits stage) const;
    std::vector<SpecializationConstantInfo> getSpecializationConstantInfos(
        VkShaderStageFlagBits stage) const;
    std::uint32_t getMaxTextureDescriptors() const { return _maxTextureDescriptors; }

    /// Writes `size` bytes at the member's place in `block`. False if the block or the member is
    /// unknown, or the bytes do not fit.
    bool updateUniformBlockMemberValue(EffectParameterType type, std::uint32_t set,
                                       std::uint32_t binding, base::container::ByteArray& block,
                                       const void* data, std::uint32_t baseOffset,
                                       std::uint32_t size) const;

private:
    void _extractVertexAttributes(const spirv_cross::Compiler& compiler);
    void _extractSpecializationConstants(const spirv_cross::Compiler& compiler,
                                         VkShaderStageFlagBits stage);
    void _extractLayoutBindings(const spirv_cross::Compiler& compiler, VkShaderStageFlagBits stage);
    void _extractPushConstants(const spirv_cross::Compiler& compiler, VkShaderStageFlagBits stage);
    void _addLayoutBinding(VkShaderStageFlagBits stage, std::uint32_t set, std::uint32_t binding,
                           VkDescriptorType type, std::uint32_t count);

    SetLayoutTable _setLayouts;
    std::map<std::uint32_t, VertexAttributeInfo> _vertexAttributes;
    UniformBlockTable _uniformBlocks;
    std::map<texture::TextureLayer, TextureBindingInfo> _textureLayers;
    std::map<SamplerLayer, std::pair<std::uint32_t, std::uint32_t>> _samplerLayers;
    std::map<VkShaderStageFlagBits, std::vector<PushConstantStructureInfo>> _pushConstants;
    std::vector<SpecializationConstantInfo> _vertexSpecializationConstants;
    std::vector<SpecializationConstantInfo> _fragmentSpecializationConstants;
    std::uint32_t _maxTextureDescriptors;
    std::uint32_t _vertexMaxTextureDescriptors = 16;
    std::uint32_t _fragmentMaxTextureDescriptors = 16;
};

}  // namespace orvex::graphics::effect
