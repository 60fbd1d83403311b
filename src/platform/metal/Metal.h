#pragma once

// A small GPU interface of our own in the shape of the one that the Metal device was written for,
// drawn with OpenGL ES 3.1 on an EGL context that it owns.
//
// Objects are shared: holding a pointer retains the object. Encoders issue their GL calls at once;
// a command buffer's `commit` runs its signals, presents and completion handlers. Buffers are plain
// memory. Every call makes the device's context current and puts the caller's back.
//
// Row 0 of every texture is the top of its picture, as viewports and scissors count from the top.
// Shader sources are GLSL ES, see `Library`.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvex::platform::metal {

using UInteger = std::uint64_t;

enum class PixelFormat : UInteger {
    Invalid = 0,
    R8Unorm = 10,
    R16Unorm = 20,
    RG8Unorm = 30,
    B5G6R5Unorm = 40,  ///< GL's 5-6-5 bit order.
    ABGR4Unorm = 42,   ///< GL's 4-4-4-4 bit order.
    RGBA8Unorm = 70,
    BGRA8Unorm = 80,  ///< Stored as RGBA8.
    Depth32FloatStencil8 = 260,
};

enum class PrimitiveType : UInteger {
    Point = 0,
    Line = 1,
    LineStrip = 2,
    Triangle = 3,
    TriangleStrip = 4
};
enum class PrimitiveTopologyClass : UInteger { Unspecified = 0, Point = 1, Line = 2, Triangle = 3 };
enum class Winding : UInteger { Clockwise = 0, CounterClockwise = 1 };
enum class CullMode : UInteger { None = 0, Front = 1, Back = 2 };
enum class DepthClipMode : UInteger { Clip = 0, Clamp = 1 };
enum class TriangleFillMode : UInteger { Fill = 0, Lines = 1 };
enum class CompareFunction : UInteger {
    Never,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always,
};
enum class StencilOperation : UInteger {
    Keep,
    Zero,
    Replace,
    IncrementClamp,
    DecrementClamp,
    Invert,
    IncrementWrap,
    DecrementWrap,
};
enum class BlendFactor : UInteger {
    Zero,
    One,
    SourceColor,
    OneMinusSourceColor,
    SourceAlpha,
    OneMinusSourceAlpha,
    DestinationColor,
    OneMinusDestinationColor,
    DestinationAlpha,
    OneMinusDestinationAlpha,
    SourceAlphaSaturated,
    BlendColor,
    OneMinusBlendColor,
    BlendAlpha,
    OneMinusBlendAlpha,
};
enum class BlendOperation : UInteger { Add, Subtract, ReverseSubtract, Min, Max };
namespace ColorWriteMask {
inline constexpr UInteger None = 0, Red = 8, Green = 4, Blue = 2, Alpha = 1, All = 15;
}
enum class LoadAction : UInteger { DontCare = 0, Load = 1, Clear = 2 };
enum class StoreAction : UInteger { DontCare = 0, Store = 1 };
enum class IndexType : UInteger { UInt16 = 0, UInt32 = 1 };
enum class SamplerMinMagFilter : UInteger { Nearest = 0, Linear = 1 };
enum class SamplerMipFilter : UInteger { NotMipmapped = 0, Nearest = 1, Linear = 2 };
enum class SamplerAddressMode : UInteger { ClampToEdge = 0, Repeat = 2 };
enum class StorageMode : UInteger { Shared = 0, Private = 2 };
namespace TextureUsage {
inline constexpr UInteger ShaderRead = 1, ShaderWrite = 2, RenderTarget = 4;
}
enum class TextureType : UInteger { Type2D = 2 };
enum class ArgumentType : UInteger { Buffer = 0, ThreadgroupMemory = 1, Texture = 2, Sampler = 3 };
enum class DataType : UInteger {
    None = 0,
    Struct = 1,
    Float = 3,
    Float2 = 4,
    Float3 = 5,
    Float4 = 6,
    Float3x3 = 11,
    Float4x4 = 15,
    Int = 29,
    Short2 = 38,
    Short3 = 39,
    Short4 = 40,
    UShort2 = 42,
    UShort4 = 44,
    Char2 = 46,
    Char4 = 48,
    UChar2 = 50,
    UChar4 = 52,
    Texture = 58,
    Sampler = 59,
};
/// The feature set that the device was written for, and that this one has.
inline constexpr UInteger kFeatureSet_iOS_GPUFamily3_v3 = 10;
/// Compile options: the language version that the sources ask for.
inline constexpr UInteger kLanguageVersion2_2 = 0x20002;
/// Pipeline options: argument and buffer type information in the reflection.
inline constexpr UInteger kPipelineOptionArgumentInfo = 1, kPipelineOptionBufferTypeInfo = 2;

