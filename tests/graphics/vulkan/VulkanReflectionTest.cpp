/*
 * Compiles small GLSL shaders to SPIR-V, reflects them and compares the resulting tables with the
 * layout written in the shader text. The fixture's compile turns text into words and its reflect
 * loads a vertex and a fragment stage into one resource manager, which the tests then query. Names
 * in the shaders matter as much as types: they select vertex formats, the kind of uniform buffer
 * and the texture layer. Two tests go one step further and build a pipeline from the reflection to
 * check its push constant ranges and descriptor pool.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/vulkan/VulkanHarness.h"

namespace orvex::test {
namespace {

using namespace graphics;
using namespace graphics::effect;
using testing::ElementsAre;
using testing::Pair;

/// A device with no surface is enough to compile and reflect shaders.
class VulkanReflection : public testing::Test {
protected:
    // Runs before each test body, so the compiler is ready by the first call to GLSLtoSPV.
    void SetUp() override { VulkanShaderUtil::Initialize(); }

    std::vector<std::uint32_t> compile(VkShaderStageFlagBits stage, const std::string& text) {
        std::vector<std::uint32_t> words;
        // An EXPECT and not an ASSERT, since gtest's fatal assertions need a function returning
        // void. A failed compile is reported with the shader's text, and the words go on to the
        // caller as they are.
        EXPECT_TRUE(VulkanShaderUtil::GLSLtoSPV(stage, text, words)) << text;
        return words;
    }

    std::shared_ptr<VulkanShaderResourceManager> reflect(const std::string& vertex,
                                                         const std::string& fragment) {
        auto reflection =
            std::make_shared<VulkanShaderResourceManager>(*_harness.device().getDevice());
        reflection->loadFromSpirv(compile(VK_SHADER_STAGE_VERTEX_BIT, vertex),
                                  compile(VK_SHADER_STAGE_FRAGMENT_BIT, fragment));
        return reflection;
    }

    VulkanHarness _harness{16, 16};
};

// Has no inputs, uniforms or push constants, so whatever the tables hold comes from the vertex
// shader under test.
constexpr char kPlainFragment[] = R"(#version 450
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

TEST_F(VulkanReflection, VertexInputsTakeTheirSizesFromNamesAndTypes) {
    struct Case {
        const char* inputs;
        std::vector<std::pair<VkFormat, std::uint32_t>> formatsAndOffsets;
        // The sum of the sizes of the known inputs, without padding: 12 + 2 * 2 = 16 for the first
        // case, 4 + 2 = 6 for the second and 8 + 16 = 24 for the third.
        std::uint32_t stride;
    };
    const Case cases[] = {
        {"layout(location = 0) in vec3 a_position; layout(location = 1) in ivec2 a_uv_s;",
         {{VK_FORMAT_R32G32B32_SFLOAT, 0}, {VK_FORMAT_R16G16_SINT, 12}},
         16},
        // "_b" inputs are bytes, unsigned where the shader says so.
        {"layout(location = 0) in uvec4 a_color_b; layout(location = 1) in ivec2 a_normal_b;",
         {{VK_FORMAT_R8G8B8A8_UINT, 0}, {VK_FORMAT_R8G8_SINT, 4}},
         6},
        // An unknown name between two known ones takes no room.
        {"layout(location = 0) in vec2 a_position; layout(location = 1) in vec4 a_other;"
         "layout(location = 2) in vec4 a_color;",
         {{VK_FORMAT_R32G32_SFLOAT, 0}, {VK_FORMAT_R32G32B32A32_SFLOAT, 8}},
         24},
    };
    for (const Case& test : cases) {
        std::string body = "void main() { gl_Position = vec4(0.0)";
        const std::string inputs = test.inputs;
        // Reads every input the case declares, so that none reaches reflection unused. Taking .x
        // and converting it to float suits signed, unsigned and real vectors alike.
        for (const char* name :
             {"a_position", "a_uv_s", "a_color_b", "a_normal_b", "a_other", "a_color"}) {
            // The space before and the semicolon after make this a match of the whole name.
            // Without the semicolon, a_color would also be found in a_color_b, and the shader
            // would use an input it never declared.
            if (inputs.find(std::string(" ") + name + ";") != std::string::npos) {
                body += std::string(" + vec4(float(") + name + ".x))";
            }
        }
        const auto reflection =
            reflect("#version 450\n" + inputs + "\n" + body + "; }\n", kPlainFragment);
        const auto& table = reflection->getVertexInputAttributeTable();
        // Fatal, because at(0) below would throw if no binding had been recorded. All inputs are
        // expected in a single binding.
        ASSERT_EQ(table.size(), 1u) << test.inputs;
        const VertexAttributeInfo& info = table.at(0);
        EXPECT_EQ(info.stride, test.stride) << test.inputs;
        std::vector<std::pair<VkFormat, std::uint32_t>> seen;
        // Keeps the table's own order, so the comparison also requires attributes to be listed by
        // rising offset.
        for (const auto& [semantic, attribute] : info.attributes) {
            seen.emplace_back(attribute.format, attribute.offset);
        }
        EXPECT_EQ(seen, test.formatsAndOffsets) << test.inputs;
    }
}

TEST_F(VulkanReflection, ShortInputsAreRecordedUnderTheirPlainSemantic) {
    const auto reflection = reflect(R"(#version 450
layout(location = 0) in vec3 a_position;
layout(location = 1) in ivec2 a_uv_s;
void main() { gl_Position = vec4(a_position, float(a_uv_s.x)); }
)",
                                    kPlainFragment);
    const auto& attributes = reflection->getVertexInputAttributeTable().at(0).attributes;
    ASSERT_EQ(attributes.size(), 2u);
    // The suffix decides the format but not the meaning: a_uv_s is filed as Uv, the second entry
    // after the position.
    EXPECT_EQ(attributes[1].first, buffer::VertexSemantic::Uv);
}

// The three blocks differ in name to test how the name picks the buffer kind. FrameConst is
// declared in the fragment shader too, with the same set, binding and members, so that the two
// declarations can be merged.
constexpr char kBothStagesVertex[] = R"(#version 450
layout(set = 0, binding = 0) uniform FrameConst { mat4 u_mvp; vec4 u_view_info; } frameConst;
layout(set = 1, binding = 0) uniform drawParams { vec4 u_view_diffuse; } params;
layout(set = 2, binding = 0) uniform frameconst { vec4 u_view_scale; } lower;
void main() { gl_Position = frameConst.u_mvp * params.u_view_diffuse * lower.u_view_scale.x; }
)";

// Pairs a single texture with an array whose length is a specialization constant, so that both
// ways of counting descriptors are reflected at once.
constexpr char kBothStagesFragment[] = R"(#version 450
layout(constant_id = 0) const int MAX_TEXTURE_DESCRIPTORS = 8;
layout(set = 0, binding = 0) uniform FrameConst { mat4 u_mvp; vec4 u_view_info; } frameConst;
layout(set = 3, binding = 0) uniform texture2D u_diffuse_texture4;
layout(set = 4, binding = 0) uniform texture2D u_diffuse_texture[MAX_TEXTURE_DESCRIPTORS];
layout(set = 5, binding = 0) uniform sampler u_diffuse_sampler4;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = frameConst.u_view_info + texture(sampler2D(u_diffuse_texture4, u_diffuse_sampler4),
        vec2(0.0)) + texture(sampler2D(u_diffuse_texture[1], u_diffuse_sampler4), vec2(0.0));
}
)";

TEST_F(VulkanReflection, BindingsBlocksAndTexturesFollowTheirNames) {
    const auto reflection = reflect(kBothStagesVertex, kBothStagesFragment);
    const auto layouts = reflection->getDescriptorSetToLayoutBindingsTable();

    // A block that both stages use is one binding that both see.
    ASSERT_EQ(layouts.at(0).size(), 1u);
    EXPECT_EQ(layouts.at(0)[0].stageFlags,
              VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT);
    EXPECT_EQ(layouts.at(0)[0].descriptorType, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    EXPECT_EQ(layouts.at(1)[0].descriptorType, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC);
    // The match on the name minds its case: FrameConst gives a plain uniform buffer, while
    // frameconst is treated like drawParams and becomes dynamic.
    EXPECT_EQ(layouts.at(2)[0].descriptorType, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC);

    const auto blocks = reflection->getUniformBlockStructureInfo();
    // The matrix takes 64 bytes and the vector 16, which puts the second member at 64 and the end
    // at 80.
    EXPECT_EQ(blocks.at({0, 0}).size, 80u);
    EXPECT_THAT(blocks.at({0, 0}).members, ElementsAre(Pair(EffectParameterType::Mvp, 0u),
                                                       Pair(EffectParameterType::ViewInfo, 64u)));

    // The array is sized by the constant's default, which replaces the device's limit.
    EXPECT_EQ(reflection->getMaxTextureDescriptors(), 8u);
    EXPECT_EQ(layouts.at(4)[0].descriptorCount, 8u);
    const auto& textures = reflection->getTextureLayerBindingTable();
    // The digit belongs to the layer's name and is not a count: u_diffuse_texture4 is one texture
    // on Diffuse4, while the array without a digit is Diffuse with 8 descriptors.
    EXPECT_EQ(textures.at(texture::TextureLayer::Diffuse4).set, 3u);
    EXPECT_EQ(textures.at(texture::TextureLayer::Diffuse).count, 8u);
    // The pair is set first, then binding, as declared for u_diffuse_sampler4.
    EXPECT_EQ(reflection->getSamplerLayerBindingTable().at(SamplerLayer::Diffuse4),
              std::pair(5u, 0u));
    const auto constants = reflection->getSpecializationConstantInfos(VK_SHADER_STAGE_FRAGMENT_BIT);
    ASSERT_EQ(constants.size(), 1u);
    EXPECT_EQ(constants[0].size, 4u);
}

TEST_F(VulkanReflection, BlockWritesMustFitTheBlock) {
    const auto reflection = reflect(kBothStagesVertex, kBothStagesFragment);
    // As large as the reflected FrameConst block, so a write that ends at byte 80 just fits.
    base::container::ByteArray block(80);
    const float info[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_TRUE(reflection->updateUniformBlockMemberValue(EffectParameterType::ViewInfo, 0, 0,
                                                          block, info, 0, sizeof(info)));
    // The value is looked for at 64, the offset of ViewInfo, which shows that the write went to
    // the member's place and not to the start of the block.
    block.setPosition(64);
    EXPECT_EQ(block.readFloat32(), 1.0f);
    // Starting 4 bytes into the member, the 16 bytes would end at 64 + 4 + 16 = 84, past the
    // block's 80.
    EXPECT_FALSE(reflection->updateUniformBlockMemberValue(EffectParameterType::ViewInfo, 0, 0,
                                                           block, info, 4, sizeof(info)));
    // The two remaining refusals are a member the block does not have and a block number, 7, that
    // no shader declares. Both report false and do not throw.
    EXPECT_FALSE(reflection->updateUniformBlockMemberValue(EffectParameterType::Viewport, 0, 0,
                                                           block, info, 0, sizeof(info)));
    EXPECT_FALSE(reflection->updateUniformBlockMemberValue(EffectParameterType::ViewInfo, 7, 0,
                                                           block, info, 0, sizeof(info)));
}

TEST_F(VulkanReflection, PushConstantsAreSortedAndSpannedWithTheirGaps) {
    const auto reflection = reflect(R"(#version 450
layout(push_constant) uniform Push { layout(offset = 0) vec4 u_view_info; layout(offset = 32) vec4 u_view_scale; } push;
void main() { gl_Position = push.u_view_scale + push.u_view_info; }
)",
                                    kPlainFragment);
    const auto& list = reflection->getPushConstantList(VK_SHADER_STAGE_VERTEX_BIT);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].offset, 0u);
    EXPECT_EQ(list[1].offset, 32u);
    // The ranges come from the reflection, so a vertex shader without code and no fragment shader
    // at all are enough here.
    VulkanPipeline pipeline(
        _harness.device().getDevice()->getDevice(), 3, reflection,
        std::make_shared<VulkanVertexShader>(_harness.device().getDevice()->getDevice(),
                                             std::vector<std::uint32_t>{}),
        nullptr);
    ASSERT_EQ(pipeline.getPushConstantRanges().size(), 1u);
    EXPECT_EQ(pipeline.getPushConstantRanges()[0].offset, 0u);
    // One range covers both members and the unused bytes 16 to 31 between them: the last starts at
    // 32 and is 16 long, hence 48 and not 32.
    EXPECT_EQ(pipeline.getPushConstantRanges()[0].size, 48u);
    // Asking for a stage that was never loaded throws; it does not yield an empty list.
    EXPECT_THROW(reflection->getPushConstantList(VK_SHADER_STAGE_GEOMETRY_BIT), std::out_of_range);
}

TEST_F(VulkanReflection, FourSetsAtThreeFramesGiveAHundredAndTwoSets) {
    const auto reflection = reflect(kQuadVertexShader, kQuadFragmentShader);
    const VkDevice device = _harness.device().getDevice()->getDevice();
    // The reflection and the two shader modules are made from the same texts and have to agree,
    // because the pipeline takes its descriptor layouts from the one and its code from the other.
    VulkanPipeline pipeline(
        device, 3, reflection,
        std::make_shared<VulkanVertexShader>(device, std::string(kQuadVertexShader)),
        std::make_shared<VulkanFragmentShader>(device, std::string(kQuadFragmentShader)));
    EXPECT_EQ(pipeline.getDescriptorSetLayoutCount(), 4u);
    // That is 34 for each of the three frames. The lists checked below hold 2 + 1 + 30 = 33 sets a
    // frame, 99 in all, which stays within the pool.
    EXPECT_EQ(pipeline.getDescriptorPoolMaxSets(), 102u);
    std::vector<std::pair<VkDescriptorType, std::uint32_t>> sizes;
    for (const VkDescriptorPoolSize& size : pipeline.getDescriptorPoolSizes()) {
        sizes.emplace_back(size.type, size.descriptorCount);
    }
    // Each count is for all three frames together: one descriptor a frame for the buffers and the
    // sampler, and 30 a frame for sampled images. The order of the types is checked as well.
    EXPECT_THAT(sizes, ElementsAre(Pair(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 3u),
                                   Pair(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 3u),
                                   Pair(VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 90u),
                                   Pair(VK_DESCRIPTOR_TYPE_SAMPLER, 3u)));
    for (std::uint32_t frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(pipeline.getFrameConstDescriptorSetList(frame).size(), 2u);
        EXPECT_EQ(pipeline.getDynamicDescriptorSetList(frame).size(), 1u);
        // The map is keyed by set number; set 2 is the texture set and has 30 descriptor sets
        // ready in every frame.
        EXPECT_EQ(pipeline.getTextureDescriptorSetMap(frame).at(2).size(), 30u);
    }
    EXPECT_EQ(pipeline.getFirstFrameConstSetNum(), 0u);
    EXPECT_EQ(pipeline.getFirstDynamicSetNum(), 1u);
    // A stage without specialization constants still returns an info, one with no entries.
    EXPECT_EQ(pipeline.getSpecializationInfo(VK_SHADER_STAGE_FRAGMENT_BIT).mapEntryCount, 0u);
    EXPECT_THAT(_harness.validationMessages(), testing::IsEmpty());
}

TEST_F(VulkanReflection, TextThatDoesNotCompileMakesNoModule) {
    // The 7 is a marker: a failed compile must leave the caller's vector as it was, neither
    // cleared nor partly filled.
    std::vector<std::uint32_t> words{7};
    EXPECT_FALSE(
        VulkanShaderUtil::GLSLtoSPV(VK_SHADER_STAGE_FRAGMENT_BIT, "#version 450\nnope", words));
    EXPECT_EQ(words, std::vector<std::uint32_t>{7});
    // Building a shader from bad text does not throw, so callers have to ask isValid.
    const VulkanFragmentShader shader(_harness.device().getDevice()->getDevice(),
                                      std::string("#version 450\nnope"));
    EXPECT_FALSE(shader.isValid());
}

}  // namespace
}  // namespace orvex::test
