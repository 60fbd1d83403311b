/*
 * Draws a view's effect through Metal: a technique walks its render passes, opens or reuses one
 * encoder per render target, and runs passes and commands on it. In a render pass, the operations
 * that have renderables are prepared first and then everything executes in order. Preparing sorts
 * the layers and writes uniform blocks into the current frame slot; executing binds those blocks,
 * the vertices and the textures and issues the draws. Both steps number the renderables alike, and
 * that number selects a renderable's block. Encoders, the drawable and the depth bias live in the
 * rendering manager, so passes and commands look their encoder up when they run.
 */
#include "graphics/metal/MetalEffect.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "common/Log.h"
#include "content/asset/AssetManager.h"
#include "graphics/IDrawableView.h"
#include "graphics/buffer/VertexComponent.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/material/IMaterial.h"
#include "graphics/metal/MetalBuffers.h"
#include "graphics/metal/MetalGraphicsDevice.h"
#include "graphics/metal/MetalRenderingManager.h"
#include "graphics/metal/MetalTexture.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/renderable/Renderable.h"

namespace orvex::graphics::effect {

namespace {

using buffer::MetalUniformBuffer;
using buffer::UniformBlockType;
using renderable::IRenderable;

constexpr char kClearColorShader[] =
    "svc/config/effects/clear_color_buffer/clear_color_buffer.metal";

// Null for no view and for a device of another type. Passes and commands store the result, and
// their encoder lookup then answers null.
MetalGraphicsDevice* MetalDeviceOf(const IDrawableView* view) {
    return view ? dynamic_cast<MetalGraphicsDevice*>(view->getGraphicsDevice()) : nullptr;
}

// Null for no view and for a technique of another type, which `EncoderOf` turns into no encoder.
MetalEffectTechnique* TechniqueOf(const IDrawableView* view) {
    return view ? dynamic_cast<MetalEffectTechnique*>(view->getEffectTechnique().get()) : nullptr;
}

/// The encoder that the render pass of that index draws with in this frame.
mtl::RenderCommandEncoder* EncoderOf(const IDrawableView* view, MetalGraphicsDevice* device,
                                     std::uint32_t renderPassIndex) {
    // Callers know a render pass index, while the manager files encoders by view and render
    // target. The technique translates one into the other, so two render passes with the same
    // target share an encoder.
    const MetalEffectTechnique* technique = TechniqueOf(view);
    MetalRenderingManager* manager = device ? device->getRenderingManager() : nullptr;
    // The index is checked here, before `getRenderPass` is asked for it.
    if (!technique || !manager || renderPassIndex >= technique->getRenderPassCount()) {
        return nullptr;
    }
    return manager->getRenderCommandEncoder(
        view, technique->getRenderPass(renderPassIndex)->getRenderTargetIndex());
}

/// Clip-space x and y, then u and v, of the four corners of each screen layout.
constexpr std::array<std::array<float, 16>, 9> kQuadCorners = {{
    {-1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0, -1, 1, 0, 0},
    {-1, -1, 0, 0, 0, -1, 0.5f, 0, 0, 1, 0.5f, 1, -1, 1, 0, 1},
    {0, -1, 0.5f, 0, 1, -1, 1, 0, 1, 1, 1, 1, 0, 1, 0.5f, 1},
    {-1, 0, 0, 0.5f, 1, 0, 1, 0.5f, 1, 1, 1, 1, -1, 1, 0, 1},
    {-1, -1, 0, 0, 1, -1, 1, 0, 1, 0, 1, 0.5f, -1, 0, 0, 0.5f},
    {-1, 0, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 1, 0.5f, 1, -1, 1, 0, 1},
    {0, 0, 0.5f, 0.5f, 1, 0, 1, 0.5f, 1, 1, 1, 1, 0, 1, 0.5f, 1},
    {-1, -1, 0, 0, 0, -1, 0.5f, 0, 0, 0, 0.5f, 0.5f, -1, 0, 0, 0.5f},
    {0, -1, 0.5f, 0, 1, -1, 1, 0, 1, 0, 1, 0.5f, 0, 0, 0.5f, 0.5f},
}};

// Takes two floats per vertex, and the counts are in vertices: 12 floats make a buffer of 6,
// uploaded from vertex 0.
std::shared_ptr<buffer::IVertexBuffer> MakePositions(MetalGraphicsDevice& device,
                                                     std::span<const float> positions) {
    auto vertices = device.createVertexBuffer(buffer::VertexComponentPreset::GetP2(),
                                              BufferUsageType::StaticDraw,
                                              static_cast<std::uint32_t>(positions.size() / 2));
    vertices->uploadBytes(std::as_bytes(positions), 0,
                          static_cast<std::uint32_t>(positions.size() / 2));
    return vertices;
}

void SetPositions(mtl::RenderCommandEncoder& encoder, const buffer::IVertexBuffer& vertices) {
    // A buffer that is not a Metal one is passed over, and slot 0 of the encoder keeps what it
    // had.
    if (const auto* metal = dynamic_cast<const buffer::IMTLVertexBuffer*>(&vertices)) {
        encoder.setVertexBuffer(metal->getMtlBuffer(), 0, 0);
    }
}

}  // namespace

// Render passes

void MetalRenderPass::setDefaultClearValues(const mtl::ClearColor& color, std::uint32_t stencil,
                                            double depth) {
    // Read when the next descriptor is built; an encoder that is already open keeps the values it
    // began with.
    _clearColor = color;
    _clearStencil = stencil;
    _clearDepth = depth;
}

// Depth and stencil may be one and the same texture, as `_encoderFor` passes a combined one for
// both. The pass shares ownership of them until the next call replaces them.
void MetalRenderPass::setCurrentAttachments(mtl::TexturePtr color, mtl::TexturePtr depth,
                                            mtl::TexturePtr stencil) {
    _color = std::move(color);
    _depth = std::move(depth);
    _stencil = std::move(stencil);
}

// Builds the descriptor from the attachments and clear values set before, so
// `setCurrentAttachments` has to come first. All three attachments clear on load and store at the
// end; a caller that wants to keep earlier colour changes the load action in its copy.
mtl::RenderPassDescriptor MetalRenderPass::newRenderPassDescriptor() const {
    mtl::RenderPassDescriptor descriptor;
    descriptor.colorAttachments[0].texture = _color;
    descriptor.colorAttachments[0].clearColor = _clearColor;
    descriptor.colorAttachments[0].loadAction = mtl::LoadAction::Clear;
    descriptor.colorAttachments[0].storeAction = mtl::StoreAction::Store;
    descriptor.depthAttachment.texture = _depth;
    descriptor.depthAttachment.clearDepth = _clearDepth;
    descriptor.depthAttachment.loadAction = mtl::LoadAction::Clear;
    descriptor.depthAttachment.storeAction = mtl::StoreAction::Store;
    descriptor.stencilAttachment.texture = _stencil;
    descriptor.stencilAttachment.clearStencil = _clearStencil;
    descriptor.stencilAttachment.loadAction = mtl::LoadAction::Clear;
    descriptor.stencilAttachment.storeAction = mtl::StoreAction::Store;
    return descriptor;
}

// Passes

MetalPassBase::MetalPassBase(std::string name, const IDrawableView* view,
                             std::uint32_t renderPassIndex)
    : _renderPassIndex(renderPassIndex),
      _name(std::move(name)),
      _view(view),
      _device(MetalDeviceOf(view)) {}

MetalPassBase::~MetalPassBase() = default;

// Counts a renderable once for each layer that lists it, and caps the sum at the largest 32-bit
// signed value. The technique prepares an operation in its first loop only if this is above zero.
std::int32_t MetalPassBase::getRenderableCount() const {
    std::size_t count = 0;
    for (const LayerInfo& layer : _layers.get()) {
        count += _view->getCollectedRenderables(layer.name).size();
    }
    return static_cast<std::int32_t>(std::min<std::size_t>(count, INT32_MAX));
}

// Forgets which textures were bound last and nothing more: the pipeline, the uniform blocks and
// the layers stay.
void MetalPassBase::release() {
    for (Stage& stage : _stages) {
        stage.bound.clear();
    }
}

void MetalPassBase::setTexture(texture::TextureLayer layer,
                               std::shared_ptr<texture::ITexture> texture) {
    _textures[layer] = std::move(texture);
}

// Rebuilds both stages from the pipeline's parameter tables, stage 0 for vertex and stage 1 for
// fragment. The pipeline is read at once, so it must not be null. Blocks of the former pipeline
// are let go, and the new ones hold nothing until the next `prepareExecute`.
void MetalPassBase::setPipeline(std::shared_ptr<MetalPipeline> pipeline) {
    _pipeline = std::move(pipeline);
    for (int s = 0; s < 2; ++s) {
        Stage& stage = _stages[s];
        // Starting from an empty stage also drops the record of bound textures, whose argument
        // indices belong to the former pipeline.
        stage = {};
        MetalPipeline::Table& buffers =
            s == 0 ? _pipeline->getVertexParameters(mtl::ArgumentType::Buffer)
                   : _pipeline->getFragmentParameters(mtl::ArgumentType::Buffer);
        for (const auto& [index, info] : buffers) {
            // Other kinds of buffer get no block here, so `_bindUniformBuffers` leaves their
            // indices alone.
            if (info->kind != ParameterKind::Constant &&
                info->kind != ParameterKind::PerRenderable) {
                continue;
            }
            const bool perRenderable = info->kind == ParameterKind::PerRenderable;
            // A constant block has its storage from the start, one block for all draws. A
            // per-renderable one gets it from `resize`, when the number of renderables is known.
            // The type set here later tells `_bindUniformBuffers` whether the offset moves from
            // draw to draw.
            Block block{
                .index = index,
                .size = info->size,
                .buffer = std::make_shared<MetalUniformBuffer>(
                    _device, perRenderable ? UniformBlockType::OnDemand : UniformBlockType::Fixed,
                    info->size, 1),
                .elements = info->bufferStruct};
            (perRenderable ? stage.perRenderable : stage.constant).push_back(std::move(block));
        }
        MetalPipeline::Table& textures =
            s == 0 ? _pipeline->getVertexParameters(mtl::ArgumentType::Texture)
                   : _pipeline->getFragmentParameters(mtl::ArgumentType::Texture);
        for (const auto& [index, info] : textures) {
            // For a texture argument, the parameter type is the number of the texture layer that
            // feeds it.
            if (info->kind == ParameterKind::Texture) {
                stage.textures.push_back(
                    {index, static_cast<texture::TextureLayer>(info->parameterType)});
            }
        }
        // Puts the arguments in index order, whatever order the table gives, so textures are bound
        // by ascending index.
        std::ranges::sort(stage.textures, {}, &TextureArgument::index);
    }
    // Found once per pipeline, so that `prepareExecute` converts a screen point to a view position
    // only for shaders that use it. Constant blocks are not searched, since `_bindParameters` is
    // where the depth is read and it fills per-renderable blocks.
    _needsReferenceDepth = std::ranges::any_of(_stages, [](const Stage& stage) {
        return std::ranges::any_of(stage.perRenderable, [](const Block& block) {
            return std::ranges::any_of(block.elements, [](const StructElementInfo& element) {
                return element.parameterType == EffectParameterType::DecalRefZAndClipScale;
            });
        });
    });
}

// Searches the constant blocks before the per-renderable ones and answers null if neither has the
// index. The pointer leads into the stage's own list, so it is valid only until `setPipeline`
// rebuilds that list.
const std::shared_ptr<MetalUniformBuffer>* MetalPassBase::findUniformBuffer(
    bool fragment, std::uint32_t index) const {
    const Stage& stage = _stages[fragment ? 1 : 0];
    for (const auto* blocks : {&stage.constant, &stage.perRenderable}) {
        for (const Block& block : *blocks) {
            if (block.index == index) {
                return &block.buffer;
            }
        }
    }
    return nullptr;
}

// Order matters here: the reserved values and the reference depth must be ready before
// `_doPrepareExecute`, which uses them for the blocks of the renderables. Without a pipeline the
// layers are still sorted, but no block is written.
void MetalPassBase::prepareExecute() {
    for (Stage& stage : _stages) {
        // A new encoder starts with no textures. If the record of an earlier frame stayed,
        // `_bindTextures` would take a texture for bound and skip it, and the draw would go
        // without.
        stage.bound.clear();
    }
    _layers.sortIfNeeded();
    if (!_pipeline) {
        return;
    }
    // The values that are the same for every draw, once a frame.
    const base::toolkit::RectangleI viewport = _view->getViewportRectangle();
    // Made anew at each preparation, as it depends on the view and viewport of the moment. Its
    // presence also tells `_bindParameters` that a preparation has taken place.
    _reserved.emplace(*_view, viewport);
    if (_needsReferenceDepth) {
        // The point lies at half the viewport's width and its full height: (400, 600) for a
        // viewport of 800 by 600. Only the z of its view position is kept.
        _referenceDepth = _view
                              ->getViewPosition({static_cast<float>(viewport.width * 0.5f),
                                                 static_cast<float>(viewport.height)})
                              .z;
    }
    for (Stage& stage : _stages) {
        for (Block& block : stage.constant) {
            for (const StructElementInfo& element : block.elements) {
                const auto type = static_cast<std::uint32_t>(element.parameterType);
                // Types below 7 get no value from this loop, and the same bound holds in
                // `_bindParameters`. Their bytes in the block are left as they are.
                if (type < 7) {
                    continue;
                }
                ParameterValue value;
                // The view answers for its own parameters; anything else must be a reserved value
                // that needs no model transform. An element that neither can supply is skipped
                // without a log entry.
                if (GetParameterSource(element.parameterType) == ParameterSource::View) {
                    value.set(_view->getEffectParameter(
                        static_cast<ViewEffectParameterType>(element.parameterType)));
                } else if (!_reserved->tryGetViewValue(element.parameterType, value)) {
                    continue;
                }
                // A constant buffer has a single block, so the element's offset is also its offset
                // in the buffer.
                block.buffer->update(static_cast<std::uint32_t>(element.offset), value.size(),
                                     value.data());
            }
        }
    }
    _doPrepareExecute();
}

// Has to run before `_bindParameters`: a write past the blocks is refused, so without room the
// values of the later renderables would be missing.
void MetalPassBase::_resizePerRenderable(std::uint32_t count) {
    for (Stage& stage : _stages) {
        for (Block& block : stage.perRenderable) {
            block.buffer->resize(count);
        }
    }
}

// Writes one renderable's values into block `index` of each per-renderable buffer, in both stages.
// Drawing must use the same index, or the renderable would be drawn with another one's values.
// Does nothing until `prepareExecute` has set up the reserved values.
void MetalPassBase::_bindParameters(const IRenderable& renderable, std::uint32_t index) {
    if (!_reserved) {
        return;
    }
    // Fetched once for each renderable and then used for all the elements that depend on it.
    _modelTransform = renderable.getModelTransform();
    for (Stage& stage : _stages) {
        for (Block& block : stage.perRenderable) {
            for (const StructElementInfo& element : block.elements) {
                const EffectParameterType type = element.parameterType;
                if (static_cast<std::uint32_t>(type) < 7) {
                    continue;
                }
                // Blocks lie one after another: with a block size of 256, the element at offset 64
                // of renderable 3 is written at 3 * 256 + 64 = 832. The multiplication is done in
                // 64 bits.
                const std::uint64_t at = std::uint64_t{block.size} * index + element.offset;
                ParameterValue value;
                const ParameterSource source = GetParameterSource(type);
                // Tested ahead of the source, so this type takes the depth worked out in
                // `prepareExecute` whatever `GetParameterSource` says. The depth is taken relative
                // to the reference centre, with the subtraction done before the narrowing to
                // float.
                if (type == EffectParameterType::DecalRefZAndClipScale) {
                    value.set(math::Vector4f(
                        static_cast<float>(_referenceDepth - _view->getReferenceCenter().z),
                        static_cast<float>(kClipScale), 0, 0));
                } else if (source == ParameterSource::Reserved) {
                    // Values that depend on the model transform are tried first, then those that
                    // are the same for the whole view. Constant blocks have only the second
                    // choice, as they belong to no renderable.
                    if (!_reserved->tryGetModelValue(type, _modelTransform, value) &&
                        !_reserved->tryGetViewValue(type, value)) {
                        // Logged once, since the same gap would come up again for each renderable
                        // and frame. The element is skipped, so its bytes in the block stay as
                        // they were.
                        common::logErrorOnce("reserved param value is empty");
                        continue;
                    }
                } else if (source == ParameterSource::View) {
                    value.set(
                        _view->getEffectParameter(static_cast<ViewEffectParameterType>(type)));
                } else if (!renderable.tryGetParameter(type, value)) {
                    // Parameters of any other source come from the renderable itself. The message
                    // names view, parameter and pass, which is what is needed to find the mesh
                    // that lacks the value.
                    common::logErrorOnce(_view->getName() + " view, invalid renderable param: " +
                                         GetParameterName(type) + "    pass: " + _name);
                    continue;
                }
                block.buffer->update(static_cast<std::uint32_t>(at), value.size(), value.data());
            }
        }
    }
}

// Binds what the shader asks for, not all that the material has: the stage's arguments lead, and
// the material is searched for each argument's layer. Without a material nothing is bound.
void MetalPassBase::_bindTextures(mtl::RenderCommandEncoder& encoder,
                                  const IRenderable& renderable) {
    const material::IMaterial* material = renderable.getMaterial().get();
    if (!material) {
        return;
    }
    const auto& textures = material->getTextures();
    for (int s = 0; s < 2; ++s) {
        Stage& stage = _stages[s];
        for (const TextureArgument& argument : stage.textures) {
            const auto* found = textures.find(argument.layer);
            // A layer that the material does not have leaves the argument untouched, without
            // falling back to the default texture.
            if (!found) {
                continue;
            }
            const auto* texture = dynamic_cast<const texture::MetalTexture2D*>(found->get());
            // The layer is there, but its texture is of another type or has no Metal texture at
            // present. The device's default texture stands in, so that the draw still has
            // something to sample.
            if (!texture || !texture->getMtlTexture()) {
                texture = dynamic_cast<const texture::MetalTexture2D*>(
                    _device->getDefaultTexture().get());
            }
            if (!texture) {
                continue;
            }
            // The first use of an index adds a null entry, which differs from a real texture and
            // so leads to a bind. Later renderables with the same texture skip the encoder calls.
            // The entry is only compared, never followed, and it owns nothing.
            const platform::metal::Texture*& bound = stage.bound[argument.index];
            if (bound == texture->getMtlTexture().get()) {
                continue;
            }
            bound = texture->getMtlTexture().get();
            // Vertex and fragment stages have separate argument tables in Metal, hence a record
            // for each stage. The sampler is set together with the texture and so changes only
            // when the texture does.
            if (s == 0) {
                encoder.setVertexTexture(texture->getMtlTexture(), argument.index);
                encoder.setVertexSamplerState(texture->getSamplerState(), argument.index);
            } else {
                encoder.setFragmentTexture(texture->getMtlTexture(), argument.index);
                encoder.setFragmentSamplerState(texture->getSamplerState(), argument.index);
            }
        }
    }
}

// Binds the renderable's vertices and the pipeline state that fits their layout. False means that
// the buffer is not a Metal one or that no state exists for the layout; `MetalScreenPass` then
// leaves the renderable out.
bool MetalPassBase::_bindVertexAttributes(mtl::RenderCommandEncoder& encoder,
                                          const IRenderable& renderable) {
    const auto& positions = renderable.getVertexBuffer(buffer::VertexSemantic::Position);
    auto* vertices = dynamic_cast<buffer::IMTLVertexBuffer*>(positions.get());
    if (!vertices) {
        return false;
    }
    // Brings the current slot's copy up to date. It has to come before `getMtlBuffer` below, or a
    // stream buffer could be drawn with the content of an earlier frame.
    vertices->makeSync();
    if (_pipeline && vertices->getVertexComponent()) {
        // One pass may draw meshes of several layouts, as models come in three.
        const auto& state = _pipeline->getRenderPipelineState(*vertices->getVertexComponent());
        if (!state) {
            return false;
        }
        // Compares with the encoder's own state, so a run of meshes with one layout sets it once.
        // The technique has already set a state before the pass, which this replaces if the layout
        // needs another.
        if (encoder.renderPipelineState() != state) {
            encoder.setRenderPipelineState(state);
        }
    }
    // Vertices go to buffer index 0, while uniform blocks go to the indices that the shader's
    // table gives them.
    encoder.setVertexBuffer(vertices->getMtlBuffer(), 0, 0);
    return true;
}

// The first draw binds all the blocks of both stages; later draws move only the offsets of the
// per-renderable ones. With blocks of 256 bytes, index 2 reads from offset 512. Constant blocks
// stay bound at 0.
void MetalPassBase::_bindUniformBuffers(mtl::RenderCommandEncoder& encoder, std::uint32_t index,
                                        bool first) {
    for (int s = 0; s < 2; ++s) {
        for (const auto* blocks : {&_stages[s].constant, &_stages[s].perRenderable}) {
            for (const Block& block : *blocks) {
                // Both lists go through the same loop, so the buffer's type tells which kind a
                // block is.
                const bool perRenderable = block.buffer->getType() == UniformBlockType::OnDemand;
                const std::uint64_t offset = perRenderable ? std::uint64_t{block.size} * index : 0;
                if (first && s == 0) {
                    encoder.setVertexBuffer(block.buffer->getBuffer(), offset, block.index);
                } else if (first) {
                    encoder.setFragmentBuffer(block.buffer->getBuffer(), offset, block.index);
                } else if (perRenderable && s == 0) {
                    // Metal can move an offset only where a buffer is already bound, so a call
                    // with `first` set must have come before on this encoder.
                    encoder.setVertexBufferOffset(offset, block.index);
                } else if (perRenderable) {
                    encoder.setFragmentBufferOffset(offset, block.index);
                }
            }
        }
    }
}

// Looked up at each call and not stored, because an encoder lasts no longer than its frame's
// render pass.
mtl::RenderCommandEncoder* MetalPassBase::_encoder() const {
    return EncoderOf(_view, _device, _renderPassIndex);
}

// Numbers the renderables across the layers in their sorted order: layers with 2 and 3 of them
// give 0, 1 and then 2, 3, 4. Preparing and drawing both go through here, which keeps each
// renderable on its own block. The layers and the collected lists must therefore not change
// between the two.
template <class Visit>
void MetalScreenPass::_forEachRenderable(Visit visit) const {
    std::uint32_t index = 0;
    for (const LayerInfo& layer : _layers.get()) {
        for (const auto& renderable : _view->getCollectedRenderables(layer.name)) {
            visit(*renderable, index++);
        }
    }
}

// Goes over the renderables twice: once to count them, so that the buffers get their full size,
// and once to write the blocks. The count includes those that `_doExecute` later skips, since they
// use up a number too.
void MetalScreenPass::_doPrepareExecute() {
    std::uint32_t count = 0;
    _forEachRenderable([&count](const IRenderable&, std::uint32_t) { ++count; });
    _resizePerRenderable(count);
    _forEachRenderable([this](const IRenderable& renderable, std::uint32_t index) {
        _bindParameters(renderable, index);
    });
}

// Draws what was prepared and answers the number of draws issued, which can be lower than the
// number of renderables. Without an encoder or a valid pipeline it is 0.
std::int32_t MetalScreenPass::_doExecute() {
    mtl::RenderCommandEncoder* encoder = _encoder();
    if (!encoder || !_pipeline || !_pipeline->isValid()) {
        return 0;
    }
    const auto primitive = static_cast<mtl::PrimitiveType>(_pipeline->getPrimitiveType());
    std::int32_t drawn = 0;
    _forEachRenderable([&](const IRenderable& renderable, std::uint32_t index) {
        auto* indices = dynamic_cast<buffer::IMTLIndexBuffer*>(renderable.getIndexBuffer().get());
        // Returning here skips one renderable, not the pass. Its number is used up all the same,
        // so those after it still find their blocks.
        if (!indices || !indices->getMtlBuffer()) {
            return;
        }
        // As with the vertices, the current slot's copy must be up to date before the draw below
        // takes the buffer.
        indices->makeSync();
        // Blocks are bound at the first renderable that draws; later ones only move the offset.
        if (!_bindVertexAttributes(*encoder, renderable)) {
            return;
        }
        // The block is chosen by `index` and not by `drawn`. If renderable 0 was skipped,
        // renderable 1 is the first to draw: it binds the buffers, but at the offset of block 1.
        _bindUniformBuffers(*encoder, index, drawn == 0);
        _bindTextures(*encoder, renderable);
        // Metal wants the start of the indices in bytes: an index offset of 6 with elements of 2
        // bytes gives 12. Indices are read as 16-bit whatever the element size.
        encoder->drawIndexedPrimitives(
            primitive, renderable.getIndexLength(), mtl::IndexType::UInt16,
            *indices->getMtlBuffer(),
            std::uint64_t{renderable.getIndexOffset()} * indices->getElementSize());
        ++drawn;
    });
    return drawn;
}

// Builds the quad once, as four corners and two triangles for the chosen part of the screen. The
// device is used at once, so the view must already have a Metal one.
MetalScreenQuadPass::MetalScreenQuadPass(std::string name, const IDrawableView* view,
                                         ScreenLayout layout, std::uint32_t renderPassIndex)
    : MetalPassBase(std::move(name), view, renderPassIndex), _layout(layout) {
    // The table has nine rows, so a layout above 8 takes the last one instead of reading past the
    // end.
    const auto which = std::min<std::size_t>(static_cast<std::size_t>(layout), 8);
    const std::array<float, 16>& corners = kQuadCorners[which];
    std::array<float, 20> vertices{};
    // Spreads four floats per corner over five, with a z of 0 between position and texture
    // coordinates. Corner 1 of row 0 is 1, -1, 1, 1 in the table and becomes 1, -1, 0, 1, 1 at
    // places 5 to 9.
    for (std::size_t i = 0; i < 4; ++i) {
        vertices[i * 5 + 0] = corners[i * 4 + 0];
        vertices[i * 5 + 1] = corners[i * 4 + 1];
        vertices[i * 5 + 2] = 0;
        vertices[i * 5 + 3] = corners[i * 4 + 2];
        vertices[i * 5 + 4] = corners[i * 4 + 3];
    }
    auto vertexBuffer = _device->createVertexBuffer(buffer::VertexComponentPreset::GetPT(),
                                                    BufferUsageType::StaticDraw, 4);
    vertexBuffer->uploadBytes(std::as_bytes(std::span(vertices)), 0, 4);
    // The triangles 0-1-2 and 0-2-3 share the diagonal from corner 0 to corner 2, which relies on
    // the table listing the corners in order around the quad.
    constexpr std::array<std::uint16_t, 6> kIndices = {0, 1, 2, 0, 2, 3};
    auto indexBuffer = _device->createIndexBuffer(DataType::UInt16, BufferUsageType::StaticDraw, 6);
    indexBuffer->uploadElements(kIndices);
    // The corners are already in clip space, so the model transform is the identity.
    _quad = std::make_shared<renderable::RenderableCustomMesh>(
        std::make_shared<math::Matrix4d>(math::Matrix4d::Identity()), std::move(vertexBuffer),
        std::move(indexBuffer));
}

// Resets the material before the quad is dropped. A null quad then marks the pass as released:
// preparing and executing do nothing from there on, and a second call returns at once.
void MetalScreenQuadPass::release() {
    if (!_quad) {
        return;
    }
    MetalPassBase::release();
    if (const auto& material = _quad->getMaterial()) {
        material->reset();
    }
    _quad.reset();
}

void MetalScreenQuadPass::_doPrepareExecute() {
    if (!_quad) {
        return;
    }
    // The texture of target 1 as it is now: it is remade at every resize.
    if (const auto& material = _quad->getMaterial()) {
        // Stored under the `Screen` layer, where `_bindTextures` looks for it if the shader has an
        // argument of that layer. This must happen before the draw, as binding reads the
        // material's textures.
        material->replaceTexture(texture::TextureLayer::Screen,
                                 _device->getRenderTargetTexture(*_view, 1));
    }
    // One quad means one block, written and drawn with index 0.
    _resizePerRenderable(1);
    _bindParameters(*_quad, 0);
    // Tells `_doExecute` that this frame's blocks are written. If `prepareExecute` stops for want
    // of a pipeline, this line is not reached.
    _prepared = true;
}

std::int32_t MetalScreenQuadPass::_doExecute() {
    if (!_quad) {
        return 0;
    }
    // Also in a frame whose layers collected nothing, so that it never draws stale blocks.
    if (!std::exchange(_prepared, false)) {
        prepareExecute();
        // The call above sets the flag again. Left set, it would make the next frame skip its own
        // preparation.
        _prepared = false;
    }
    mtl::RenderCommandEncoder* encoder = _encoder();
    auto* indices = dynamic_cast<buffer::IMTLIndexBuffer*>(_quad->getIndexBuffer().get());
    if (!encoder || !indices || !_pipeline || !_pipeline->isValid()) {
        return 0;
    }
    // A single draw, so it is always the first and binds the whole buffers.
    _bindUniformBuffers(*encoder, 0, true);
    indices->makeSync();
    _bindVertexAttributes(*encoder, *_quad);
    _bindTextures(*encoder, *_quad);
    // The quad's indices are a plain triangle list, so the primitive type is fixed here and not
    // taken from the pipeline as in `MetalScreenPass`.
    encoder->drawIndexedPrimitives(
        mtl::PrimitiveType::Triangle, _quad->getIndexLength(), mtl::IndexType::UInt16,
        *indices->getMtlBuffer(),
        std::uint64_t{_quad->getIndexOffset()} * indices->getElementSize());
    return 1;
}

// The technique

MetalEffectTechnique::MetalEffectTechnique(MetalGraphicsDevice* device) : _device(device) {}

MetalEffectTechnique::~MetalEffectTechnique() {
    // The class name is spelled out because a destructor runs no override of a derived class; this
    // release covers what this class and its base hold.
    MetalEffectTechnique::release();
}

// Only marks the order as out of date. Sorting waits for the next `render`, so adding several
// operations costs one sort.
void MetalEffectTechnique::addPass(std::shared_ptr<IEffectPass> pass,
                                   std::uint32_t renderPassIndex) {
    getRenderPass(renderPassIndex)->addPass(std::move(pass));
    needSorting();
}

void MetalEffectTechnique::addCommand(std::shared_ptr<IGraphicsCommand> command,
                                      std::uint32_t renderPassIndex) {
    getRenderPass(renderPassIndex)->addCommand(std::move(command));
    needSorting();
}

// Makes the command that `renderEmpty` draws, with a pipeline of its own. It is kept apart from
// the operations of the render passes, so `render` does not come across it through them. Throws
// `std::logic_error` if the shader source is absent or empty.
void MetalEffectTechnique::addClearCommand(const IDrawableView* view) {
    const auto& assets = view->getAssetManager();
    const auto source = assets ? assets->getStringResource(kClearColorShader, true) : nullptr;
    // The first render pass that draws on target 0 gives the colour; white is used if there is
    // none.
    mtl::ClearColor clear{1, 1, 1, 1};
    for (const auto& renderPass : _renderPasses) {
        if (renderPass->getRenderTargetIndex() == 0) {
            clear = renderPass->getClearColor();
            break;
        }
    }
    const image::Color color(static_cast<float>(clear.red), static_cast<float>(clear.green),
                             static_cast<float>(clear.blue), static_cast<float>(clear.alpha));
    auto command = std::make_shared<MetalClearColorBufferCommand>(*view, 0, color, 0);
    _clearCommand = command;
    // Without an asset manager the source is null and ends up here too. The command is already
    // stored by then but has no pipeline, so a later `renderEmpty` draws nothing with it.
    if (!source || source->empty()) {
        throw std::logic_error("clear color shader not found");
    }
    const auto library = std::make_shared<MetalShaderLibrary>(_device->getDevice(), *source,
                                                              _device->getInfo().renderer.fastMath);
    auto pipeline = std::make_shared<MetalPipeline>(_device->getDevice(), library);
    pipeline->setRasterizeOptions(
        {.winding = 1, .cullMode = 0, .depthClipMode = 0, .fillMode = 0, .primitiveType = 4});
    // Metal requires the pixel formats of a pipeline to match the attachments it draws on. They
    // are therefore read from the view's target 0 where it exists, with fixed values for when
    // there is no manager or no depth texture yet.
    const MetalRenderingManager* manager = _device->getRenderingManager();
    const auto target = manager ? manager->findRenderTarget(view, 0) : nullptr;
    const auto depth = target ? target->getMTLDepthStencilTexture() : nullptr;
    pipeline->setDepthStencilOptions(
        {.pixelFormat = depth ? static_cast<std::uint64_t>(depth->pixelFormat()) : 260,
         .stencilReference = 1,
         .depthWrite = true,
         .depthCompare = 7,
         .stencilReadMask = 0xFF,
         .stencilWriteMask = 0xFF,
         .stencilCompare = 7});
    pipeline->setColorAttachmentOptions({.pixelFormat = manager ? manager->getLayerFormat() : 80});
    // All options must be set before this, as the pipeline is made from them.
    pipeline->makePipeline();
    command->setPipeline(std::move(pipeline));
}

// Cuts the view's rectangle to the surface, because Metal does not accept a scissor rectangle that
// reaches beyond the render target. On a surface 800 wide, x = 700 with width 200 would end at
// 900, so the width becomes 100. An x beyond the surface gives x = 800 and width 0.
mtl::ScissorRect MetalEffectTechnique::getViewportArea() const {
    const base::toolkit::SizeU size = _device->getViewSize();
    // Signed 64-bit values let negative origins be compared properly and keep `x + width` from
    // overflowing.
    const auto W = static_cast<std::int64_t>(size.width);
    const auto H = static_cast<std::int64_t>(size.height);
    const base::toolkit::RectangleI r = _view->getViewportRectangle();
    std::int64_t x = std::min<std::int64_t>(r.x, W), y = std::min<std::int64_t>(r.y, H);
    x = x > 0 ? x : 0;
    y = y > 0 ? y : 0;
    std::int64_t width = std::max<std::int64_t>(r.width, 0);
    std::int64_t height = std::max<std::int64_t>(r.height, 0);
    if (x + width > W) {
        width = W - x;
    }
    if (y + height > H) {
        height = H - y;
    }
    return {static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y),
            static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)};
}