struct ClearColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
};
struct Viewport {
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};
struct ScissorRect {
    UInteger x = 0, y = 0, width = 0, height = 0;
};
struct Origin {
    UInteger x = 0, y = 0, z = 0;
};
struct Size {
    UInteger width = 0, height = 0, depth = 1;
};

class Device;
class Texture;
class Buffer;
class Event;
class Drawable;
class MetalLayer;
class RenderPipelineState;
class DepthStencilState;
class SamplerState;
class Function;
using DevicePtr = std::shared_ptr<Device>;
using TexturePtr = std::shared_ptr<Texture>;
using BufferPtr = std::shared_ptr<Buffer>;
using EventPtr = std::shared_ptr<Event>;
using DrawablePtr = std::shared_ptr<Drawable>;
using FunctionPtr = std::shared_ptr<Function>;

/// What a failed call reports.
struct Error {
    std::int64_t code = 0;
    std::string localizedDescription;
};

/// Memory that both sides read: the processor through `contents`, draws through a GL buffer that
/// takes a copy of it when it has changed. Each call of the writable `contents` counts as a change,
/// so write through the pointer before the buffer is next drawn from, and ask again for a later
/// write.
class Buffer {
public:
    Buffer(DevicePtr device, UInteger length) : _device(std::move(device)), _bytes(length) {}
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer();

    void* contents() {
        ++_version;
        return _bytes.data();
    }
    const void* contents() const { return _bytes.data(); }
    UInteger length() const { return _bytes.size(); }
    const DevicePtr& device() const { return _device; }

    /// Whether every one of `count` indices of `type` from byte `offset` is below `limit`. The
    /// range must lie in the buffer.
    bool indicesBelow(IndexType type, UInteger offset, UInteger count, UInteger limit) const;

private:
    friend class RenderCommandEncoder;
    /// Binds the GL copy of the contents to `target`, brought up to date first. The device's
    /// context is current.
    void _bindGLBuffer(std::uint32_t target) const;

    DevicePtr _device;
    std::vector<std::uint8_t> _bytes;
    /// Counts the changes; the GL copy and the largest indices are of the versions noted.
    std::uint64_t _version = 1;
    mutable std::uint64_t _uploadedVersion = 0;
    mutable std::uint32_t _name = 0;
    struct Highest {
        std::uint64_t version = 0;
        UInteger index = 0;
    };
    mutable std::array<Highest, 2> _highest{};  ///< Of all the indices, by type.
};

struct TextureDescriptor {
    TextureType textureType = TextureType::Type2D;
    PixelFormat pixelFormat = PixelFormat::RGBA8Unorm;
    UInteger width = 1, height = 1;
    UInteger mipmapLevelCount = 1;
    StorageMode storageMode = StorageMode::Private;
    UInteger usage = TextureUsage::ShaderRead;

    static TextureDescriptor texture2DDescriptor(PixelFormat format, UInteger width,
                                                 UInteger height, bool mipmapped);
};

class Texture {
public:
    Texture(DevicePtr device, const TextureDescriptor& descriptor);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    PixelFormat pixelFormat() const { return _descriptor.pixelFormat; }
    UInteger width() const { return _descriptor.width; }
    UInteger height() const { return _descriptor.height; }
    UInteger mipmapLevelCount() const { return _descriptor.mipmapLevelCount; }
    UInteger usage() const { return _descriptor.usage; }

    /// Reads the pixels of level 0 back as RGBA8, top row first. Slow: for pictures of a frame.
    std::vector<std::uint8_t> readPixels() const;

    std::uint32_t glName() const { return _name; }
    const DevicePtr& device() const { return _device; }

private:
    DevicePtr _device;
    TextureDescriptor _descriptor;
    std::uint32_t _name = 0;
};

