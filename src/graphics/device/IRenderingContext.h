#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/object/IObject.h"
#include "base/toolkit/Rectangle.h"
#include "base/toolkit/Size.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/buffer/VertexSemantic.h"
#include "graphics/device/GraphicsDeviceInfo.h"
#include "graphics/device/StencilState.h"
#include "image/PixelFormat.h"
#include "math/algebra/Vector4.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::graphics::effect {

/// An active vertex attribute of a linked program.
struct ShaderVertexAttribute {
    buffer::VertexSemantic semantic;
    UniformDataType dataType;
    std::int32_t location;
};

}  // namespace orvex::graphics::effect

namespace orvex::graphics::device {

/// The objects attached to a frame buffer. The caller names the colour texture; making the frame
/// buffer fills in the rest.
struct RenderTargetAttachment {
    RenderTargetType colorKind = RenderTargetType::None;
    std::uint32_t color = 0;
    RenderTargetType depthKind = RenderTargetType::None;
    std::uint32_t depth = 0;
    RenderTargetType stencilKind = RenderTargetType::None;
    std::uint32_t stencil = 0;
};

/// The state machine below a device that has one. Objects are known by the driver's names for them.
/// Frame thread only.
class IRenderingContext : public base::object::IObject {
public:
    using Handle = std::uint32_t;
    using Rectangle = base::toolkit::RectangleI;
    using Size = base::toolkit::SizeU;

    /// Called once, with the platform's context current.
    virtual void initialize() = 0;
    virtual void initializeDriverInfo() = 0;

    // Buffers. Offsets and lengths are in bytes.
    virtual Handle makeBufferObject(BufferObjectType type, std::uint32_t length,
                                    BufferUsageType usage) = 0;
    virtual void bindBufferObject(BufferObjectType type, Handle buffer) = 0;
    virtual void deleteBufferObject(BufferObjectType type, Handle buffer) = 0;
    virtual void updateBufferObject(Handle buffer, BufferObjectType type, const void* data,
                                    std::uint32_t offset, std::uint32_t length) = 0;
    /// Writes the first `length` bytes of a buffer that no draw still to be finished reads from,
    /// without waiting for the draws before.
    virtual void streamBufferObject(Handle buffer, BufferObjectType type, const void* data,
                                    std::uint32_t length) = 0;
    /// The storage of the first `length` bytes of such a buffer, which any thread may write until
    /// `unmapBufferObject`; no draw may read the buffer meanwhile. Null where the driver cannot.
    virtual void* mapBufferObject(Handle buffer, BufferObjectType type, std::uint32_t length) = 0;
    /// Ends `mapBufferObject`. False where what was written has been lost meanwhile.
    virtual bool unmapBufferObject(Handle buffer, BufferObjectType type) = 0;

    /// Feeds the location of the attribute's semantic from `vertices`. Integers are not normalised.
    virtual void enableVertexAttribute(const buffer::VertexAttribute& attribute,
                                       const buffer::IVertexBuffer& vertices) = 0;
    virtual void disableVertexAttribute(buffer::VertexSemantic semantic) = 0;

    /// Lets go of whatever was made to read the buffer as it was laid out, when its layout changes.
    virtual void forgetBufferReaders(Handle buffer) = 0;

    /// Makes and binds a vertex array object; 0 where the driver has none.
    virtual Handle makeVertexArrayObject() = 0;
    virtual void bindVertexArrayObject(Handle array) = 0;
    virtual void deleteVertexArrayObject(Handle array) = 0;

    virtual Handle makeRenderBuffer(int width, int height, DevicePixelFormat format) = 0;
    virtual void deleteRenderBuffer(Handle renderBuffer) = 0;

    /// Both leave the frame buffer bound, and throw `std::logic_error` if it is incomplete.
    virtual Handle makeFrameBufferObject(RenderTargetType type, int width, int height,
                                         const RenderTargetDescriptor& descriptor,
                                         RenderTargetAttachment& attachment) = 0;
    virtual Handle resizeFrameBufferObject(Handle frameBuffer, int width, int height,
                                           const RenderTargetDescriptor& descriptor,
                                           const RenderTargetAttachment& attachment) = 0;
    virtual void deleteFrameBufferObject(Handle frameBuffer) = 0;

    virtual Handle makeProgram() = 0;

    /// Both log the compiler's message and throw `std::logic_error` on an error.
    virtual Handle compileVertexShader(const std::string& source) = 0;
    virtual Handle compileFragmentShader(const std::string& source) = 0;

    /// Links with every attribute at the location of its semantic. On an error it logs the linker's
    /// message and throws `std::runtime_error`; the program is still the caller's to delete.
    virtual void compileProgram(Handle program, Handle vertexShader, Handle fragmentShader) = 0;