bool MetalEffectTechnique::_beginFrame(MetalRenderingManager& manager) {
    // The flag lies in the manager, which the views share: the first view of a frame acquires the
    // drawable and clears it, and the next ones go on with the same drawable. The event wait is
    // encoded on each call.
    if (manager.needDrawable()) {
        manager.acquireNextDrawable();
        manager.setNeedDrawable(false);
    }
    manager.encodeEventWait();
    return true;
}

// Answers the open encoder of the render pass's target, or begins one. Null means that the view
// has no such target or that no encoder could be made, and `render` then skips the render pass.
mtl::RenderCommandEncoder* MetalEffectTechnique::_encoderFor(MetalRenderingManager& manager,
                                                             MetalRenderPass& renderPass,
                                                             bool clear) {
    const std::uint32_t t = renderPass.getRenderTargetIndex();
    // Render passes on the same target continue in one encoder. Load actions apply when an encoder
    // begins, so `clear` has no effect on this path.
    if (mtl::RenderCommandEncoder* encoder = manager.getRenderCommandEncoder(_view, t)) {
        return encoder;
    }
    const auto target = manager.findRenderTarget(_view, t);
    if (!target) {
        common::logErrorOnce(_view->getName() + " view has no render target " + std::to_string(t));
        return nullptr;
    }
    const std::uint32_t s = manager.getCurrentSwapchainIndex();
    // A target with one texture always uses it; others take turns with the swapchain: index 4 with
    // 3 textures picks texture 1. The `max` keeps the modulo from dividing by zero.
    const auto color = target->getMTLColorTexture(
        target->getTargetCount() == 1 ? 0 : s % std::max(target->getTargetCount(), 1u));
    const auto depth = target->getMTLDepthStencilTexture();
    renderPass.setCurrentAttachments(color, depth, depth);
    mtl::RenderPassDescriptor descriptor = renderPass.newRenderPassDescriptor();
    // Only the surface keeps what earlier views drew; a view's own targets start afresh.
    if (!clear && t == 0) {
        // Only colour is loaded. Depth and stencil are cleared for every encoder begun here, so
        // depth left by an earlier encoder does not hide this view's content.
        descriptor.colorAttachments[0].loadAction = mtl::LoadAction::Load;
    }
    manager.makeNewRenderCommandEncoder(_view, t, descriptor);
    return manager.getRenderCommandEncoder(_view, t);
}

