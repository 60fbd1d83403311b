#pragma once

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/object/ObjectBase.h"
#include "graphics/buffer/VertexComponent.h"
#include "graphics/device/IRenderingContext.h"
#include "graphics/effect/ClearBufferElements.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/ReservedParameters.h"
#include "graphics/gles/GraphicsErrorDetector.h"

namespace orvex::graphics::device {

/// The engine's one caller of OpenGL ES. It records the state that it has set and skips the calls
/// that would change nothing, so whoever else uses the GL context must put back what they change.
///
/// Shared by the device and by every resource that the device made.
class RenderingContextGLES2 final : public base::object::ObjectBase<IRenderingContext> {
public:
    /// The attribute arrays and the index buffer that a draw reads, one input for each of the
    /// program's attributes, in the order of their locations.
    class VertexInputs {
    public:
        /// The attribute lies in `buffer`; a null attribute leaves the location without an array.
        void add(buffer::VertexSemantic semantic, const buffer::VertexAttribute* attribute,
                 Handle buffer);
        void setIndices(Handle indices) { _indices = indices; }

        bool operator==(const VertexInputs& other) const;
        std::size_t hash() const;

    private:
        friend class RenderingContextGLES2;

        /// Packed without padding, so that inputs compare and hash as bytes.
        struct Input {
            std::uint8_t location = 0;
            std::uint8_t components = 0;  ///< 0 where the location has no array.
            std::uint8_t dataType = 0;
            std::uint8_t unused = 0;
            Handle buffer = 0;
            std::uint32_t stride = 0;
            std::uint32_t offset = 0;
        };

        std::uint32_t _count = 0;
        Handle _indices = 0;
        std::array<Input, buffer::kVertexSemanticCount> _inputs;
    };

    void initialize() override;
    void initializeDriverInfo() override;

    Handle makeBufferObject(BufferObjectType type, std::uint32_t length,
                            BufferUsageType usage) override;
    void bindBufferObject(BufferObjectType type, Handle buffer) override;
    void deleteBufferObject(BufferObjectType type, Handle buffer) override;
    void streamBufferObject(Handle buffer, BufferObjectType type, const void* data,
                            std::uint32_t length) override;
    void* mapBufferObject(Handle buffer, BufferObjectType type, std::uint32_t length) override;
    bool unmapBufferObject(Handle buffer, BufferObjectType type) override;
    void updateBufferObject(Handle buffer, BufferObjectType type, const void* data,
                            std::uint32_t offset, std::uint32_t length) override;

    void enableVertexAttribute(const buffer::VertexAttribute& attribute,
                               const buffer::IVertexBuffer& vertices) override;
    void disableVertexAttribute(buffer::VertexSemantic semantic) override;
    void forgetBufferReaders(Handle buffer) override { _dropCachedVertexArrays(buffer); }

    /// A vertex array object that `bindVertexInputs` made, under a serial number that no other
    /// object of any context has had; both 0 where the driver has no such objects.
    struct KeptVertexArray {
        Handle array = 0;
        std::uint32_t serial = 0;
    };

    /// Sets what the next draws read. Where the driver has vertex array objects, each set of inputs
    /// gets one when it is first bound and keeps it until one of its buffers is deleted or laid out
    /// anew, so that binding it again is a single call. Until `unbindVertexInputs` that object
    /// stays bound; index buffers bound meanwhile don't change it.
    KeptVertexArray bindVertexInputs(const VertexInputs& inputs);
    /// Binds an object that `bindVertexInputs` answered, without looking its inputs up. False, with
    /// nothing bound, once the object is gone.
    bool bindKeptVertexArray(const KeptVertexArray& kept);
    /// Returns to the arrays that belong to no object, which the host's drawing may use.
    void unbindVertexInputs();
    /// The vertex array objects that `bindVertexInputs` keeps, for tests and diagnostics.
    std::size_t getCachedVertexArrayCount() const { return _cachedVertexArrays.size(); }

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

    /// Draws `count` of the renderable's indices from its buffer's index `first`.
    void drawRange(const renderable::IRenderable& renderable, std::uint64_t first,
                   std::uint32_t count);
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

    /// The products of model transforms that the passes drawing into this context share.
    effect::ModelParameterCache& getModelParameterCache() { return _modelParameters; }

private:
    /// Recorded where the binding is not known, so that the next one is made for certain.
    static constexpr Handle kUnknown = 0xFFFFFFFF;

    /// The units whose bindings are recorded; every driver has this many.
    static constexpr std::uint32_t kTextureUnits = 8;

    struct AttributeArray {
        std::optional<bool> enabled;
        Handle buffer = kUnknown;
        std::uint32_t components = 0;
        std::uint32_t dataType = 0;
        std::uint32_t stride = 0;
        std::uint32_t offset = 0;
    };

    struct VertexArrayFunctions {
        void (*generate)(int, Handle*) = nullptr;
        void (*bind)(Handle) = nullptr;
        void (*destroy)(int, const Handle*) = nullptr;
    };

    /// Where the driver can map a range of a buffer: written in place, without a copy aside.
    struct BufferMapFunctions {
        void* (*map)(std::uint32_t target, std::intptr_t offset, std::intptr_t length,
                     std::uint32_t access) = nullptr;
        std::uint8_t (*unmap)(std::uint32_t target) = nullptr;
    };

    void _loadVertexArrayFunctions();
    void _loadBufferMapFunctions();
    void _applyRecordedState();
    void _applyColorMask();
    void _applyBlendState();
    void _applyDepthTest();
    void _applyStencilTest();
    void _forgetVertexArrayState();
    void _setAttributeArray(std::uint32_t location, Handle buffer, std::uint32_t components,
                            std::uint32_t dataType, std::uint32_t stride, std::uint32_t offset);
    void _setVertexInputs(const VertexInputs& inputs);
    /// Where memory runs out for its records, throws, and leaves no object and none of them.
    KeptVertexArray _makeCachedVertexArray(const VertexInputs& inputs);
    KeptVertexArray _setUpCachedVertexArray(Handle array, const VertexInputs& inputs);
    /// Takes the object out of every record. Allocates nothing.
    void _forgetCachedVertexArray(Handle array);
    void _dropCachedVertexArrays(Handle buffer);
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
    BufferMapFunctions _bufferMaps;      ///< Both null where the driver lacks the extensions.

    struct InputsHash {
        std::size_t operator()(const VertexInputs& inputs) const { return inputs.hash(); }
    };
    /// The vertex array object bound, 0 for none; the records above are of the arrays that belong
    /// to no object while a cached one is bound.
    Handle _vertexArray = 0;
    bool _vertexArrayIsCached = false;
    std::unordered_map<VertexInputs, Handle, InputsHash> _cachedVertexArrays;
    /// The cached objects that read each buffer, and what each of them reads.
    std::unordered_map<Handle, std::vector<Handle>> _vertexArraysOfBuffer;
    std::unordered_map<Handle, VertexInputs> _inputsOfVertexArray;
    /// The serial of each cached object, by its name; 0 for a name that has none.
    std::vector<std::uint32_t> _serialOfVertexArray;
    GraphicsErrorDetector _errorDetector;
    effect::ModelParameterCache _modelParameters;
};

}  // namespace orvex::graphics::device