    /// Appends the active attributes and uniforms that have names known to the engine.
    virtual void extractProgramParameters(
        Handle program, std::vector<effect::ShaderVertexAttribute>& attributes,
        std::vector<std::shared_ptr<effect::EffectParameter>>& parameters) = 0;
    virtual void bindProgram(Handle program) = 0;
    virtual void deleteProgram(Handle program) = 0;
    virtual void deleteShader(Handle shader) = 0;
    virtual void detachShader(Handle program, Handle shader) = 0;

    // Uniforms. Each leaves `program` bound.
    virtual void updateParameter1iv(Handle program, int location, const std::int32_t* values,
                                    int count) = 0;
    virtual void updateParameter2iv(Handle program, int location, const std::int32_t* values,
                                    int count) = 0;
    virtual void updateParameter3iv(Handle program, int location, const std::int32_t* values,
                                    int count) = 0;
    virtual void updateParameter4iv(Handle program, int location, const std::int32_t* values,
                                    int count) = 0;
    virtual void updateParameter1fv(Handle program, int location, const float* values,
                                    int count) = 0;
    virtual void updateParameter2fv(Handle program, int location, const float* values,
                                    int count) = 0;
    virtual void updateParameter3fv(Handle program, int location, const float* values,
                                    int count) = 0;
    virtual void updateParameter4fv(Handle program, int location, const float* values,
                                    int count) = 0;
    virtual void updateParameterMatrix2fv(Handle program, int location, const float* values,
                                          int count, bool transpose) = 0;
    virtual void updateParameterMatrix3fv(Handle program, int location, const float* values,
                                          int count, bool transpose) = 0;
    virtual void updateParameterMatrix4fv(Handle program, int location, const float* values,
                                          int count, bool transpose) = 0;

    /// Only two-dimensional textures can be made. The new one is left bound to unit 0.
    virtual Handle makeTexture(TextureTargetType target, image::PixelFormat format, int width,
                               int height) = 0;
    virtual void bindTexture(TextureTargetType target, std::uint32_t unit, Handle texture) = 0;

    /// Applies to the texture that was last made or bound.
    virtual void updateTextureParameters(TextureTargetType target, const SamplerType& sampler) = 0;

    /// The rows of `pixels` are padded to 4 bytes, as those of a bitmap are.
    virtual void updateTexture(Handle texture, TextureTargetType target, image::PixelFormat format,
                               const Rectangle& area, const void* pixels, bool generateMipmaps) = 0;
    virtual void deleteTexture(Handle texture) = 0;

    virtual void setColorMasks(bool red, bool green, bool blue, bool alpha) = 0;
    virtual void setDepthMask(bool write) = 0;
    virtual void setStencilMask(std::uint32_t mask) = 0;

    // The values that `clearBuffers` writes.
    virtual void setColorBuffer(const math::Vector4f& color) = 0;
    virtual void setDepthBuffer(float depth) = 0;
    virtual void setStencilBuffer(std::uint32_t stencil) = 0;

    /// Clears buffers of the bound target, whatever the write masks are.
    virtual void clearBuffers(ClearMaskType buffers) = 0;

    virtual void bindRenderTarget(const IRenderTarget& target) = 0;
    virtual void bindDefaultRenderTarget() = 0;

    virtual void setCulling(CullFaceType faces) = 0;

    /// The factors (one, zero, one, zero) switch blending off.
    virtual void setBlendFactors(BlendFactor sourceColor, BlendFactor destinationColor,
                                 BlendFactor sourceAlpha, BlendFactor destinationAlpha,
                                 BlendMode colorMode, BlendMode alphaMode) = 0;
    virtual void setBlendColor(const math::Vector4f& color) = 0;
    virtual void setDepthTest(CompareMode mode) = 0;
    virtual void setStencilTest(const StencilState& state) = 0;
    virtual void setPolygonOffset(float factor, float units) = 0;

    /// The last viewport set, with its origin at the bottom left.
    virtual const Rectangle& getViewport() const = 0;

    /// `area` has its origin at the top left. The zero rectangle of a view not laid out is ignored.
    virtual void setViewport(const Size& surfaceSize, const Rectangle& area) = 0;

    /// The program, the attributes and the renderable's index buffer must be bound.
    virtual void draw(const renderable::IRenderable& renderable) = 0;
    virtual void finish() = 0;
    virtual void flush() = 0;

    /// Reads `region` (origin at the top left of `surface`) of the bound target into an RGBA image
    /// with room for it, bottom row first.
    virtual void readPixels(const Rectangle& surface, const Rectangle& region,
                            image::ImageData& image) = 0;
};

}  // namespace orvex::graphics::device
