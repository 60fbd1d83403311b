#pragma once

#include <GLES2/gl2.h>

namespace orvex::platform {

/// Binds something and puts back what was bound, of which a device keeps a record.
template <GLenum Target, GLenum Query, void (*Bind)(GLenum, GLuint)>
class ScopedBinding {
public:
    explicit ScopedBinding(GLuint name) {
        glGetIntegerv(Query, &_previous);
        Bind(Target, name);
    }
    ScopedBinding(const ScopedBinding&) = delete;
    ScopedBinding& operator=(const ScopedBinding&) = delete;
    ~ScopedBinding() { Bind(Target, static_cast<GLuint>(_previous)); }

private:
    GLint _previous = 0;
};

using ScopedFrameBuffer = ScopedBinding<GL_FRAMEBUFFER, GL_FRAMEBUFFER_BINDING, glBindFramebuffer>;
using ScopedTexture = ScopedBinding<GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, glBindTexture>;

}  // namespace orvex::platform
