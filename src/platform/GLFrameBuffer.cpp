#include "platform/GLFrameBuffer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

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

void AllocateColor(GLuint texture, const SizeU& size) {
    const ScopedTexture binding(texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(size.width),
                 static_cast<GLsizei>(size.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

/// The driver ignores a size that it cannot serve and keeps the old storage, which would then pass
/// for complete. No storage at all does not.
SizeU ServableOrZero(const SizeU& size) {
    GLint largestBuffer = 0;
    GLint largestTexture = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largestBuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
    const auto largest = static_cast<unsigned>(std::min(largestBuffer, largestTexture));
    return std::max(size.width, size.height) <= largest ? size : SizeU();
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

GLFrameBuffer::GLFrameBuffer() : _color(MakeColorTexture({})) {
    glGenFramebuffers(1, &_frameBuffer);
    glGenRenderbuffers(1, &_depthStencil);
}

GLFrameBuffer::~GLFrameBuffer() {
    glDeleteFramebuffers(1, &_frameBuffer);
    glDeleteTextures(1, &_color);
    glDeleteRenderbuffers(1, &_depthStencil);
}

std::uint32_t GLFrameBuffer::MakeColorTexture(const SizeU& size) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    const ScopedTexture binding(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (size.width > 0 && size.height > 0) {
        AllocateColor(texture, size);
    }
    return texture;
}

std::uint32_t GLFrameBuffer::exchangeColorTexture(std::uint32_t texture) {
    const ScopedFrameBuffer binding(_frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return std::exchange(_color, texture);
}

bool GLFrameBuffer::resize(const SizeU& size) {
    const ScopedFrameBuffer binding(_frameBuffer);
    const SizeU storage = ServableOrZero(size);
    AllocateColor(_color, storage);
    Allocate(_depthStencil, GL_DEPTH24_STENCIL8_OES, storage);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              _depthStencil);

    _status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const bool complete = _status == GL_FRAMEBUFFER_COMPLETE;
    _size = complete ? size : SizeU();
    return complete;
}

void GLFrameBuffer::discardDepthStencil() const {
    constexpr GLenum attachments[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    static const PFNGLDISCARDFRAMEBUFFEREXTPROC discard = FindDiscard();
    if (discard) {
        const ScopedFrameBuffer binding(_frameBuffer);
        discard(GL_FRAMEBUFFER, std::size(attachments), attachments);
    }
}

void GLFrameBuffer::readPixels(std::uint8_t* rgba) const {
    const ScopedFrameBuffer binding(_frameBuffer);
    glReadPixels(0, 0, static_cast<GLsizei>(_size.width), static_cast<GLsizei>(_size.height),
                 GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

std::shared_ptr<image::ImageData> GLFrameBuffer::snapshot() const {
    auto picture = std::make_shared<image::ImageData>(_size, image::PixelFormat::RGBA);
    readPixels(picture->getBuffer());
    for (std::uint32_t y = 0; y < _size.height / 2; ++y) {
        std::uint8_t* row = picture->getPixel(0, y);
        std::swap_ranges(row, row + picture->getLineByteLength(),
                         picture->getPixel(0, _size.height - 1 - y));
    }
    return picture;
}

}  // namespace orvex::platform
