#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/object/IObject.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/device/GraphicsDeviceInfo.h"

namespace orvex::graphics::device {

/// Something to draw into: the screen, or a texture with its depth and stencil attachments.
class IRenderTarget : public base::object::IObject {
public:
    virtual RenderTargetType getTarget() const = 0;
    virtual std::uint32_t getHandle() const = 0;

    /// Records a size; the attachments do not change. See `resizeTarget`.
    virtual void setSize(int width, int height) = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;

    /// Each is empty where the target has no such texture, as the screen has none.
    virtual const std::shared_ptr<texture::ITexture>& getColorTexture(
        std::uint32_t index) const = 0;
    virtual const std::shared_ptr<texture::ITexture>& getDepthTexture() const = 0;
    virtual const std::shared_ptr<texture::ITexture>& getStencilTexture() const = 0;

    /// Draws into `colorTexture` from now on, and gives the other attachments its size.
    virtual void resizeTarget(std::shared_ptr<texture::ITexture> colorTexture) = 0;

    /// Frees the attachments. Only the size, the name and the scale remain.
    virtual void release() = 0;

    virtual void setName(const std::string& name) = 0;
    virtual const std::string& getName() const = 0;

    /// The target's size relative to its view's viewport, applied by whoever resizes it.
    virtual void setRenderTargetScale(float scale) = 0;
    virtual float getRenderTargetScale() const = 0;
};

}  // namespace orvex::graphics::device
