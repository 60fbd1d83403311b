/*
 * Keeps one EGL connection for the whole process, made either from the calling thread's current
 * context or from a display without windows. All access goes through `GetConnection`, where the
 * first caller's function decides and later ones are ignored. Adoption therefore has to come
 * before anything that asks for the display, such as creating a `GLContext`.
 */
#include "platform/Egl.h"

#include <EGL/eglext.h>

#include <string_view>

namespace orvex::platform::egl {

namespace {

/// Settled by whoever comes first. The display is never terminated: EGL does not count the users
/// of a display, and the host may be one of them.
struct Connection {
    EGLDisplay display;
    EGLContext adopted;
};

bool Initialize(EGLDisplay display) {
    return display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr);
}

Connection ConnectWithoutWindows() {
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // Where the surfaceless platform is not offered, the default display is tried next.
    if (Initialize(display)) {
        return {display, EGL_NO_CONTEXT};
    }
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    return {Initialize(display) ? display : EGL_NO_DISPLAY, EGL_NO_CONTEXT};
}

// Needs no initialisation, because a display with a current context has had it already.
Connection ConnectToCurrent() {
    return {eglGetCurrentDisplay(), eglGetCurrentContext()};
}

/// Only the first call connects.
const Connection& GetConnection(Connection (*connect)()) {
    static const Connection connection = connect();
    return connection;
}

}  // namespace

EGLDisplay GetDisplay() {
    return GetConnection(ConnectWithoutWindows).display;
}

EGLContext GetAdoptedContext() {
    return GetConnection(ConnectWithoutWindows).adopted;
}

bool AdoptCurrentContext() {
    EGLContext current = eglGetCurrentContext();
    // The first test keeps a call without a context from settling the connection. Adopting the
    // same context again succeeds; after a windowless connection `adopted` is EGL_NO_CONTEXT, and
    // the comparison fails.
    return current != EGL_NO_CONTEXT && GetConnection(ConnectToCurrent).adopted == current;
}

bool IsSoftware() {
    static const bool isSoftware = [] {
        const auto queryDisplay = reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(
            eglGetProcAddress("eglQueryDisplayAttribEXT"));
        const auto queryDevice = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
            eglGetProcAddress("eglQueryDeviceStringEXT"));
        EGLAttrib device = 0;
        // Asking for the display here settles the connection too, if nothing has before. A false
        // answer also covers the case that the device cannot be queried.
        if (!queryDisplay || !queryDevice || GetDisplay() == EGL_NO_DISPLAY ||
            !queryDisplay(GetDisplay(), EGL_DEVICE_EXT, &device)) {
            return false;
        }
        const char* extensions =
            queryDevice(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS);
        return extensions && std::string_view(extensions).find("EGL_MESA_device_software") !=
                                 std::string_view::npos;
    }();
    return isSoftware;
}

}  // namespace orvex::platform::egl
