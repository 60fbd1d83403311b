#pragma once

#include <cstdint>
#include <memory>

#include "base/toolkit/Size.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::platform {

/// The surface that a device knows as its screen: 8-bit RGBA colour, 24-bit depth and 8-bit
/// stencil. The context that it was made in must be current for every call and for the destructor.
///
/// No call changes which frame buffer is bound, since the device keeps a record of that.
class GLFrameBuffer {
public:
    /// Has no storage until `resize`.
    GLFrameBuffer();
    GLFrameBuffer(const GLFrameBuffer&) = delete;
    GLFrameBuffer& operator=(const GLFrameBuffer&) = delete;
    ~GLFrameBuffer();

    /// Gives the surface new storage, of undefined content, and says whether it can be drawn into.
    /// The handle stays the same. The colours go to `colorTexture` where it is given: a 2D RGBA
    /// texture of `size` of the same share group, which the surface then draws straight into. A
    /// driver that cannot draw into it gets a render buffer of the surface's own.
    bool resize(const base::toolkit::SizeU& size, std::uint32_t colorTexture = 0);

    std::uint32_t getHandle() const { return _frameBuffer; }

    /// Zero unless the last `resize` succeeded.
    const base::toolkit::SizeU& getSize() const { return _size; }

    /// The texture that the colours go to, or zero while they go to a render buffer of its own.
    std::uint32_t getColorTexture() const { return _colorTexture; }

    /// What the driver said of the surface at the last `resize`, for a log line.
    std::uint32_t getStatus() const { return _status; }

    /// Tells the driver that the frame's depth and stencil need not be kept.
    void discardDepthStencil() const;

    /// Waits for drawing to end and copies the pixels to `rgba`, bottom row first. There must be
    /// room for 4 bytes a pixel.
    void readPixels(std::uint8_t* rgba) const;

    /// The pixels as an RGBA bitmap, the right way up.
    std::shared_ptr<image::ImageData> snapshot() const;

private:
    std::uint32_t _frameBuffer = 0;
    std::uint32_t _color = 0;
    std::uint32_t _depthStencil = 0;
    std::uint32_t _colorTexture = 0;
    std::uint32_t _status = 0;
    base::toolkit::SizeU _size;
};

}  // namespace orvex::platform