// Runs the render passes in their sorted order. Without render passes, a manager or a view it
// returns before a drawable is acquired.
void MetalEffectTechnique::render(bool clear) {
    MetalRenderingManager* manager = _device->getRenderingManager();
    if (_renderPasses.empty() || !manager || !_view) {
        return;
    }
    // Comes before the loop, so that the frame has its drawable when `_encoderFor` asks for the
    // textures of the targets.
    _beginFrame(*manager);
    _sortIfNeeded();
    const mtl::ScissorRect area = getViewportArea();
    for (const auto& renderPass : _renderPasses) {
        if (!_encoderFor(*manager, *renderPass, clear)) {
            continue;
        }
        // Works on a copy, so an operation that adds to or removes from the render pass while
        // running does not upset the loops. The member vector keeps its capacity from frame to
        // frame.
        _operations.assign(renderPass->getOperations().begin(), renderPass->getOperations().end());
        // Everything is prepared before anything is executed. A pass without renderables is left
        // out here; a screen quad pass makes up for that in its own `_doExecute`.
        for (const auto& operation : _operations) {
            if (operation->getRenderableCount() > 0) {
                operation->prepareExecute();
            }
        }
        for (const auto& operation : _operations) {
            // Asked for again before each operation, so that one which ends or replaces the
            // encoder does not leave the next one drawing on a stale pointer.
            mtl::RenderCommandEncoder* encoder =
                manager->getRenderCommandEncoder(_view, renderPass->getRenderTargetIndex());
            if (!encoder) {
                break;
            }
            // Encoder state carries over from one operation to the next, so viewport and scissor
            // are set again each time. Depth runs from 0 to 1.
            encoder->setViewport({static_cast<double>(area.x), static_cast<double>(area.y),
                                  static_cast<double>(area.width), static_cast<double>(area.height),
                                  0, 1});
            encoder->setScissorRect(area);
            // Commands bring their own pipeline and get neither pipeline state nor depth bias
            // here. An operation that is neither a command nor a `MetalPassBase` is passed over.
            if (operation->isCommand()) {
                operation->execute();
            } else if (auto* pass = dynamic_cast<MetalPassBase*>(operation.get())) {
                if (pass->getPipeline()) {
                    pass->getPipeline()->setRenderPipelineState(*encoder);
                }
                // Read before each pass, so an offset command that ran earlier in the order takes
                // effect here. The manager gives factor before units, while Metal takes the
                // constant bias first and the slope scale second, hence the swap.
                const auto [factor, units] = manager->getDepthBias();
                encoder->setDepthBias(units, factor, 0);
                pass->execute();
            }
        }
        // Lets go of the copied operations, so the technique does not keep a removed one alive
        // until the next frame.
        _operations.clear();
    }
}

