#pragma once

#include <memory>
#include <string>

namespace orvex::platform {

/// An OpenGL ES 2.0 context that needs no window and no display. It draws only into frame buffer
/// objects; see `GLFrameBuffer`. Current on one thread at a time.
class GLContext {
public:
    using Procedure = void (*)();

    /// As it goes, puts back the context that was current when it was made, if one was.
    class Restorer {
    public:
        Restorer();
        Restorer(const Restorer&) = delete;
        Restorer& operator=(const Restorer&) = delete;
        ~Restorer();

    private:
        void* _display;
        void* _drawSurface;
        void* _readSurface;
        void* _context;
    };

    /// Makes a context current for a while. One map may be called from inside another's frame,
    /// which must find its own context again afterwards.
    class Scope {
    public:
        explicit Scope(const GLContext* context) : _isCurrent(context && context->makeCurrent()) {}

        /// False for a null context, and for one that could not be made current.
        explicit operator bool() const { return _isCurrent; }

    private:
        Restorer _restorer;
        bool _isCurrent;
    };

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

    /// EGL's handle of the context, for a context of the same share group made elsewhere.
    void* getNativeHandle() const { return _context; }

    /// The driver's name for its renderer. The context must be current.
    std::string getRendererName() const;

private:
    explicit GLContext(void* context) : _context(context) {}

    void* _context;
};

}  // namespace orvex::platform
