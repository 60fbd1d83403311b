#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

struct TBuiltInResource;

namespace orvex::graphics::effect {

/// Compiling GLSL to SPIR-V, and shader modules. `Initialize` once before the first compilation.
class VulkanShaderUtil {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized() { return _isInitialized; }

    /// Ends the process for a stage that is not a single graphics or compute stage.
    static int GetLanguage(VkShaderStageFlagBits stage);
    static void initializeResources(TBuiltInResource& resources);

    /// False, with `spirv` untouched, for text that does not compile.
    static bool GLSLtoSPV(VkShaderStageFlagBits stage, const std::string& text,
                          std::vector<std::uint32_t>& spirv);
    static VkResult BuildShaderModuleWithGLSL(VkDevice device, VkShaderStageFlagBits stage,
                                              const std::string& text, VkShaderModule& module);
    static VkResult BuildShaderModuleWithSPV(VkDevice device, const std::uint32_t* words,
                                             std::size_t codeSize, VkShaderModule& module);
    static VkResult BuildShaderModuleWithSPV(VkDevice device,
                                             const std::vector<std::uint32_t>& words,
                                             VkShaderModule& module);
    static void DestroyShader(VkDevice device, VkShaderModule module);

private:
    static bool _isInitialized;
};

/// One shader module and the SPIR-V it was made from. A shader whose code did not compile or
/// whose module could not be made has no module: check `isValid` before building a pipeline.
class VulkanShaderBase {
public:
    /// `length` counts 32-bit words.
    VulkanShaderBase(VkDevice device, VkShaderStageFlagBits stage, const std::uint32_t* words,
                     std::size_t length);
    VulkanShaderBase(VkDevice device, VkShaderStageFlagBits stage,
                     std::vector<std::uint32_t> words);
    VulkanShaderBase(VkDevice device, VkShaderStageFlagBits stage, const std::string& glsl);
    virtual ~VulkanShaderBase();
    VulkanShaderBase(const VulkanShaderBase&) = delete;
    VulkanShaderBase& operator=(const VulkanShaderBase&) = delete;

    VkShaderModule getShaderModule() const { return _module; }
    const std::vector<std::uint32_t>& getSpirVCode() const { return _code; }
    VkShaderStageFlagBits getStage() const { return _stage; }
    bool isValid() const { return _module != VK_NULL_HANDLE; }

private:
    void _createModule();

    VkDevice _device;
    VkShaderModule _module = VK_NULL_HANDLE;
    VkShaderStageFlagBits _stage;
    std::vector<std::uint32_t> _code;
};

class VulkanVertexShader final : public VulkanShaderBase {
public:
    VulkanVertexShader(VkDevice device, const std::uint32_t* words, std::size_t length)
        : VulkanShaderBase(device, VK_SHADER_STAGE_VERTEX_BIT, words, length) {}
    VulkanVertexShader(VkDevice device, std::vector<std::uint32_t> words)
        : VulkanShaderBase(device, VK_SHADER_STAGE_VERTEX_BIT, std::move(words)) {}
    VulkanVertexShader(VkDevice device, const std::string& glsl)
        : VulkanShaderBase(device, VK_SHADER_STAGE_VERTEX_BIT, glsl) {}
};

class VulkanFragmentShader final : public VulkanShaderBase {
public:
    VulkanFragmentShader(VkDevice device, const std::uint32_t* words, std::size_t length)
        : VulkanShaderBase(device, VK_SHADER_STAGE_FRAGMENT_BIT, words, length) {}
    VulkanFragmentShader(VkDevice device, std::vector<std::uint32_t> words)
        : VulkanShaderBase(device, VK_SHADER_STAGE_FRAGMENT_BIT, std::move(words)) {}
    VulkanFragmentShader(VkDevice device, const std::string& glsl)
        : VulkanShaderBase(device, VK_SHADER_STAGE_FRAGMENT_BIT, glsl) {}
};

}  // namespace orvex::graphics::effect
