/*
 * Translates the colour formats of render targets into the pixel formats of images.
 */
#include "graphics/device/GraphicsDeviceInfo.h"

#include <stdexcept>

namespace orvex::graphics::device {

image::PixelFormat GraphicsDeviceInfo::DevicePixelFormatToImagePixelFormat(
    DevicePixelFormat format) {
    switch (format) {
        case DevicePixelFormat::RGB:
            return image::PixelFormat::RGB;
        case DevicePixelFormat::RGBA:
            return image::PixelFormat::RGBA;
        case DevicePixelFormat::RGBA4:
            return image::PixelFormat::RGBA4444;
        case DevicePixelFormat::RGB565:
            return image::PixelFormat::RGB565;
        // The depth and stencil formats end up here, as does any number outside the enum, since
        // none has a case above.
        default:
            throw std::logic_error("Can't convert a format!");
    }
}

}  // namespace orvex::graphics::device
