/*
 * Builds techniques from JSON documents held in memory, on a GLES stage, and checks them by their
 * operation lists, their log lines and the pixels they leave. A document goes through makeAssets
 * and viewWith into a MapView, RenderingInfoMaker::MakeTechnique turns it into a technique, and
 * setEffectTechnique installs that in the view, which is when its targets appear there. The
 * EffectEntry tests skip the document and hand single entries to MakePass and MakeGraphicsCommand,
 * adding the results to the stage's own technique.
 */
#include "app/config/builder/RenderingInfoMaker.h"

#include <gmock/gmock.h>
#include <json/value.h>

#include <filesystem>

#include "content/Json.h"
#include "graphics/device/IRenderTarget.h"
#include "graphics/gles/EffectTechnique.h"
#include "graphics/texture/ITexture.h"
#include "support/Paths.h"
#include "support/base/LogCapture.h"
#include "support/gles/Stage.h"
#include "support/map/MapView.h"
#include "view/IRenderView.h"
#include "view/RenderTargetManager.h"

namespace orvex::app::config::builder {
namespace {

using graphics::effect::EffectTechnique;
using test::IsColor;
using testing::ElementsAre;
using testing::Pair;

// Colours are packed as RGBA with alpha in the lowest byte, so 0x000000FF is opaque black and not
// transparent blue.
constexpr std::uint32_t kBlack = 0x000000FF, kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF;

/// Documents by name. "show" puts a texture on the screen; "pair" is two passes around a command.
std::shared_ptr<content::asset::AssetManager> makeAssets(const test::AssetFiles& techniques = {}) {
    // Shader names in an effect are paths below svc/config/effects without the .glsl ending, while
    // the effect "show" itself is the file show/effect. The left half of "show" names no target to
    // read and shows target 0; the right half asks for target 1.
    test::AssetFiles files = {
        {"svc/config/effects/show/vertex.glsl", R"(
            attribute vec3 a_position;
            attribute vec2 a_uv;
            varying vec2 v_uv;
            void main() { v_uv = a_uv; gl_Position = vec4(a_position, 1.0); })"},
        {"svc/config/effects/show/fragment.glsl", R"(
            uniform sampler2D u_screen_texture;
            varying vec2 v_uv;
            void main() { gl_FragColor = texture2D(u_screen_texture, v_uv); })"},
        {"svc/config/effects/show/unlinkable.glsl",
         "varying vec4 v_other; void main() { gl_FragColor = v_other; }"},
        {"svc/config/effects/show/effect", R"([
            {"type": "screen_quad_pass", "vp": "show/vertex", "fp": "show/fragment",
             "layout": "left"},
            {"type": "screen_quad_pass", "vp": "show/vertex", "fp": "show/fragment",
             "layout": "right", "read_render_targets": {"screen": 1, "decal": 7, "diffuse": 0}}])"},
        {"svc/config/effects/pair/effect", R"([
            {"vp": "show/vertex", "fp": "show/fragment"},
            {"type": "command", "command": "unknown"},
            {"type": "command", "command": "polygon_offset", "offset": 1, "unit": 2},
            {"vp": "show/vertex", "fp": "show/fragment", "suffix_name": "outline"}])"},
        {"svc/config/effects/unlinkable/effect",
         R"([{"vp": "show/vertex", "fp": "show/unlinkable"}])"},
    };
    // Callers give bare names such as "t" and the folder goes in front here, because MakeTechnique
    // takes the bare name too.
    for (const auto& [name, text] : techniques) {
        files[TechniqueBuilder::kTechniquesFolder + name] = text;
    }
    return test::makeMemoryAssets(files);
}

// The pixel positions in the tests rest on this size: the two halves of the screen meet between x
// = 31 and x = 32.
test::MapView::Options viewWith(const test::AssetFiles& techniques) {
    return {.width = 64, .height = 64, .assets = makeAssets(techniques)};
}

