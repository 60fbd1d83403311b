#include "graphics/factory/EffectFactory.h"

#include "graphics/IDrawableView.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/gles/Commands.h"
#include "graphics/gles/Passes.h"

namespace orvex::graphics::factory {

namespace {

template <class PassType, class... Arguments>
std::shared_ptr<PassType> MakePass(const IDrawableView& view, const std::string& name,
                                   const std::string& vertexShader,
                                   const std::string& fragmentShader, Arguments... arguments) {
    return std::make_shared<PassType>(
        name, view, view.getGraphicsDevice()->getShaderProgram(vertexShader, fragmentShader),
        arguments...);
}

}  // namespace

std::shared_ptr<effect::IEffectTechnique> EffectFactory::CreateEffectTechnique(
    const IDrawableView& view) {
    return view.getGraphicsDevice()->createEffectTechnique();
}

EffectFactory::Pass EffectFactory::CreateEffectPass(const IDrawableView& view,
                                                    const std::string& name,
                                                    const std::string& vertexShader,
                                                    const std::string& fragmentShader) {
    return MakePass<effect::ScreenPass>(view, name, vertexShader, fragmentShader);
}

std::shared_ptr<effect::RenderTargetArrayScreenPass>
EffectFactory::CreateRenderTargetArrayEffectPass(const IDrawableView& view, const std::string& name,
                                                 const std::string& vertexShader,
                                                 const std::string& fragmentShader) {
    return MakePass<effect::RenderTargetArrayScreenPass>(view, name, vertexShader, fragmentShader);
}

EffectFactory::Pass EffectFactory::CreateScreenQuadPass(const IDrawableView& view,
                                                        const std::string& name,
                                                        const std::string& vertexShader,
                                                        const std::string& fragmentShader,
                                                        effect::ScreenLayout layout) {
    return MakePass<effect::ScreenQuadPass>(view, name, vertexShader, fragmentShader, layout);
}

EffectFactory::Command EffectFactory::CreateClearAllBufferCommand(const IDrawableView& view,
                                                                  image::Color color, float depth,
                                                                  std::uint32_t stencil) {
    return std::make_shared<effect::ClearAllBufferCommand>(view, color, depth, stencil);
}

EffectFactory::Command EffectFactory::CreateClearColorBufferCommand(const IDrawableView& view,
                                                                    image::Color color,
                                                                    std::uint32_t) {
    return std::make_shared<effect::ClearColorBufferCommand>(view, color);
}

EffectFactory::Command EffectFactory::CreateClearDepthBufferCommand(const IDrawableView& view,
                                                                    float depth) {
    return std::make_shared<effect::ClearDepthBufferCommand>(view, depth);
}

EffectFactory::Command EffectFactory::CreateClearStencilBufferCommand(const IDrawableView& view,
                                                                      std::uint32_t stencil) {
    return std::make_shared<effect::ClearStencilBufferCommand>(view, stencil);
}

EffectFactory::Command EffectFactory::CreateClearDepthStencilBufferCommand(
    const IDrawableView& view, float depth, std::uint32_t stencil) {
    return std::make_shared<effect::ClearDepthStencilBufferCommand>(view, depth, stencil);
}

EffectFactory::Command EffectFactory::CreatePolygonOffsetCommand(const IDrawableView& view,
                                                                 float factor, float units,
                                                                 std::uint32_t, std::uint32_t) {
    return std::make_shared<effect::PolygonOffsetCommand>(view, factor, units);
}

}  // namespace orvex::graphics::factory
