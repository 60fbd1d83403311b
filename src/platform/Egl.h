#pragma once

// What the platform's own sources share of EGL.

#include <EGL/egl.h>

namespace orvex::platform::egl {

/// The display of all our contexts. Unless a window's was adopted first, it is one that needs no
/// window system.
EGLDisplay GetDisplay();

/// The context that all ours share their textures with, if one was adopted.
EGLContext GetAdoptedContext();

/// Makes the current context the one that later contexts share with, so that it can show their
/// pictures. False if it is too late for that, or the context is not EGL's.
bool AdoptCurrentContext();

/// Whether the display's device rasterises on the CPU, with threads of the driver's own.
bool IsSoftware();

}  // namespace orvex::platform::egl