// Keeps the order in which getOperations returns the operations, so a match with ElementsAre
// checks that order as well as the numbers.
std::vector<std::pair<std::string, int>> operationsOf(const TechniqueBuilder::Technique& technique,
                                                      std::uint32_t renderPass) {
    std::vector<std::pair<std::string, int>> operations;
    for (const auto& operation : technique->getOperations(renderPass)) {
        operations.emplace_back(operation->getName(), operation->getZOrder());
    }
    return operations;
}

/// Clears two off-screen targets, red and green, and shows them side by side.
constexpr char kTwoTargets[] = R"({
    "render_targets": [{"type": "texture"}, {"type": "other"}, {"type": "texture"}],
    "render_pass": [
        {"render_target": 1, "operations": [
            {"type": "command", "command": "clear_color_buffer", "color": "#FF0000FF"}]},
        {"render_target": 2, "operations": [
            {"type": "command", "command": "clear_all_buffer", "color": "00ff00ff"}]},
        {"render_target": 0, "operations": [{"type": "effect", "name": "show", "effect": "show"}]},
        {"render_target": 3, "operations": [
            {"type": "command", "command": "clear_color_buffer", "color": "0000FFFF"}]}]})";

TEST(RenderingWords, MatchExactlyOrGiveTheDefault) {
    // The lambda is generic so that getters with different return types can share it, and the cast
    // to int lets plain literals stand for enum values. Case counts in the words: "Linear" gives
    // 1, but "linear" falls back to 0.
    const auto values = [](auto get, std::initializer_list<const char*> words) {
        std::vector<int> numbers;
        for (const char* word : words) {
            numbers.push_back(static_cast<int>(get(word)));
        }
        return numbers;
    };
    using Words = RenderingWords;
    EXPECT_THAT(values(Words::GetSamplerFilterType, {"Linear", "linear"}), ElementsAre(1, 0));
    EXPECT_THAT(values(Words::GetSamplerWrapType, {"Repeat", "repeat"}), ElementsAre(1, 0));
    EXPECT_THAT(values(Words::GetScreenLayout, {"left", "bottom_right", ""}), ElementsAre(1, 8, 0));
    EXPECT_THAT(values(Words::GetCompareMode, {"always", "not_equal", ""}), ElementsAre(0, 7, 5));
    EXPECT_THAT(values(Words::GetStencilOperation,
                       {"dcrement_saturate", "decrement_saturate", "keep", "Keep"}),
                ElementsAre(0, 6, 5, 6));
    EXPECT_THAT(values(Words::GetBlendFactor, {"one", "zero", ""}), ElementsAre(2, 9, 0));
    EXPECT_THAT(values(Words::GetBlendMode, {"subtract", "max", ""}), ElementsAre(1, 4, 0));
    // The fallback here is -1 and not a usable layer, so "diffuse5" does not quietly turn into
    // some other texture.
    EXPECT_THAT(values(Words::GetTextureLayer, {"depthTexture", "diffuse4", "diffuse5"}),
                ElementsAre(2, 6, -1));
    // The faces are OpenGL's own constants, 0x404 for GL_FRONT and 0x408 for GL_FRONT_AND_BACK,
    // while "none" gives 0, which is no face.
    EXPECT_THAT(values(Words::GetCullMode, {"none", "front", "frontAndBack", ""}),
                ElementsAre(0, 0x404, 0x408, 0x405));
}

