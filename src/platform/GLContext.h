#pragma once

#include <memory>
#include <string>

namespace orvex::platform {

/// An OpenGL ES 2.0 context that needs no window and no display. It draws only into frame buffer
/// objects; see `GLFrameBuffer`. Current on one thread at a time.
class GLContext {
public:
    using Procedure = void (*)();

    /// Null, with the reason logged, where the system has no OpenGL ES. With `shareGroup`, the new
    /// context shares buffers, textures and programs with that one. It is not made current.
    static std::unique_ptr<GLContext> Create(const GLContext* shareGroup = nullptr);

    /// Leaves the calling thread without a context.
    static void ClearCurrent();

    /// The address of an extension function. Ask the extension list first whether it may be called.
    static Procedure GetProcedure(const char* name);

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;
    ~GLContext();

    bool makeCurrent() const;
    bool isCurrent() const;

    /// The driver's name for its renderer. The context must be current.
    std::string getRendererName() const;

private:
    explicit GLContext(void* context) : _context(context) {}

    void* _context;
};

}  // namespace orvex::platform
