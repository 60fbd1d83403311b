#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/object/ObjectBase.h"
#include "graphics/SmallMap.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/LayerList.h"
#include "graphics/gles/ProgramBinding.h"

namespace orvex::graphics::effect {

/// The states, layers and textures of an OpenGL ES pass. A subclass says what is drawn with them.
class PassBase : public base::object::ObjectBase<IEffectPass> {
public:
    const std::string& getName() const final { return _name; }
    std::int32_t getZOrder() const final { return _zOrder; }
    void setZOrder(std::int32_t zOrder) final { _zOrder = zOrder; }
    std::int32_t getRenderableCount() const override { return 0; }
    void prepareExecute() override {}

    /// Draws nothing once the pass has been released.
    std::int32_t execute() final;
    void release() override;
    bool isCommand() const final { return false; }

    /// The mask is kept and cloned, but a pass always writes every channel.
    void setColorMasks(const ColorMask& mask) final { _states.colorMask = mask; }
    void setCulling(CullFaceType faces) final { _states.culling = faces; }
    void setBlendState(const BlendState& state) final { _states.blend = state; }
    void setBlendColor(const math::Vector4f& color) final { _states.blendColor = color; }
    void setDepthTest(const DepthTest& test) final { _states.depthTest = test; }
    void setStencilState(const device::StencilState& state) final { _states.stencil = state; }

    void addLayerInfo(const LayerInfo& layer) final { _layers.add(layer); }
    void removeLayerInfo(const std::string& layerName) final { _layers.remove(layerName); }
    const std::vector<LayerInfo>& getLayerInfos() const final { return _layers.get(); }

    void setReadRenderTarget(texture::TextureLayer layer,
                             std::shared_ptr<device::IRenderTarget> target) final;
    void setTexture(texture::TextureLayer layer, std::shared_ptr<texture::ITexture> texture) final;
    std::shared_ptr<device::IRenderTarget> getReadRenderTarget(
        texture::TextureLayer layer) const final;

    /// A program like the pass's own but without its dashes, for the ranges that have no dashed
    /// vertex: a driver that runs both sides of a branch for every fragment then skips the dash's
    /// work where it draws nothing. Null draws everything with the pass's own program.
    void setUndashedProgram(std::shared_ptr<ShaderProgram> program) {
        _undashedProgram = std::move(program);
    }

protected:
    /// One run of the pass. It is entered at the first draw, so that a pass with nothing to draw
    /// makes no GL call.
    class Run {
    public:
        explicit Run(PassBase& pass) : _pass(pass) {}

        void draw(const renderable::IRenderable& renderable);

        /// Draws what the view has collected under that name.
        void drawLayer(const std::string& layerName);

        std::int32_t getDrawCount() const { return _drawCount; }

    private:
        void _draw(const renderable::IRenderable& renderable, bool undashed);
        ProgramBinding& _bindingFor(bool undashed);

        PassBase& _pass;
        std::optional<ProgramBinding> _binding;
        std::optional<ProgramBinding> _undashedBinding;
        const ProgramBinding* _current = nullptr;
        std::int32_t _drawCount = 0;
    };

    PassBase(std::string name, const IDrawableView& view, std::shared_ptr<ShaderProgram> program);

    virtual void _doExecute(Run& run) = 0;

    /// A pass with this one's program, states and layers, but not its textures or its z-order.
    /// Empty once this one has been released.
    template <class Pass, class... Arguments>
    std::shared_ptr<Pass> _clone(const Arguments&... arguments) const {
        if (!_view) {
            return nullptr;
        }
        auto clone = std::make_shared<Pass>(_name + "_cloned", *_view, _program, arguments...);
        PassBase& base = *clone;
        base._states = _states;
        base._layers = _layers;
        base._undashedProgram = _undashedProgram;
        return clone;
    }

    const IDrawableView* _view;
    std::shared_ptr<device::RenderingContextGLES2> _context;

private:
    struct States {
        ColorMask colorMask;
        CullFaceType culling = CullFaceType::Back;
        DepthTest depthTest;
        device::StencilState stencil;
        BlendState blend;
        math::Vector4f blendColor;
    };

    void _applyStates();
    void _updateMaterial(const renderable::IRenderable& renderable) const;

    std::string _name;
    std::int32_t _zOrder = 0;
    std::shared_ptr<ShaderProgram> _program;
    std::shared_ptr<ShaderProgram> _undashedProgram;
    States _states;
    LayerList _layers;
    SmallMap<texture::TextureLayer, std::shared_ptr<texture::ITexture>> _textures;
    SmallMap<texture::TextureLayer, std::shared_ptr<device::IRenderTarget>> _readRenderTargets;
};

}  // namespace orvex::graphics::effect