// Each render pass counts from 10, and a skipped entry uses no number. In the first pass the
// command's own z_order of 500 is ignored and it gets 10; "low" asks for 5, but the counter
// already stands at 11, so it gets 11. The rest of "pair" takes 12 for polygon_offset and 13 for
// the outline pass, with nothing spent on the unknown command between them.
TEST(TechniqueDocument, ZOrdersCountUpFromTenAndAnEffectCanOnlyRaiseThem) {
    const test::LogCapture log;
    test::MapView map(viewWith({{"t", R"({"render_pass": [
        {"operations": [
            {"type": "command", "command": "clear_depth_buffer", "z_order": 500},
            {"type": "effect", "name": "low", "effect": "pair", "z_order": 5},
            {"type": "other", "effect": "pair"},
            {"type": "effect", "name": "lost", "effect": "absent", "z_order": 20},
            {"type": "command", "command": "clear_stencil_buffer"}]},
        {"operations": [
            {"type": "command", "command": "clear_depth_buffer"},
            {"type": "effect", "name": "top", "effect": "pair", "z_order": 2147483646}]}]})"}}));
    const auto technique = RenderingInfoMaker::MakeTechnique(map.view(), "t");
    ASSERT_TRUE(technique);
    // The entry of type "other" adds nothing. The absent effect adds no operation either, yet its
    // z_order of 20 still lifts the counter from 14, which is why clear_stencil lands on 20.
    EXPECT_THAT(operationsOf(technique, 0),
                ElementsAre(Pair("clear_depth", 10), Pair("low", 11), Pair("polygon_offset", 12),
                            Pair("low_outline", 13), Pair("clear_stencil", 20)));
    // The counter stops at the largest int instead of wrapping, so the outline pass shares
    // 2147483647 with the command before it. A wrapped, negative number would put the outline
    // below the clear.
    EXPECT_THAT(operationsOf(technique, 1),
                ElementsAre(Pair("clear_depth", 10), Pair("top", 2147483646),
                            Pair("polygon_offset", 2147483647), Pair("top_outline", 2147483647)));
    // A missing effect costs its own operations and a log line; the technique is still returned.
    EXPECT_TRUE(log.contains("cannot use svc/config/effects/absent/effect"));
}

TEST(TechniqueDocument, AbsentClearValuesAreZero) {
    test::MapView map(viewWith({{"t", R"({"clear_depth": 0.5, "clear_stencil": 2, "render_pass": [
        {"clear_color": "ff000080", "clear_depth": 1, "clear_stencil": 3}, {}]})"}}));
    const auto read = [&](ClearValueScope scope, std::uint32_t renderPass) {
        // The cast is unchecked: it relies on the GLES stage, for which the object behind the
        // returned interface is an EffectTechnique.
        const auto technique = std::static_pointer_cast<EffectTechnique>(
            RenderingInfoMaker::MakeTechnique(map.view(), "t", scope));
        const auto values = technique->getRenderPass(renderPass)->getClearBufferElements();
        return std::tuple(values.color.getRGBAColor(), values.normalizedColor.x, values.depth,
                          values.stencil);
    };
    EXPECT_EQ(read(ClearValueScope::RenderPass, 0), std::tuple(0xFF000080, 1, 1, 3));
    // The second pass names no values and gets zeros. The 0.5 and 2 at the top of the document do
    // not stand in for them under this scope.
    EXPECT_EQ(read(ClearValueScope::RenderPass, 1), std::tuple(0u, 0, 0, 0));
    // Under the Document scope depth and stencil come from the top level, and the pass's own 1 and
    // 3 are passed over, but the colour is still the pass's.
    EXPECT_EQ(read(ClearValueScope::Document, 0), std::tuple(0xFF000080, 1, 0.5, 2));
}

// In kTwoTargets the entry of type "other" makes no target, so two remain, at indices 0 and 1. A
// pass's render_target is one higher than the index it draws into, with 0 left for the screen: 1
// clears index 0 to red and 2 clears index 1 to green. The number 3 matches no target, and its
// blue clear must not reach the screen.
TEST(TechniqueDocument, DrawsIntoAndReadsFromItsOwnTargets) {
    const test::LogCapture log;
    test::MapView map(viewWith({{"t", kTwoTargets}}));
    const auto technique = RenderingInfoMaker::MakeTechnique(map.view(), "t");
    ASSERT_TRUE(technique);
    EXPECT_EQ(map.view().getScreenRenderTarget(0), nullptr) << "not before it is installed";
    // The right half of "show" asks for target 7 as its decal. That is logged while the technique
    // is built and does not stop the build.
    EXPECT_TRUE(log.contains("pass show reads a missing screen render target: 7"));

    // The viewport shrinks between building and installing. A target height of 32, not 64, shows
    // that the size is not fixed while the technique is built.
    map.view().setViewport({0, 0, 64, 32});
    map.view().setEffectTechnique(technique);
    EXPECT_EQ(map.view().getScreenRenderTarget(1)->getHeight(), 32);
    map.draw();
    // These two pixels touch the middle from either side, where a misplaced half would show first;
    // y = 16 lies within the viewport's height of 32.
    EXPECT_THAT(map.gl().picture().at(31, 16), IsColor(kRed));
    EXPECT_THAT(map.gl().picture().at(32, 16), IsColor(kGreen));
    EXPECT_EQ(map.gl().takeGLErrors(), "");
}

TEST(TechniqueDocument, TargetsOfANewTechniqueReplaceThoseOfTheOld) {
    test::MapView map(viewWith({{"t", kTwoTargets}}));
    map.view().setEffectTechnique(RenderingInfoMaker::MakeTechnique(map.view(), "t"));
    map.draw();
    // A weak pointer watches the texture without keeping it alive. A shared one would hold it past
    // the switch, and the check on expired() would fail.
    const std::weak_ptr first = map.view().getScreenRenderTarget(1)->getColorTexture(0);

    // The same document again yields two targets, at 0 and 1. Were they appended to the old ones,
    // index 2 would be filled.
    map.view().setEffectTechnique(RenderingInfoMaker::MakeTechnique(map.view(), "t"));
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(map.view().getScreenRenderTarget(2), nullptr);
    map.draw();
    EXPECT_THAT(map.gl().picture().at(48, 16), IsColor(kGreen));
}

TEST(TechniqueDocument, AViewGetsAtMostTwentyFiveTargets) {
    std::string targets = R"({"type": "texture", "magFilter": "Linear", "wrapT": "Repeat"})";
    // With the entry above, 31 targets are asked for and 25 are kept. The document has no
    // render_pass, which does not make it unusable.
    for (int i = 0; i < 30; ++i) {
        targets += R"(, {"type": "texture"})";
    }
    test::MapView map(viewWith({{"t", R"({"render_targets": [)" + targets + "]}"}}));
    const auto technique = RenderingInfoMaker::MakeTechnique(map.view(), "t");
    ASSERT_EQ(technique->getScreenTargets().size(), 25u);
    EXPECT_EQ(technique->getScreenTargets()[0].sampler.toKey(), 1010u);
}

TEST(TechniqueDocument, AnUnusableOneIsLoggedAndLeavesTheViewAlone) {
    // "cut", "wrong_kind" and "unlinkable" declare a target ahead of the part that fails, so a
    // target created too early would show up in the view.
    const test::AssetFiles documents = {
        {"empty", ""},
        {"cut", R"({"render_targets": [{"type": "texture"}], "render_pass": [)"},
        {"array", "[1]"},
        {"wrong_kind", R"({"render_targets": [{"type": "texture"}], "render_pass": [7]})"},
        {"unlinkable", R"({"render_targets": [{"type": "texture"}], "render_pass": [
            {"operations": [{"type": "effect", "effect": "unlinkable"}]}]})"},
    };
    test::MapView map(viewWith(documents));
    // This target takes index 0 beforehand. After each failure the check on index 0 catches a
    // replacement and the one on index 1 an addition.
    const auto present =
        map.view().getRenderTargetManager()->createScreenRenderTarget(map.view().getViewport(), {});

    // With its dots resolved, the second name would lead to the "pair" effect that makeAssets does
    // store. It must still give null, and the log repeats the name as it was asked for.
    for (const std::string name : {"absent", "../effects/pair/effect", "empty", "cut", "array",
                                   "wrong_kind", "unlinkable"}) {
        const test::LogCapture log;
        EXPECT_EQ(RenderingInfoMaker::MakeTechnique(map.view(), name), nullptr) << name;
        EXPECT_TRUE(log.contains("cannot use svc/config/techniques/" + name)) << name;
        EXPECT_EQ(map.view().getScreenRenderTarget(0), present) << name;
        EXPECT_EQ(map.view().getScreenRenderTarget(1), nullptr) << name;
    }
    // The failed link must not leave an error pending in GL, where a later glGetError would report
    // it against unrelated work.
    EXPECT_EQ(map.gl().takeGLErrors(), "");
}

