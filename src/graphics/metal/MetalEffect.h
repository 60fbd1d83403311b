#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/object/ObjectBase.h"
#include "graphics/effect/EffectTechniqueBase.h"
#include "graphics/effect/GraphicsCommandBase.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/LayerList.h"
#include "graphics/effect/OperationList.h"
#include "graphics/effect/ReservedParameters.h"
#include "graphics/metal/MetalPipeline.h"
#include "image/Color.h"
#include "platform/metal/Metal.h"

namespace orvex::graphics {
class MetalGraphicsDevice;
class MetalRenderingManager;
}  // namespace orvex::graphics

namespace orvex::graphics::buffer {
class MetalUniformBuffer;
}

namespace orvex::graphics::effect {

class MetalEffectTechnique;

/// One render pass: a target, what its attachments are cleared to, and its operations.
class MetalRenderPass : public OperationList {
public:
    explicit MetalRenderPass(MetalGraphicsDevice*) {}

    void setRenderTargetIndex(std::uint32_t index) { _renderTargetIndex = index; }
    std::uint32_t getRenderTargetIndex() const { return _renderTargetIndex; }
    void setDefaultClearValues(const mtl::ClearColor& color, std::uint32_t stencil, double depth);
    const mtl::ClearColor& getClearColor() const { return _clearColor; }
    void setCurrentAttachments(mtl::TexturePtr color, mtl::TexturePtr depth,
                               mtl::TexturePtr stencil);
    /// Every attachment cleared and stored.
    mtl::RenderPassDescriptor newRenderPassDescriptor() const;

private:
    mtl::TexturePtr _color, _depth, _stencil;
    mtl::ClearColor _clearColor{0, 0, 0, 0};
    std::uint32_t _clearStencil = 0;
    double _clearDepth = 1.0;
    std::uint32_t _renderTargetIndex = 0;
};

/// What the two draw passes share: layers, the pipeline, and the uniform blocks that it asks for.
class MetalPassBase : public base::object::ObjectBase<IEffectPass> {
public:
    MetalPassBase(std::string name, const IDrawableView* view, std::uint32_t renderPassIndex);
    ~MetalPassBase() override;

    const std::string& getName() const override { return _name; }
    std::int32_t getZOrder() const override { return _zOrder; }
    void setZOrder(std::int32_t zOrder) override { _zOrder = zOrder; }
    std::int32_t getRenderableCount() const override;
    void prepareExecute() override;
    std::int32_t execute() override { return _doExecute(); }
    void release() override;
    bool isCommand() const override { return false; }

    // The states are the pipeline's on this device.
    void setColorMasks(const ColorMask&) override {}
    void setCulling(CullFaceType) override {}
    void setBlendState(const BlendState&) override {}
    void setBlendColor(const math::Vector4f&) override {}
    void setDepthTest(const DepthTest&) override {}
    void setStencilState(const device::StencilState&) override {}

    void addLayerInfo(const LayerInfo& layer) override { _layers.add(layer); }
    void removeLayerInfo(const std::string& layerName) override { _layers.remove(layerName); }
    const std::vector<LayerInfo>& getLayerInfos() const override { return _layers.get(); }
    void setReadRenderTarget(texture::TextureLayer,
                             std::shared_ptr<device::IRenderTarget>) override {}
    /// Kept, and never bound: a draw samples only its material's textures.
    void setTexture(texture::TextureLayer layer,
                    std::shared_ptr<texture::ITexture> texture) override;
    std::shared_ptr<device::IRenderTarget> getReadRenderTarget(
        texture::TextureLayer) const override {
        return nullptr;
    }

    /// Makes a uniform buffer for each block that the pipeline reports.
    void setPipeline(std::shared_ptr<MetalPipeline> pipeline);
    const std::shared_ptr<MetalPipeline>& getPipeline() const { return _pipeline; }
    std::uint32_t getRenderPassIndex() const { return _renderPassIndex; }
    const std::shared_ptr<buffer::MetalUniformBuffer>* findUniformBuffer(bool fragment,
                                                                         std::uint32_t index) const;

protected:
    /// One uniform block of a stage, flattened from the pipeline's tables.
    struct Block {
        std::uint32_t index = 0;
        std::uint32_t size = 0;
        std::shared_ptr<buffer::MetalUniformBuffer> buffer;
        std::vector<StructElementInfo> elements;
    };
    struct TextureArgument {
        std::uint32_t index = 0;
        texture::TextureLayer layer = texture::TextureLayer::Screen;
    };
    struct Stage {
        std::vector<Block> constant;
        std::vector<Block> perRenderable;
        std::vector<TextureArgument> textures;
        std::unordered_map<std::uint32_t, const platform::metal::Texture*> bound;
    };

