#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"
#include "image/Color.h"

namespace orvex::graphics::effect {
class RenderTargetArrayScreenPass;
}

namespace orvex::graphics::factory {

/// Makes the parts of a view's technique. The view must outlive them.
class EffectFactory {
public:
    using Pass = std::shared_ptr<effect::IEffectPass>;
    using Command = std::shared_ptr<effect::IGraphicsCommand>;

    static std::shared_ptr<effect::IEffectTechnique> CreateEffectTechnique(
        const IDrawableView& view);

    /// Passes are always those of OpenGL ES. The shaders are named as they were registered with the
    /// device; the exception of a program that cannot be linked is let through.
    static Pass CreateEffectPass(const IDrawableView& view, const std::string& name,
                                 const std::string& vertexShader,
                                 const std::string& fragmentShader);
    /// Also gives the pass a program whose fragment shader has no dashes, for ranges without a
    /// dashed vertex; none if `undashedFragmentShader` is empty.
    static Pass CreateEffectPass(const IDrawableView& view, const std::string& name,
                                 const std::string& vertexShader, const std::string& fragmentShader,
                                 const std::string& undashedFragmentShader);
    static std::shared_ptr<effect::RenderTargetArrayScreenPass> CreateRenderTargetArrayEffectPass(
        const IDrawableView& view, const std::string& name, const std::string& vertexShader,
        const std::string& fragmentShader);
    static Pass CreateScreenQuadPass(const IDrawableView& view, const std::string& name,
                                     const std::string& vertexShader,
                                     const std::string& fragmentShader,
                                     effect::ScreenLayout layout);

    static Command CreateClearAllBufferCommand(const IDrawableView& view, image::Color color,
                                               float depth, std::uint32_t stencil);

    /// An OpenGL ES target has one colour attachment, whatever the index.
    static Command CreateClearColorBufferCommand(const IDrawableView& view, image::Color color,
                                                 std::uint32_t attachmentIndex);
    static Command CreateClearDepthBufferCommand(const IDrawableView& view, float depth);
    static Command CreateClearStencilBufferCommand(const IDrawableView& view,
                                                   std::uint32_t stencil);
    static Command CreateClearDepthStencilBufferCommand(const IDrawableView& view, float depth,
                                                        std::uint32_t stencil);

    /// The indices are for devices that set the offset on one pipeline; OpenGL ES ignores them.
    static Command CreatePolygonOffsetCommand(const IDrawableView& view, float factor, float units,
                                              std::uint32_t renderPassIndex = 0,
                                              std::uint32_t pipelineIndex = 0);
};

}  // namespace orvex::graphics::factory