TEST(TechniqueDocument, OtherDevicesGetNoTechnique) {
    test::MapView map(viewWith({{"t", "{}"}}));
    // Only the reported device type changes, and it has to change before MakeTechnique runs, since
    // the result is decided there.
    map.gl().info().renderer.deviceType = graphics::device::GraphicsDeviceType::Vulkan;
    EXPECT_EQ(RenderingInfoMaker::MakeTechnique(map.view(), "t"), nullptr);
}

TEST(TechniqueDocument, EveryPackagedOneBuildsWithoutComplaint) {
    test::MapView map;
    // Capturing starts once the view exists, so messages from its set-up do not count.
    const test::LogCapture log;
    // Walking the folder brings a newly packaged technique into the test with no change here.
    for (const auto& file : std::filesystem::directory_iterator(
             test::bundlePath() + "/" + TechniqueBuilder::kTechniquesFolder)) {
        EXPECT_TRUE(RenderingInfoMaker::MakeTechnique(map.view(), file.path().filename())) << file;
    }
    // Each() also holds for an empty list, so a silent run passes; the warning on image size is
    // the one message let through.
    EXPECT_THAT(log.lines(), testing::Each(testing::HasSubstr("texture(image) size warning")));
}

/// Draws the passes of single effect entries over quads. Their shaders are those of the stage.
class EffectEntry : public testing::Test, public test::Stage {
protected:
    EffectEntry() : Stage(64, 64, makeAssets()) {}

