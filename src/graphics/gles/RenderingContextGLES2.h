#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/object/ObjectBase.h"
#include "graphics/buffer/VertexComponent.h"
#include "graphics/device/IRenderingContext.h"
#include "graphics/effect/ClearBufferElements.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/gles/GraphicsErrorDetector.h"

namespace orvex::graphics::device {

/// The engine's one caller of OpenGL ES. It records the state that it has set and skips the calls
/// that would change nothing, so whoever else uses the GL context must put back what they change.
///
/// Shared by the device and by every resource that the device made.
class RenderingContextGLES2 final : public base::object::ObjectBase<IRenderingContext> {
public:
    void initialize() override;
    void initializeDriverInfo() override;

    Handle makeBufferObject(BufferObjectType type, std::uint32_t length,
                            BufferUsageType usage) override;
    void bindBufferObject(BufferObjectType type, Handle buffer) override;
    void deleteBufferObject(BufferObjectType type, Handle buffer) override;
    void updateBufferObject(Handle buffer, BufferObjectType type, const void* data,
                            std::uint32_t offset, std::uint32_t length) override;

    void enableVertexAttribute(const buffer::VertexAttribute& attribute,
                               const buffer::IVertexBuffer& vertices) override;
    void disableVertexAttribute(buffer::VertexSemantic semantic) override;

    Handle makeVertexArrayObject() override;
    void bindVertexArrayObject(Handle array) override;
    void deleteVertexArrayObject(Handle array) override;

    Handle makeRenderBuffer(int width, int height, DevicePixelFormat format) override;
    void deleteRenderBuffer(Handle renderBuffer) override;

    Handle makeFrameBufferObject(RenderTargetType type, int width, int height,
                                 const RenderTargetDescriptor& descriptor,
                                 RenderTargetAttachment& attachment) override;
    Handle resizeFrameBufferObject(Handle frameBuffer, int width, int height,
                                   const RenderTargetDescriptor& descriptor,
                                   const RenderTargetAttachment& attachment) override;
    void deleteFrameBufferObject(Handle frameBuffer) override;

    Handle makeProgram() override;

    Handle compileVertexShader(const std::string& source) override;
    Handle compileFragmentShader(const std::string& source) override;

    void compileProgram(Handle program, Handle vertexShader, Handle fragmentShader) override;

    void extractProgramParameters(
        Handle program, std::vector<effect::ShaderVertexAttribute>& attributes,
        std::vector<std::shared_ptr<effect::EffectParameter>>& parameters) override;
    void bindProgram(Handle program) override;
    void deleteProgram(Handle program) override;
    void deleteShader(Handle shader) override;
    void detachShader(Handle program, Handle shader) override;

    void updateParameter1iv(Handle program, int location, const std::int32_t* values,
                            int count) override;
    void updateParameter2iv(Handle program, int location, const std::int32_t* values,
                            int count) override;
    void updateParameter3iv(Handle program, int location, const std::int32_t* values,
                            int count) override;
    void updateParameter4iv(Handle program, int location, const std::int32_t* values,
                            int count) override;
    void updateParameter1fv(Handle program, int location, const float* values, int count) override;
    void updateParameter2fv(Handle program, int location, const float* values, int count) override;
    void updateParameter3fv(Handle program, int location, const float* values, int count) override;
    void updateParameter4fv(Handle program, int location, const float* values, int count) override;
    void updateParameterMatrix2fv(Handle program, int location, const float* values, int count,
                                  bool transpose) override;
    void updateParameterMatrix3fv(Handle program, int location, const float* values, int count,
                                  bool transpose) override;
    void updateParameterMatrix4fv(Handle program, int location, const float* values, int count,
                                  bool transpose) override;

    Handle makeTexture(TextureTargetType target, image::PixelFormat format, int width,
                       int height) override;
    void bindTexture(TextureTargetType target, std::uint32_t unit, Handle texture) override;

    void updateTextureParameters(TextureTargetType target, const SamplerType& sampler) override;

    void updateTexture(Handle texture, TextureTargetType target, image::PixelFormat format,
                       const Rectangle& area, const void* pixels, bool generateMipmaps) override;
    void deleteTexture(Handle texture) override;

    void setColorMasks(bool red, bool green, bool blue, bool alpha) override;
    void setDepthMask(bool write) override;
    void setStencilMask(std::uint32_t mask) override;

