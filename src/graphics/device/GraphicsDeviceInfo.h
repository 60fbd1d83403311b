#pragma once

#include <cstdint>
#include <string>

#include "base/toolkit/Size.h"
#include "image/PixelFormat.h"

namespace orvex::graphics::device {

enum class GraphicsDeviceType : std::int32_t { OpenGLES = 0, Vulkan = 2, Metal = 3 };

/// Formats of render-target attachments, numbered as OpenGL ES numbers its internal formats.
enum class DevicePixelFormat : std::uint32_t {
    RGB = 0x1907,
    RGBA = 0x1908,
    RGBA4 = 0x8056,
    RGB565 = 0x8D62,
    DepthComponent16 = 0x81A5,
    Depth24Stencil8 = 0x88F0,  ///< One buffer serves as both depth and stencil attachment.
    StencilIndex8 = 0x8D48,
};

/// The kind of object behind a render target or one of its attachments.
enum class RenderTargetType : std::uint32_t {
    None = 0,
    Texture2D = 0x0DE1,
    RenderBuffer = 0x8D41,
};

/// The attachments of an off-screen render target. An attachment exists unless its kind is `None`;
/// stencil exists only together with depth.
struct RenderTargetDescriptor {
    RenderTargetType target = RenderTargetType::Texture2D;
    RenderTargetType color = RenderTargetType::None;
    DevicePixelFormat colorFormat = DevicePixelFormat::RGBA;
    RenderTargetType depth = RenderTargetType::None;
    DevicePixelFormat depthFormat = DevicePixelFormat::DepthComponent16;
    RenderTargetType stencil = RenderTargetType::None;
    DevicePixelFormat stencilFormat = DevicePixelFormat::StencilIndex8;

    bool hasColor() const { return color != RenderTargetType::None; }
    bool hasDepth() const { return depth != RenderTargetType::None; }
    bool hasStencil() const { return hasDepth() && stencil != RenderTargetType::None; }

    /// An RGBA texture with a packed depth-stencil buffer: what a map view draws into.
    static constexpr RenderTargetDescriptor ColorDepthStencil() {
        return {.color = RenderTargetType::Texture2D,
                .depth = RenderTargetType::RenderBuffer,
                .depthFormat = DevicePixelFormat::Depth24Stencil8,
                .stencil = RenderTargetType::RenderBuffer,
                .stencilFormat = DevicePixelFormat::Depth24Stencil8};
    }
};

/// Which device to make, and the host's objects that it draws with.
struct RendererInfo {
    GraphicsDeviceType deviceType = GraphicsDeviceType::Vulkan;
    std::int32_t depthBits = 24;
    RenderTargetDescriptor renderTarget;   ///< How off-screen targets are made.
    std::uint32_t defaultFrameBuffer = 0;  ///< OpenGL ES: the frame buffer that the host presents.
    void* nativeLayer = nullptr;           ///< Metal's layer or Vulkan's surface view. Not owned.
    void* nativeDevice = nullptr;          ///< Metal's GPU device. Not owned.
    base::toolkit::SizeU viewSize{0, 0};   ///< Of the drawing surface at first, in pixels.
    std::string shaderHeader;  ///< OpenGL ES: put before every shader source, with no separator.
    bool fastMath = true;      ///< Metal: shaders may be compiled with fast math.
};

struct DisplayInfo {
    float screenScale = 2.0f;     ///< Pixels per point: touches and viewports.
    float referenceScale = 2.0f;  ///< The screen scale that styles are written for.
    float displayScale = 1.0f;    ///< `screenScale / referenceScale`: styles and label sizes.
    float pixelsPerInch = 360.0f;

    /// Sets the screen scale and the display scale that follows from it.
    void setScreenScale(float scale) {
        screenScale = scale;
        displayScale = scale / referenceScale;
    }
};

/// What a device is created with. The device keeps a reference, so the record must outlive it.
struct GraphicsDeviceInfo {
    RendererInfo renderer;
    DisplayInfo display;
    std::string rendererName;

    /// Throws `std::logic_error` for anything but a colour format.
    static image::PixelFormat DevicePixelFormatToImagePixelFormat(DevicePixelFormat format);
};

}  // namespace orvex::graphics::device
