/*
 * Creates OpenGL ES contexts on the shared EGL display and makes them current without any surface.
 * `Restorer` remembers the calling thread's whole binding, display and surfaces included, so that
 * a host's own context can be put back as it was.
 */
#include "platform/GLContext.h"

#include <GLES2/gl2.h>

#include "common/Log.h"
#include "platform/Egl.h"

namespace orvex::platform {

using egl::GetDisplay;

namespace {

constexpr EGLint kClientVersion = 2;

EGLContext CreateContext(EGLDisplay display, EGLContext shareGroup) {
    // The surface type has to be named, since its default asks for window support, which a
    // windowless display may not offer.
    constexpr EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                                 EGL_DONT_CARE, EGL_NONE};
    constexpr EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, kClientVersion, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // The API binding belongs to the thread and decides what kind of context is created. Choosing
    // can succeed with no match, hence the test of the count.
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API) ||
        !eglChooseConfig(display, wanted, &config, 1, &configCount) || configCount == 0) {
        return EGL_NO_CONTEXT;
    }
    return eglCreateContext(display, config, shareGroup, attributes);
}

}  // namespace

GLContext::Restorer::Restorer()
    : _display(eglGetCurrentDisplay()),
      _drawSurface(eglGetCurrentSurface(EGL_DRAW)),
      _readSurface(eglGetCurrentSurface(EGL_READ)),
      _context(eglGetCurrentContext()) {}

GLContext::Restorer::~Restorer() {
    // If no context was current before, the new one stays current.
    if (_context != EGL_NO_CONTEXT && _context != eglGetCurrentContext()) {
        eglMakeCurrent(_display, _drawSurface, _readSurface, _context);
    }
}

std::unique_ptr<GLContext> GLContext::Create(const GLContext* shareGroup) {
    // An explicit share group takes precedence over the adopted context.
    EGLContext context =
        CreateContext(GetDisplay(), shareGroup ? shareGroup->_context : egl::GetAdoptedContext());
    if (context == EGL_NO_CONTEXT) {
        common::log2Error(common::kCoreTag, "cannot create an OpenGL ES context: EGL error %x",
                          eglGetError());
        return nullptr;
    }
    return std::unique_ptr<GLContext>(new GLContext(context));
}

void GLContext::ClearCurrent() {
    eglMakeCurrent(GetDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

GLContext::Procedure GLContext::GetProcedure(const char* name) {
    return eglGetProcAddress(name);
}

GLContext::~GLContext() {
    // EGL keeps a destroyed context alive while it is current, so it is released first.
    if (isCurrent()) {
        ClearCurrent();
    }
    eglDestroyContext(GetDisplay(), _context);
}

bool GLContext::makeCurrent() const {
    // Without the first test, a repeated call would cost a flush and strip the context of any
    // surfaces it has.
    return isCurrent() || eglMakeCurrent(GetDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, _context);
}

bool GLContext::isCurrent() const {
    return eglGetCurrentContext() == _context;
}

std::string GLContext::getRendererName() const {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace orvex::platform
