/*
 * Compiles a run-time shader source and turns it, with blending, depth and raster options, into
 * pipeline state for an encoder. The setters only fill descriptors and plain fields; makePipeline
 * then builds the states from the descriptors and sorts the reflected shader arguments into tables
 * by argument type and index. Options held in descriptors therefore need makePipeline after them,
 * while those held in plain fields reach the encoder at the next setRenderPipelineState. For a
 * vertex layout that differs from the source's own record, a further state is built on demand and
 * kept until makePipeline runs again.
 */
#include "graphics/metal/MetalPipeline.h"

#include <algorithm>
#include <optional>

#include "common/Log.h"
#include "graphics/buffer/VertexComponent.h"

namespace orvex::graphics::effect {

namespace {

using buffer::VertexSemantic;

/// A packed variant names the attribute of its base.
VertexSemantic BaseSemantic(const std::string& name, VertexSemantic semantic) {
    // Several packed forms share one base, so a_uv_s and a_uv_b both end as the semantic of a_uv.
    // A name outside this table keeps the semantic that the caller found for it.
    static const std::map<std::string, std::string, std::less<>> bases = {
        {"a_position_s", "a_position"},
        {"a_normal_b", "a_normal"},
        {"a_normal_s", "a_normal"},
        {"a_uv_s", "a_uv"},
        {"a_uv_b", "a_uv"},
        {"a_line_s", "a_line"},
        {"a_color_b", "a_color"}};
    const auto base = bases.find(name);
    if (base == bases.end()) {
        return semantic;
    }
    // The base name goes through the shared semantic table; if it is missing there, the variant's
    // own semantic stands.
    const auto found = buffer::StringToVertexSemantic.find(base->second);
    return found != buffer::StringToVertexSemantic.end() ? found->second : semantic;
}

/// The kind of vertex member that an attribute is; `None` for one that a stage cannot read.
mtl::DataType MemberTypeOf(const buffer::VertexAttribute& attribute) {
    using Type = mtl::DataType;
    const std::uint32_t n = attribute.count;
    // Only exact pairs of type and count map. Three UInt8 values, for example, give None, and
    // DescriptorOf then turns down the whole layout rather than dropping that one attribute.
    switch (attribute.dataType) {
        case DataType::Float:
            return n == 1   ? Type::Float
                   : n == 2 ? Type::Float2
                   : n == 3 ? Type::Float3
                   : n == 4 ? Type::Float4
                            : Type::None;
        case DataType::Int16:
            return n == 2   ? Type::Short2
                   : n == 3 ? Type::Short3
                   : n == 4 ? Type::Short4
                            : Type::None;
        case DataType::UInt16:
            return n == 2 ? Type::UShort2 : n == 4 ? Type::UShort4 : Type::None;
        case DataType::Int8:
            return n == 2 ? Type::Char2 : n == 4 ? Type::Char4 : Type::None;
        case DataType::UInt8:
            return n == 2 ? Type::UChar2 : n == 4 ? Type::UChar4 : Type::None;
        default:
            return Type::None;
    }
}

/// The layout as a vertex descriptor; empty if an attribute cannot be read.
std::optional<mtl::VertexDescriptor> DescriptorOf(const buffer::VertexComponent& layout) {
    mtl::VertexDescriptor descriptor{.stride = layout.getVertexSize(), .attributes = {}};
    for (const buffer::VertexAttribute& attribute : layout.getVertexAttributes()) {
        const auto name = buffer::VertexSemanticToString.find(attribute.semantic);
        const mtl::DataType type = MemberTypeOf(attribute);
        if (name == buffer::VertexSemanticToString.end() || type == mtl::DataType::None) {
            return std::nullopt;
        }
        // The member carries the semantic's name, because IsRecord matches attributes to the
        // source's members by name.
        descriptor.attributes.push_back({name->second, type, attribute.offset});
    }
    return descriptor;
}

/// Whether a source that states `members` reads the descriptor's vertices as they are.
bool IsRecord(const mtl::VertexDescriptor& descriptor, mtl::UInteger stride,
              const std::vector<mtl::VertexMember>& members) {
    // The counts must agree because the search below runs one way only: without this test, a
    // source member that the layout lacks would go unnoticed.
    if (descriptor.stride != stride || descriptor.attributes.size() != members.size()) {
        return false;
    }
    // Order does not matter, but name, type and offset must all agree. With a stride of 16, a
    // Float3 at 0 and a UChar4 at 12 match a source that states the same two; a Short4 in place of
    // the Float3 does not, even at the same offset and stride.
    return std::ranges::all_of(descriptor.attributes, [&](const mtl::VertexMember& attribute) {
        return std::ranges::any_of(members, [&](const mtl::VertexMember& member) {
            return member.name == attribute.name && member.type == attribute.type &&
                   member.offset == attribute.offset;
        });
    });
}

// Rounds up to a multiple of the alignment: 20 bytes at alignment 16 give 35 / 16 = 2, so 32. An
// alignment of 0 leaves the size as it is, which also avoids a division by zero.
std::uint32_t RoundUp(std::uint64_t size, std::uint64_t alignment) {
    return static_cast<std::uint32_t>(
        alignment == 0 ? size : (size + alignment - 1) / alignment * alignment);
}

}  // namespace

MetalShaderLibrary::MetalShaderLibrary(const mtl::DevicePtr& device, const std::string& source,
                                       bool fastMath) {
    // Without a device the library stays null, and both function getters then return null.
    if (!device) {
        return;
    }
    mtl::CompileOptions options;
    options.languageVersion = mtl::kLanguageVersion2_2;
    options.fastMathEnabled = fastMath;
    mtl::Error error;
    _library = device->newLibraryWithSource(source, options, &error);
    if (!_library) {
        common::log2Error(common::kCoreTag, "Shader compile error[%d]!!\nDesc : %s",
                          static_cast<int>(error.code), error.localizedDescription.c_str());
    }
}

mtl::FunctionPtr MetalShaderLibrary::vertexFunction() const {
    return _library ? _library->newFunctionWithName("vertexFunc") : nullptr;
}

mtl::FunctionPtr MetalShaderLibrary::fragmentFunction() const {
    return _library ? _library->newFunctionWithName("fragmentFunc") : nullptr;
}

// Starts from the default colour options and a depth test that always passes and writes nothing,
// with both stencil masks at 0. The device is held weakly, so a pipeline does not keep it alive,
// and each later use has to lock it first. No state exists until makePipeline.
MetalPipeline::MetalPipeline(const mtl::DevicePtr& device,
                             std::shared_ptr<MetalShaderLibrary> library)
    : _library(std::move(library)), _device(device) {
    if (_library) {
        _descriptor.vertexFunction = _library->vertexFunction();
        _descriptor.fragmentFunction = _library->fragmentFunction();
    }
    setColorAttachmentOptions({});
    // Depth and stencil share one combined format, so both attachments name the same one;
    // setDepthStencilOptions keeps them equal too.
    _descriptor.depthAttachmentPixelFormat = mtl::PixelFormat::Depth32FloatStencil8;
    _descriptor.stencilAttachmentPixelFormat = mtl::PixelFormat::Depth32FloatStencil8;
    mtl::StencilDescriptor stencil{.readMask = 0, .writeMask = 0};
    _depthStencilDescriptor = {.depthCompareFunction = mtl::CompareFunction::Always,
                               .depthWriteEnabled = false,
                               .frontFaceStencil = stencil,
                               .backFaceStencil = stencil};
}

// Fills colour attachment 0 only. The option numbers are cast straight to the platform's enums
// without a range check, so they must already be valid values there.
void MetalPipeline::setColorAttachmentOptions(const ColorAttachmentOptions& options) {
    mtl::RenderPipelineColorAttachmentDescriptor& color = _descriptor.colorAttachments[0];
    color.pixelFormat = static_cast<mtl::PixelFormat>(options.pixelFormat);
    color.writeMask = options.writeMask;
    color.blendingEnabled = options.blending;
    color.sourceRGBBlendFactor = static_cast<mtl::BlendFactor>(options.sourceRGB);
    color.destinationRGBBlendFactor = static_cast<mtl::BlendFactor>(options.destinationRGB);
    color.rgbBlendOperation = static_cast<mtl::BlendOperation>(options.rgbOperation);
    color.sourceAlphaBlendFactor = static_cast<mtl::BlendFactor>(options.sourceAlpha);
    color.destinationAlphaBlendFactor = static_cast<mtl::BlendFactor>(options.destinationAlpha);
    color.alphaBlendOperation = static_cast<mtl::BlendOperation>(options.alphaOperation);
    // The blend colour is encoder state and not part of the descriptor, so a change to it needs no
    // new pipeline.
    _blendColor = options.blendColor;
}

void MetalPipeline::setDepthStencilOptions(const DepthStencilOptions& options) {
    // Like the blend colour, the reference value is handed to the encoder, while the formats and
    // compare functions below are built into states by makePipeline.
    _stencilReference = options.stencilReference;
    _descriptor.depthAttachmentPixelFormat = static_cast<mtl::PixelFormat>(options.pixelFormat);
    _descriptor.stencilAttachmentPixelFormat = static_cast<mtl::PixelFormat>(options.pixelFormat);
    _depthStencilDescriptor.depthWriteEnabled = options.depthWrite;
    _depthStencilDescriptor.depthCompareFunction =
        static_cast<mtl::CompareFunction>(options.depthCompare);
    const mtl::StencilDescriptor stencil{
        .stencilCompareFunction = static_cast<mtl::CompareFunction>(options.stencilCompare),
        .stencilFailureOperation = static_cast<mtl::StencilOperation>(options.stencilFailure),
        .depthFailureOperation = static_cast<mtl::StencilOperation>(options.depthFailure),
        .depthStencilPassOperation = static_cast<mtl::StencilOperation>(options.depthStencilPass),
        .readMask = options.stencilReadMask,
        .writeMask = options.stencilWriteMask};
    // Both faces get the same stencil rules, so the winding does not change the stencil result.
    _depthStencilDescriptor.frontFaceStencil = stencil;
    _depthStencilDescriptor.backFaceStencil = stencil;
}

void MetalPipeline::setRasterizeOptions(const RasterizeOptions& options) {
    // None of these enter a descriptor. The first four are set on the encoder by
    // setRenderPipelineState; the primitive type is only handed out through its getter, for the
    // draw call.
    _winding = options.winding;
    _cullMode = options.cullMode;
    _depthClipMode = options.depthClipMode;
    _fillMode = options.fillMode;
    _primitiveType = options.primitiveType;
}

void MetalPipeline::makeVertexDescriptor(buffer::VertexComponentPresets,
                                         mtl::PrimitiveTopologyClass topology) {
    _descriptor.inputPrimitiveTopology = topology;
}

void MetalPipeline::makePipeline() {
    // The kept states were built from the earlier descriptor, so they must go before a new one is
    // compiled.
    _layoutStates.clear();
    const mtl::DevicePtr device = _device.lock();
    if (!device) {
        return;
    }
    mtl::RenderPipelineReflection reflection;
    mtl::Error error;
    // The two option flags ask for the arguments and for the members of their buffer structs,
    // which _extract needs to fill the tables.
    _pipelineState = device->newRenderPipelineState(
        _descriptor, mtl::kPipelineOptionArgumentInfo | mtl::kPipelineOptionBufferTypeInfo,
        &reflection, &error);
    // Without a vertex function the failure is expected and stays silent here, as a source that
    // does not compile has already been logged by MetalShaderLibrary.
    if (!_pipelineState && _descriptor.vertexFunction) {
        common::log2Error(common::kCoreTag, "a render pipeline cannot be made: %s",
                          error.localizedDescription.c_str());
    }
    _depthStencilState = device->newDepthStencilState(_depthStencilDescriptor);
    _extract(reflection.vertexArguments, _vertexParameters);
    _extract(reflection.fragmentArguments, _fragmentParameters);
}

void MetalPipeline::_extract(const std::vector<mtl::Argument>& arguments,
                             std::unordered_map<std::uint32_t, Table>& tables) {
    for (const mtl::Argument& argument : arguments) {
        if (!argument.active) {
            continue;
        }
        auto info = std::make_shared<ParameterInfo>();
        info->index = static_cast<std::uint32_t>(argument.index);
        // Resolves a name only if its value lies in the given range, so a texture cannot take the
        // number of a sampler or of a uniform. Anything else falls back to ScreenTexture.
        const auto lookUp = [](const std::string& name, std::uint32_t from, std::uint32_t to) {
            const auto found = StringToEffectParameterType.find(name);
            if (found == StringToEffectParameterType.end()) {
                return EffectParameterType::ScreenTexture;
            }
            const auto value = static_cast<std::uint32_t>(found->second);
            return value >= from && value <= to ? found->second
                                                : EffectParameterType::ScreenTexture;
        };
        switch (argument.type) {
            case mtl::ArgumentType::Buffer:
                info->alignment = static_cast<std::uint32_t>(argument.bufferAlignment);
                info->size = RoundUp(argument.bufferDataSize, argument.bufferAlignment);
                // Buffers are told apart by parts of their names, so renaming a shader argument
                // can change its kind. "vertex" is tested first and wins over "const" in a name
                // that holds both.
                if (argument.name.find("vertex") != std::string::npos) {
                    info->kind = ParameterKind::VertexInput;
                    // The location is the member's position in the struct, counting members that
                    // are skipped: if the second of three is unknown, the others keep locations 0
                    // and 2.
                    for (std::uint32_t location = 0; location < argument.bufferStructMembers.size();
                         ++location) {
                        const mtl::StructMember& member = argument.bufferStructMembers[location];
                        const auto found = buffer::StringToVertexSemantic.find(member.name);
                        if (found == buffer::StringToVertexSemantic.end()) {
                            continue;
                        }
                        info->vertexAttributes.emplace_back(
                            BaseSemantic(member.name, found->second),
                            VertexInputAttributeDescription{
                                location, static_cast<std::uint64_t>(member.dataType),
                                static_cast<std::uint32_t>(member.offset)});
                    }
                } else {
                    info->kind = argument.name.find("const") != std::string::npos
                                     ? ParameterKind::Constant
                                     : ParameterKind::PerRenderable;
                    for (const mtl::StructMember& member : argument.bufferStructMembers) {
                        const auto found = StringToEffectParameterType.find(member.name);
                        if (found != StringToEffectParameterType.end()) {
                            info->bufferStruct.push_back(
                                {member.offset, static_cast<std::uint64_t>(member.dataType),
                                 found->second});
                        }
                    }
                }
                break;
            case mtl::ArgumentType::Texture:
                info->kind = ParameterKind::Texture;
                info->parameterType = lookUp(argument.name, 0, 6);
                break;
            case mtl::ArgumentType::Sampler:
                info->kind = ParameterKind::Sampler;
                info->parameterType = lookUp(argument.name, 200, 206);
                break;
            case mtl::ArgumentType::ThreadgroupMemory:
                break;
        }
        // Tables are split by type because buffers, textures and samplers each number from 0. The
        // move is only a cast until the assignment runs, so info->index is still readable here.
        tables[static_cast<std::uint32_t>(argument.type)][info->index] = std::move(info);
    }
}

void MetalPipeline::setRenderPipelineState(mtl::RenderCommandEncoder& encoder) const {
    encoder.setCullMode(static_cast<mtl::CullMode>(_cullMode));
    encoder.setDepthClipMode(static_cast<mtl::DepthClipMode>(_depthClipMode));
    encoder.setTriangleFillMode(static_cast<mtl::TriangleFillMode>(_fillMode));
    encoder.setFrontFacingWinding(static_cast<mtl::Winding>(_winding));
    encoder.setStencilReferenceValue(_stencilReference);
    // Colour channels run from 0 to 255 and the encoder takes 0 to 1, so 128 becomes about 0.502.
    encoder.setBlendColor(_blendColor.getRed() / 255.0f, _blendColor.getGreen() / 255.0f,
                          _blendColor.getBlue() / 255.0f, _blendColor.getAlpha() / 255.0f);
    // This is the state for the source's own record. For another layout, the state from
    // getRenderPipelineState must be set after this call, or this one replaces it.
    encoder.setRenderPipelineState(_pipelineState);
    encoder.setDepthStencilState(_depthStencilState);
}

const mtl::RenderPipelineStatePtr& MetalPipeline::getRenderPipelineState(
    const buffer::VertexComponent& layout) {
    // A static null, so that a reference can be returned when there is no state.
    static const mtl::RenderPipelineStatePtr kNone;
    if (!_pipelineState) {
        return kNone;
    }
    // A layout is looked up by vertex size and attributes. The returned reference points into this
    // vector, so it holds only until a new layout is added or makePipeline clears it.
    for (const auto& [made, state] : _layoutStates) {
        if (made.getVertexSize() == layout.getVertexSize() &&
            made.getVertexAttributes() == layout.getVertexAttributes()) {
            return state;
        }
    }
    const std::optional<mtl::VertexDescriptor> descriptor = DescriptorOf(layout);
    const mtl::Library::Source& source = _descriptor.vertexFunction->library()->source();
    if (descriptor && IsRecord(*descriptor, source.stride, source.members)) {
        // The pipeline's own state is stored under this layout as well, so the next call finds it
        // without building a descriptor again.
        return _layoutStates.emplace_back(layout, _pipelineState).second;
    }
    mtl::RenderPipelineStatePtr state;
    const mtl::DevicePtr device = _device.lock();
    if (descriptor && device) {
        // The change is made on a copy, so _descriptor stays without this layout. No reflection is
        // requested, because the argument tables come from makePipeline.
        mtl::RenderPipelineDescriptor variant = _descriptor;
        variant.vertexDescriptor = descriptor;
        mtl::Error error;
        state = device->newRenderPipelineState(variant, 0, nullptr, &error);
    }
    if (!state) {
        common::logErrorOnce("a pipeline cannot read vertices of " +
                             std::to_string(layout.getVertexSize()) + " bytes");
    }
    // A null result is kept too: a layout that failed is neither compiled nor reported again until
    // makePipeline clears the list.
    return _layoutStates.emplace_back(layout, std::move(state)).second;
}

std::uint64_t MetalPipeline::getVertexStride() const {
    return _pipelineState ? _pipelineState->stride() : 0;
}

}  // namespace orvex::graphics::effect
