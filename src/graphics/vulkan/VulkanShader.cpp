/*
 * Turns GLSL text or SPIR-V words into Vulkan shader modules, with glslang doing the compilation.
 * GLSL passes through a parse, a link and a translation to SPIR-V, and both kinds of input then
 * meet at one call that creates the module. The shader objects keep the words next to the module
 * made from them, and they record a failure as a missing module instead of throwing. The
 * process-wide glslang state has to be set up before GLSL is compiled, whereas SPIR-V input does
 * not need it.
 */
#include "graphics/vulkan/VulkanShader.h"

#include <glslang/Include/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <cstdio>
#include <cstdlib>

#include "common/Log.h"

namespace orvex::graphics::effect {

// Makes repeated `Initialize` or `Finalize` calls harmless. It is a flag and not a count: after
// two `Initialize` calls, a single `Finalize` already shuts glslang down.
bool VulkanShaderUtil::_isInitialized = false;

void VulkanShaderUtil::Initialize() {
    if (!_isInitialized) {
        glslang::InitializeProcess();
        _isInitialized = true;
    }
}

void VulkanShaderUtil::Finalize() {
    if (_isInitialized) {
        glslang::FinalizeProcess();
        _isInitialized = false;
    }
}

// The result is an `EShLanguage` passed as a plain int, so the header needs no glslang include;
// `GLSLtoSPV` casts it back.
int VulkanShaderUtil::GetLanguage(VkShaderStageFlagBits stage) {
    switch (stage) {
        case VK_SHADER_STAGE_VERTEX_BIT:
            return EShLangVertex;
        case VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT:
            return EShLangTessControl;
        case VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT:
            return EShLangTessEvaluation;
        case VK_SHADER_STAGE_GEOMETRY_BIT:
            return EShLangGeometry;
        case VK_SHADER_STAGE_FRAGMENT_BIT:
            return EShLangFragment;
        case VK_SHADER_STAGE_COMPUTE_BIT:
            return EShLangCompute;
        // A mask of several stages, such as `VK_SHADER_STAGE_ALL_GRAPHICS`, matches no case and
        // ends up here too.
        default:
            std::printf("Unknown shader type specified: %d. Exiting!", static_cast<int>(stage));
            std::exit(1);
    }
}

// Fills the limits that glslang checks a shader against while parsing. They are fixed numbers and
// are not queried from the device, so passing them does not prove that the GPU supports the
// shader. For example, a compute shader with `local_size_x = 1024` is accepted and one with 1025
// is rejected.
void VulkanShaderUtil::initializeResources(TBuiltInResource& r) {
    // Zeroes every field first, so that a limit not listed below is 0 and not indeterminate.
    r = {};
    r.maxLights = 32;
    r.maxClipPlanes = 6;
    r.maxTextureUnits = 32;
    r.maxTextureCoords = 32;
    r.maxVertexAttribs = 64;
    r.maxVertexUniformComponents = 4096;
    r.maxVaryingFloats = 64;
    r.maxVertexTextureImageUnits = 32;
    r.maxCombinedTextureImageUnits = 80;
    r.maxTextureImageUnits = 32;
    r.maxFragmentUniformComponents = 4096;
    r.maxDrawBuffers = 32;
    r.maxVertexUniformVectors = 128;
    r.maxVaryingVectors = 8;
    r.maxFragmentUniformVectors = 16;
    r.maxVertexOutputVectors = 16;
    r.maxFragmentInputVectors = 15;
    r.minProgramTexelOffset = -8;
    r.maxProgramTexelOffset = 7;
    r.maxClipDistances = 8;
    r.maxComputeWorkGroupCountX = 65535;
    r.maxComputeWorkGroupCountY = 65535;
    r.maxComputeWorkGroupCountZ = 65535;
    r.maxComputeWorkGroupSizeX = 1024;
    r.maxComputeWorkGroupSizeY = 1024;
    r.maxComputeWorkGroupSizeZ = 64;
    r.maxComputeUniformComponents = 1024;
    r.maxComputeTextureImageUnits = 16;
    r.maxComputeImageUniforms = 8;
    r.maxComputeAtomicCounters = 8;
    r.maxComputeAtomicCounterBuffers = 1;
    r.maxVaryingComponents = 60;
    r.maxVertexOutputComponents = 64;
    r.maxGeometryInputComponents = 64;
    r.maxGeometryOutputComponents = 128;
    r.maxFragmentInputComponents = 128;
    r.maxImageUnits = 8;
    r.maxCombinedImageUnitsAndFragmentOutputs = 8;
    r.maxCombinedShaderOutputResources = 8;
    r.maxImageSamples = 0;
    r.maxVertexImageUniforms = 0;
    r.maxTessControlImageUniforms = 0;
    r.maxTessEvaluationImageUniforms = 0;
    r.maxGeometryImageUniforms = 0;
    r.maxFragmentImageUniforms = 8;
    r.maxCombinedImageUniforms = 8;
    r.maxGeometryTextureImageUnits = 16;
    r.maxGeometryOutputVertices = 256;
    r.maxGeometryTotalOutputComponents = 1024;
    r.maxGeometryUniformComponents = 1024;
    r.maxGeometryVaryingComponents = 64;
    r.maxTessControlInputComponents = 128;
    r.maxTessControlOutputComponents = 128;
    r.maxTessControlTextureImageUnits = 16;
    r.maxTessControlUniformComponents = 1024;
    r.maxTessControlTotalOutputComponents = 4096;
    r.maxTessEvaluationInputComponents = 128;
    r.maxTessEvaluationOutputComponents = 128;
    r.maxTessEvaluationTextureImageUnits = 16;
    r.maxTessEvaluationUniformComponents = 1024;
    r.maxTessPatchComponents = 120;
    r.maxPatchVertices = 32;
    r.maxTessGenLevel = 64;
    r.maxViewports = 16;
    r.maxVertexAtomicCounters = 0;
    r.maxTessControlAtomicCounters = 0;
    r.maxTessEvaluationAtomicCounters = 0;
    r.maxGeometryAtomicCounters = 0;
    r.maxFragmentAtomicCounters = 8;
    r.maxCombinedAtomicCounters = 8;
    r.maxAtomicCounterBindings = 1;
    r.maxVertexAtomicCounterBuffers = 0;
    r.maxTessControlAtomicCounterBuffers = 0;
    r.maxTessEvaluationAtomicCounterBuffers = 0;
    r.maxGeometryAtomicCounterBuffers = 0;
    r.maxFragmentAtomicCounterBuffers = 1;
    r.maxCombinedAtomicCounterBuffers = 1;
    r.maxAtomicCounterBufferSize = 16384;
    r.maxTransformFeedbackBuffers = 4;
    r.maxTransformFeedbackInterleavedComponents = 64;
    r.maxCullDistances = 8;
    r.maxCombinedClipAndCullDistances = 8;
    r.maxSamples = 4;
    // A false flag here would make glslang reject the loop or indexing form that it names.
    r.limits.nonInductiveForLoops = true;
    r.limits.whileLoops = true;
    r.limits.doWhileLoops = true;
    r.limits.generalUniformIndexing = true;
    r.limits.generalAttributeMatrixVectorIndexing = true;
    r.limits.generalVaryingIndexing = true;
    r.limits.generalSamplerIndexing = true;
    r.limits.generalVariableIndexing = true;
    r.limits.generalConstantMatrixVectorIndexing = true;
}

bool VulkanShaderUtil::GLSLtoSPV(VkShaderStageFlagBits stage, const std::string& text,
                                 std::vector<std::uint32_t>& spirv) {
    const auto language = static_cast<EShLanguage>(GetLanguage(stage));
    glslang::TProgram program;
    glslang::TShader shader(language);
    const char* source = text.c_str();
    // glslang stores the pointer and does not copy the characters, so `source` and `text` must
    // stay alive until the parse is over.
    shader.setStrings(&source, 1);

    TBuiltInResource resources;
    initializeResources(resources);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules);
    // Makes any `#include` in the text fail, so a shader has to arrive as one complete string.
    glslang::TShader::ForbidIncluder includer;
    // 100 is only the default version, used when the text has no `#version` line; the first
    // `false` keeps it from overriding a line that is there.
    if (!shader.parse(&resources, 100, ENoProfile, false, false, messages, includer)) {
        return false;
    }
    // Linking is needed even for a single stage, because the intermediate tree translated below is
    // taken from the linked program.
    program.addShader(&shader);
    if (!program.link(messages)) {
        return false;
    }
    // The words are collected locally and moved out at the end, which leaves the caller's vector
    // as it was on each failing path.
    std::vector<std::uint32_t> words;
    glslang::GlslangToSpv(*program.getIntermediate(language), words);
    spirv = std::move(words);
    return true;
}

