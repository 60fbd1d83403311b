#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/buffer/VertexSemantic.h"
#include "graphics/effect/EffectParameterType.h"
#include "image/Color.h"
#include "platform/metal/Metal.h"

namespace orvex::graphics::effect {

namespace mtl = platform::metal;

/// A source compiled at run time, with "vertexFunc" and "fragmentFunc". A failure is logged and
/// leaves it without a library.
class MetalShaderLibrary {
public:
    MetalShaderLibrary(const mtl::DevicePtr& device, const std::string& source, bool fastMath);

    /// A new function each time; null without a library.
    mtl::FunctionPtr vertexFunction() const;
    mtl::FunctionPtr fragmentFunction() const;
    const mtl::LibraryPtr& getLibrary() const { return _library; }

private:
    mtl::LibraryPtr _library;
};

struct RasterizeOptions {
    std::uint64_t winding = 1;
    std::uint64_t cullMode = 0;
    std::uint64_t depthClipMode = 0;
    std::uint64_t fillMode = 0;
    std::uint64_t primitiveType = 3;
};

struct DepthStencilOptions {
    std::uint64_t pixelFormat = 260;
    std::uint32_t stencilReference = 0;
    bool depthWrite = false;
    std::uint64_t depthCompare = 7;
    std::uint32_t stencilReadMask = 0;
    std::uint32_t stencilWriteMask = 0;
    std::uint64_t stencilCompare = 7;
    std::uint64_t stencilFailure = 0;
    std::uint64_t depthFailure = 0;
    std::uint64_t depthStencilPass = 0;
};

struct ColorAttachmentOptions {
    std::uint64_t pixelFormat = 80;
    std::uint64_t writeMask = 15;
    bool blending = true;
    image::Color blendColor = image::Color(0xFFFFFFFF);
    std::uint64_t sourceRGB = 4;
    std::uint64_t destinationRGB = 5;
    std::uint64_t rgbOperation = 0;
    std::uint64_t sourceAlpha = 4;
    std::uint64_t destinationAlpha = 5;
    std::uint64_t alphaOperation = 0;
};

enum class ParameterKind : std::uint32_t {
    VertexInput = 0,
    Constant = 1,
    PerRenderable = 2,
    Sampler = 3,
    Texture = 4,
};

struct StructElementInfo {
    std::uint64_t offset = 0;
    std::uint64_t dataType = 0;
    EffectParameterType parameterType = EffectParameterType::ScreenTexture;
};

struct VertexInputAttributeDescription {
    std::uint32_t location = 0;
    std::uint64_t format = 0;
    std::uint32_t offset = 0;
};

/// One active argument of a stage.
struct ParameterInfo {
    std::uint32_t index = 0;
    std::uint32_t alignment = 0;
    std::uint32_t size = 0;
    ParameterKind kind = ParameterKind::VertexInput;
    /// Textures and samplers: what the name denotes; 0 where it denotes nothing.
    EffectParameterType parameterType = EffectParameterType::ScreenTexture;
    std::vector<StructElementInfo> bufferStruct;
    std::vector<std::pair<buffer::VertexSemantic, VertexInputAttributeDescription>>
        vertexAttributes;
};

/// The drawing state of a pass or a clear: shaders, blending, depth and stencil, rasterisation, and
/// where each shader argument lives.
class MetalPipeline {
public:
    using Table = std::unordered_map<std::uint32_t, std::shared_ptr<ParameterInfo>>;

    MetalPipeline(const mtl::DevicePtr& device, std::shared_ptr<MetalShaderLibrary> library);

    void setColorAttachmentOptions(const ColorAttachmentOptions& options);
    void setDepthStencilOptions(const DepthStencilOptions& options);
    void setRasterizeOptions(const RasterizeOptions& options);
    /// The layout is not used: the source states its own.
    void makeVertexDescriptor(buffer::VertexComponentPresets preset,
                              mtl::PrimitiveTopologyClass topology);
    /// Compiles the states and reads the reflection. A failure is logged; the pipeline then draws
    /// nothing.
    void makePipeline();
    void setRenderPipelineState(mtl::RenderCommandEncoder& encoder) const;
    bool isValid() const { return _pipelineState != nullptr; }
    /// What reads vertices of that layout: the pipeline's own state where the layout is the record
    /// that the source states, else a state made for the layout, once. Null if the pipeline is not
    /// valid or the layout has an attribute that a vertex stage cannot read.
    const mtl::RenderPipelineStatePtr& getRenderPipelineState(
        const buffer::VertexComponent& layout);

    /// By argument type (0 buffer, 2 texture, 3 sampler), then argument index.
    Table& getVertexParameters(mtl::ArgumentType type) {
        return _vertexParameters[static_cast<std::uint32_t>(type)];
    }
    Table& getFragmentParameters(mtl::ArgumentType type) {
        return _fragmentParameters[static_cast<std::uint32_t>(type)];
    }
    std::uint64_t getPrimitiveType() const { return _primitiveType; }
    /// The bytes of one vertex that the source reads.
    std::uint64_t getVertexStride() const;
    const mtl::RenderPipelineDescriptor& getDescriptor() const { return _descriptor; }
    const mtl::DepthStencilDescriptor& getDepthStencilDescriptor() const {
        return _depthStencilDescriptor;
    }
    std::uint32_t getStencilReference() const { return _stencilReference; }

private:
    void _extract(const std::vector<mtl::Argument>& arguments,
                  std::unordered_map<std::uint32_t, Table>& tables);

    std::uint64_t _primitiveType = 3;
    std::uint64_t _winding = 1;
    std::uint64_t _cullMode = 0;
    std::uint64_t _depthClipMode = 0;
    std::uint64_t _fillMode = 0;
    std::uint32_t _stencilReference = 0;
    image::Color _blendColor = image::Color(0xFFFFFFFF);
    std::shared_ptr<MetalShaderLibrary> _library;
    mtl::RenderPipelineDescriptor _descriptor;
    mtl::DepthStencilDescriptor _depthStencilDescriptor;
    mtl::RenderPipelineStatePtr _pipelineState;
    mtl::DepthStencilStatePtr _depthStencilState;
    std::weak_ptr<mtl::Device> _device;
    std::unordered_map<std::uint32_t, Table> _vertexParameters;
    std::unordered_map<std::uint32_t, Table> _fragmentParameters;
    /// The states made for other layouts than the source's; a mesh kind or two a pass.
    std::vector<std::pair<buffer::VertexComponent, mtl::RenderPipelineStatePtr>> _layoutStates;
};

}  // namespace orvex::graphics::effect