    // The members are raw JSON spliced in after a comma, so the text must hold at least one member
    // and no closing brace. The layer's name doubles as the pass's name, and a quad added under it
    // is what the pass draws.
    void add(const std::string& layer, const std::string& members) {
        const auto entry = content::parseJson(R"({"vp": "quad", "fp": "flat", )" + members + "}");
        const auto pass = RenderingInfoMaker::MakePass(view, entry.value(), layer, {});
        pass->addLayerInfo({layer, 0});
        technique->addPass(pass, 0);
    }

    void addCommand(const std::string& entry) {
        technique->addCommand(
            RenderingInfoMaker::MakeGraphicsCommand(view, content::parseJson(entry).value()), 0);
    }
};

// The cleared stencil of 2.9 is cut to 2. Reference 3 under mask 255 therefore fails, 3 against 2,
// but under mask 2 both sides become 2 and it passes. The quad lies deeper than the cleared 0.25,
// so "less" rejects it and "greater" lets it through. A "never" without "enable" rejects nothing.
TEST_F(EffectEntry, StatesDecideWhatAQuadLeavesOnTheScreen) {
    addQuad("quad", 0x40404080);
    // Separate alpha factors count only as a pair. With dest_alpha "zero" alone, alpha stays FF;
    // with source_alpha "one" beside it, alpha is 80 * 1 + FF * 0 = 80. The reverse_subtract case
    // gives 80 - 40 = 40 for colour and min(80, FF) = 80 for alpha, which merely happens to equal
    // the quad. With nothing but a source of "one", colour is 40 + 80 = C0, and alpha 80 + FF is
    // held at FF.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {R"("blend": null)", 0x40404080},
        {R"("cull": "front")", 0x808080FF},
        {R"("depth": {"compare": "less"})", 0x808080FF},
        {R"("depth": {"compare": "greater"})", 0x40404080},
        {R"("stencil": {"enable": true, "compare": "equal", "ref": 3, "mask": 255})", 0x808080FF},
        {R"("stencil": {"enable": true, "compare": "equal", "ref": 3, "mask": 2})", 0x40404080},
        {R"("stencil": {"enable": true, "compare": "equal", "ref": 2, "mask": 4294967295})",
         0x40404080},
        {R"("stencil": {"compare": "never"})", 0x40404080},
        {R"("blend": {"source": "zero", "dest": "one"})", 0x808080FF},
        {R"("blend": {"source": "zero", "dest": "one", "source_alpha": "one"})", 0x808080FF},
        {R"("blend": {"source": "zero", "dest": "one", "dest_alpha": "zero"})", 0x808080FF},
        {R"("blend": {"source": "zero", "dest": "one",
                      "source_alpha": "one", "dest_alpha": "zero"})",
         0x80808080},
        {R"("blend": {"source": "one", "dest": "one",
                      "mode_rgb": "reverse_subtract", "mode_alpha": "min"})",
         0x40404080},
        {R"("blend": {"source": "one"})", 0xC0C0C0FF},
    };
    for (const auto& [members, expected] : cases) {
        // Drops the clear and the pass of the case before; otherwise they would pile up and
        // earlier quads would be drawn again.
        technique->clearOperations();
        // The clear has to run ahead of the quad's pass. Run after it, it would leave 0x808080FF
        // whatever the states were.
        addCommand(R"({"command": "clear_all_buffer", "color": "808080FF",
                       "depth": 0.25, "stencil": 2.9})");
        add("quad", members);
        EXPECT_THAT(draw().at(32, 32), IsColor(expected)) << members;
    }
}