    virtual void _doPrepareExecute() = 0;
    virtual std::int32_t _doExecute() = 0;

    /// Writes a renderable's values into block `index` of every per-renderable buffer.
    void _bindParameters(const renderable::IRenderable& renderable, std::uint32_t index);
    void _bindTextures(mtl::RenderCommandEncoder& encoder,
                       const renderable::IRenderable& renderable);
    /// False, binding nothing, for a renderable without a position buffer.
    bool _bindVertexAttributes(mtl::RenderCommandEncoder& encoder,
                               const renderable::IRenderable& renderable);
    /// Binds every uniform buffer at the offset of block `index`.
    void _bindUniformBuffers(mtl::RenderCommandEncoder& encoder, std::uint32_t index, bool first);
    /// The encoder of this pass's render pass in this frame; null if there is none.
    mtl::RenderCommandEncoder* _encoder() const;
    void _resizePerRenderable(std::uint32_t count);

    /// The part of a clip-space depth that a decal is shifted by, whatever the camera.
    static constexpr double kClipScale = 0.625;

    std::uint32_t _renderPassIndex;
    std::int32_t _zOrder = 0;
    /// The height of the ground under the bottom middle of the viewport, in this frame.
    double _referenceDepth = 0;
    /// Whether a per-renderable block asks for the reference depth.
    bool _needsReferenceDepth = false;
    math::Matrix4d _modelTransform = math::Matrix4d::Identity();
    std::string _name;
    const IDrawableView* _view;
    MetalGraphicsDevice* _device;
    LayerList _layers;
    std::map<texture::TextureLayer, std::shared_ptr<texture::ITexture>> _textures;
    std::shared_ptr<MetalPipeline> _pipeline;
    Stage _stages[2];
    std::optional<ReservedParameters> _reserved;
};

/// Draws what the view collected for its layers, one indexed draw a renderable.
class MetalScreenPass final : public MetalPassBase {
public:
    using MetalPassBase::MetalPassBase;

private:
    void _doPrepareExecute() override;
    std::int32_t _doExecute() override;
    template <class Visit>
    void _forEachRenderable(Visit visit) const;
};

/// Draws one quad over a part of the target that samples the view's target 1.
class MetalScreenQuadPass final : public MetalPassBase {
public:
    MetalScreenQuadPass(std::string name, const IDrawableView* view, ScreenLayout layout,
                        std::uint32_t renderPassIndex);

    std::int32_t getRenderableCount() const override { return 1; }
    /// Only the first call does anything.
    void release() override;
    const std::shared_ptr<renderable::IRenderable>& getQuad() const { return _quad; }
    ScreenLayout getLayout() const { return _layout; }

private:
    void _doPrepareExecute() override;
    std::int32_t _doExecute() override;

    ScreenLayout _layout;
    std::shared_ptr<renderable::IRenderable> _quad;
    bool _prepared = false;
};

/// The view's frame as Metal render passes.
class MetalEffectTechnique final : public EffectTechniqueBase<MetalRenderPass> {
public:
    explicit MetalEffectTechnique(MetalGraphicsDevice* device);
    ~MetalEffectTechnique() override;

    std::string toString() const override { return "MetalEffectTechnique"; }

    const IDrawableView* getRenderer() const { return _view; }
    void initializeEffectTechnique() {}
    std::uint32_t getRenderPassCountOf() const { return getRenderPassCount(); }

    /// Both throw `std::out_of_range` past the last render pass.
    void addPass(std::shared_ptr<IEffectPass> pass, std::uint32_t renderPassIndex) override;
    void addCommand(std::shared_ptr<IGraphicsCommand> command,
                    std::uint32_t renderPassIndex) override;

    /// Makes the technique's own clear command; throws `std::logic_error` without its shader.
    void addClearCommand(const IDrawableView* view);
    const std::shared_ptr<IGraphicsCommand>& getClearCommand() const { return _clearCommand; }

    void render(bool clear) override;
    void renderEmpty(bool clear) override;
    void release() override;

    /// The part of the target that the view draws into, cut to the surface.
    mtl::ScissorRect getViewportArea() const;

private:
    bool _beginFrame(MetalRenderingManager& manager);
    mtl::RenderCommandEncoder* _encoderFor(MetalRenderingManager& manager,
                                           MetalRenderPass& renderPass, bool clear);

