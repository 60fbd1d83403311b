/*
 * Builds Metal passes, pipelines and clear commands from the JSON entries of a technique.
 * `MakeTechnique` runs a `MetalTechniqueBuilder`: the base class walks the document and calls the
 * overrides here, which add to one shared technique, and `finish` then initializes it. Render
 * passes have to be added before the passes that draw in them, because `_targets` links a render
 * pass index to its target. An entry whose shader source is missing yields null instead of a pass
 * or clear command.
 */
#include "app/config/builder/MetalRenderingInfoMaker.h"

#include <json/value.h>

#include <utility>

#include "common/Log.h"
#include "content/asset/AssetManager.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/metal/MetalEffect.h"
#include "graphics/metal/MetalGraphicsDevice.h"
#include "graphics/metal/MetalRenderingManager.h"
#include "math/Truncate.h"
#include "view/IRenderView.h"

namespace orvex::app::config::builder {

using graphics::MetalGraphicsDevice;
using graphics::MetalRenderingManager;
using graphics::effect::ColorAttachmentOptions;
using graphics::effect::DepthStencilOptions;
using graphics::effect::MetalPipeline;
using graphics::effect::MetalShaderLibrary;
using graphics::effect::RasterizeOptions;
using graphics::factory::MetalEffectFactory;
using Words = RenderingWords;
namespace mtl = platform::metal;

// The position is the number of a `RenderingWords` enumerator and the entry is the number given to
// Metal. Reordering either enumeration without its table would silently pick other modes; the same
// holds for the two tables below.
const std::uint64_t METAL_CONSTANT_COMPARE_OP[8] = {7, 2, 4, 6, 1, 3, 0, 5};
const std::uint64_t METAL_CONSTANT_BLEND_FACTOR[14] = {8, 6, 1, 9,  7,  5,  3,
                                                       4, 2, 0, 11, 12, 13, 14};
// The last entry repeats the first, so modes 0 and 5 give the same operation.
const std::uint64_t METAL_CONSTANT_BLEND_OP[6] = {0, 1, 2, 3, 4, 0};

namespace {

constexpr std::uint64_t kLine = 1, kTriangle = 3, kTriangleStrip = 4;
// Already Metal's own numbers, so they go straight into the options and must not be passed through
// the tables above.
constexpr std::uint64_t kAlways = 7, kNotEqual = 5;
constexpr std::uint64_t kKeep = 0, kZero = 1, kReplace = 2;
// Used for the targets created here, and assumed wherever a target's own depth texture cannot be
// found.
constexpr std::uint64_t kDepthStencilFormat = 260;

MetalGraphicsDevice* DeviceOf(const view::IRenderView& view) {
    // Null where the view draws with another kind of device; the callers test for it.
    return dynamic_cast<MetalGraphicsDevice*>(view.getGraphicsDevice());
}

std::uint64_t Compare(const Json::Value& word) {
    // The remainder keeps the index inside the table: a mode numbered 9 would read entry 1, which
    // is 2. `Factor` and `Operation` do likewise with 14 and 6, so the divisor has to follow the
    // table's length.
    return METAL_CONSTANT_COMPARE_OP[static_cast<std::uint32_t>(
                                         Words::GetCompareMode(word.asString())) %
                                     8];
}

std::uint64_t Factor(const Json::Value& word) {
    return METAL_CONSTANT_BLEND_FACTOR[static_cast<std::uint32_t>(
                                           Words::GetBlendFactor(word.asString())) %
                                       14];
}

std::uint64_t Operation(const Json::Value& word) {
    return METAL_CONSTANT_BLEND_OP[static_cast<std::uint32_t>(
                                       Words::GetBlendMode(word.asString())) %
                                   6];
}

/// The source at "metal", compiled; null if there is no such file.
std::shared_ptr<MetalShaderLibrary> Compile(const view::IRenderView& view,
                                            MetalGraphicsDevice& device, const Json::Value& entry) {
    // Nothing is cached here: two entries that name the same file compile it twice.
    const auto source = view.getAssetManager()->getStringResource(
        TechniqueBuilder::kEffectsFolder + entry["metal"].asString(), true);
    if (!source || source->empty()) {
        return nullptr;
    }
    return std::make_shared<MetalShaderLibrary>(device.getDevice(), *source,
                                                device.getInfo().renderer.fastMath);
}

/// The formats of the target that a render pass draws into.
std::uint64_t DepthFormatOf(const MetalRenderingManager& manager, const view::IRenderView& view,
                            std::uint32_t target) {
    // Metal requires a pipeline's depth format to equal that of the attachment it draws into, so
    // the real texture is asked first. The constant stands in where the target or its texture does
    // not exist.
    const auto found = manager.findRenderTarget(&view, target);
    const auto texture = found ? found->getMTLDepthStencilTexture() : nullptr;
    return texture ? static_cast<std::uint64_t>(texture->pixelFormat()) : kDepthStencilFormat;
}

ColorAttachmentOptions PassColor(const MetalRenderingManager& manager, const Json::Value& entry) {
    ColorAttachmentOptions color{.pixelFormat = manager.getLayerFormat()};
    // Without a "blend" entry only the pixel format is set and the rest keeps its defaults. With
    // one, all six values are replaced, and a missing word is looked up as an empty string.
    if (const Json::Value& blend = entry["blend"]; !blend.isNull()) {
        color.sourceRGB = Factor(blend["source"]);
        color.destinationRGB = Factor(blend["dest"]);
        color.sourceAlpha = Factor(blend["source_alpha"]);
        color.destinationAlpha = Factor(blend["dest_alpha"]);
        color.rgbOperation = Operation(blend["mode_rgb"]);
        color.alphaOperation = Operation(blend["mode_alpha"]);
    }
    return color;
}

// Collects one technique for one view. It holds plain references to the view and the device, so it
// must not outlive them. Constructing it already changes the rendering manager, so make one only
// where a new technique is to take the place of the old targets.
class MetalTechniqueBuilder final : public TechniqueBuilder {
public:
    MetalTechniqueBuilder(const view::IRenderView& view, MetalGraphicsDevice& device)
        : TechniqueBuilder(*view.getAssetManager()),
          _view(view),
          _device(device),
          _manager(*device.getRenderingManager()),
          _technique(std::make_shared<graphics::effect::MetalEffectTechnique>(&device)) {
        // A technique built again brings its own targets.
        _manager.releaseRenderTargets(&view);
        // The texture targets are created at the layer's current size, so the manager has to
        // follow the view when it is resized.
        _manager.addRenderViewResizeListener(&view);
    }

