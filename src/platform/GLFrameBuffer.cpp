/*
 * Manages an off-screen target with a depth-stencil render buffer and a colour attachment, which
 * is the caller's texture if the driver accepts it and an own render buffer otherwise. The
 * constructor only makes names; storage comes with `resize`, which has to succeed before the
 * target is drawn to or read. Its context must be current throughout, destruction included.
 * Methods that bind the frame buffer put the previous one back.
 */
#include "platform/GLFrameBuffer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "image/ImageData.h"
#include "platform/GLBindings.h"
#include "platform/GLContext.h"

namespace orvex::platform {

using base::toolkit::SizeU;

namespace {

void Allocate(GLuint renderBuffer, GLenum format, const SizeU& size) {
    glBindRenderbuffer(GL_RENDERBUFFER, renderBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(size.width),
                          static_cast<GLsizei>(size.height));
}

/// The driver ignores a size that it cannot serve and keeps the old storage, which would then pass
/// for complete. No storage at all does not.
SizeU ServableOrZero(const SizeU& size) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    // With a limit of 4096, a size of 5000 by 100 becomes 0 by 0, and `resize` then reports
    // failure.
    return std::max(size.width, size.height) <= static_cast<unsigned>(largest) ? size : SizeU();
}

/// Null where the driver lacks the extension.
PFNGLDISCARDFRAMEBUFFEREXTPROC FindDiscard() {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions ||
        std::string_view(extensions).find("GL_EXT_discard_framebuffer") == std::string_view::npos) {
        return nullptr;
    }
    return reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(
        GLContext::GetProcedure("glDiscardFramebufferEXT"));
}

}  // namespace

GLFrameBuffer::GLFrameBuffer() {
    glGenFramebuffers(1, &_frameBuffer);
    glGenRenderbuffers(1, &_color);
    glGenRenderbuffers(1, &_depthStencil);
}

GLFrameBuffer::~GLFrameBuffer() {
    glDeleteFramebuffers(1, &_frameBuffer);
    glDeleteRenderbuffers(1, &_color);
    glDeleteRenderbuffers(1, &_depthStencil);
}

bool GLFrameBuffer::resize(const SizeU& size, std::uint32_t colorTexture) {
    const ScopedFrameBuffer binding(_frameBuffer);
    const SizeU storage = ServableOrZero(size);
    Allocate(_depthStencil, GL_DEPTH24_STENCIL8_OES, storage);
    // OpenGL ES 2.0 has no combined attachment point, so the one packed buffer is attached twice.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              _depthStencil);

    // A size without area, or beyond the limit, skips the texture and lets the path below report
    // the failure.
    _colorTexture = storage.width > 0 && storage.height > 0 ? colorTexture : 0;
    if (_colorTexture != 0) {
        // The texture must have its storage already, as none is allocated for it here.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorTexture,
                               0);
        _status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (_status == GL_FRAMEBUFFER_COMPLETE) {
            // Empty storage frees what the colour buffer held from an earlier size.
            Allocate(_color, GL_RGBA8_OES, SizeU());
            _size = size;
            return true;
        }
        // The fallback can still return true, so only a zero here tells that the picture is not in
        // the texture.
        _colorTexture = 0;
    }
    Allocate(_color, GL_RGBA8_OES, storage);
    // This takes the place of a texture that was attached before.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);

    _status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const bool complete = _status == GL_FRAMEBUFFER_COMPLETE;
    _size = complete ? size : SizeU();
    return complete;
}

// Spares the driver from storing depth and stencil once a frame is done. Their contents are
// undefined afterwards, so the next use has to clear them first.
void GLFrameBuffer::discardDepthStencil() const {
    constexpr GLenum attachments[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    static const PFNGLDISCARDFRAMEBUFFEREXTPROC discard = FindDiscard();
    if (discard) {
        const ScopedFrameBuffer binding(_frameBuffer);
        discard(GL_FRAMEBUFFER, std::size(attachments), attachments);
    }
}

// `rgba` must hold width * height * 4 bytes. Rows arrive bottom first, and at four bytes per pixel
// the default pack alignment adds no padding.
void GLFrameBuffer::readPixels(std::uint8_t* rgba) const {
    const ScopedFrameBuffer binding(_frameBuffer);
    glReadPixels(0, 0, static_cast<GLsizei>(_size.width), static_cast<GLsizei>(_size.height),
                 GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

std::shared_ptr<image::ImageData> GLFrameBuffer::snapshot() const {
    auto picture = std::make_shared<image::ImageData>(_size, image::PixelFormat::RGBA);
    readPixels(picture->getBuffer());
    // Turns the picture top row first by swapping rows in place. With a height of 5, rows 0 and 1
    // change places with 4 and 3, and row 2 stays.
    for (std::uint32_t y = 0; y < _size.height / 2; ++y) {
        std::uint8_t* row = picture->getPixel(0, y);
        std::swap_ranges(row, row + picture->getLineByteLength(),
                         picture->getPixel(0, _size.height - 1 - y));
    }
    return picture;
}

}  // namespace orvex::platform