// Handles the surface, target 0, for a view with nothing to draw. It needs no render pass, so it
// describes the attachments itself and also works while `_renderPasses` is empty.
void MetalEffectTechnique::renderEmpty(bool clear) {
    MetalRenderingManager* manager = _device->getRenderingManager();
    if (!manager || !_view) {
        return;
    }
    _beginFrame(*manager);
    const auto target = manager->findRenderTarget(_view, 0);
    if (!target) {
        return;
    }
    // An encoder that is already open is used as it stands; the load actions below matter only for
    // a new one.
    if (!manager->getRenderCommandEncoder(_view, 0)) {
        const std::uint32_t s = manager->getCurrentSwapchainIndex();
        const auto depth = target->getMTLDepthStencilTexture();
        mtl::RenderPassDescriptor descriptor;
        descriptor.colorAttachments[0].texture =
            target->getMTLColorTexture(target->getTargetCount() == 1 ? 0 : s);
        descriptor.colorAttachments[0].clearColor = {1, 1, 1, 1};
        descriptor.colorAttachments[0].loadAction =
            clear ? mtl::LoadAction::Clear : mtl::LoadAction::Load;
        descriptor.colorAttachments[0].storeAction = mtl::StoreAction::Store;
        // Depth and stencil are cleared to 1 and 0 whether or not `clear` asks for the colour.
        descriptor.depthAttachment = {{depth, mtl::LoadAction::Clear, mtl::StoreAction::Store},
                                      1.0};
        descriptor.stencilAttachment = {{depth, mtl::LoadAction::Clear, mtl::StoreAction::Store},
                                        0};
        manager->makeNewRenderCommandEncoder(_view, 0, descriptor);
    }
    mtl::RenderCommandEncoder* encoder = manager->getRenderCommandEncoder(_view, 0);
    if (!encoder) {
        return;
    }
    const mtl::ScissorRect area = getViewportArea();
    encoder->setViewport({static_cast<double>(area.x), static_cast<double>(area.y),
                          static_cast<double>(area.width), static_cast<double>(area.height), 0, 1});
    // A load action covers the whole attachment, whereas the draw below is held to this view's
    // rectangle by the scissor, so the areas of other views keep their colour.
    encoder->setScissorRect(area);
    // The surface's own encoder, whichever render pass the command names.
    if (auto* command = dynamic_cast<MetalClearColorBufferCommand*>(_clearCommand.get())) {
        command->executeOn(*encoder);
    }
}