    void setColorBuffer(const math::Vector4f& color) override;
    void setDepthBuffer(float depth) override;
    void setStencilBuffer(std::uint32_t stencil) override;

    void clearBuffers(ClearMaskType buffers) override;

    void bindRenderTarget(const IRenderTarget& target) override;
    void bindDefaultRenderTarget() override;

    void setCulling(CullFaceType faces) override;

    void setBlendFactors(BlendFactor sourceColor, BlendFactor destinationColor,
                         BlendFactor sourceAlpha, BlendFactor destinationAlpha, BlendMode colorMode,
                         BlendMode alphaMode) override;
    void setBlendColor(const math::Vector4f& color) override;
    void setDepthTest(CompareMode mode) override;
    void setStencilTest(const StencilState& state) override;
    void setPolygonOffset(float factor, float units) override;

    const Rectangle& getViewport() const override { return _viewport; }

    void setViewport(const Size& surfaceSize, const Rectangle& area) override;

    void draw(const renderable::IRenderable& renderable) override;
    void finish() override;
    void flush() override;

    void readPixels(const Rectangle& surface, const Rectangle& region,
                    image::ImageData& image) override;

    /// Names the frame buffer that `bindDefaultRenderTarget` binds. The host has made it, perhaps
    /// under a name that is in the records from an earlier one.
    void setDefaultFrameBuffer(Handle frameBuffer);

    /// Sets all three of the values that `clearBuffers` writes.
    void setClearValues(const view::ClearBufferElements& values);

    /// Confines drawing and clearing to `area` (origin at the top left), and widens the viewport to
    /// the whole surface.
    void setScissor(const Size& surfaceSize, const Rectangle& area);
    void disableScissor();

    /// Vendor, renderer and version, run together.
    const std::string& getDriverDescription() const { return _driverDescription; }

    /// Throws `std::runtime_error` with the name of a pending GL error. It stalls the driver, so it
    /// is for tests and debugging.
    void checkGLError();
    void printBufferObjectStatus(BufferObjectType type, Handle buffer);

    /// Whether the program could run in the present state.
    bool validateProgram(Handle program);

private:
    /// Recorded where the binding is not known, so that the next one is made for certain.
    static constexpr Handle kUnknown = 0xFFFFFFFF;

    /// The units whose bindings are recorded; every driver has this many.
    static constexpr std::uint32_t kTextureUnits = 8;

    struct AttributeArray {
        std::optional<bool> enabled;
        Handle buffer = kUnknown;
        buffer::VertexAttribute attribute;
    };

    struct VertexArrayFunctions {
        void (*generate)(int, Handle*) = nullptr;
        void (*bind)(Handle) = nullptr;
        void (*destroy)(int, const Handle*) = nullptr;
    };

    void _loadVertexArrayFunctions();
    void _applyRecordedState();
    void _applyColorMask();
    void _applyBlendState();
    void _applyDepthTest();
    void _applyStencilTest();
    void _forgetVertexArrayState();
    void _setAttributeEnabled(std::uint32_t location, bool enabled);
    Handle& _boundBuffer(BufferObjectType type);
    void _bindFrameBuffer(Handle frameBuffer);
    void _allocateRenderBuffer(Handle renderBuffer, int width, int height,
                               DevicePixelFormat format);
    bool _attach(const RenderTargetDescriptor& descriptor,
                 const RenderTargetAttachment& attachment);
    void _deleteRenderBuffers(RenderTargetAttachment& attachment);

    Handle _defaultFrameBuffer = 0;
    Handle _frameBuffer = kUnknown;
    Handle _program = kUnknown;
    Handle _arrayBuffer = kUnknown;
    Handle _elementBuffer = kUnknown;
    std::array<AttributeArray, buffer::kVertexSemanticCount> _attributes;
    std::uint32_t _activeUnit = 0;
    std::array<std::optional<Handle>, kTextureUnits> _textures;

    effect::IEffectPass::ColorMask _colorMask;
    bool _depthMask = true;
    CompareMode _depthMode = CompareMode::Always;
    StencilState _stencil;
    effect::IEffectPass::BlendState _blend;
    Rectangle _viewport = Rectangle::Zero();

    std::string _driverDescription;
    std::string _extensions;
    VertexArrayFunctions _vertexArrays;  ///< All null where the driver lacks the extension.
    GraphicsErrorDetector _errorDetector;
};

}  // namespace orvex::graphics::device