    MetalGraphicsDevice* _device;
    std::shared_ptr<IGraphicsCommand> _clearCommand;
    Operations _operations;
};

/// What the drawing commands share: the encoder of their render pass.
class MetalCommandBase : public GraphicsCommandBase {
public:
    std::uint32_t getRenderPassIndex() const { return _renderPassIndex; }

protected:
    MetalCommandBase(const IDrawableView& view, std::string name, std::uint32_t renderPassIndex);
    mtl::RenderCommandEncoder* _encoder() const;
    MetalRenderingManager* _manager() const;

    std::uint32_t _renderPassIndex;
    MetalGraphicsDevice* _device;
};

class MetalClearColorBufferCommand final : public MetalCommandBase {
public:
    MetalClearColorBufferCommand(const IDrawableView& view, std::uint32_t attachmentIndex,
                                 image::Color color, std::uint32_t renderPassIndex);
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;
    std::int32_t execute() override;
    /// Draws the colour over what the encoder's viewport and scissor leave.
    void executeOn(mtl::RenderCommandEncoder& encoder);
    void setPipeline(std::shared_ptr<MetalPipeline> pipeline) { _pipeline = std::move(pipeline); }
    void setClearColor(const mtl::ClearColor& color);
    image::Color getColor() const { return _color; }

private:
    std::uint32_t _attachmentIndex;
    image::Color _color;
    std::shared_ptr<MetalPipeline> _pipeline;
    std::shared_ptr<buffer::IVertexBuffer> _vertices;
    std::shared_ptr<buffer::MetalUniformBuffer> _uniforms;
};

class MetalClearDepthBufferCommand final : public MetalCommandBase {
public:
    MetalClearDepthBufferCommand(const IDrawableView& view, double depth,
                                 std::uint32_t renderPassIndex);
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;
    std::int32_t execute() override;
    void setPipeline(std::shared_ptr<MetalPipeline> pipeline) { _pipeline = std::move(pipeline); }

private:
    double _depth;
    std::shared_ptr<MetalPipeline> _pipeline;
    std::shared_ptr<buffer::IVertexBuffer> _vertices;
    std::shared_ptr<buffer::MetalUniformBuffer> _uniforms;
};

class MetalClearStencilBufferCommand final : public MetalCommandBase {
public:
    MetalClearStencilBufferCommand(const IDrawableView& view, std::uint32_t stencil,
                                   std::uint32_t renderPassIndex);
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;
    std::int32_t execute() override;
    void setPipeline(std::shared_ptr<MetalPipeline> pipeline) { _pipeline = std::move(pipeline); }
    std::uint32_t getStencil() const { return _stencil; }

private:
    std::uint32_t _stencil;
    std::shared_ptr<MetalPipeline> _pipeline;
    std::shared_ptr<buffer::IVertexBuffer> _vertices;
};

/// Does nothing: the render pass's load actions clear depth and stencil.
class MetalClearDepthStencilBufferCommand final : public MetalCommandBase {
public:
    MetalClearDepthStencilBufferCommand(const IDrawableView& view, double depth,
                                        std::uint32_t stencil, std::uint32_t renderPassIndex);
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;
    std::int32_t execute() override { return 0; }

private:
    double _depth;
    std::uint32_t _stencil;
};

/// Sets the depth bias of every pass drawn after it, in any view, until the next one.
class MetalPolygonOffsetCommand final : public MetalCommandBase {
public:
    MetalPolygonOffsetCommand(const IDrawableView& view, float factor, float units,
                              std::uint32_t renderPassIndex);
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;
    std::int32_t execute() override;

private:
    float _factor;
    float _units;
};

}  // namespace orvex::graphics::effect

namespace orvex::graphics::factory {

/// Makes a Metal view's technique and commands.
class MetalEffectFactory {
public:
    using Command = std::shared_ptr<effect::IGraphicsCommand>;

    static std::shared_ptr<effect::IEffectTechnique> CreateEffectTechnique(
        const IDrawableView& view);
    static Command CreateClearColorBufferCommand(const IDrawableView& view,
                                                 std::uint32_t renderPassIndex, image::Color color,
                                                 std::uint32_t attachmentIndex);
    static Command CreateClearDepthBufferCommand(const IDrawableView& view,
                                                 std::uint32_t renderPassIndex, float depth);
    static Command CreateClearStencilBufferCommand(const IDrawableView& view,
                                                   std::uint32_t renderPassIndex,
                                                   std::uint32_t stencil);
    static Command CreateClearDepthStencilBufferCommand(const IDrawableView& view,
                                                        std::uint32_t renderPassIndex, float depth,
                                                        std::uint32_t stencil);
    static Command CreatePolygonOffsetCommand(const IDrawableView& view,
                                              std::uint32_t renderPassIndex, float factor,
                                              float units);
};

}  // namespace orvex::graphics::factory
