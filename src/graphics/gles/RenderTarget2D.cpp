/*
 * Keeps a frame buffer handle together with its size and the attachments that must live as long as
 * it does. The constructor used decides the rest: without a context the handle is borrowed and not
 * deleted here, and without a colour texture `resizeTarget` does nothing. A resize swaps the
 * texture first and then brings the other buffers and the frame buffer into line with it.
 */
#include "graphics/gles/RenderTarget2D.h"

#include <utility>

#include "graphics/device/IRenderingContext.h"
#include "graphics/texture/ITexture.h"

namespace orvex::graphics::device {

namespace {

std::uint32_t HandleOf(const RenderTarget2D::RenderBuffer& buffer) {
    return buffer ? buffer->getHandle() : 0;
}

}  // namespace

RenderTarget2D::RenderTarget2D(std::uint32_t frameBuffer, int width, int height)
    : _frameBuffer(frameBuffer), _width(width), _height(height) {}

// One render buffer serves depth and stencil, so both members share it. `color` must not be null;
// its size is read before it is moved from, which holds because `_width` and `_height` are
// declared ahead of the buffers.
RenderTarget2D::RenderTarget2D(std::shared_ptr<IRenderingContext> context,
                               std::uint32_t frameBuffer, RenderBuffer color,
                               RenderBuffer depthStencil)
    : _context(std::move(context)),
      _frameBuffer(frameBuffer),
      _width(static_cast<int>(color->getWidth())),
      _height(static_cast<int>(color->getHeight())),
      _colorBuffer(std::move(color)),
      _depthBuffer(depthStencil),
      _stencilBuffer(std::move(depthStencil)) {}

RenderTarget2D::RenderTarget2D(std::shared_ptr<IRenderingContext> context,
                               std::uint32_t frameBuffer, Texture color, RenderBuffer depth,
                               RenderBuffer stencil, const RenderTargetDescriptor& descriptor)
    : _context(std::move(context)),
      _frameBuffer(frameBuffer),
      _width(static_cast<int>(color->getWidth())),
      _height(static_cast<int>(color->getHeight())),
      _colorTexture(std::move(color)),
      _depthBuffer(std::move(depth)),
      _stencilBuffer(std::move(stencil)),
      _descriptor(descriptor) {}

void RenderTarget2D::setSize(int width, int height) {
    _width = width;
    _height = height;
}

const RenderTarget2D::Texture& RenderTarget2D::getDepthTexture() const {
    // The getter returns a reference, so the empty pointer needs static storage.
    static const Texture none;
    return none;
}

void RenderTarget2D::resizeTarget(Texture colorTexture) {
    // Also the way out after `release`, when the context is gone too.
    if (!_colorTexture) {
        return;
    }
    _colorTexture = std::move(colorTexture);
    // The new texture sets the size, and must therefore not be null.
    const std::uint32_t width = _colorTexture->getWidth();
    const std::uint32_t height = _colorTexture->getHeight();
    setSize(static_cast<int>(width), static_cast<int>(height));
    // A buffer shared by depth and stencil is simply given the same size twice.
    for (buffer::RenderBuffer* buffer : {_depthBuffer.get(), _stencilBuffer.get()}) {
        if (buffer) {
            buffer->setSize(width, height);
        }
    }

    const RenderTargetAttachment attachment{.colorKind = RenderTargetType::Texture2D,
                                            .color = _colorTexture->getHandle(),
                                            .depthKind = _descriptor.depth,
                                            .depth = HandleOf(_depthBuffer),
                                            .stencilKind = _descriptor.stencil,
                                            .stencil = HandleOf(_stencilBuffer)};
    // The context may answer with a different handle, so the result replaces the old one.
    _frameBuffer =
        _context->resizeFrameBufferObject(_frameBuffer, _width, _height, _descriptor, attachment);
}

// Taking the context out first makes a second call harmless, such as the destructor's after an
// explicit release. The attachments are let go only after the frame buffer that refers to them.
void RenderTarget2D::release() {
    if (const auto context = std::exchange(_context, nullptr)) {
        context->deleteFrameBufferObject(std::exchange(_frameBuffer, 0));
    }
    _colorTexture.reset();
    _colorBuffer.reset();
    _depthBuffer.reset();
    _stencilBuffer.reset();
}

}  // namespace orvex::graphics::device
