/*
 * Makes the passes and commands that a view's technique is put together from, as new objects on
 * each call. A pass gets its program from the view's device, looked up by shader names. Several of
 * the commands have a Vulkan variant, picked at run time from the device type, with the OpenGL ES
 * one as the fallback. Builds without `ORVEX_WITH_VULKAN` contain the fallback alone.
 */
#include "graphics/factory/EffectFactory.h"

#include "graphics/IDrawableView.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/gles/Commands.h"
#include "graphics/gles/Passes.h"
#ifdef ORVEX_WITH_VULKAN
#include "graphics/vulkan/VulkanEffectTechnique.h"
#endif

namespace orvex::graphics::factory {

namespace {

// Callers name `PassType`, and the other types are deduced. The pass's constructor must take the
// name, the view and the program first, then the extra arguments in the order given. Those are
// held by value and copied on, which suits small values such as a `ScreenLayout`.
template <class PassType, class... Arguments>
std::shared_ptr<PassType> MakePass(const IDrawableView& view, const std::string& name,
                                   const std::string& vertexShader,
                                   const std::string& fragmentShader, Arguments... arguments) {
    // The program is looked up before the pass is constructed, so when the lookup throws, no
    // half-made pass is left behind.
    return std::make_shared<PassType>(
        name, view, view.getGraphicsDevice()->getShaderProgram(vertexShader, fragmentShader),
        arguments...);
}

#ifdef ORVEX_WITH_VULKAN
/// Whether the view draws through the Vulkan device, whose commands are its own.
bool IsVulkan(const IDrawableView& view) {
    // This helper exists only in builds with Vulkan, so calls to it must stay inside the same
    // `#ifdef`.
    return view.getGraphicsDevice()->getInfo().renderer.deviceType ==
           device::GraphicsDeviceType::Vulkan;
}
#endif

}  // namespace

std::shared_ptr<effect::IEffectTechnique> EffectFactory::CreateEffectTechnique(
    const IDrawableView& view) {
    // The device itself chooses the technique's type, so no device check is needed here.
    return view.getGraphicsDevice()->createEffectTechnique();
}

EffectFactory::Pass EffectFactory::CreateEffectPass(const IDrawableView& view,
                                                    const std::string& name,
                                                    const std::string& vertexShader,
                                                    const std::string& fragmentShader) {
    return MakePass<effect::ScreenPass>(view, name, vertexShader, fragmentShader);
}

EffectFactory::Pass EffectFactory::CreateEffectPass(const IDrawableView& view,
                                                    const std::string& name,
                                                    const std::string& vertexShader,
                                                    const std::string& fragmentShader,
                                                    const std::string& undashedFragmentShader) {
    // The pointer keeps its concrete type until the return, because `setUndashedProgram` is called
    // on it as a `ScreenPass`.
    auto pass = MakePass<effect::ScreenPass>(view, name, vertexShader, fragmentShader);
    if (!undashedFragmentShader.empty()) {
        // Both programs share the vertex shader and differ in the fragment stage alone.
        pass->setUndashedProgram(
            view.getGraphicsDevice()->getShaderProgram(vertexShader, undashedFragmentShader));
    }
    return pass;
}

// The concrete type is returned here, where the other pass makers narrow theirs to `Pass`.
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
    // The layout travels as the extra argument of `MakePass` and so reaches the constructor after
    // the program.
    return MakePass<effect::ScreenQuadPass>(view, name, vertexShader, fragmentShader, layout);
}

EffectFactory::Command EffectFactory::CreateClearAllBufferCommand(const IDrawableView& view,
                                                                  image::Color color, float depth,
                                                                  std::uint32_t stencil) {
    return std::make_shared<effect::ClearAllBufferCommand>(view, color, depth, stencil);
}

EffectFactory::Command EffectFactory::CreateClearColorBufferCommand(
    const IDrawableView& view, image::Color color, [[maybe_unused]] std::uint32_t attachment) {
#ifdef ORVEX_WITH_VULKAN
    // A build with Vulkan can still serve a view on an OpenGL ES device, so the macro alone does
    // not decide and the device is asked.
    if (IsVulkan(view)) {
        // The Vulkan constructor takes the attachment before the colour, the reverse of this
        // function's order.
        return std::make_shared<effect::VulkanClearColorBufferCommand>(view, attachment, color);
    }
#endif
    // The attachment is dropped on this path, which is why the parameter is marked as possibly
    // unused.
    return std::make_shared<effect::ClearColorBufferCommand>(view, color);
}

EffectFactory::Command EffectFactory::CreateClearDepthBufferCommand(const IDrawableView& view,
                                                                    float depth) {
#ifdef ORVEX_WITH_VULKAN
    if (IsVulkan(view)) {
        return std::make_shared<effect::VulkanClearDepthBufferCommand>(view, depth);
    }
#endif
    return std::make_shared<effect::ClearDepthBufferCommand>(view, depth);
}

EffectFactory::Command EffectFactory::CreateClearStencilBufferCommand(const IDrawableView& view,
                                                                      std::uint32_t stencil) {
#ifdef ORVEX_WITH_VULKAN
    if (IsVulkan(view)) {
        return std::make_shared<effect::VulkanClearStencilBufferCommand>(view, stencil);
    }
#endif
    return std::make_shared<effect::ClearStencilBufferCommand>(view, stencil);
}

EffectFactory::Command EffectFactory::CreateClearDepthStencilBufferCommand(
    const IDrawableView& view, float depth, std::uint32_t stencil) {
#ifdef ORVEX_WITH_VULKAN
    if (IsVulkan(view)) {
        return std::make_shared<effect::VulkanClearDepthStencilBufferCommand>(view, depth, stencil);
    }
#endif
    // One command carries both values, so its `execute` makes a single clear call with both mask
    // bits instead of two calls.
    return std::make_shared<effect::ClearDepthStencilBufferCommand>(view, depth, stencil);
}

EffectFactory::Command EffectFactory::CreatePolygonOffsetCommand(
    const IDrawableView& view, float factor, float units, [[maybe_unused]] std::uint32_t renderPass,
    [[maybe_unused]] std::uint32_t pipeline) {
#ifdef ORVEX_WITH_VULKAN
    if (IsVulkan(view)) {
        // A caller that leaves out the two indices gets the header's defaults and so names render
        // pass 0 and pipeline 0.
        return std::make_shared<effect::VulkanPolygonOffsetCommand>(view, factor, units, renderPass,
                                                                    pipeline);
    }
#endif
    return std::make_shared<effect::PolygonOffsetCommand>(view, factor, units);
}

}  // namespace orvex::graphics::factory