    // Call once, after `build` has succeeded, when the passes are all in the technique. Its
    // exceptions are caught in `MakeTechnique`.
    Technique finish() {
        _technique->addClearCommand(&_view);
        _technique->initializeEffectTechnique();
        return _technique;
    }

private:
    Technique _getTechnique() const override { return _technique; }

    // Makes a target with one colour texture in the size and format of the layer. The sampler
    // applies to the colour texture alone; the depth texture gets empty filter and wrap values.
    void _addTextureTarget(std::uint32_t position, const graphics::SamplerType& sampler) override {
        graphics::MetalRenderTargetCreateInfo info{.slot = position,
                                                   .colorTextureCount = 1,
                                                   .size = _manager.getLayerSize(),
                                                   .colorPixelFormat = _manager.getLayerFormat(),
                                                   .minFilter = sampler.minFilter,
                                                   .magFilter = sampler.magFilter,
                                                   .wrapS = sampler.wrapS,
                                                   .wrapT = sampler.wrapT,
                                                   .depth = {.pixelFormat = kDepthStencilFormat,
                                                             .minFilter = {},
                                                             .magFilter = {},
                                                             .wrapS = {},
                                                             .wrapT = {}}};
        _manager.createTextureRenderTarget(&_view, info, true);
    }

    void _addRenderPass(std::uint32_t renderTargetIndex,
                        const view::ClearBufferElements& clearValues) override {
        auto renderPass = std::make_shared<graphics::effect::MetalRenderPass>(&_device);
        const image::Color color = clearValues.color;
        // Metal takes clear colours from 0 to 1. Dividing by a floating-point 255.0 turns 128 into
        // about 0.502, where an integer division could give 0.
        renderPass->setDefaultClearValues({color.getRed() / 255.0, color.getGreen() / 255.0,
                                           color.getBlue() / 255.0, color.getAlpha() / 255.0},
                                          clearValues.getStencilValue(), clearValues.depth);
        renderPass->setRenderTargetIndex(renderTargetIndex);
        _technique->addRenderPass(std::move(renderPass));
        // Keeps `_targets` in step with the technique's render passes: entry 0 is the target of
        // the first one added, and so on.
        _targets.push_back(renderTargetIndex);
    }