struct SamplerDescriptor {
    SamplerMinMagFilter minFilter = SamplerMinMagFilter::Nearest;
    SamplerMinMagFilter magFilter = SamplerMinMagFilter::Nearest;
    SamplerMipFilter mipFilter = SamplerMipFilter::NotMipmapped;
    UInteger maxAnisotropy = 1;
    SamplerAddressMode sAddressMode = SamplerAddressMode::ClampToEdge;
    SamplerAddressMode tAddressMode = SamplerAddressMode::ClampToEdge;
    SamplerAddressMode rAddressMode = SamplerAddressMode::ClampToEdge;
    bool normalizedCoordinates = true;
    float lodMinClamp = 0;
    float lodMaxClamp = 3.4028235e38f;
};

class SamplerState {
public:
    SamplerState(DevicePtr device, const SamplerDescriptor& descriptor);
    SamplerState(const SamplerState&) = delete;
    SamplerState& operator=(const SamplerState&) = delete;
    ~SamplerState();
    const SamplerDescriptor& descriptor() const { return _descriptor; }
    std::uint32_t glName() const { return _name; }

private:
    DevicePtr _device;
    SamplerDescriptor _descriptor;
    std::uint32_t _name = 0;
};

/// A counter that command buffers signal and wait on.
class Event {
public:
    std::uint64_t signaledValue() const;
    void setSignaledValue(std::uint64_t value);

private:
    mutable std::mutex _mutex;
    std::uint64_t _value = 0;
};

struct CompileOptions {
    UInteger languageVersion = kLanguageVersion2_2;
    bool fastMathEnabled = true;
};

/// A member of the vertex record that a source states in its header.
struct VertexMember {
    std::string name;
    DataType type = DataType::Float4;
    UInteger offset = 0;
};

/// How buffer 0 holds each vertex. Metal numbers an attribute; here it is named as the vertex stage
/// names it. An attribute of the stage that is not listed reads (0, 0, 0, 1).
struct VertexDescriptor {
    UInteger stride = 0;
    std::vector<VertexMember> attributes;
};

/// A compiled source. Its text is a header of lines beginning with "@", then the vertex and the
/// fragment stage:
///
///     @stride <bytes of one vertex>
///     @member <name> <float|float2|float3|float4|short2|short4|char4|uchar4> <offset>
///     @per_view <uniform name>...
///     @vertex
///     <GLSL ES text>
///     @fragment
///     <GLSL ES text>
///
/// The two stages are handed out as the functions "vertexFunc" and "fragmentFunc".
class Library : public std::enable_shared_from_this<Library> {
public:
    struct Source {
        UInteger stride = 0;
        std::vector<VertexMember> members;
        std::vector<std::string> perView;
        std::string vertex;
        std::string fragment;
    };

    /// Takes the compiled stages, which it deletes.
    Library(DevicePtr device, Source source, bool fastMath, std::uint32_t vertexShader,
            std::uint32_t fragmentShader)
        : _device(std::move(device)),
          _source(std::move(source)),
          _fastMath(fastMath),
          _vertexShader(vertexShader),
          _fragmentShader(fragmentShader) {}
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

    /// Null for a name that the library has no stage for.
    FunctionPtr newFunctionWithName(const std::string& name);
    const Source& source() const { return _source; }
    const DevicePtr& device() const { return _device; }
    bool fastMath() const { return _fastMath; }
    std::uint32_t vertexShader() const { return _vertexShader; }
    std::uint32_t fragmentShader() const { return _fragmentShader; }

private:
    DevicePtr _device;
    Source _source;
    bool _fastMath;
    std::uint32_t _vertexShader;
    std::uint32_t _fragmentShader;
};
using LibraryPtr = std::shared_ptr<Library>;

class Function {
public:
    Function(LibraryPtr library, std::string name, bool isVertex)
        : _library(std::move(library)), _name(std::move(name)), _isVertex(isVertex) {}
    const std::string& name() const { return _name; }
    const LibraryPtr& library() const { return _library; }
    bool isVertex() const { return _isVertex; }

private:
    LibraryPtr _library;
    std::string _name;
    bool _isVertex;
};

struct RenderPipelineColorAttachmentDescriptor {
    PixelFormat pixelFormat = PixelFormat::Invalid;
    UInteger writeMask = ColorWriteMask::All;
    bool blendingEnabled = false;
    BlendFactor sourceRGBBlendFactor = BlendFactor::One;
    BlendFactor destinationRGBBlendFactor = BlendFactor::Zero;
    BlendOperation rgbBlendOperation = BlendOperation::Add;
    BlendFactor sourceAlphaBlendFactor = BlendFactor::One;
    BlendFactor destinationAlphaBlendFactor = BlendFactor::Zero;
    BlendOperation alphaBlendOperation = BlendOperation::Add;
};

