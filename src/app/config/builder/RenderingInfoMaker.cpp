/*
 * Builds the techniques, passes and commands of an OpenGL ES device from JSON documents.
 * MakeTechnique starts a GLTechniqueBuilder, whose base class reads the document and calls the
 * overrides here. Those fill one technique and hand pass and command entries on to MakePass and
 * MakeGraphicsCommand. A pass is made in three steps: shaders and pass object, then fixed states,
 * then the off-screen targets it samples. Targets are found by their position in the technique's
 * list, so a target has to be added before a pass that reads it is made. Absent keys read as null
 * in JsonCpp and so become zero, false or an empty word.
 */
#include "app/config/builder/RenderingInfoMaker.h"

#include <json/value.h>

#include <utility>
#include <vector>

#include "common/Log.h"
#include "content/asset/AssetManager.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/factory/EffectFactory.h"
#include "graphics/gles/EffectTechnique.h"
#include "graphics/gles/Passes.h"
#include "math/Truncate.h"
#include "view/IRenderView.h"
#include "view/RenderTargetManager.h"

namespace orvex::app::config::builder {

using graphics::IDrawableView;
using graphics::effect::EffectTechnique;
using graphics::effect::IEffectPass;
using graphics::effect::ScreenTargets;
using graphics::factory::EffectFactory;
using Pass = TechniqueBuilder::Pass;
using Words = RenderingWords;

namespace {

/// The members of "read_render_targets" that are looked at. The last two have no texture layer, so
/// no shader can sample what they name.
constexpr const char* kReadableLayers[] = {"decal",    "screen",   "diffuse",  "diffuse2",
                                           "diffuse3", "diffuse4", "diffuse5", "diffuse6"};

// One builder serves one technique, which is created together with it and filled call by call. The
// view is held by reference, so it has to outlive the builder.
class GLTechniqueBuilder final : public TechniqueBuilder {
public:
    explicit GLTechniqueBuilder(const view::IRenderView& view)
        : TechniqueBuilder(*view.getAssetManager()), _view(view) {}

private:
    Technique _getTechnique() const override { return _technique; }

    // Once the list holds kMaxTargetCount targets, further ones are dropped without a message. A
    // pass that later reads one of them by number gets the error logged in BindReadTargets.
    void _addTextureTarget(std::uint32_t, const graphics::SamplerType& sampler) override {
        if (_technique->getScreenTargets().size() < view::RenderTargetManager::kMaxTargetCount) {
            _technique->addScreenTarget(
                _view.getRenderTargetManager()->makeScreenTarget(_view.getViewport(), sampler));
        }
    }

    void _addRenderPass(std::uint32_t renderTargetIndex,
                        const view::ClearBufferElements& clearValues) override {
        auto renderPass = std::make_shared<graphics::effect::RenderPass>();
        renderPass->setRenderTargetIndex(renderTargetIndex);
        renderPass->setClearBufferElements(clearValues);
        // Moving comes last, as renderPass is empty afterwards and can no longer be filled.
        _technique->addRenderPass(std::move(renderPass));
    }

    // The pass sees the targets added so far, so the number of a later target counts as missing.
    // The render pass index has no use here and stays unnamed.
    Pass _makePass(const Json::Value& entry, const std::string& operationName,
                   std::uint32_t) override {
        return RenderingInfoMaker::MakePass(_view, entry, operationName,
                                            _technique->getScreenTargets());
    }

    Command _makeCommand(const Json::Value& entry, std::uint32_t) override {
        return RenderingInfoMaker::MakeGraphicsCommand(_view, entry);
    }