    Pass _makePass(const Json::Value& entry, const std::string& operationName,
                   std::uint32_t renderPassIndex) override {
        const auto library = Compile(_view, _device, entry);
        if (!library) {
            return nullptr;
        }
        // `at` throws `std::out_of_range` for an index whose render pass has not been added yet.
        const std::uint32_t target = _targets.at(renderPassIndex);
        auto pipeline = std::make_shared<MetalPipeline>(_device.getDevice(), library);
        // Any word but "lines", or none, draws triangles. The vertex descriptor below has to use
        // the same choice.
        const bool lines = entry["primitive"].asString() == "lines";
        pipeline->setRasterizeOptions(
            {.winding = 1,
             .cullMode = MetalRenderingInfoMaker::GetCullMode(entry["cull"].asString()),
             .depthClipMode = 0,
             .fillMode = 0,
             .primitiveType = lines ? kLine : kTriangle});
        DepthStencilOptions depthStencil{.pixelFormat = DepthFormatOf(_manager, _view, target),
                                         .stencilReference = 1};
        // Makes a stencil entry draw a pixel only where the stored value differs from the
        // reference, and then store the reference. With reference 1 and both masks 255, the first
        // fragment over a stored 0 passes and writes 1; the next one there compares 1 with 1 and
        // is dropped, so overlapping shapes are drawn once. A fragment that the depth test hides
        // marks the pixel as well.
        if (const Json::Value& stencil = entry["stencil"]; !stencil.isNull()) {
            depthStencil.stencilReference = stencil["ref"].asUInt();
            // Read as signed 64-bit so that a document may write a full mask either as -1 or as
            // 4294967295; both become 0xFFFFFFFF. `asUInt` would throw for -1.
            depthStencil.stencilReadMask = static_cast<std::uint32_t>(stencil["mask"].asInt64());
            depthStencil.stencilWriteMask = static_cast<std::uint32_t>(stencil["write"].asInt64());
            depthStencil.stencilCompare = kNotEqual;
            depthStencil.stencilFailure = depthStencil.depthFailure =
                depthStencil.depthStencilPass = kReplace;
        }
        // Without this entry the depth test and depth writing keep the defaults of the options.
        if (const Json::Value& depth = entry["depth"]; !depth.isNull()) {
            depthStencil.depthWrite = depth["write"].asBool();
            depthStencil.depthCompare = Compare(depth["compare"]);
        }
        pipeline->setDepthStencilOptions(depthStencil);
        pipeline->setColorAttachmentOptions(PassColor(_manager, entry));
        const auto& presets = graphics::buffer::StringToVertexComponentPresetEnum;
        // An unknown or missing preset is no error: the pipeline is then made without a vertex
        // descriptor.
        if (const auto preset = presets.find(entry["vertex_preset"].asString());
            preset != presets.end()) {
            pipeline->makeVertexDescriptor(
                preset->second,
                lines ? mtl::PrimitiveTopologyClass::Line : mtl::PrimitiveTopologyClass::Triangle);
        }
        // Made only after the options and the vertex descriptor are set, since Metal fixes a
        // pipeline's state when it is created.
        pipeline->makePipeline();
        Pass pass = MetalRenderingInfoMaker::MakePass(_view, entry, entry["type"].asString(),
                                                      operationName, renderPassIndex);
        // `MakePass` returns a pass without a pipeline, so it is handed over here, and ownership
        // moves with it.
        if (auto* metal = dynamic_cast<graphics::effect::MetalPassBase*>(pass.get())) {
            metal->setPipeline(std::move(pipeline));
        }
        return pass;
    }

    Command _makeCommand(const Json::Value& entry, std::uint32_t renderPassIndex) override {
        return MetalRenderingInfoMaker::MakeGraphicsCommand(_view, entry, renderPassIndex);
    }

    const view::IRenderView& _view;
    MetalGraphicsDevice& _device;
    MetalRenderingManager& _manager;
    std::shared_ptr<graphics::effect::MetalEffectTechnique> _technique;
    std::vector<std::uint32_t> _targets;
};

}  // namespace

// Returns null if the view has no Metal device or rendering manager, if the build fails, or if
// finishing throws; the last is logged here. Callers have to test the result.
TechniqueBuilder::Technique MetalRenderingInfoMaker::MakeTechnique(const view::IRenderView& view,
                                                                   const std::string& techniqueName,
                                                                   ClearValueScope scope) {
    MetalGraphicsDevice* device = DeviceOf(view);
    if (!device || !device->getRenderingManager()) {
        return nullptr;
    }
    MetalTechniqueBuilder builder(view, *device);
    if (!builder.build(techniqueName, scope)) {
        return nullptr;
    }
    try {
        return builder.finish();
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "technique %s: %s", techniqueName.c_str(),
                          error.what());
        return nullptr;
    }
}

TechniqueBuilder::Pass MetalRenderingInfoMaker::MakePass(const view::IRenderView& view,
                                                         const Json::Value& entry,
                                                         const std::string& type,
                                                         const std::string& name,
                                                         std::uint32_t renderPassIndex) {
    const std::string passName = TechniqueBuilder::ReadPassName(entry, name);
    // Any other type, an unknown one included, becomes a plain `MetalScreenPass`.
    if (type == "screen_quad_pass") {
        return std::make_shared<graphics::effect::MetalScreenQuadPass>(
            passName, &view, Words::GetScreenLayout(entry["layout"].asString()), renderPassIndex);
    }
    return std::make_shared<graphics::effect::MetalScreenPass>(passName, &view, renderPassIndex);
}