struct RenderPipelineDescriptor {
    FunctionPtr vertexFunction;
    FunctionPtr fragmentFunction;
    RenderPipelineColorAttachmentDescriptor colorAttachments[1];
    PixelFormat depthAttachmentPixelFormat = PixelFormat::Invalid;
    PixelFormat stencilAttachmentPixelFormat = PixelFormat::Invalid;
    PrimitiveTopologyClass inputPrimitiveTopology = PrimitiveTopologyClass::Unspecified;
    /// Unset, the vertex stage reads the record that its source states.
    std::optional<VertexDescriptor> vertexDescriptor;
};

struct StructMember {
    std::string name;
    UInteger offset = 0;
    DataType dataType = DataType::None;
};

/// One argument of a stage, as a pipeline's reflection reports it.
struct Argument {
    std::string name;
    ArgumentType type = ArgumentType::Buffer;
    UInteger index = 0;
    bool active = true;
    UInteger bufferAlignment = 0;
    UInteger bufferDataSize = 0;
    DataType bufferDataType = DataType::None;
    std::vector<StructMember> bufferStructMembers;
};

struct RenderPipelineReflection {
    std::vector<Argument> vertexArguments;
    std::vector<Argument> fragmentArguments;
};

class RenderPipelineState {
public:
    /// Where one uniform of the program reads its bytes: stage block and offset in it.
    struct Uniform {
        std::int32_t location = -1;
        std::uint32_t glType = 0;
        bool fragment = false;
        UInteger bufferIndex = 0;
        UInteger offset = 0;
    };
    struct Attribute {
        std::int32_t location = -1;
        VertexMember member;
    };
    struct Sampler {
        bool fragment = false;
        UInteger index = 0;
        std::uint32_t unit = 0;
    };

    RenderPipelineState(DevicePtr device, const RenderPipelineDescriptor& descriptor,
                        std::uint32_t program);
    RenderPipelineState(const RenderPipelineState&) = delete;
    RenderPipelineState& operator=(const RenderPipelineState&) = delete;
    ~RenderPipelineState();

    const RenderPipelineDescriptor& descriptor() const { return _descriptor; }
    std::uint32_t program() const { return _program; }
    UInteger stride() const { return _stride; }
    const std::vector<Uniform>& uniforms() const { return _uniforms; }
    const std::vector<Attribute>& attributes() const { return _attributes; }
    const std::vector<Sampler>& samplers() const { return _samplers; }
    const RenderPipelineReflection& reflection() const { return _reflection; }

    /// False if uniform `index` of `uniforms()` holds these bytes already; else remembers them, as
    /// the program keeps its uniforms from draw to draw.
    bool changesUniform(std::size_t index, const void* bytes, std::size_t size);

private:
    void _reflect();

    DevicePtr _device;
    RenderPipelineDescriptor _descriptor;
    std::uint32_t _program;
    UInteger _stride = 0;
    std::vector<Uniform> _uniforms;
    std::vector<Attribute> _attributes;
    std::vector<Sampler> _samplers;
    RenderPipelineReflection _reflection;
    /// What each uniform was last given; empty before the first time.
    std::vector<std::vector<std::uint8_t>> _given;
};
using RenderPipelineStatePtr = std::shared_ptr<RenderPipelineState>;

struct StencilDescriptor {
    CompareFunction stencilCompareFunction = CompareFunction::Always;
    StencilOperation stencilFailureOperation = StencilOperation::Keep;
    StencilOperation depthFailureOperation = StencilOperation::Keep;
    StencilOperation depthStencilPassOperation = StencilOperation::Keep;
    std::uint32_t readMask = 0xFFFFFFFF;
    std::uint32_t writeMask = 0xFFFFFFFF;
};

struct DepthStencilDescriptor {
    CompareFunction depthCompareFunction = CompareFunction::Always;
    bool depthWriteEnabled = false;
    StencilDescriptor frontFaceStencil;
    StencilDescriptor backFaceStencil;
};

class DepthStencilState {
public:
    explicit DepthStencilState(const DepthStencilDescriptor& descriptor)
        : _descriptor(descriptor) {}
    const DepthStencilDescriptor& descriptor() const { return _descriptor; }

private:
    DepthStencilDescriptor _descriptor;
};
using DepthStencilStatePtr = std::shared_ptr<DepthStencilState>;

