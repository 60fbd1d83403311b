/*
 * Holds a layer's picture in one texture, with an EGL fence that tells when the GPU is done with
 * it. A picture is either drawn straight into the texture, by way of `makePicture` and then
 * `present`, or copied into it by `present` or `presentTopDown`. Both end by replacing the fence,
 * which `bindPicture` and `waitForPicture` then wait on. The texture is stored bottom row first,
 * so `snapshot` turns the rows over once it has read them back.
 */
#include "platform/GLLayer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "common/Log.h"
#include "platform/Egl.h"
#include "platform/GLBindings.h"
#include "platform/GLContext.h"
#include "platform/GLFrameBuffer.h"

namespace orvex::platform {

namespace {

constexpr std::size_t kAlphaOffset = 3;

GLuint MakeTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    const ScopedTexture binding(texture);
    // The default minifying filter expects mipmaps. With level 0 alone the texture would be
    // incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

/// Bottom row first.
std::vector<std::uint8_t> ReadTexture(GLuint texture, const base::toolkit::SizeU& size) {
    std::vector<std::uint8_t> rgba(Image::kBytesPerPixel * size.width * size.height);
    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    {
        // The binding ends with this block, before the frame buffer is deleted.
        const ScopedFrameBuffer binding(frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glReadPixels(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height),
                     GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    glDeleteFramebuffers(1, &frameBuffer);
    return rgba;
}

// Swaps rows from both ends towards the middle. With 5 rows, 0 trades with 4 and 1 with 3, while
// row 2 stays; a height of 0 or 1 swaps nothing.
void FlipRows(std::vector<std::uint8_t>& rgba, const base::toolkit::SizeU& size) {
    const std::size_t rowLength = Image::kBytesPerPixel * size.width;
    for (std::size_t y = 0; y < size.height / 2; ++y) {
        std::uint8_t* row = &rgba[y * rowLength];
        std::swap_ranges(row, row + rowLength, &rgba[(size.height - 1 - y) * rowLength]);
    }
}

void MakeOpaque(std::vector<std::uint8_t>& rgba) {
    // Visits bytes 3, 7, 11 and so on, leaving the colours as they are.
    for (std::size_t i = kAlphaOffset; i < rgba.size(); i += Image::kBytesPerPixel) {
        rgba[i] = std::numeric_limits<std::uint8_t>::max();
    }
}

}  // namespace

GLLayer::~GLLayer() {
    // Destroying the fence needs only the display, so it comes before the context is made current;
    // deleting the texture does need the context.
    _replaceFence(EGL_NO_SYNC);
    if (const GLContext::Scope current(_context.get()); current) {
        glDeleteTextures(1, &_texture);
    }
}

std::uint32_t GLLayer::makePicture(const std::shared_ptr<GLContext>& context,
                                   const base::toolkit::SizeU& size) {
    _adopt(context);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // A refused size returns before `_size` changes, so the previous picture and its storage stay
    // as they were.
    if (size.width == 0 || size.height == 0 ||
        std::max(size.width, size.height) > static_cast<unsigned>(largest)) {
        return 0;
    }
    // `exchange` records the new size and yields the old one, so storage is allocated only on a
    // change. Asking for 640 x 480 twice allocates once.
    if (std::exchange(_size, size) != size) {
        const ScopedTexture target(_texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(size.width),
                     static_cast<GLsizei>(size.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    return _texture;
}

void GLLayer::present(const std::shared_ptr<GLContext>& context, const GLFrameBuffer& frameBuffer) {
    _adopt(context);
    // Equal only if the frame buffer drew into the texture from `makePicture`. One that uses its
    // own render buffer reports zero, which is never a texture's name, and so takes the copy.
    if (frameBuffer.getColorTexture() != _texture) {
        const ScopedFrameBuffer source(frameBuffer.getHandle());
        const ScopedTexture target(_texture);
        const auto width = static_cast<GLsizei>(frameBuffer.getSize().width);
        const auto height = static_cast<GLsizei>(frameBuffer.getSize().height);
        if (std::exchange(_size, frameBuffer.getSize()) != frameBuffer.getSize()) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        }
        // Reads from the frame buffer bound above and needs storage of the same size in place
        // already.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
        // Made after the copy, so that its signal covers the copy too. The flush then sends the
        // fence to the GPU; unsent, it might never signal to a waiter in another context.
        _replaceFence(eglCreateSync(egl::GetDisplay(), EGL_SYNC_FENCE, nullptr));
        glFlush();
    } else {
        // A driver that rasterises on threads of its own is waited for here, as a copy would
        // have waited: a picture waited for only elsewhere left it holding tens of MB more while it
        // drew. A GPU is left to run ahead to the fence. The wait is on the fence itself, which
        // is signalled once all before it is done: a finish would go through the driver's
        // command queue once more, and wait for its thread to come round to that.
        _replaceFence(eglCreateSync(egl::GetDisplay(), EGL_SYNC_FENCE, nullptr));
        // On this path the wait's own flag does the flushing. Without a fence, or if the wait
        // fails, `glFinish` takes its place.
        if (!egl::IsSoftware()) {
            glFlush();
        } else if (_fence == EGL_NO_SYNC ||
                   eglClientWaitSync(egl::GetDisplay(), _fence, EGL_SYNC_FLUSH_COMMANDS_BIT,
                                     EGL_FOREVER) != EGL_CONDITION_SATISFIED) {
            glFinish();
        }
    }
    _didPresent();
}

void GLLayer::presentTopDown(const std::shared_ptr<GLContext>& context, std::uint32_t texture,
                             const base::toolkit::SizeU& size) {
    _adopt(context);
    const auto width = static_cast<GLsizei>(size.width);
    const auto height = static_cast<GLsizei>(size.height);
    {
        const ScopedTexture target(_texture);
        if (std::exchange(_size, size) != size) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        }
    }
    // The read and draw bindings can differ, so each is saved and put back by itself.
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    GLuint frameBuffers[2] = {};
    glGenFramebuffers(2, frameBuffers);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffers[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffers[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
    // Turned over on the way, as windows show the first row at the bottom.
    glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glDeleteFramebuffers(2, frameBuffers);
    _replaceFence(eglCreateSync(egl::GetDisplay(), EGL_SYNC_FENCE, nullptr));
    glFlush();
    _didPresent();
}

void GLLayer::bindPicture() const {
    if (_fence != EGL_NO_SYNC) {
        // Queues the wait on the GPU and returns at once; the calling thread does not block.
        eglWaitSync(egl::GetDisplay(), _fence, 0);
    }
    glBindTexture(GL_TEXTURE_2D, _texture);
}

void GLLayer::waitForPicture() const {
    if (_fence != EGL_NO_SYNC) {
        // Passes no flush flag, since whichever call made the fence has already flushed it.
        eglClientWaitSync(egl::GetDisplay(), _fence, 0, EGL_FOREVER);
    }
}

ImagePtr GLLayer::snapshot() const {
    const GLContext::Scope current(_context.get());
    if (!current) {
        // A layer that has not adopted a context has no picture yet, which is no error and is not
        // logged.
        if (_context) {
            common::log2Error(common::kCoreTag,
                              "a layer's picture could not be read back: its context could not be "
                              "made current");
        }
        return nullptr;
    }
    try {
        // Needs no wait on the fence: the picture was made in this same context, whose commands
        // run in order, and reading the pixels waits for them.
        std::vector<std::uint8_t> rgba = ReadTexture(_texture, _size);
        FlipRows(rgba, _size);
        MakeOpaque(rgba);
        return Image::FromPixels(_size.width, _size.height, std::move(rgba));
    } catch (const std::bad_alloc& error) {
        common::log2Error(common::kCoreTag, "a layer's picture could not be read back: %s",
                          error.what());
        return nullptr;
    }
}

// Only the first call has an effect, and its context must be current for the texture to be made.
// Sharing ownership keeps the context alive until the destructor has used it.
void GLLayer::_adopt(const std::shared_ptr<GLContext>& context) {
    if (!_context) {
        _context = context;
        _texture = MakeTexture();
    }
}

// Takes ownership of `fence`, which may be `EGL_NO_SYNC`, and destroys the one held before.
void GLLayer::_replaceFence(void* fence) {
    if (EGLSync previous = std::exchange(_fence, fence)) {
        eglDestroySync(egl::GetDisplay(), previous);
    }
}

}  // namespace orvex::platform