// Makes a polygon offset or one of three clears; an unknown command gives null. A clear is drawn
// as geometry with a pipeline of its own, so it needs a shader source, while the offset needs none
// and returns early.
TechniqueBuilder::Command MetalRenderingInfoMaker::MakeGraphicsCommand(
    const view::IRenderView& view, const Json::Value& entry, std::uint32_t renderPassIndex) {
    MetalGraphicsDevice* device = DeviceOf(view);
    if (!device || !device->getRenderingManager()) {
        return nullptr;
    }
    const std::string command = entry["command"].asString();
    if (command == "polygon_offset") {
        return MetalEffectFactory::CreatePolygonOffsetCommand(
            view, renderPassIndex, entry["offset"].asFloat(), entry["unit"].asFloat());
    }
    const bool isDepth = command == "clear_depth_buffer";
    const bool isColor = command == "clear_color_buffer";
    const bool isStencil = command == "clear_stencil_buffer";
    if (!isDepth && !isColor && !isStencil) {
        return nullptr;
    }
    // Read for all three clears but used by the stencil clear alone. A missing value reads as 0.
    const std::uint32_t stencil = static_cast<std::uint32_t>(entry["stencil"].asInt64());
    TechniqueBuilder::Command made;
    if (isDepth) {
        made = MetalEffectFactory::CreateClearDepthBufferCommand(view, renderPassIndex,
                                                                 entry["depth"].asFloat());
    } else if (isColor) {
        made = MetalEffectFactory::CreateClearColorBufferCommand(
            view, renderPassIndex, TechniqueBuilder::ReadColor(entry["color"]),
            entry["attachment_index"].asUInt());
    } else {
        made = MetalEffectFactory::CreateClearStencilBufferCommand(view, renderPassIndex, stencil);
    }
    const auto library = Compile(view, *device, entry);
    // The command made above is dropped here, because a clear cannot be drawn without its shader.
    if (!library) {
        return nullptr;
    }
    MetalRenderingManager& manager = *device->getRenderingManager();
    auto pipeline = std::make_shared<MetalPipeline>(device->getDevice(), library);
    pipeline->setRasterizeOptions({.winding = 1,
                                   .cullMode = 0,
                                   .depthClipMode = 0,
                                   .fillMode = 0,
                                   .primitiveType = kTriangleStrip});
    // Clearing to 0 needs no reference, so it uses `kZero`. Clearing to 5, say, uses `kReplace`
    // and takes 5 from `stencilReference` below.
    const std::uint64_t operation = stencil == 0 ? kZero : kReplace;
    // The comparisons are `kAlways`, so nothing already in the buffers can hold back the clear. A
    // stencil clear uses the same operation for all three outcomes and leaves depth untouched; the
    // other two keep the stencil as it is.
    pipeline->setDepthStencilOptions({.pixelFormat = DepthFormatOf(manager, view, 0),
                                      .stencilReference = isStencil ? stencil : 1,
                                      .depthWrite = !isStencil,
                                      .depthCompare = kAlways,
                                      .stencilReadMask = 0xFF,
                                      .stencilWriteMask = 0xFF,
                                      .stencilCompare = kAlways,
                                      .stencilFailure = isStencil ? operation : kKeep,
                                      .depthFailure = isStencil ? operation : kKeep,
                                      .depthStencilPass = isStencil ? operation : kKeep});
    pipeline->setColorAttachmentOptions({.pixelFormat = manager.getLayerFormat()});
    pipeline->makePipeline();
    // `setPipeline` is reached through the concrete command types, so the type is found by
    // casting. One branch at most runs, which is why the pipeline may be moved in each.
    if (auto* color = dynamic_cast<graphics::effect::MetalClearColorBufferCommand*>(made.get())) {
        color->setPipeline(std::move(pipeline));
    } else if (auto* depth =
                   dynamic_cast<graphics::effect::MetalClearDepthBufferCommand*>(made.get())) {
        depth->setPipeline(std::move(pipeline));
    } else if (auto* clear =
                   dynamic_cast<graphics::effect::MetalClearStencilBufferCommand*>(made.get())) {
        clear->setPipeline(std::move(pipeline));
    }
    return made;
}

std::uint64_t MetalRenderingInfoMaker::GetCullMode(std::string_view word) {
    // Metal can cull nothing, front faces or back faces, but not both, so "frontAndBack" shares
    // the value of "none".
    if (word == "none" || word == "frontAndBack") {
        return 0;
    }
    // Back faces are the fallback: "back", an unknown word and a missing one all give 2.
    return word == "front" ? 1 : 2;
}

}  // namespace orvex::app::config::builder