struct RenderPassAttachmentDescriptor {
    TexturePtr texture;
    LoadAction loadAction = LoadAction::DontCare;
    StoreAction storeAction = StoreAction::DontCare;
};
struct RenderPassColorAttachmentDescriptor : RenderPassAttachmentDescriptor {
    ClearColor clearColor;
};
struct RenderPassDepthAttachmentDescriptor : RenderPassAttachmentDescriptor {
    double clearDepth = 1.0;
};
struct RenderPassStencilAttachmentDescriptor : RenderPassAttachmentDescriptor {
    std::uint32_t clearStencil = 0;
};

struct RenderPassDescriptor {
    RenderPassColorAttachmentDescriptor colorAttachments[1];
    RenderPassDepthAttachmentDescriptor depthAttachment;
    RenderPassStencilAttachmentDescriptor stencilAttachment;
};

class CommandBuffer;

class BlitCommandEncoder {
public:
    explicit BlitCommandEncoder(DevicePtr device) : _device(std::move(device)) {}

    /// Copies rows of `bytesPerRow` bytes into the region of the texture at `origin`.
    void copyFromBuffer(const Buffer& source, UInteger sourceOffset, UInteger bytesPerRow,
                        UInteger bytesPerImage, const Size& size, const Texture& destination,
                        UInteger slice, UInteger level, const Origin& origin);
    /// Does nothing: there is only one kind of memory.
    void optimizeContentsForGPUAccess(const Texture&) {}
    void endEncoding() {}

private:
    DevicePtr _device;
};

/// Records state and draws into the attachments of one render pass. Several may be open on one
/// command buffer; each puts its own state back before it draws.
class RenderCommandEncoder {
public:
    RenderCommandEncoder(DevicePtr device, const RenderPassDescriptor& descriptor);
    RenderCommandEncoder(const RenderCommandEncoder&) = delete;
    RenderCommandEncoder& operator=(const RenderCommandEncoder&) = delete;
    ~RenderCommandEncoder();

    void setViewport(const Viewport& viewport) { _state.viewport = viewport; }
    /// A rectangle beyond the target is cut to it.
    void setScissorRect(const ScissorRect& rect) { _state.scissor = rect; }
    void setCullMode(CullMode mode) { _state.cull = mode; }
    void setDepthClipMode(DepthClipMode mode) { _state.depthClip = mode; }
    void setTriangleFillMode(TriangleFillMode mode) { _state.fill = mode; }
    void setFrontFacingWinding(Winding winding) { _state.winding = winding; }
    void setStencilReferenceValue(std::uint32_t value) { _state.stencilReference = value; }
    void setBlendColor(float red, float green, float blue, float alpha) {
        _state.blendColor = {red, green, blue, alpha};
    }
    void setDepthBias(float depthBias, float slopeScale, float clamp) {
        _state.depthBias = {depthBias, slopeScale, clamp};
    }
    void setRenderPipelineState(RenderPipelineStatePtr state) {
        _state.pipeline = std::move(state);
    }
    const RenderPipelineStatePtr& renderPipelineState() const { return _state.pipeline; }
    void setDepthStencilState(DepthStencilStatePtr state) {
        _state.depthStencil = std::move(state);
    }

    void setVertexBuffer(BufferPtr buffer, UInteger offset, UInteger index);
    void setVertexBufferOffset(UInteger offset, UInteger index);
    void setFragmentBuffer(BufferPtr buffer, UInteger offset, UInteger index);
    void setFragmentBufferOffset(UInteger offset, UInteger index);
    void setVertexTexture(TexturePtr texture, UInteger index);
    void setFragmentTexture(TexturePtr texture, UInteger index);
    void setVertexSamplerState(std::shared_ptr<SamplerState> sampler, UInteger index);
    void setFragmentSamplerState(std::shared_ptr<SamplerState> sampler, UInteger index);

    void drawPrimitives(PrimitiveType type, UInteger vertexStart, UInteger vertexCount);
    void drawIndexedPrimitives(PrimitiveType type, UInteger indexCount, IndexType indexType,
                               const Buffer& indexBuffer, UInteger indexBufferOffset);
    void endEncoding() { _ended = true; }
    bool isEnded() const { return _ended; }