// The mask fills the left half, in front of the others, and raises the stencil there to 1.
// "behind" is tested for depth and so survives only on the right. "inside" has no depth member and
// covers the mask although it lies behind it, but its stencil test confines it to the left half.
TEST_F(EffectEntry, WritesDepthAndStencilForLaterPasses) {
    addQuad("mask", kRed, {.right = 0, .depth = -0.5});
    addQuad("behind", kBlue);
    addQuad("inside", kGreen, {.top = 0});
    add("mask", R"("depth": {"write": true},
                   "stencil": {"enable": true, "compare": "always", "write": -1,
                               "s_fail": "zero", "z_fail": "zero", "z_pass": "increment_wrap"})");
    add("behind", R"("depth": {})");
    add("inside", R"("stencil": {"enable": true, "compare": "equal", "ref": 1, "mask": 1})");
    const auto picture = draw();
    // Rows count from the top: "inside" ends at a top of 0 in clip space, so it is found at y = 48
    // and not at y = 16.
    EXPECT_THAT(picture.at(16, 16), IsColor(kRed));
    EXPECT_THAT(picture.at(16, 48), IsColor(kGreen));
    EXPECT_THAT(picture.at(48, 48), IsColor(kBlue));
}

// Both quads start at the left edge. Red reaches clip x = 0, pixel 32, and green reaches -0.5,
// pixel 16. Green at x = 8 shows that layers are drawn in the order of the assignment, and beyond
// pixel 32 the target's own clear colour remains.
TEST_F(EffectEntry, TargetArrayDrawsItsAssignedLayersOverItsOwnClearColour) {
    const auto target = addTarget();
    addQuad("first", kRed, {.right = 0});
    addQuad("second", kGreen, {.right = -0.5});
    add("array", R"("type": "render_target_array_pass", "clear_color": "000000FF",
        "render_target_layer_assignment": [{"render_target": 0, "layer": ["first", "second"]}])");

    // The target is filled in the first render pass, so the quad that shows it goes into a second
    // one, index 1, which reads the finished texture.
    technique->addRenderPass(std::make_shared<graphics::effect::RenderPass>());
    addPass("show", "textured", 1)
        ->setReadRenderTarget(graphics::texture::TextureLayer::Diffuse, target);
    addQuad("show", kWhite);
    const auto picture = draw();
    EXPECT_THAT(picture.at(8, 32), IsColor(kGreen));
    EXPECT_THAT(picture.at(24, 32), IsColor(kRed));
    EXPECT_THAT(picture.at(48, 32), IsColor(kBlack));
}

}  // namespace
}  // namespace orvex::app::config::builder
