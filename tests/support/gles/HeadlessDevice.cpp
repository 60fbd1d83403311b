/*
 * Sets up OpenGL ES without a display: a current context, a frame buffer that stands in for the
 * screen, and the device info that points at it. `HeadlessDevice` then makes a device from that
 * info, so the surface has to be complete first. Resizing and clearing go through the surface,
 * while the device is told of each new size.
 */
#include "support/gles/HeadlessDevice.h"

#include <GLES2/gl2.h>

#include <sstream>
#include <stdexcept>

#include "graphics/device/IRenderingContext.h"
#include "graphics/factory/GraphicsFactory.h"

namespace orvex::test {

using graphics::device::GraphicsDeviceType;
using graphics::device::RenderTargetDescriptor;

namespace {

std::unique_ptr<platform::GLContext> makeCurrentContext() {
    auto context = platform::GLContext::Create();
    if (!context || !context->makeCurrent()) {
        throw std::runtime_error("no OpenGL ES context");
    }
    return context;
}

/// Leaves GL's state as it was, since a device keeps records of it.
void clearToTransparent(GLuint frameBuffer) {
    // The binding and the clear colour are read before either is changed, and put back after the
    // clear.
    GLint bound = 0;
    GLfloat color[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(color[0], color[1], color[2], color[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

}  // namespace

// The context is made in the initializer list because `_screen`, the next member, needs a current
// context for its GL objects.
HeadlessSurface::HeadlessSurface(int width, int height) : _context(makeCurrentContext()) {
    _info.renderer.deviceType = GraphicsDeviceType::OpenGLES;
    _info.renderer.renderTarget = RenderTargetDescriptor::ColorDepthStencil();
    _info.renderer.defaultFrameBuffer = _screen.getHandle();
    _info.renderer.shaderHeader = "precision highp float;";
    _info.rendererName = _context->getRendererName();
    resize(width, height);
}

HeadlessSurface::~HeadlessSurface() {
    // Members are destroyed after this body, `_screen` before `_context`, so its GL objects go
    // while their own context is current, even if another surface was used last.
    _context->makeCurrent();
}

void HeadlessSurface::resize(int width, int height) {
    _info.renderer.viewSize = {width, height};
    if (!_screen.resize(_info.renderer.viewSize)) {
        throw std::runtime_error("incomplete frame buffer");
    }
    clearToTransparent(_screen.getHandle());
}

std::string HeadlessSurface::takeGLErrors() {
    std::ostringstream errors;
    // Each `glGetError` call returns one recorded error and clears it; zero ends the loop. A lone
    // GL_INVALID_ENUM gives " 0x500", with the leading space.
    while (const GLenum error = glGetError()) {
        errors << " 0x" << std::hex << error;
    }
    return errors.str();
}

HeadlessDevice::HeadlessDevice(int width, int height, Assets assets)
    : HeadlessSurface(width, height),
      _assets(std::move(assets)),
      _device(graphics::factory::CreateGraphicsDevice(info(), _assets)) {
    _device->setViewSize(info().renderer.viewSize);
    _device->initialize();
}

void HeadlessDevice::resize(int width, int height) {
    HeadlessSurface::resize(width, height);
    _device->setViewSize(info().renderer.viewSize);
}

void HeadlessDevice::beginFrame() {
    const auto context = _device->getRenderingContext();
    // Binding comes first, or the clear would hit whichever off-screen target was bound last.
    context->bindDefaultRenderTarget();
    context->clearBuffers(graphics::ClearMaskType::All);
}

}  // namespace orvex::test
