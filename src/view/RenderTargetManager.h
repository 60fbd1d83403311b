#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/effect/IEffectTechnique.h"
#include "view/Viewport.h"

namespace orvex::view {

/// How the texture of an off-screen target is sampled.
using RenderTargetSamplerInfo = graphics::SamplerType;

/// A view's off-screen targets on OpenGL ES, numbered from 0 and kept at the size of its viewport.
/// Frame thread only.
class RenderTargetManager {
public:
    static constexpr std::size_t kMaxTargetCount = 25;

    RenderTargetManager(std::string name, graphics::device::IGraphicsDevice* device);

    /// The viewport for which a target was last made or resized.
    const Viewport& getViewport() const { return _viewport; }
    const std::string& getName() const { return _name; }

    /// Adds a target under the next number. Null when there are `kMaxTargetCount` already.
    std::shared_ptr<graphics::device::IRenderTarget> createScreenRenderTarget(
        const IViewport& viewport, const RenderTargetSamplerInfo& sampler);

    /// Gives the device's own target, the screen, the next number. It stays the device's: it is
    /// neither scaled nor freed with the others.
    std::shared_ptr<graphics::device::IRenderTarget> createDefaultScreenRenderTarget();

    /// Makes a target that is not the view's yet: one for a technique that is still being built.
    graphics::effect::ScreenTarget makeScreenTarget(const IViewport& viewport,
                                                    const RenderTargetSamplerInfo& sampler);

    /// Puts the targets of a new technique in the place of the present ones. They are fitted to
    /// `viewport` if that has changed since they were made.
    void replaceScreenTargets(const graphics::effect::ScreenTargets& targets,
                              const IViewport& viewport);

    /// Null for a number that has no target.
    std::shared_ptr<graphics::device::IRenderTarget> getScreenRenderTarget(
        std::uint32_t index) const;
    bool screenRenderTargetExists(std::uint32_t index) const;

    /// The size, relative to the viewport, at which further targets are made.
    void setRenderTargetScale(float scale) { _scale = scale; }

    /// The size, relative to the viewport, that a target takes at the next resize.
    void setRenderTargetScale(std::uint32_t index, float scale);
    float getRenderTargetScale(std::uint32_t index) const;

    /// Fits every target to `viewport`, and the screen's to the drawing surface.
    void resizeRenderTarget(const IViewport& viewport);

    /// Frees every target. Numbering starts again from 0.
    void release();

private:
    bool _isDefault(const graphics::device::IRenderTarget& target) const;
    std::shared_ptr<graphics::texture::ITexture> _createTexture(
        const IViewport& viewport, const RenderTargetSamplerInfo& sampler, float scale);

    graphics::device::IGraphicsDevice* _device;
    Viewport _viewport;
    graphics::effect::ScreenTargets _targets;
    float _scale = 1.0f;
    std::string _name;
};

}  // namespace orvex::view
