#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/GraphicsFwd.h"
#include "graphics/effect/ReservedParameters.h"

namespace orvex::graphics::device {
class RenderingContextGLES2;
}

namespace orvex::graphics::effect {

/// A program in use for one run of a pass. What is the same for all draws is uploaded at
/// construction; the attribute arrays are switched off again at destruction.
///
/// `draw` runs for every renderable of every frame: it allocates nothing and copies no shared
/// pointer, and the program and the context drop whatever would not change GL's state. A
/// renderable keeps the vertex array object of its last draw, so that while its buffers and the
/// program's attributes stay the same it is bound again without looking its inputs up. The matrices
/// that follow from a renderable's transform are kept by the context for the passes that follow.
class ProgramBinding {
public:
    ProgramBinding(device::RenderingContextGLES2& context, ShaderProgram& program,
                   const IDrawableView& view, const std::string& passName);
    ProgramBinding(const ProgramBinding&) = delete;
    ProgramBinding& operator=(const ProgramBinding&) = delete;
    ~ProgramBinding();

    /// Binds the program again after another one was in use.
    void use();

    void draw(const renderable::IRenderable& renderable);

private:
    void _bindViewParameters();
    bool _tryGetViewValue(EffectParameterType type, ParameterValue& out) const;
    void _bindParameters(const renderable::IRenderable& renderable);
    void _bindValue(EffectParameter& parameter, const ParameterValue& value);
    void _bindTexture(EffectParameterType type, std::uint32_t texture);
    void _bindVertexAttributes(const renderable::IRenderable& renderable);
    void _reportMissing(const EffectParameter& parameter) const;

    /// Draws the parts of the renderable's range that may reach into the view.
    void _drawPartsInView(const renderable::IRenderable& renderable);
    /// How far the vector effect may push the renderable's lines out, in its model's units.
    double _lineWidening(const renderable::IRenderable& renderable) const;

    /// A parameter whose value each draw gives, and where that value comes from, decided once.
    struct DrawParameter {
        enum class Source : std::uint8_t { Product, Reserved, Renderable };

        EffectParameter* parameter;
        EffectParameterType type;
        Source source;
    };

    device::RenderingContextGLES2& _context;
    ShaderProgram& _program;
    const IDrawableView& _view;
    device::IGraphicsDevice& _device;
    const std::string& _passName;
    const ReservedParameters _reserved;
    const std::uint32_t _attributeLayout;
    std::vector<DrawParameter> _drawParameters;
};

}  // namespace orvex::graphics::effect