VkResult VulkanShaderUtil::BuildShaderModuleWithGLSL(VkDevice device, VkShaderStageFlagBits stage,
                                                     const std::string& text,
                                                     VkShaderModule& module) {
    std::vector<std::uint32_t> words;
    if (!GLSLtoSPV(stage, text, words)) {
        // Text that does not compile gives the same code as empty SPIR-V, and `module` is not
        // written.
        return VK_ERROR_INVALID_SHADER_NV;
    }
    return BuildShaderModuleWithSPV(device, words, module);
}

VkResult VulkanShaderUtil::BuildShaderModuleWithSPV(VkDevice device, const std::uint32_t* words,
                                                    std::size_t codeSize, VkShaderModule& module) {
    // Both overloads and the shader objects pass through this check, so Vulkan is not called with
    // a null pointer or no code.
    if (!words || codeSize == 0) {
        return VK_ERROR_INVALID_SHADER_NV;
    }
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // Vulkan expects bytes here, not words, and requires a multiple of 4.
    info.codeSize = codeSize;
    info.pCode = words;
    return vkCreateShaderModule(device, &info, nullptr, &module);
}

VkResult VulkanShaderUtil::BuildShaderModuleWithSPV(VkDevice device,
                                                    const std::vector<std::uint32_t>& words,
                                                    VkShaderModule& module) {
    // Converts words to bytes: 5 words become a `codeSize` of 20. An empty vector gives 0 and is
    // rejected by the other overload.
    return BuildShaderModuleWithSPV(device, words.data(), words.size() * 4, module);
}