void MetalEffectTechnique::release() {
    EffectTechniqueBase::release();
    _renderPasses.clear();
}

// Commands

MetalCommandBase::MetalCommandBase(const IDrawableView& view, std::string name,
                                   std::uint32_t renderPassIndex)
    : GraphicsCommandBase(view, std::move(name)),
      _renderPassIndex(renderPassIndex),
      _device(MetalDeviceOf(&view)) {}

mtl::RenderCommandEncoder* MetalCommandBase::_encoder() const {
    return EncoderOf(&_view, _device, _renderPassIndex);
}

// Null without a Metal device, so callers have one pointer to test.
MetalRenderingManager* MetalCommandBase::_manager() const {
    return _device ? _device->getRenderingManager() : nullptr;
}

// Makes its buffers only if the device has a rendering manager. Without them `executeOn` returns
// before it draws.
MetalClearColorBufferCommand::MetalClearColorBufferCommand(const IDrawableView& view,
                                                           std::uint32_t attachmentIndex,
                                                           image::Color color,
                                                           std::uint32_t renderPassIndex)
    : MetalCommandBase(view, "clear_color", renderPassIndex),
      _attachmentIndex(attachmentIndex),
      _color(color) {
    if (_device && _device->getRenderingManager()) {
        // 16 bytes hold the four floats of one colour.
        _uniforms = std::make_shared<MetalUniformBuffer>(_device, UniformBlockType::Fixed, 16, 1);
        // Six corners for two separate triangles: the first covers the lower left half of clip
        // space, the second the upper right half.
        constexpr float kPositions[] = {-1, -1, 1, -1, -1, 1, 1, 1, -1, 1, 1, -1};
        _vertices = MakePositions(*_device, kPositions);
    }
}