    /// Draws issued so far.
    std::uint64_t drawCount() const { return _drawCount; }

private:
    struct Binding {
        BufferPtr buffer;
        UInteger offset = 0;
    };
    struct State {
        Viewport viewport;
        std::optional<ScissorRect> scissor;
        CullMode cull = CullMode::None;
        DepthClipMode depthClip = DepthClipMode::Clip;
        TriangleFillMode fill = TriangleFillMode::Fill;
        Winding winding = Winding::Clockwise;
        std::uint32_t stencilReference = 0;
        std::array<float, 4> blendColor{0, 0, 0, 0};
        std::array<float, 3> depthBias{0, 0, 0};
        RenderPipelineStatePtr pipeline;
        DepthStencilStatePtr depthStencil;
        std::map<UInteger, Binding> vertexBuffers, fragmentBuffers;
        std::map<UInteger, TexturePtr> vertexTextures, fragmentTextures;
        std::map<UInteger, std::shared_ptr<SamplerState>> vertexSamplers, fragmentSamplers;
    };

    /// Binds the attachments and applies the state; false if nothing can be drawn.
    bool _prepareDraw();
    /// Points the vertex stage's attributes into the buffer; false if it cannot be drawn from.
    bool _bindVertices(const Binding& vertices);

    DevicePtr _device;
    RenderPassDescriptor _descriptor;
    std::uint32_t _frameBuffer = 0;
    UInteger _width = 0, _height = 0;
    State _state;
    bool _ended = false;
    std::uint64_t _drawCount = 0;
};
using RenderCommandEncoderPtr = std::shared_ptr<RenderCommandEncoder>;

class CommandQueue;

class CommandBuffer : public std::enable_shared_from_this<CommandBuffer> {
public:
    using Handler = std::function<void(CommandBuffer&)>;
    enum class Status { NotEnqueued, Enqueued, Committed, Completed };

    explicit CommandBuffer(DevicePtr device) : _device(std::move(device)) {}

    void enqueue();
    /// Runs the signals and presents now, and the completion handlers now or, while the device
    /// holds completions back, when it lets them go.
    void commit();
    void addCompletedHandler(Handler handler);
    void encodeSignalEvent(EventPtr event, std::uint64_t value);
    void encodeWaitForEvent(EventPtr event, std::uint64_t value);
    void presentDrawable(DrawablePtr drawable);

    RenderCommandEncoderPtr renderCommandEncoderWithDescriptor(
        const RenderPassDescriptor& descriptor);
    std::shared_ptr<BlitCommandEncoder> blitCommandEncoder();

    Status status() const;
    /// The waits encoded so far.
    std::size_t waitCount() const { return _waits.size(); }
    /// Waits recorded whose event had not reached its value at the commit.
    std::uint32_t unmetWaits() const { return _unmetWaits; }

private:
    friend class Device;
    void _complete();

    DevicePtr _device;
    std::vector<Handler> _handlers;
    std::vector<std::pair<EventPtr, std::uint64_t>> _signals, _waits;
    std::vector<DrawablePtr> _presents;
    Status _status = Status::NotEnqueued;
    std::uint32_t _unmetWaits = 0;
    mutable std::mutex _mutex;
};
using CommandBufferPtr = std::shared_ptr<CommandBuffer>;

class CommandQueue {
public:
    explicit CommandQueue(DevicePtr device) : _device(std::move(device)) {}
    CommandBufferPtr commandBuffer() { return std::make_shared<CommandBuffer>(_device); }

private:
    DevicePtr _device;
};
using CommandQueuePtr = std::shared_ptr<CommandQueue>;

/// The GPU and its context.
class Device : public std::enable_shared_from_this<Device> {
public:
    /// Makes the device's context current while it lives, and puts the caller's back.
    class Scope {
    public:
        explicit Scope(const Device& device);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        void* _display = nullptr;
        void* _draw = nullptr;
        void* _read = nullptr;
        void* _context;
        bool _switched = false;
    };

    /// The system's device: null unless a host asked for it with `SetRequested`, or the
    /// environment variable "ORVEX_DEVICE" is "metal", or where there is no OpenGL ES 3.1.
    static DevicePtr CreateSystemDefaultDevice();
    static void SetRequested(bool requested);
    static bool IsRequested();

    /// A device whatever was asked; null where the system has no OpenGL ES 3.1. Its textures are
    /// seen by the contexts of the share group of `shareContext`, an EGL context, if one is given.
    static DevicePtr Create(void* shareContext = nullptr);

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device();

    bool supportsFeatureSet(UInteger featureSet) const {
        return featureSet <= kFeatureSet_iOS_GPUFamily3_v3;
    }
    std::string name() const { return _name; }