    const view::IRenderView& _view;
    std::shared_ptr<EffectTechnique> _technique = std::make_shared<EffectTechnique>();
};

/// A shader is registered under its path without folder and extension.
void RegisterShaders(const IDrawableView& view, const std::string& vertexShader,
                     const std::string& fragmentShader) {
    // An empty text, as from a missing file, is not registered. The pass is still created with
    // that shader name, so the device works with whatever it already holds under it.
    const auto readSource = [&](const std::string& name) {
        return view.getAssetManager()->getStringResource(
            TechniqueBuilder::kEffectsFolder + name + ".glsl", true);
    };
    if (const auto source = readSource(vertexShader); !source->empty()) {
        view.getGraphicsDevice()->addVertexShader(vertexShader, *source);
    }
    if (const auto source = readSource(fragmentShader); !source->empty()) {
        view.getGraphicsDevice()->addFragmentShader(fragmentShader, *source);
    }
}

/// The fragment shader without dashes that an effect may name, or nothing where it names none or
/// its file is missing: that would draw the ranges without dashes with the default shader.
std::string RegisterUndashedShader(const IDrawableView& view, const Json::Value& name) {
    // A missing key gives an empty string. Returning early avoids looking for a file called just
    // ".glsl" in the effects folder.
    const std::string shader = name.asString();
    if (shader.empty()) {
        return {};
    }
    const auto source = view.getAssetManager()->getStringResource(
        TechniqueBuilder::kEffectsFolder + shader + ".glsl", true);
    if (source->empty()) {
        return {};
    }
    view.getGraphicsDevice()->addFragmentShader(shader, *source);
    return shader;
}

// Each assignment sends a list of layers to one target: {"render_target": 1, "layer": ["a", "b"]}
// becomes addLayer(1, {"a", "b"}). Without "render_target" the index is 0, and without "layer" the
// list is empty.
void ReadLayerAssignment(graphics::effect::RenderTargetArrayScreenPass& pass,
                         const Json::Value& assignments) {
    for (const Json::Value& assignment : assignments) {
        std::vector<std::string> layerNames;
        for (const Json::Value& layerName : assignment["layer"]) {
            layerNames.push_back(layerName.asString());
        }
        pass.addLayer(assignment["render_target"].asUInt(), std::move(layerNames));
    }
}

// The type picks the factory call, and any other word, or none, gives a plain effect pass.
// "layout" is read for screen quads, the layer assignment for array passes and "fp_undashed" for
// plain passes; on another type these keys have no effect.
Pass CreatePass(const IDrawableView& view, const Json::Value& entry, const std::string& name) {
    const std::string vertexShader = entry["vp"].asString();
    const std::string fragmentShader = entry["fp"].asString();
    RegisterShaders(view, vertexShader, fragmentShader);

    const std::string type = entry["type"].asString();
    if (type == "screen_quad_pass") {
        return EffectFactory::CreateScreenQuadPass(
            view, name, vertexShader, fragmentShader,
            Words::GetScreenLayout(entry["layout"].asString()));
    }
    if (type == "render_target_array_pass") {
        auto pass = EffectFactory::CreateRenderTargetArrayEffectPass(view, name, vertexShader,
                                                                     fragmentShader);
        pass->setClearBufferElements(TechniqueBuilder::ReadClearValues(entry, entry));
        ReadLayerAssignment(*pass, entry["render_target_layer_assignment"]);
        return pass;
    }
    return EffectFactory::CreateEffectPass(view, name, vertexShader, fragmentShader,
                                           RegisterUndashedShader(view, entry["fp_undashed"]));
}

// With "compare" missing the test is LessEqual, and with "write" missing depth is tested but not
// written.
IEffectPass::DepthTest ReadDepthTest(const Json::Value& depth) {
    return {Words::GetCompareMode(depth["compare"].asString()), depth["write"].asBool()};
}

/// All bits may be written as -1 or as 4294967295.
std::uint32_t ReadMask(const Json::Value& mask) {
    // asInt64 takes both spellings, whereas asInt would reject 4294967295 and asUInt would reject
    // -1. The cast keeps the low 32 bits, so both end as 0xFFFFFFFF. A missing mask gives 0, so a
    // document has to spell out its masks.
    return static_cast<std::uint32_t>(mask.asInt64());
}

// The initialisers must stay in the order in which StencilState declares its fields, as C++
// demands. A missing operation word means Set, so "keep" has to be written out where the stored
// value should stay.
graphics::device::StencilState ReadStencilState(const Json::Value& stencil) {
    return {.enabled = stencil["enable"].asBool(),
            .writeMask = ReadMask(stencil["write"]),
            .compare = Words::GetCompareMode(stencil["compare"].asString()),
            .reference = stencil["ref"].asInt(),
            .readMask = ReadMask(stencil["mask"]),
            .stencilFail = Words::GetStencilOperation(stencil["s_fail"].asString()),
            .depthFail = Words::GetStencilOperation(stencil["z_fail"].asString()),
            .depthPass = Words::GetStencilOperation(stencil["z_pass"].asString())};
}

IEffectPass::BlendState ReadBlendState(const Json::Value& blend) {
    const auto factor = [&](const char* key) {
        return Words::GetBlendFactor(blend[key].asString());
    };
    // The alpha factors count only as a pair. With "source": "one", "dest": "zero" and
    // "source_alpha": "zero" but no "dest_alpha", the lone alpha factor is ignored and alpha uses
    // One and Zero like the colour.
    const bool hasAlphaFactors = !blend["source_alpha"].isNull() && !blend["dest_alpha"].isNull();
    return {.sourceColor = factor("source"),
            .destinationColor = factor("dest"),
            .sourceAlpha = factor(hasAlphaFactors ? "source_alpha" : "source"),
            .destinationAlpha = factor(hasAlphaFactors ? "dest_alpha" : "dest"),
            .colorMode = Words::GetBlendMode(blend["mode_rgb"].asString()),
            .alphaMode = Words::GetBlendMode(blend["mode_alpha"].asString())};
}

// A missing group leaves the pass with the state it was created with. An empty object is not null,
// so "depth": {} does set a state, made of the default words. Culling has no such check: it is set
// on every pass, to Back if no word is given.
void ReadStates(IEffectPass& pass, const Json::Value& entry) {
    if (const Json::Value& depth = entry["depth"]; !depth.isNull()) {
        pass.setDepthTest(ReadDepthTest(depth));
    }
    if (const Json::Value& stencil = entry["stencil"]; !stencil.isNull()) {
        pass.setStencilState(ReadStencilState(stencil));
    }
    if (const Json::Value& blend = entry["blend"]; !blend.isNull()) {
        pass.setBlendState(ReadBlendState(blend));
    }
    pass.setCulling(Words::GetCullMode(entry["cull"].asString()));
}

/// Unlike a render pass's "render_target", these numbers count the targets from 0. As 0 also means
/// none, the first target can be read only by a screen-quad pass.
void BindReadTargets(IEffectPass& pass, const Json::Value& numbers, const ScreenTargets& targets) {
    for (const char* layer : kReadableLayers) {
        const std::uint32_t number = numbers[layer].asUInt();
        if (number == 0) {
            continue;
        }
        // With two targets in the list, number 1 binds targets[1], while 2 is logged and that
        // layer stays unbound. The pass is still made and returned.
        if (number < targets.size()) {
            pass.setReadRenderTarget(Words::GetTextureLayer(layer), targets[number].target);
        } else {
            common::log2Error(common::kCoreTag, "pass %s reads a missing screen render target: %u",
                              pass.getName().c_str(), number);
        }
    }
}

}  // namespace

TechniqueBuilder::Technique RenderingInfoMaker::MakeTechnique(const view::IRenderView& view,
                                                              const std::string& techniqueName,
                                                              ClearValueScope scope) {
    // This comes before any building because the technique and pass classes used here belong to
    // the OpenGL ES device.
    if (view.getGraphicsDevice()->getInfo().renderer.deviceType !=
        graphics::device::GraphicsDeviceType::OpenGLES) {
        return nullptr;
    }
    return GLTechniqueBuilder(view).build(techniqueName, scope);
}

Pass RenderingInfoMaker::MakePass(const IDrawableView& view, const Json::Value& entry,
                                  const std::string& operationName, const ScreenTargets& targets) {
    // The pass gets its name at creation, and BindReadTargets prints that name in its errors.
    // Called with an empty target list, this still makes the pass, but every readable layer with a
    // nonzero number logs an error.
    Pass pass = CreatePass(view, entry, TechniqueBuilder::ReadPassName(entry, operationName));
    ReadStates(*pass, entry);
    BindReadTargets(*pass, entry["read_render_targets"], targets);
    return pass;
}

TechniqueBuilder::Command RenderingInfoMaker::MakeGraphicsCommand(const IDrawableView& view,
                                                                  const Json::Value& entry) {
    // These are lambdas so that each command converts just the keys it needs. A value of the wrong
    // type under a key the command does not use, such as an object under "depth", then does no
    // harm to a colour clear.
    const auto color = [&] { return TechniqueBuilder::ReadColor(entry["color"]); };
    const auto depth = [&] { return entry["depth"].asFloat(); };
    const auto stencil = [&] {
        return math::truncateTo<std::uint32_t>(entry["stencil"].asFloat());
    };

    const std::string command = entry["command"].asString();
    if (command == "clear_all_buffer") {
        return EffectFactory::CreateClearAllBufferCommand(view, color(), depth(), stencil());
    }
    if (command == "clear_color_buffer") {
        // A missing "attachment_index" reads as 0, the first colour attachment.
        return EffectFactory::CreateClearColorBufferCommand(view, color(),
                                                            entry["attachment_index"].asUInt());
    }
    if (command == "clear_depth_buffer") {
        return EffectFactory::CreateClearDepthBufferCommand(view, depth());
    }
    if (command == "clear_stencil_buffer") {
        return EffectFactory::CreateClearStencilBufferCommand(view, stencil());
    }
    if (command == "polygon_offset") {
        return EffectFactory::CreatePolygonOffsetCommand(view, entry["offset"].asFloat(),
                                                         entry["unit"].asFloat());
    }
    // The unknown word is not logged here, so the caller has to check for null.
    return nullptr;
}

}  // namespace orvex::app::config::builder