void VulkanShaderUtil::DestroyShader(VkDevice device, VkShaderModule module) {
    vkDestroyShaderModule(device, module, nullptr);
}

// Copies the words, so the caller's array may go away after construction.
VulkanShaderBase::VulkanShaderBase(VkDevice device, VkShaderStageFlagBits stage,
                                   const std::uint32_t* words, std::size_t length)
    : _device(device), _stage(stage), _code(words, words + length) {
    _createModule();
}

VulkanShaderBase::VulkanShaderBase(VkDevice device, VkShaderStageFlagBits stage,
                                   std::vector<std::uint32_t> words)
    : _device(device), _stage(stage), _code(std::move(words)) {
    _createModule();
}

VulkanShaderBase::VulkanShaderBase(VkDevice device, VkShaderStageFlagBits stage,
                                   const std::string& glsl)
    : _device(device), _stage(stage) {
    // On failure `_code` stays empty, so `_createModule` returns early and the object exists with
    // `isValid` false.
    if (!VulkanShaderUtil::GLSLtoSPV(stage, glsl, _code)) {
        common::log2Error(common::kCoreTag, "A %s shader does not compile.",
                          stage == VK_SHADER_STAGE_VERTEX_BIT ? "vertex" : "fragment");
    }
    _createModule();
}

// The device handle is only borrowed, so the device must be destroyed after its shaders.
VulkanShaderBase::~VulkanShaderBase() {
    if (_module != VK_NULL_HANDLE) {
        VulkanShaderUtil::DestroyShader(_device, _module);
    }
}

// Called from the constructor bodies, once `_device` and `_code` are set. Empty code is skipped
// without a log entry of its own.
void VulkanShaderBase::_createModule() {
    if (_code.empty()) {
        return;
    }
    if (VulkanShaderUtil::BuildShaderModuleWithSPV(_device, _code, _module) != VK_SUCCESS) {
        common::log2Error(common::kCoreTag, "A shader module could not be made.");
        // Resets the handle so that `isValid` and the destructor both see that there is no module
        // to use or destroy.
        _module = VK_NULL_HANDLE;
    }
}

}  // namespace orvex::graphics::effect