    CommandQueuePtr newCommandQueue();
    BufferPtr newBuffer(UInteger length);
    TexturePtr newTexture(const TextureDescriptor& descriptor);
    std::shared_ptr<SamplerState> newSamplerState(const SamplerDescriptor& descriptor);
    EventPtr newEvent() { return std::make_shared<Event>(); }
    /// Null, with `error` filled, if a stage does not compile or the header is malformed.
    LibraryPtr newLibraryWithSource(const std::string& source, const CompileOptions& options,
                                    Error* error);
    /// Null, with `error` filled, if the program does not link.
    RenderPipelineStatePtr newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                  UInteger options,
                                                  RenderPipelineReflection* reflection,
                                                  Error* error);
    DepthStencilStatePtr newDepthStencilState(const DepthStencilDescriptor& descriptor) {
        return std::make_shared<DepthStencilState>(descriptor);
    }

    /// While on, committed command buffers wait with their completion handlers until
    /// `releaseCompletions`, which any thread may call. For tests of the frames in flight.
    void setHoldsCompletions(bool holds);
    /// Completes the oldest `count` held command buffers; returns how many it completed.
    std::size_t releaseCompletions(std::size_t count = SIZE_MAX);
    std::size_t heldCompletions() const;

    void* eglContext() const { return _context; }

    /// The state that the GL context has, so that encoders set only what changes.
    struct GLState;
    GLState& glState() const { return *_glState; }

private:
    friend class CommandBuffer;
    explicit Device(void* context);
    void _completeOrHold(CommandBufferPtr buffer);

    void* _context;
    std::string _name;
    std::unique_ptr<GLState> _glState;
    mutable std::mutex _heldMutex;
    bool _holds = false;
    std::vector<CommandBufferPtr> _held;
};

/// What a layer hands out to draw a frame into.
class Drawable {
public:
    Drawable(std::weak_ptr<MetalLayer> layer, TexturePtr texture)
        : _layer(std::move(layer)), _texture(std::move(texture)) {}
    const TexturePtr& texture() const { return _texture; }
    void present();
    const std::weak_ptr<MetalLayer>& layer() const { return _layer; }

private:
    std::weak_ptr<MetalLayer> _layer;
    TexturePtr _texture;
};

/// The surface of a view that draws: a few textures in turn, of which the one last presented is
/// the picture.
class MetalLayer : public std::enable_shared_from_this<MetalLayer> {
public:
    using PresentHandler = std::function<void(const Drawable&)>;

    void setDevice(DevicePtr device) { _device = std::move(device); }
    const DevicePtr& device() const { return _device; }
    void setPixelFormat(PixelFormat format) { _pixelFormat = format; }
    PixelFormat pixelFormat() const { return _pixelFormat; }
    /// 2 or 3.
    void setMaximumDrawableCount(UInteger count);
    UInteger maximumDrawableCount() const { return _maximumDrawableCount; }
    void setDrawableSize(double width, double height);
    std::pair<double, double> drawableSize() const { return {_width, _height}; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    void setContentsScale(double scale) { _contentsScale = scale; }
    double contentsScale() const { return _contentsScale; }

    /// Null while every drawable is taken and not yet presented or given up, or without a device
    /// or an area.
    DrawablePtr nextDrawable();

    /// The last presented picture; null before the first.
    const TexturePtr& presentedTexture() const { return _presented; }
    std::uint64_t presentCount() const { return _presentCount; }
    /// Called at each present, in the device's context.
    void setPresentHandler(PresentHandler handler) { _onPresent = std::move(handler); }

private:
    friend class Drawable;
    void _present(const Drawable& drawable);

    DevicePtr _device;
    PixelFormat _pixelFormat = PixelFormat::BGRA8Unorm;
    UInteger _maximumDrawableCount = 3;
    double _width = 0, _height = 0;
    double _contentsScale = 1;
    bool _opaque = false;
    std::vector<TexturePtr> _textures;
    std::size_t _next = 0;
    TexturePtr _presented;
    std::uint64_t _presentCount = 0;
    PresentHandler _onPresent;
};
using MetalLayerPtr = std::shared_ptr<MetalLayer>;

/// Parses a source's header. False, with the reason, if it is malformed.
bool ParseSource(const std::string& text, Library::Source& out, std::string& reason);

}  // namespace orvex::platform::metal