// The clone gets buffers of its own through the constructor. The pipeline is not handed over, so
// the clone needs `setPipeline` before it draws.
std::shared_ptr<base::object::IObject> MetalClearColorBufferCommand::memberwiseClone() const {
    return std::make_shared<MetalClearColorBufferCommand>(_view, _attachmentIndex, _color,
                                                          _renderPassIndex);
}

// Changes only the stored colour; the next `executeOn` writes it to the uniform buffer.
void MetalClearColorBufferCommand::setClearColor(const mtl::ClearColor& color) {
    _color = image::Color(static_cast<float>(color.red), static_cast<float>(color.green),
                          static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

// Answers 0 also after drawing, so a clear adds nothing to a count of drawn renderables.
std::int32_t MetalClearColorBufferCommand::execute() {
    if (mtl::RenderCommandEncoder* encoder = _encoder()) {
        executeOn(*encoder);
    }
    return 0;
}

// Takes the encoder from the caller, so `renderEmpty` can draw on the surface's encoder whichever
// render pass index the command has.
void MetalClearColorBufferCommand::executeOn(mtl::RenderCommandEncoder& encoder) {
    if (!_pipeline || !_pipeline->isValid() || !_vertices || !_uniforms) {
        return;
    }
    _pipeline->setRenderPipelineState(encoder);
    SetPositions(encoder, *_vertices);
    // The shader gets the channels as floats from 0 to 1: a channel of 51 becomes 0.2.
    const float rgba[] = {_color.getRed() / 255.0f, _color.getGreen() / 255.0f,
                          _color.getBlue() / 255.0f, _color.getAlpha() / 255.0f};
    _uniforms->update(0, sizeof(rgba), rgba);
    // Taken at each execution, because the uniform buffer has one platform buffer per frame slot
    // and `getBuffer` answers the current one.
    encoder.setFragmentBuffer(_uniforms->getBuffer(), 0, 0);
    encoder.drawPrimitives(mtl::PrimitiveType::Triangle, 0, 6);
}

MetalClearDepthBufferCommand::MetalClearDepthBufferCommand(const IDrawableView& view, double depth,
                                                           std::uint32_t renderPassIndex)
    : MetalCommandBase(view, "clear_depth", renderPassIndex), _depth(depth) {
    if (_device && _device->getRenderingManager()) {
        _uniforms = std::make_shared<MetalUniformBuffer>(_device, UniformBlockType::Fixed, 16, 1);
        // Four corners in strip order: the triangles are 0-1-2 and 1-2-3, which fits the
        // `TriangleStrip` draw of 4 vertices in `execute`.
        constexpr float kPositions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        _vertices = MakePositions(*_device, kPositions);
    }
}

std::shared_ptr<base::object::IObject> MetalClearDepthBufferCommand::memberwiseClone() const {
    return std::make_shared<MetalClearDepthBufferCommand>(_view, _depth, _renderPassIndex);
}

std::int32_t MetalClearDepthBufferCommand::execute() {
    mtl::RenderCommandEncoder* encoder = _encoder();
    if (!encoder || !_pipeline || !_pipeline->isValid() || !_vertices || !_uniforms) {
        return 0;
    }
    // The depth goes in the first float; the zeros fill the block to its 16 bytes.
    const float values[] = {static_cast<float>(_depth), 0, 0, 0};
    _uniforms->update(0, sizeof(values), values);
    _pipeline->setRenderPipelineState(*encoder);
    SetPositions(*encoder, *_vertices);
    encoder->setFragmentBuffer(_uniforms->getBuffer(), 0, 0);
    encoder->drawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    return 0;
}

MetalClearStencilBufferCommand::MetalClearStencilBufferCommand(const IDrawableView& view,
                                                               std::uint32_t stencil,
                                                               std::uint32_t renderPassIndex)
    : MetalCommandBase(view, "clear_stencil", renderPassIndex), _stencil(stencil) {
    // Positions are all this command prepares, so its `execute` tests for no uniform buffer.
    if (_device && _device->getRenderingManager()) {
        constexpr float kPositions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        _vertices = MakePositions(*_device, kPositions);
    }
}

std::shared_ptr<base::object::IObject> MetalClearStencilBufferCommand::memberwiseClone() const {
    return std::make_shared<MetalClearStencilBufferCommand>(_view, _stencil, _renderPassIndex);
}

std::int32_t MetalClearStencilBufferCommand::execute() {
    mtl::RenderCommandEncoder* encoder = _encoder();
    if (!encoder || !_pipeline || !_pipeline->isValid() || !_vertices) {
        return 0;
    }
    _pipeline->setRenderPipelineState(*encoder);
    // Must follow the same strip order as the depth command, since both draw 4 vertices as a
    // `TriangleStrip`.
    SetPositions(*encoder, *_vertices);
    encoder->drawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    return 0;
}

MetalClearDepthStencilBufferCommand::MetalClearDepthStencilBufferCommand(
    const IDrawableView& view, double depth, std::uint32_t stencil, std::uint32_t renderPassIndex)
    : MetalCommandBase(view, "clear_depth_stencil", renderPassIndex),
      _depth(depth),
      _stencil(stencil) {}

std::shared_ptr<base::object::IObject> MetalClearDepthStencilBufferCommand::memberwiseClone()
    const {
    return std::make_shared<MetalClearDepthStencilBufferCommand>(_view, _depth, _stencil,
                                                                 _renderPassIndex);
}

MetalPolygonOffsetCommand::MetalPolygonOffsetCommand(const IDrawableView& view, float factor,
                                                     float units, std::uint32_t renderPassIndex)
    : MetalCommandBase(view, "polygon_offset", renderPassIndex), _factor(factor), _units(units) {}

std::shared_ptr<base::object::IObject> MetalPolygonOffsetCommand::memberwiseClone() const {
    return std::make_shared<MetalPolygonOffsetCommand>(_view, _factor, _units, _renderPassIndex);
}

// Draws nothing and needs no encoder: it leaves the values with the manager, where `render` reads
// them before each pass. It therefore acts on the passes that come after it in the order, not on
// those before.
std::int32_t MetalPolygonOffsetCommand::execute() {
    if (MetalRenderingManager* manager = _manager()) {
        manager->setDepthBias(_factor, _units);
    }
    return 0;
}

}  // namespace orvex::graphics::effect

namespace orvex::graphics::factory {

using namespace effect;

// The view must belong to a Metal device, since the technique uses the device without a test when
// it renders.
std::shared_ptr<IEffectTechnique> MetalEffectFactory::CreateEffectTechnique(
    const IDrawableView& view) {
    return std::make_shared<MetalEffectTechnique>(MetalDeviceOf(&view));
}

// The factory functions take the render pass index right after the view, while the constructors
// take it last. Both are plain integers next to others, so a swapped pair would still compile.
MetalEffectFactory::Command MetalEffectFactory::CreateClearColorBufferCommand(
    const IDrawableView& view, std::uint32_t renderPassIndex, image::Color color,
    std::uint32_t attachmentIndex) {
    return std::make_shared<MetalClearColorBufferCommand>(view, attachmentIndex, color,
                                                          renderPassIndex);
}

MetalEffectFactory::Command MetalEffectFactory::CreateClearDepthBufferCommand(
    const IDrawableView& view, std::uint32_t renderPassIndex, float depth) {
    return std::make_shared<MetalClearDepthBufferCommand>(view, depth, renderPassIndex);
}

MetalEffectFactory::Command MetalEffectFactory::CreateClearStencilBufferCommand(
    const IDrawableView& view, std::uint32_t renderPassIndex, std::uint32_t stencil) {
    return std::make_shared<MetalClearStencilBufferCommand>(view, stencil, renderPassIndex);
}

MetalEffectFactory::Command MetalEffectFactory::CreateClearDepthStencilBufferCommand(
    const IDrawableView& view, std::uint32_t renderPassIndex, float depth, std::uint32_t stencil) {
    return std::make_shared<MetalClearDepthStencilBufferCommand>(view, depth, stencil,
                                                                 renderPassIndex);
}

MetalEffectFactory::Command MetalEffectFactory::CreatePolygonOffsetCommand(
    const IDrawableView& view, std::uint32_t renderPassIndex, float factor, float units) {
    return std::make_shared<MetalPolygonOffsetCommand>(view, factor, units, renderPassIndex);
}

}  // namespace orvex::graphics::factory
