/*
 * Carries out a GPU device interface on OpenGL ES 3.1 through EGL. A device owns one context and a
 * record of its state; the objects made from it make that context current with a Scope around
 * their GL calls. Source text is parsed into two stages, compiled into a library, linked into a
 * pipeline and reflected into argument lists. An encoder collects bindings and turns them into GL
 * calls at each draw, not at commit; committing a command buffer then settles its events, presents
 * and completion handlers. The vertex stage flips its output, so row 0 is the picture's top.
 */
#include "platform/metal/Metal.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl31.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>

#include "common/Log.h"
#include "platform/Egl.h"

namespace orvex::platform::metal {

namespace {

/// The texture units of vertex-stage textures begin here; fragment textures use 0 upwards.
constexpr GLuint kVertexTextureUnits = 8;
// Sizes the texture and sampler records in GLState. With vertex textures starting at unit 8,
// indices 0 to 7 of either stage fit without meeting each other.
constexpr GLuint kTextureUnits = 16;
// Attribute locations from here up are left out by _reflect. The enabled locations are kept as
// bits of a 32-bit mask, which this bound fits.
constexpr std::size_t kMaxAttributes = 16;

// One switch for the whole process. It adds to the environment's wish and does not overrule it:
// false here still leaves a device that ORVEX_DEVICE asks for.
bool gRequested = false;

// How a pixel format is stored and uploaded. bytesPerPixel counts the caller's bytes in a buffer,
// which for R16Unorm is 2 although GL is handed 1 byte a pixel.
struct FormatInfo {
    GLenum internal = 0, format = 0, type = 0;
    std::uint32_t bytesPerPixel = 0;
};

// An unknown format comes back as zeros, and callers test for that: newTexture refuses an internal
// format of 0, and copyFromBuffer leaves when bytesPerPixel is 0, before it would divide by it.
FormatInfo Describe(PixelFormat format) {
    switch (format) {
        case PixelFormat::R8Unorm:
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1};
        case PixelFormat::R16Unorm:
            // Kept to 8 bits: OpenGL ES has no 16-bit normalised texture of its own.
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 2};
        case PixelFormat::RG8Unorm:
            return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2};
        case PixelFormat::B5G6R5Unorm:
            return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
        case PixelFormat::ABGR4Unorm:
            return {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2};
        case PixelFormat::RGBA8Unorm:
        case PixelFormat::BGRA8Unorm:
            return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
        case PixelFormat::Depth32FloatStencil8:
            // One pixel is 8 bytes: a 32-bit float of depth, then a 32-bit word whose low 8 bits
            // are the stencil.
            return {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 8};
        case PixelFormat::Invalid:
            break;
    }
    return {};
}

// The enumerator's value is the index, so the table must stay in the enum's order. A value past
// the end takes the last entry: 9 is cut to 7 and compares as GL_ALWAYS.
GLenum Translate(CompareFunction function) {
    static constexpr GLenum table[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return table[std::min<UInteger>(static_cast<UInteger>(function), 7)];
}

GLenum Translate(StencilOperation operation) {
    static constexpr GLenum table[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                       GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return table[std::min<UInteger>(static_cast<UInteger>(operation), 7)];
}

// Indexed by the enumerator's value like the tables above, with 14 as the last index. An entry
// added to the enum needs its place here and a higher bound, or it would blend as
// GL_ONE_MINUS_CONSTANT_ALPHA.
GLenum Translate(BlendFactor factor) {
    static constexpr GLenum table[] = {GL_ZERO,
                                       GL_ONE,
                                       GL_SRC_COLOR,
                                       GL_ONE_MINUS_SRC_COLOR,
                                       GL_SRC_ALPHA,
                                       GL_ONE_MINUS_SRC_ALPHA,
                                       GL_DST_COLOR,
                                       GL_ONE_MINUS_DST_COLOR,
                                       GL_DST_ALPHA,
                                       GL_ONE_MINUS_DST_ALPHA,
                                       GL_SRC_ALPHA_SATURATE,
                                       GL_CONSTANT_COLOR,
                                       GL_ONE_MINUS_CONSTANT_COLOR,
                                       GL_CONSTANT_ALPHA,
                                       GL_ONE_MINUS_CONSTANT_ALPHA};
    return table[std::min<UInteger>(static_cast<UInteger>(factor), 14)];
}

GLenum Translate(BlendOperation operation) {
    static constexpr GLenum table[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                       GL_MIN, GL_MAX};
    return table[std::min<UInteger>(static_cast<UInteger>(operation), 4)];
}

// Triangle leaves the switch by break so that a value outside the enum also draws triangles.
GLenum Translate(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Point:
            return GL_POINTS;
        case PrimitiveType::Line:
            return GL_LINES;
        case PrimitiveType::LineStrip:
            return GL_LINE_STRIP;
        case PrimitiveType::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case PrimitiveType::Triangle:
            break;
    }
    return GL_TRIANGLES;
}

// One vertex member type in three spellings: the word used in a source header, the interface's
// data type, and the component count and type that glVertexAttribPointer wants. size is in bytes,
// so short3 is 3 times 2, or 6, with no padding.
struct MemberType {
    const char* name;
    DataType type;
    GLint count;
    GLenum glType;
    UInteger size;
};

constexpr MemberType kMemberTypes[] = {
    {"float", DataType::Float, 1, GL_FLOAT, 4},
    {"float2", DataType::Float2, 2, GL_FLOAT, 8},
    {"float3", DataType::Float3, 3, GL_FLOAT, 12},
    {"float4", DataType::Float4, 4, GL_FLOAT, 16},
    {"short2", DataType::Short2, 2, GL_SHORT, 4},
    {"short3", DataType::Short3, 3, GL_SHORT, 6},
    {"short4", DataType::Short4, 4, GL_SHORT, 8},
    {"ushort2", DataType::UShort2, 2, GL_UNSIGNED_SHORT, 4},
    {"ushort4", DataType::UShort4, 4, GL_UNSIGNED_SHORT, 8},
    {"char2", DataType::Char2, 2, GL_BYTE, 2},
    {"char4", DataType::Char4, 4, GL_BYTE, 4},
    {"uchar2", DataType::UChar2, 2, GL_UNSIGNED_BYTE, 2},
    {"uchar4", DataType::UChar4, 4, GL_UNSIGNED_BYTE, 4},
};

// Used at draw time to turn a member's type into GL terms. The table is short enough to walk, and
// null means that the type is not one a vertex can hold.
const MemberType* FindMemberType(DataType type) {
    for (const MemberType& member : kMemberTypes) {
        if (member.type == type) {
            return &member;
        }
    }
    return nullptr;
}

// Used while parsing. The match is exact, so "Float2" or "half2" gives null, and ParseSource
// rejects the member line.
const MemberType* FindMemberType(const std::string& name) {
    for (const MemberType& member : kMemberTypes) {
        if (name == member.name) {
            return &member;
        }
    }
    return nullptr;
}

/// Turns the vertex stage's `main` into one that hands its position on upside down, so that row 0
/// of every target is the top of the picture.
std::string WrapVertexMain(const std::string& text) {
    // The text is matched letter for letter and the first match alone is renamed. A stage that
    // spells it "void main (" is handed back unchanged, and so without the flip.
    static constexpr std::string_view kMain = "void main(";
    const std::size_t at = text.find(kMain);
    if (at == std::string::npos) {
        return text;
    }
    std::string wrapped = text;
    wrapped.replace(at, kMain.size(), "void orvex_main(");
    // The new main runs the renamed one first, since gl_Position has to be written before its y
    // can be negated: a vertex at y = 0.5 leaves at -0.5. Winding then turns round too, which
    // _prepareDraw makes up for with glFrontFace.
    wrapped += "\nvoid main() {\n    orvex_main();\n    gl_Position.y = -gl_Position.y;\n}\n";
    return wrapped;
}

/// A "#version" line stays first.
std::string WithPrecision(const std::string& text) {
    static constexpr char kPrecision[] = "precision highp float;\nprecision highp int;\n";
    if (text.rfind("#version", 0) == 0) {
        // GLSL ES accepts nothing but blanks and comments before "#version", so the precision goes
        // after that line. ParseSource ends each line of a stage with a newline, so one is found
        // here.
        const std::size_t end = text.find('\n');
        return text.substr(0, end + 1) + kPrecision + text.substr(end + 1);
    }
    return kPrecision + text;
}

// Returns the shader's name, or 0 with the driver's words in log. The device's context must be
// current. On success log is left as it was, and the caller owns the shader and has to delete it.
GLuint Compile(GLenum stage, const std::string& text, std::string& log) {
    const GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) {
        return shader;
    }
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL counts the closing zero in the length and may report 0 for no log at all. At least one
    // byte is kept so that there is a terminated string to measure, and the resize then drops the
    // zeros from the text.
    log.assign(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    glDeleteShader(shader);
    return 0;
}

// The type that reflection reports for a block member. Types outside the list, integers and
// booleans among them, are reported as Int.
DataType UniformDataType(GLenum type) {
    switch (type) {
        case GL_FLOAT:
            return DataType::Float;
        case GL_FLOAT_VEC2:
            return DataType::Float2;
        case GL_FLOAT_VEC3:
            return DataType::Float3;
        case GL_FLOAT_VEC4:
            return DataType::Float4;
        case GL_FLOAT_MAT3:
            return DataType::Float3x3;
        case GL_FLOAT_MAT4:
            return DataType::Float4x4;
        default:
            return DataType::Int;
    }
}

// Bytes that a uniform takes up in its block. Scalars and vectors get a full 16-byte slot whatever
// their length, so offsets stay multiples of 16; both matrix types get 64. _reflect lays blocks
// out with this and _prepareDraw reads them with it, so the two must go on sharing it.
UInteger UniformSize(GLenum type) {
    return type == GL_FLOAT_MAT4 || type == GL_FLOAT_MAT3 ? 64 : 16;
}

// Swaps the first "_texture" for "_sampler", 8 letters for 8: "u_texture0" gives "u_sampler0". A
// name without it has the ending added, so "image" gives "image_sampler".
std::string SamplerName(const std::string& textureName) {
    std::string name = textureName;
    if (const std::size_t at = name.find("_texture"); at != std::string::npos) {
        return name.replace(at, 8, "_sampler");
    }
    return name + "_sampler";
}

}  // namespace

/// The state of the device's context as last set, so that only changes reach the driver.
struct Device::GLState {
    // The stencil settings that are sent together. The defaults are those of a fresh context, and
    // the defaulted comparison lets setStencil see a change in a single member.
    struct StencilFace {
        GLenum func = GL_ALWAYS, fail = GL_KEEP, depthFail = GL_KEEP, pass = GL_KEEP;
        GLint reference = 0;
        GLuint readMask = ~0u, writeMask = ~0u;
        bool operator==(const StencilFace&) const = default;
    };

    // Starting values are of two kinds. Zeros for the program, framebuffer, buffers, textures and
    // samplers are what a new context really has bound. The -1 and zero enum values are ones a
    // draw does not ask for, so that the first real setting differs and reaches the driver. Code
    // that changes such state directly has to update this record as well, or a later call is
    // wrongly left out.
    GLuint program = 0;
    GLuint frameBuffer = 0;
    std::array<GLint, 4> viewport{-1, -1, -1, -1};
    std::array<GLfloat, 2> depthRange{-1, -1};
    std::array<GLint, 4> scissor{-1, -1, -1, -1};
    /// The capabilities switched so far, and whether each is on; a draw switches six.
    std::vector<std::pair<GLenum, bool>> enabled;
    GLenum cullFace = 0, frontFace = 0, depthFunc = 0;
    // No value means not yet set. A plain bool has no spare value for that, which is also why the
    // colour mask needs colorMaskSet beside it.
    std::optional<bool> depthMask;
    std::array<GLenum, 6> blend{};
    std::array<float, 4> blendColor{-1, -1, -1, -1};
    std::array<bool, 4> colorMask{false, false, false, false};
    bool colorMaskSet = false;
    std::optional<StencilFace> stencil;
    std::array<float, 2> polygonOffset{0, 0};
    std::array<GLuint, kTextureUnits> textures{};
    std::array<GLuint, kTextureUnits> samplers{};
    std::uint32_t enabledAttributes = 0;
    GLuint arrayBuffer = 0, elementBuffer = 0;
    /// The framebuffer of each pair of attachments.
    std::map<std::pair<GLuint, GLuint>, GLuint> frameBuffers;

    // A capability seen for the first time is sent even when it is to be off, since nothing is
    // assumed about it. After that, a call goes out when the state differs from the recorded one.
    void enable(GLenum capability, bool on) {
        auto entry = std::find_if(enabled.begin(), enabled.end(),
                                  [capability](const auto& e) { return e.first == capability; });
        if (entry == enabled.end()) {
            enabled.emplace_back(capability, on);
        } else if (entry->second != on) {
            entry->second = on;
        } else {
            return;
        }
        (on ? glEnable : glDisable)(capability);
    }
    void useProgram(GLuint name) {
        if (program != name) {
            glUseProgram(program = name);
        }
    }
    // GL_FRAMEBUFFER binds for drawing and reading at once, so one recorded name covers both.
    void bindFrameBuffer(GLuint name) {
        if (frameBuffer != name) {
            glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer = name);
        }
    }
    void setViewport(std::array<GLint, 4> area) {
        if (viewport != area) {
            viewport = area;
            glViewport(area[0], area[1], area[2], area[3]);
        }
    }
    void setDepthRange(float znear, float zfar) {
        if (depthRange != std::array{znear, zfar}) {
            depthRange = {znear, zfar};
            glDepthRangef(znear, zfar);
        }
    }
    void setScissor(std::array<GLint, 4> area) {
        if (scissor != area) {
            scissor = area;
            glScissor(area[0], area[1], area[2], area[3]);
        }
    }
    void setColorMask(std::array<bool, 4> mask) {
        if (!colorMaskSet || colorMask != mask) {
            colorMaskSet = true;
            colorMask = mask;
            glColorMask(mask[0], mask[1], mask[2], mask[3]);
        }
    }
    void setDepthMask(bool on) {
        if (depthMask != on) {
            depthMask = on;
            glDepthMask(on ? GL_TRUE : GL_FALSE);
        }
    }
    // These GL calls set the front and back faces alike. A change in one member sends all three
    // calls again.
    void setStencil(const StencilFace& face) {
        if (stencil == face) {
            return;
        }
        stencil = face;
        glStencilFunc(face.func, face.reference, face.readMask);
        glStencilOp(face.fail, face.depthFail, face.pass);
        glStencilMask(face.writeMask);
    }
    void bindBuffer(GLenum target, GLuint name) {
        // Vertex and index bindings are separate in GL, so each has its own record. Targets other
        // than the index one are counted as the vertex binding.
        GLuint& bound = target == GL_ELEMENT_ARRAY_BUFFER ? elementBuffer : arrayBuffer;
        if (bound != name) {
            glBindBuffer(target, bound = name);
        }
    }
    // Deleting a buffer unbinds it in the current context, and GL may give its name to the next
    // buffer. A record left at the old name would take that new buffer for bound already and skip
    // the bind.
    void forgetBuffer(GLuint name) {
        for (GLuint* bound : {&arrayBuffer, &elementBuffer}) {
            if (*bound == name) {
                *bound = 0;
            }
        }
    }
    void bindTexture(GLuint unit, GLuint texture, GLuint sampler) {
        if (textures[unit] != texture) {
            // The active unit is switched just when a texture has to be bound. Samplers are bound
            // by unit number and do not depend on it, which is why the second test needs no
            // glActiveTexture.
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, textures[unit] = texture);
        }
        if (samplers[unit] != sampler) {
            glBindSampler(unit, samplers[unit] = sampler);
        }
    }
    /// Puts the masks where a clear writes everything.
    void prepareClear() {
        // glClear obeys the colour, depth and stencil masks and the scissor left by the last draw.
        // Without this, a draw that masked out alpha would keep the next pass from clearing it.
        setColorMask({true, true, true, true});
        setDepthMask(true);
        if (!stencil || stencil->writeMask != ~0u) {
            // Keeps the recorded function and operations and widens the write mask alone. Where
            // nothing was recorded yet, the defaults are sent with a full mask.
            StencilFace face = stencil.value_or(StencilFace{});
            face.writeMask = ~0u;
            setStencil(face);
        }
        enable(GL_SCISSOR_TEST, false);
    }
    // Must run before the texture is deleted, with the device's context current. Framebuffers are
    // looked up by texture name, and GL may reuse a name: a leftover entry would give a new
    // texture the framebuffer of the old one.
    void forgetTexture(GLuint name) {
        for (auto it = frameBuffers.begin(); it != frameBuffers.end();) {
            if (it->first.first == name || it->first.second == name) {
                if (frameBuffer == it->second) {
                    // Moves off the framebuffer first, so that the record does not keep the name
                    // of one that is gone.
                    bindFrameBuffer(0);
                }
                glDeleteFramebuffers(1, &it->second);
                it = frameBuffers.erase(it);
            } else {
                ++it;
            }
        }
        for (GLuint& texture : textures) {
            if (texture == name) {
                texture = 0;
            }
        }
    }
};

// Device

Device::Scope::Scope(const Device& device) : _context(eglGetCurrentContext()) {
    // Where the device's context is current already nothing is switched, so scopes may nest at
    // little cost, as when an encoder's draw uploads a buffer. Otherwise the host's display and
    // surfaces are remembered. No surface is bound, as the device draws into framebuffer objects.
    if (_context != device._context) {
        _display = eglGetCurrentDisplay();
        _draw = eglGetCurrentSurface(EGL_DRAW);
        _read = eglGetCurrentSurface(EGL_READ);
        _switched = true;
        eglMakeCurrent(egl::GetDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, device._context);
    }
}

Device::Scope::~Scope() {
    // Nothing to restore when this scope did not switch, or when the earlier context is current
    // again.
    if (!_switched || _context == eglGetCurrentContext()) {
        return;
    }
    // With no context before, there may have been no display either, so the context is let go
    // through the device's own display.
    if (_context == EGL_NO_CONTEXT) {
        eglMakeCurrent(egl::GetDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else {
        eglMakeCurrent(_display, _draw, _read, _context);
    }
}

void Device::SetRequested(bool requested) {
    gRequested = requested;
}

// Either source is enough: SetRequested(true), or ORVEX_DEVICE set to exactly "metal". An unset
// variable is a null pointer and is tested before it is compared.
bool Device::IsRequested() {
    const char* wanted = std::getenv("ORVEX_DEVICE");
    return gRequested || (wanted && std::string_view(wanted) == "metal");
}

DevicePtr Device::CreateSystemDefaultDevice() {
    return IsRequested() ? Create() : nullptr;
}

// Makes a device whether or not one was requested; CreateSystemDefaultDevice is the one that asks.
// Returns null, with a line in the log, when there is no fitting configuration or the context
// cannot be made.
DevicePtr Device::Create(void* shareContext) {
    EGLDisplay display = egl::GetDisplay();
    constexpr EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                 EGL_DONT_CARE, EGL_NONE};
    constexpr EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 1,
                                     EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The order matters: the display is tested before it is used, and the API is chosen before a
    // context is made. eglChooseConfig may succeed and still find nothing, so the count is tested
    // too.
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API) ||
        !eglChooseConfig(display, wanted, &config, 1, &count) || count == 0) {
        common::log2Error(common::kCoreTag, "no OpenGL ES 3.1 configuration for the GPU device");
        return nullptr;
    }
    // Shares with the host's context, if one was adopted, so that windows can show the pictures.
    EGLContext context = eglCreateContext(
        display, config, shareContext ? shareContext : egl::GetAdoptedContext(), attributes);
    if (context == EGL_NO_CONTEXT) {
        common::log2Error(common::kCoreTag, "cannot create the GPU device's context: EGL error %x",
                          eglGetError());
        return nullptr;
    }
    DevicePtr device(new Device(context));
    const Scope current(*device);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    device->_name = renderer ? renderer : "";
    // GL would otherwise take rows to start at multiples of 4 bytes. A picture 3 pixels wide with
    // 1 byte each has rows of 3, and the second would be read from byte 4 instead of 3.
    // copyFromBuffer relies on this staying 1.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return device;
}

Device::Device(void* context) : _context(context), _glState(std::make_unique<GLState>()) {}

Device::~Device() {
    {
        // The inner block ends the scope, and so gives the host its context back, before the
        // context is destroyed.
        const Scope current(*this);
        for (const auto& [pair, name] : _glState->frameBuffers) {
            glDeleteFramebuffers(1, &name);
        }
    }
    // True when the device's context was current before the destructor ran, as the scope then had
    // nothing to restore. It is released first because EGL puts off destroying a context that is
    // still current.
    if (eglGetCurrentContext() == _context) {
        eglMakeCurrent(egl::GetDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(egl::GetDisplay(), _context);
}

CommandQueuePtr Device::newCommandQueue() {
    return std::make_shared<CommandQueue>(shared_from_this());
}

BufferPtr Device::newBuffer(UInteger length) {
    return std::make_shared<Buffer>(shared_from_this(), length);
}

// Buffers

Buffer::~Buffer() {
    if (_name != 0) {
        const Device::Scope current(*_device);
        // The record is cleared before the name goes back to GL. A buffer that was not bound for a
        // draw has no name, and the destructor then leaves the context alone.
        _device->glState().forgetBuffer(_name);
        glDeleteBuffers(1, &_name);
    }
}

// Called with the device's context current. The GL buffer is made at the first use, and the bytes
// are sent again just when the version has moved on since the last upload, so draws that share an
// unchanged buffer cost a bind at most.
void Buffer::_bindGLBuffer(std::uint32_t target) const {
    Device::GLState& gl = _device->glState();
    if (_name == 0) {
        glGenBuffers(1, &_name);
    }
    gl.bindBuffer(target, _name);
    if (_uploadedVersion != _version) {
        // New storage each time, so that a draw still reading the old copy is not waited for.
        glBufferData(target, static_cast<GLsizeiptr>(_bytes.size()), _bytes.data(),
                     GL_DYNAMIC_DRAW);
        _uploadedVersion = _version;
    }
}

// Whether the count indices that start at byte offset are all below limit. The caller must have
// checked that the range lies inside the buffer and that offset is a multiple of the index size,
// since the bytes are read here as they are.
bool Buffer::indicesBelow(IndexType type, UInteger offset, UInteger count, UInteger limit) const {
    const auto highestOf = [](auto first, std::size_t n) -> UInteger {
        // No indices count as 0, so an empty range passes unless limit is 0 too.
        return n == 0 ? 0 : *std::max_element(first, first + n);
    };
    const auto highestFrom = [&](std::size_t from, std::size_t n) -> UInteger {
        if (type == IndexType::UInt16) {
            return highestOf(reinterpret_cast<const std::uint16_t*>(_bytes.data() + from), n);
        }
        return highestOf(reinterpret_cast<const std::uint32_t*>(_bytes.data() + from), n);
    };
    // Most buffers hold the indices of one set of vertices: the largest of them all, found once a
    // version, answers every range.
    const UInteger size = type == IndexType::UInt16 ? 2 : 4;
    // The same bytes give other numbers when read as 16 or as 32 bits, so each type keeps its own
    // largest index.
    Highest& all = _highest[type == IndexType::UInt16 ? 0 : 1];
    if (all.version != _version) {
        all = {_version, highestFrom(0, _bytes.size() / size)};
    }
    // The whole buffer is a quick yes. When it holds a larger index elsewhere, the range itself is
    // searched: in 0, 1, 2, 900 with limit 10, the first three pass and a range with the fourth
    // does not.
    return all.index < limit || highestFrom(offset, count) < limit;
}

TexturePtr Device::newTexture(const TextureDescriptor& descriptor) {
    // Null for a format without a GL equal or for an empty side, which a texture's storage cannot
    // have.
    if (Describe(descriptor.pixelFormat).internal == 0 || descriptor.width == 0 ||
        descriptor.height == 0) {
        return nullptr;
    }
    return std::make_shared<Texture>(shared_from_this(), descriptor);
}

std::shared_ptr<SamplerState> Device::newSamplerState(const SamplerDescriptor& descriptor) {
    return std::make_shared<SamplerState>(shared_from_this(), descriptor);
}

// Error code 1 stands for text that cannot be parsed and 3 for a stage that does not compile, with
// the driver's log in the description. A null error is allowed; the result is null either way.
LibraryPtr Device::newLibraryWithSource(const std::string& text, const CompileOptions& options,
                                        Error* error) {
    Library::Source source;
    std::string reason;
    const auto fail = [&](std::int64_t code, std::string description) -> LibraryPtr {
        if (error) {
            *error = {code, std::move(description)};
        }
        return nullptr;
    };
    if (!ParseSource(text, source, reason)) {
        return fail(1, reason);
    }
    // Both stages are compiled now, so that a broken source yields no library.
    const Scope current(*this);
    std::string log;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, source.vertex, log);
    if (vertex == 0) {
        return fail(3, "vertex stage: " + log);
    }
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, source.fragment, log);
    if (fragment == 0) {
        // The vertex shader belongs to no library yet, so it is deleted here; later the library
        // deletes both.
        glDeleteShader(vertex);
        return fail(3, "fragment stage: " + log);
    }
    return std::make_shared<Library>(shared_from_this(), std::move(source), options.fastMathEnabled,
                                     vertex, fragment);
}

// Links the two stages and reflects the result. Failures carry code 2 and, after a failed link,
// the driver's log. The two functions may come from different libraries. The unnamed argument has
// no effect.
RenderPipelineStatePtr Device::newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                      UInteger,
                                                      RenderPipelineReflection* reflection,
                                                      Error* error) {
    const auto fail = [&](std::string description) -> RenderPipelineStatePtr {
        if (error) {
            *error = {2, std::move(description)};
        }
        return nullptr;
    };
    if (!descriptor.vertexFunction || !descriptor.fragmentFunction) {
        return fail("a pipeline needs a vertex and a fragment function");
    }
    // The stages were compiled with their library, once.
    const Scope current(*this);
    const GLuint program = glCreateProgram();
    glAttachShader(program, descriptor.vertexFunction->library()->vertexShader());
    glAttachShader(program, descriptor.fragmentFunction->library()->fragmentShader());
    glLinkProgram(program);
    // Detached whether or not the link worked. A linked program no longer needs its shaders, and
    // one still attached would live on after its library deleted it.
    glDetachShader(program, descriptor.vertexFunction->library()->vertexShader());
    glDetachShader(program, descriptor.fragmentFunction->library()->fragmentShader());
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, text.data());
        glDeleteProgram(program);
        // The text still ends in the zero that GL wrote; c_str() cuts the message there.
        return fail(text.c_str());
    }
    // Built while the scope above is open, because the constructor reflects the program with GL
    // calls and opens no scope of its own.
    auto state = std::make_shared<RenderPipelineState>(shared_from_this(), descriptor, program);
    if (reflection) {
        *reflection = state->reflection();
    }
    return state;
}

// While on, committed buffers queue up instead of completing. Turning it off releases those queued
// so far; the lock is let go first, as releaseCompletions takes it again.
void Device::setHoldsCompletions(bool holds) {
    {
        const std::lock_guard lock(_heldMutex);
        _holds = holds;
    }
    if (!holds) {
        releaseCompletions();
    }
}

// Completes up to count held buffers, oldest first, and returns how many. With 5 held and a count
// of 3, the first three complete and two stay.
std::size_t Device::releaseCompletions(std::size_t count) {
    std::vector<CommandBufferPtr> released;
    {
        const std::lock_guard lock(_heldMutex);
        const std::size_t n = std::min(count, _held.size());
        released.assign(_held.begin(), _held.begin() + static_cast<std::ptrdiff_t>(n));
        _held.erase(_held.begin(), _held.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // Outside the lock, since a completion handler may commit another buffer, which comes back
    // through _completeOrHold and needs the same lock.
    for (const auto& buffer : released) {
        buffer->_complete();
    }
    return released.size();
}

std::size_t Device::heldCompletions() const {
    const std::lock_guard lock(_heldMutex);
    return _held.size();
}

void Device::_completeOrHold(CommandBufferPtr buffer) {
    {
        const std::lock_guard lock(_heldMutex);
        if (_holds) {
            _held.push_back(std::move(buffer));
            return;
        }
    }
    // Reached when completions are not held: the handlers then run inside commit, on the thread
    // that called it.
    buffer->_complete();
}

// Textures and samplers

TextureDescriptor TextureDescriptor::texture2DDescriptor(PixelFormat format, UInteger width,
                                                         UInteger height, bool mipmapped) {
    TextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    if (mipmapped) {
        // A full chain halves the longest side down to 1. For 300 by 200, log2(300) is about 8.2,
        // cut to 8, plus the full-size level makes 9. The 1 in the list keeps an empty size from
        // asking for the logarithm of 0.
        const auto longest = static_cast<double>(std::max<UInteger>({width, height, 1}));
        descriptor.mipmapLevelCount = static_cast<UInteger>(std::floor(std::log2(longest))) + 1;
    }
    return descriptor;
}

// Storage is laid out at once, with size, format and level count fixed from here on; pixels arrive
// later through a blit or a render pass. A level count of 0 is raised to 1, which glTexStorage2D
// needs.
Texture::Texture(DevicePtr device, const TextureDescriptor& descriptor)
    : _device(std::move(device)), _descriptor(descriptor) {
    const Device::Scope current(*_device);
    const FormatInfo format = Describe(descriptor.pixelFormat);
    glGenTextures(1, &_name);
    glBindTexture(GL_TEXTURE_2D, _name);
    glTexStorage2D(GL_TEXTURE_2D,
                   static_cast<GLsizei>(std::max<UInteger>(1, _descriptor.mipmapLevelCount)),
                   format.internal, static_cast<GLsizei>(descriptor.width),
                   static_cast<GLsizei>(descriptor.height));
    glBindTexture(GL_TEXTURE_2D, 0);
    _device->glState().textures[0] = 0;
    // The active unit may be another; what it had bound is unknown now.
    _device->glState().textures.fill(~0u);
}

Texture::~Texture() {
    const Device::Scope current(*_device);
    _device->glState().forgetTexture(_name);
    glDeleteTextures(1, &_name);
}

// Gives level 0 as 4 bytes a pixel, row 0 first, whatever the texture's own colour format. A depth
// texture cannot be read as colour, so its result stays zeros of the same length.
std::vector<std::uint8_t> Texture::readPixels() const {
    const Device::Scope current(*_device);
    std::vector<std::uint8_t> rgba(4 * width() * height());
    if (_descriptor.pixelFormat == PixelFormat::Depth32FloatStencil8) {
        return rgba;
    }
    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _name, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(width()), static_cast<GLsizei>(height()), GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    // The temporary framebuffer was bound behind the record's back, so the recorded one is bound
    // again; otherwise the next pass could draw elsewhere.
    glBindFramebuffer(GL_FRAMEBUFFER, _device->glState().frameBuffer);
    glDeleteFramebuffers(1, &frameBuffer);
    return rgba;
}

SamplerState::SamplerState(DevicePtr device, const SamplerDescriptor& descriptor)
    : _device(std::move(device)), _descriptor(descriptor) {
    const Device::Scope current(*_device);
    glGenSamplers(1, &_name);
    const bool linearMin = descriptor.minFilter == SamplerMinMagFilter::Linear;
    // GL puts the filter within a level and the one between levels into a single value. Without a
    // mip filter the plain one stays and the smaller levels are not used.
    GLenum minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    if (descriptor.mipFilter == SamplerMipFilter::Nearest) {
        minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    } else if (descriptor.mipFilter == SamplerMipFilter::Linear) {
        minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    // Modes other than Repeat all clamp to the edge.
    const auto wrap = [](SamplerAddressMode mode) {
        return static_cast<GLint>(mode == SamplerAddressMode::Repeat ? GL_REPEAT
                                                                     : GL_CLAMP_TO_EDGE);
    };
    glSamplerParameteri(_name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glSamplerParameteri(
        _name, GL_TEXTURE_MAG_FILTER,
        descriptor.magFilter == SamplerMinMagFilter::Linear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(_name, GL_TEXTURE_WRAP_S, wrap(descriptor.sAddressMode));
    glSamplerParameteri(_name, GL_TEXTURE_WRAP_T, wrap(descriptor.tAddressMode));
    glSamplerParameterf(_name, GL_TEXTURE_MIN_LOD, descriptor.lodMinClamp);
    // GL's own default for the largest level is 1000, more than a chain can have, so a larger
    // clamp means the same thing.
    glSamplerParameterf(_name, GL_TEXTURE_MAX_LOD, std::min(descriptor.lodMaxClamp, 1000.0f));
}

SamplerState::~SamplerState() {
    const Device::Scope current(*_device);
    for (GLuint& bound : _device->glState().samplers) {
        if (bound == _name) {
            // A value that is no sampler's name, so the next bind on this unit differs from the
            // record and is sent, even if GL hands the old name to a new sampler.
            bound = ~0u;
        }
    }
    glDeleteSamplers(1, &_name);
}

// Events and command buffers

std::uint64_t Event::signaledValue() const {
    const std::lock_guard lock(_mutex);
    return _value;
}

// Stores the value as given, without comparing: setting 3 after 5 takes the event back to 3.
void Event::setSignaledValue(std::uint64_t value) {
    const std::lock_guard lock(_mutex);
    _value = value;
}

void CommandBuffer::enqueue() {
    const std::lock_guard lock(_mutex);
    // Moves forward just from NotEnqueued, so a late call cannot take a committed or completed
    // buffer back.
    if (_status == Status::NotEnqueued) {
        _status = Status::Enqueued;
    }
}

void CommandBuffer::addCompletedHandler(Handler handler) {
    const std::lock_guard lock(_mutex);
    _handlers.push_back(std::move(handler));
}

// Recorded here and carried out in commit, without the lock that guards status and handlers.
void CommandBuffer::encodeSignalEvent(EventPtr event, std::uint64_t value) {
    _signals.emplace_back(std::move(event), value);
}

void CommandBuffer::encodeWaitForEvent(EventPtr event, std::uint64_t value) {
    _waits.emplace_back(std::move(event), value);
}

void CommandBuffer::presentDrawable(DrawablePtr drawable) {
    if (drawable) {
        _presents.push_back(std::move(drawable));
    }
}

RenderCommandEncoderPtr CommandBuffer::renderCommandEncoderWithDescriptor(
    const RenderPassDescriptor& descriptor) {
    return std::make_shared<RenderCommandEncoder>(_device, descriptor);
}

std::shared_ptr<BlitCommandEncoder> CommandBuffer::blitCommandEncoder() {
    return std::make_shared<BlitCommandEncoder>(_device);
}

CommandBuffer::Status CommandBuffer::status() const {
    const std::lock_guard lock(_mutex);
    return _status;
}

// Draws and blits reached GL when they were encoded, so what remains is bookkeeping in a fixed
// order: waits are checked, events signalled, drawables presented, and completion run or held.
// Enqueueing first is not required. A second commit returns at the status test, so signals and
// presents happen once.
void CommandBuffer::commit() {
    {
        const std::lock_guard lock(_mutex);
        if (_status == Status::Committed || _status == Status::Completed) {
            return;
        }
        _status = Status::Committed;
    }
    // The work is done already; what is waited for must have been signalled by now.
    for (const auto& [event, value] : _waits) {
        // Does not block. A wait for 4 on an event that stands at 3 adds one to the count, while a
        // wait for 3 is met. This runs before the buffer's own signals, so a buffer cannot meet
        // its own wait.
        _unmetWaits += event->signaledValue() < value ? 1 : 0;
    }
    for (const auto& [event, value] : std::exchange(_signals, {})) {
        event->setSignaledValue(value);
    }
    if (!_presents.empty()) {
        // One scope around the presents, because a layer's present handler may use the pictures
        // through GL.
        const Device::Scope current(*_device);
        for (const auto& drawable : std::exchange(_presents, {})) {
            drawable->present();
        }
    }
    // shared_from_this keeps the buffer alive while the device holds it, even if the host has let
    // go.
    _device->_completeOrHold(shared_from_this());
}

// The handlers are moved out under the lock and called without it, so a handler may ask for
// status(), which then says Completed. Each of them runs once, in the order they were added.
void CommandBuffer::_complete() {
    std::vector<Handler> handlers;
    {
        const std::lock_guard lock(_mutex);
        handlers = std::exchange(_handlers, {});
        _status = Status::Completed;
    }
    for (const auto& handler : handlers) {
        handler(*this);
    }
}

// Blits

void BlitCommandEncoder::copyFromBuffer(const Buffer& source, UInteger sourceOffset,
                                        UInteger bytesPerRow, UInteger, const Size& size,
                                        const Texture& destination, UInteger, UInteger level,
                                        const Origin& origin) {
    const FormatInfo format = Describe(destination.pixelFormat());
    // Also keeps size.height - 1 below from wrapping round when the height is 0.
    if (format.bytesPerPixel == 0 || size.width == 0 || size.height == 0) {
        return;
    }
    // The last row counts for its pixels alone, not its padding. For 10 by 3 pixels of 4 bytes in
    // rows of 64, that is 2 * 64 + 40, or 168 bytes, where 3 full rows would ask for 192.
    const UInteger needed =
        sourceOffset + bytesPerRow * (size.height - 1) + size.width * format.bytesPerPixel;
    // Each level halves the size and stops at 1, so a texture 300 wide has a level 2 that is 75
    // wide. The area to copy is measured against this level, not the full picture.
    const UInteger levelWidth = std::max<UInteger>(1, destination.width() >> level);
    const UInteger levelHeight = std::max<UInteger>(1, destination.height() >> level);
    if (needed > source.length() || bytesPerRow < size.width * format.bytesPerPixel ||
        origin.x + size.width > levelWidth || origin.y + size.height > levelHeight ||
        level >= destination.mipmapLevelCount()) {
        common::log2Error(common::kCoreTag, "a copy into a texture does not fit; nothing copied");
        return;
    }
    const Device::Scope current(*_device);
    const auto* bytes = static_cast<const std::uint8_t*>(source.contents()) + sourceOffset;
    std::vector<std::uint8_t> narrowed;
    // GL counts the row length in pixels: rows of 64 bytes with 4 bytes a pixel give 16.
    GLint rowLength = static_cast<GLint>(bytesPerRow / format.bytesPerPixel);
    if (destination.pixelFormat() == PixelFormat::R16Unorm) {
        narrowed.resize(size.width * size.height);
        for (UInteger y = 0; y < size.height; ++y) {
            for (UInteger x = 0; x < size.width; ++x) {
                // Keeps the second byte of each 16-bit value, the high one in little-endian order:
                // 0xABCD lies as CD AB and gives AB. The narrowed rows are packed, hence the new
                // row length.
                narrowed[y * size.width + x] = bytes[y * bytesPerRow + x * 2 + 1];
            }
        }
        bytes = narrowed.data();
        rowLength = static_cast<GLint>(size.width);
    }
    Device::GLState& state = _device->glState();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, destination.glName());
    // Unit 0 now shows the destination. Noting it keeps the next draw from believing that its
    // earlier texture is still bound there.
    state.textures[0] = destination.glName();
    if (bytesPerRow % format.bytesPerPixel == 0 || !narrowed.empty()) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(origin.x),
                        static_cast<GLint>(origin.y), static_cast<GLsizei>(size.width),
                        static_cast<GLsizei>(size.height), format.format, format.type, bytes);
    } else {
        // Rows whose length is no whole number of pixels, such as 42 bytes with 4 a pixel, cannot
        // be told to GL, so each row is sent by itself from its own start.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        for (UInteger y = 0; y < size.height; ++y) {
            glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(origin.x),
                            static_cast<GLint>(origin.y + y), static_cast<GLsizei>(size.width), 1,
                            format.format, format.type, bytes + y * bytesPerRow);
        }
    }
    // The row length stays with the context, so it goes back to 0, which means rows as long as the
    // area copied.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Pipelines

RenderPipelineState::RenderPipelineState(DevicePtr device,
                                         const RenderPipelineDescriptor& descriptor,
                                         std::uint32_t program)
    : _device(std::move(device)), _descriptor(descriptor), _program(program) {
    // Needs the device's context to be current already; newRenderPipelineState opens the scope.
    _reflect();
}

RenderPipelineState::~RenderPipelineState() {
    const Device::Scope current(*_device);
    if (_device->glState().program == _program) {
        // GL keeps a program alive while it is in use. Switching to 0 lets the delete take effect
        // now and clears the recorded name, which GL may give to another program.
        _device->glState().useProgram(0);
    }
    glDeleteProgram(_program);
}

// Works out from the linked program which buffers, textures and samplers a caller has to bind and
// where. It fills two views of this: the argument lists for callers, and the attribute, uniform
// and sampler lists that draws walk. Both come from one pass, so indices and offsets agree.
void RenderPipelineState::_reflect() {
    const Library::Source& vertexSource = _descriptor.vertexFunction->library()->source();
    const auto& record = _descriptor.vertexDescriptor;
    // A vertex descriptor replaces the layout in the source as a whole, stride and members
    // together.
    _stride = record ? record->stride : vertexSource.stride;
    const std::vector<VertexMember>& members = record ? record->attributes : vertexSource.members;

    // The vertex record, at buffer 0 of the vertex stage.
    Argument vertexInput{.name = "vertexBuffer",
                         .type = ArgumentType::Buffer,
                         .index = 0,
                         .bufferAlignment = 4,
                         .bufferDataSize = _stride,
                         .bufferDataType = DataType::Struct};
    for (const VertexMember& member : members) {
        vertexInput.bufferStructMembers.push_back({member.name, member.offset, member.type});
        const GLint location = glGetAttribLocation(_program, member.name.c_str());
        // The linker drops attributes that the stage does not use and reports -1 for them. Such a
        // member stays in the argument's struct but is not bound by draws.
        if (location >= 0 && static_cast<std::size_t>(location) < kMaxAttributes) {
            _attributes.push_back({location, member});
        }
    }
    _reflection.vertexArguments.push_back(std::move(vertexInput));

    // A buffer of loose uniforms in the making. uniforms holds positions in _uniforms, whose
    // buffer index is filled in later, once it is known which blocks are empty.
    struct Block {
        Argument argument;
        std::vector<std::size_t> uniforms;
    };
    // Per stage: the per-view block and the per-draw block.
    Block blocks[2][2] = {{{{.name = "constants"}, {}}, {{.name = "uniforms"}, {}}},
                          {{{.name = "constants"}, {}}, {{.name = "uniforms"}, {}}}};
    std::vector<Argument> textures[2];

    GLint count = 0;
    glGetProgramInterfaceiv(_program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
    const auto& perView = vertexSource.perView;
    struct Resource {
        std::string name;
        GLint values[5] = {};
    };
    std::vector<Resource> resources(static_cast<std::size_t>(std::max(count, 0)));
    for (GLint i = 0; i < count; ++i) {
        constexpr GLenum properties[] = {GL_TYPE, GL_LOCATION, GL_REFERENCED_BY_VERTEX_SHADER,
                                         GL_REFERENCED_BY_FRAGMENT_SHADER, GL_NAME_LENGTH};
        Resource& resource = resources[static_cast<std::size_t>(i)];
        glGetProgramResourceiv(_program, GL_UNIFORM, static_cast<GLuint>(i), 5, properties, 5,
                               nullptr, resource.values);
        std::string& name = resource.name;
        // The reported length includes the closing zero, which the resize after the read takes
        // off.
        name.assign(static_cast<std::size_t>(std::max(resource.values[4], 1)), '\0');
        glGetProgramResourceName(_program, GL_UNIFORM, static_cast<GLuint>(i), resource.values[4],
                                 nullptr, name.data());
        name.resize(std::strlen(name.c_str()));
        // GL names an array by its first element, so "weights[0]" becomes "weights" and can match
        // a name from the per_view list.
        if (const std::size_t bracket = name.find('['); bracket != std::string::npos) {
            name.resize(bracket);
        }
    }
    // In the order of their names, so that every program of one source lays its blocks out alike,
    // whatever its vertex record.
    std::ranges::sort(resources, {}, &Resource::name);
    for (const Resource& resource : resources) {
        const std::string& name = resource.name;
        const GLint* values = resource.values;
        const auto type = static_cast<GLenum>(values[0]);
        const bool fragment = values[2] == 0;  // vertex-stage uniforms are read by the vertex side
        const int stage = fragment ? 1 : 0;
        // A sampler read by both stages is listed as a texture argument in both. A uniform holds a
        // single unit, though, so draws take its binding from the vertex stage in that case.
        if (type == GL_SAMPLER_2D) {
            for (int s = 0; s < 2; ++s) {
                if (values[2 + s] == 0) {
                    continue;
                }
                const auto index = static_cast<UInteger>(textures[s].size());
                textures[s].push_back(
                    {.name = name, .type = ArgumentType::Texture, .index = index});
                if (s == stage) {
                    const GLuint unit =
                        static_cast<GLuint>(index) + (s == 0 ? kVertexTextureUnits : 0);
                    _samplers.push_back({s == 1, index, unit});
                    // Sets the unit without making the program current, so the recorded program
                    // stays true. It is done once here, as draws do not change the units.
                    glProgramUniform1i(_program, values[1], static_cast<GLint>(unit));
                }
            }
            continue;
        }
        const bool isPerView = std::ranges::find(perView, name) != perView.end();
        Block& block = blocks[stage][isPerView ? 0 : 1];
        // The block's size so far is the next member's offset. A float called "alpha" lands at 0
        // and takes 16, and a matrix called "model" lands at 16 and takes 64, for a block of 80.
        const UInteger offset = block.argument.bufferDataSize;
        block.argument.bufferStructMembers.push_back({name, offset, UniformDataType(type)});
        block.argument.bufferDataSize += UniformSize(type);
        // The 0 stands in for the buffer index until the loop below sets it.
        _uniforms.push_back({values[1], type, fragment, 0, offset});
        block.uniforms.push_back(_uniforms.size() - 1);
    }

    for (int stage = 0; stage < 2; ++stage) {
        auto& arguments = stage == 0 ? _reflection.vertexArguments : _reflection.fragmentArguments;
        // Buffer 0 of the vertex stage is the vertex record, so its blocks start at 1, and those
        // of the fragment stage at 0. An empty block takes no index: without per-view uniforms,
        // "uniforms" moves up to 1 in the vertex stage.
        UInteger index = stage == 0 ? 1 : 0;
        for (Block& block : blocks[stage]) {
            if (block.uniforms.empty()) {
                continue;
            }
            block.argument.index = index++;
            block.argument.bufferAlignment = 16;
            block.argument.bufferDataType = DataType::Struct;
            for (std::size_t uniform : block.uniforms) {
                _uniforms[uniform].bufferIndex = block.argument.index;
            }
            arguments.push_back(block.argument);
        }
        for (const Argument& texture : textures[stage]) {
            arguments.push_back(texture);
            arguments.push_back({.name = SamplerName(texture.name),
                                 .type = ArgumentType::Sampler,
                                 .index = texture.index});
        }
    }
}

// Whether the bytes differ from the last ones given for this uniform, which they then replace. A
// caller that hears true has to upload them, since the next call with the same bytes says false.
// This works across pipeline switches because GL keeps uniform values with the program.
bool RenderPipelineState::changesUniform(std::size_t index, const void* bytes, std::size_t size) {
    if (_given.size() <= index) {
        _given.resize(_uniforms.size());
    }
    std::vector<std::uint8_t>& given = _given[index];
    if (given.size() == size && std::memcmp(given.data(), bytes, size) == 0) {
        return false;
    }
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    given.assign(first, first + size);
    return true;
}

// Render encoders

RenderCommandEncoder::RenderCommandEncoder(DevicePtr device, const RenderPassDescriptor& descriptor)
    : _device(std::move(device)), _descriptor(descriptor) {
    // The colour texture gives the size, or the depth texture where there is no colour. Depth
    // falls back on the stencil attachment's texture, as one framebuffer attachment serves both.
    const TexturePtr& color = descriptor.colorAttachments[0].texture;
    const TexturePtr& depth = descriptor.depthAttachment.texture
                                  ? descriptor.depthAttachment.texture
                                  : descriptor.stencilAttachment.texture;
    const Texture* sized = color ? color.get() : depth.get();
    if (!sized) {
        return;
    }
    _width = sized->width();
    _height = sized->height();
    _state.viewport = {0, 0, static_cast<double>(_width), static_cast<double>(_height), 0, 1};

    const Device::Scope current(*_device);
    Device::GLState& state = _device->glState();
    const std::pair key{color ? color->glName() : 0u, depth ? depth->glName() : 0u};
    // Framebuffers are made once for each pair of texture names and stay until one of the textures
    // is destroyed. A missing attachment counts as 0 in the key.
    auto [entry, added] = state.frameBuffers.try_emplace(key, 0);
    if (added) {
        glGenFramebuffers(1, &entry->second);
        state.bindFrameBuffer(entry->second);
        if (color) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   color->glName(), 0);
        }
        if (depth && depth->pixelFormat() == PixelFormat::Depth32FloatStencil8) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                   depth->glName(), 0);
        }
        // A pass without colour must say so, because a framebuffer draws to its first colour
        // attachment by default.
        const GLenum buffers[] = {static_cast<GLenum>(color ? GL_COLOR_ATTACHMENT0 : GL_NONE)};
        glDrawBuffers(1, buffers);
    }
    _frameBuffer = entry->second;
    state.bindFrameBuffer(_frameBuffer);

    // The load actions apply now.
    GLbitfield mask = 0;
    // Done even when nothing is cleared; the masks are set again at each draw.
    state.prepareClear();
    if (color && descriptor.colorAttachments[0].loadAction == LoadAction::Clear) {
        const ClearColor& clear = descriptor.colorAttachments[0].clearColor;
        glClearColor(static_cast<float>(clear.red), static_cast<float>(clear.green),
                     static_cast<float>(clear.blue), static_cast<float>(clear.alpha));
        mask |= GL_COLOR_BUFFER_BIT;
    }
    // Depth and stencil may share a texture, but each is cleared just when its own attachment is
    // given and asks for it.
    if (depth && descriptor.depthAttachment.texture &&
        descriptor.depthAttachment.loadAction == LoadAction::Clear) {
        glClearDepthf(static_cast<float>(descriptor.depthAttachment.clearDepth));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (depth && descriptor.stencilAttachment.texture &&
        descriptor.stencilAttachment.loadAction == LoadAction::Clear) {
        glClearStencil(static_cast<GLint>(descriptor.stencilAttachment.clearStencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask != 0) {
        glClear(mask);
    }
}

RenderCommandEncoder::~RenderCommandEncoder() = default;

// This and the setters after it record the binding and make no GL call. A draw reads what is bound
// at that moment, so a later change affects later draws only.
void RenderCommandEncoder::setVertexBuffer(BufferPtr buffer, UInteger offset, UInteger index) {
    _state.vertexBuffers[index] = {std::move(buffer), offset};
}

// Moves the start and keeps the buffer bound, for blocks that lie one after another in the same
// buffer.
void RenderCommandEncoder::setVertexBufferOffset(UInteger offset, UInteger index) {
    _state.vertexBuffers[index].offset = offset;
}

void RenderCommandEncoder::setFragmentBuffer(BufferPtr buffer, UInteger offset, UInteger index) {
    _state.fragmentBuffers[index] = {std::move(buffer), offset};
}

void RenderCommandEncoder::setFragmentBufferOffset(UInteger offset, UInteger index) {
    _state.fragmentBuffers[index].offset = offset;
}

void RenderCommandEncoder::setVertexTexture(TexturePtr texture, UInteger index) {
    _state.vertexTextures[index] = std::move(texture);
}

void RenderCommandEncoder::setFragmentTexture(TexturePtr texture, UInteger index) {
    _state.fragmentTextures[index] = std::move(texture);
}

void RenderCommandEncoder::setVertexSamplerState(std::shared_ptr<SamplerState> sampler,
                                                 UInteger index) {
    _state.vertexSamplers[index] = std::move(sampler);
}

void RenderCommandEncoder::setFragmentSamplerState(std::shared_ptr<SamplerState> sampler,
                                                   UInteger index) {
    _state.fragmentSamplers[index] = std::move(sampler);
}

// Brings the context in line with the recorded state, all but the vertex and index buffers. The
// caller must have opened a scope and must not draw on false, which means that encoding has ended,
// or that there is no pipeline or no framebuffer.
bool RenderCommandEncoder::_prepareDraw() {
    RenderPipelineState* pipeline = _state.pipeline.get();
    if (_ended || !pipeline || _frameBuffer == 0) {
        return false;
    }
    Device::GLState& gl = _device->glState();
    gl.bindFrameBuffer(_frameBuffer);

    // Rows count from the top of the picture, as the vertex stage turns it upside down.
    const Viewport& viewport = _state.viewport;
    gl.setViewport({static_cast<GLint>(viewport.originX), static_cast<GLint>(viewport.originY),
                    static_cast<GLint>(viewport.width), static_cast<GLint>(viewport.height)});
    gl.setDepthRange(static_cast<float>(viewport.znear), static_cast<float>(viewport.zfar));
    if (_state.scissor) {
        const ScissorRect& rect = *_state.scissor;
        // Cut to the target without wrapping: x is at most the width, so the subtraction cannot go
        // below 0. In a target 1000 wide, x = 900 with width 400 leaves 100, and x = 1200 leaves a
        // width of 0, which draws nothing.
        const UInteger x = std::min(rect.x, _width), y = std::min(rect.y, _height);
        gl.enable(GL_SCISSOR_TEST, true);
        gl.setScissor({static_cast<GLint>(x), static_cast<GLint>(y),
                       static_cast<GLint>(std::min(rect.width, _width - x)),
                       static_cast<GLint>(std::min(rect.height, _height - y))});
    } else {
        gl.enable(GL_SCISSOR_TEST, false);
    }

    gl.enable(GL_CULL_FACE, _state.cull != CullMode::None);
    if (_state.cull != CullMode::None) {
        const GLenum face = _state.cull == CullMode::Front ? GL_FRONT : GL_BACK;
        if (gl.cullFace != face) {
            glCullFace(gl.cullFace = face);
        }
    }
    // The picture is upside down, and so is every winding.
    const GLenum front = _state.winding == Winding::CounterClockwise ? GL_CW : GL_CCW;
    if (gl.frontFace != front) {
        glFrontFace(gl.frontFace = front);
    }
    const bool biased = _state.depthBias[0] != 0 || _state.depthBias[1] != 0;
    gl.enable(GL_POLYGON_OFFSET_FILL, biased);
    // glPolygonOffset takes the slope factor first and the constant part second, so the two are
    // swapped here.
    if (biased && gl.polygonOffset != std::array{_state.depthBias[1], _state.depthBias[0]}) {
        gl.polygonOffset = {_state.depthBias[1], _state.depthBias[0]};
        glPolygonOffset(_state.depthBias[1], _state.depthBias[0]);
    }

    // Depth and stencil, where the target has them.
    const bool hasDepth =
        _descriptor.depthAttachment.texture || _descriptor.stencilAttachment.texture;
    const DepthStencilDescriptor depthStencil =
        _state.depthStencil ? _state.depthStencil->descriptor() : DepthStencilDescriptor{};
    // GL writes depth only while the depth test is on. A state that always passes but writes
    // therefore needs the test as well, with GL_ALWAYS.
    const bool depthTest =
        hasDepth && (depthStencil.depthCompareFunction != CompareFunction::Always ||
                     depthStencil.depthWriteEnabled);
    gl.enable(GL_DEPTH_TEST, depthTest);
    if (depthTest) {
        const GLenum function = Translate(depthStencil.depthCompareFunction);
        if (gl.depthFunc != function) {
            glDepthFunc(gl.depthFunc = function);
        }
    }
    gl.setDepthMask(hasDepth && depthStencil.depthWriteEnabled);
    const StencilDescriptor& face = depthStencil.frontFaceStencil;
    // With Always and three Keeps the stencil can neither reject a pixel nor change a value, so
    // the test is left off and its settings are not sent.
    const bool stencilTest =
        hasDepth && (face.stencilCompareFunction != CompareFunction::Always ||
                     face.depthStencilPassOperation != StencilOperation::Keep ||
                     face.depthFailureOperation != StencilOperation::Keep ||
                     face.stencilFailureOperation != StencilOperation::Keep);
    gl.enable(GL_STENCIL_TEST, stencilTest);
    if (stencilTest) {
        gl.setStencil(
            {Translate(face.stencilCompareFunction), Translate(face.stencilFailureOperation),
             Translate(face.depthFailureOperation), Translate(face.depthStencilPassOperation),
             static_cast<GLint>(_state.stencilReference), face.readMask, face.writeMask});
    }

    // Blending and the colour mask.
    const RenderPipelineColorAttachmentDescriptor& color =
        pipeline->descriptor().colorAttachments[0];
    gl.setColorMask({(color.writeMask & ColorWriteMask::Red) != 0,
                     (color.writeMask & ColorWriteMask::Green) != 0,
                     (color.writeMask & ColorWriteMask::Blue) != 0,
                     (color.writeMask & ColorWriteMask::Alpha) != 0});
    gl.enable(GL_BLEND, color.blendingEnabled);
    if (color.blendingEnabled) {
        const std::array<GLenum, 6> blend{
            Translate(color.sourceRGBBlendFactor),   Translate(color.destinationRGBBlendFactor),
            Translate(color.sourceAlphaBlendFactor), Translate(color.destinationAlphaBlendFactor),
            Translate(color.rgbBlendOperation),      Translate(color.alphaBlendOperation)};
        // One array for factors and equations, in the order the two calls below take them.
        // Settings are compared just while blending is on, as they have no effect otherwise.
        if (gl.blend != blend) {
            gl.blend = blend;
            glBlendFuncSeparate(blend[0], blend[1], blend[2], blend[3]);
            glBlendEquationSeparate(blend[4], blend[5]);
        }
        if (gl.blendColor != _state.blendColor) {
            gl.blendColor = _state.blendColor;
            glBlendColor(_state.blendColor[0], _state.blendColor[1], _state.blendColor[2],
                         _state.blendColor[3]);
        }
    }

    gl.useProgram(pipeline->program());

    // Uniforms, from the bound blocks. Most keep their values from one draw to the next.
    const auto& uniforms = pipeline->uniforms();
    for (std::size_t i = 0; i < uniforms.size(); ++i) {
        const RenderPipelineState::Uniform& uniform = uniforms[i];
        const auto& buffers = uniform.fragment ? _state.fragmentBuffers : _state.vertexBuffers;
        const Binding* bound = buffers.find(uniform.bufferIndex);
        // Without a buffer the uniform keeps the value that the program last had.
        if (!bound || !bound->buffer) {
            continue;
        }
        const UInteger at = bound->offset + uniform.offset;
        // The full slot must lie inside the buffer, not just the value. A float at offset 16 needs
        // 32 bytes, so a buffer of 20 is passed over although the float itself would fit.
        const UInteger size = UniformSize(uniform.glType);
        if (at + size > bound->buffer->length()) {
            continue;
        }
        const void* bytes =
            static_cast<const std::uint8_t*>(std::as_const(*bound->buffer).contents()) + at;
        if (!pipeline->changesUniform(i, bytes, size)) {
            continue;
        }
        const auto* floats = static_cast<const GLfloat*>(bytes);
        switch (uniform.glType) {
            case GL_FLOAT:
                glUniform1fv(uniform.location, 1, floats);
                break;
            case GL_FLOAT_VEC2:
                glUniform2fv(uniform.location, 1, floats);
                break;
            case GL_FLOAT_VEC3:
                glUniform3fv(uniform.location, 1, floats);
                break;
            case GL_FLOAT_VEC4:
                glUniform4fv(uniform.location, 1, floats);
                break;
            case GL_FLOAT_MAT4:
                glUniformMatrix4fv(uniform.location, 1, GL_FALSE, floats);
                break;
            case GL_FLOAT_MAT3: {
                // Each column lies in the buffer as four floats with the last unused. Taking 0 to
                // 2, 4 to 6 and 8 to 10 skips the floats at 3 and 7.
                const GLfloat columns[9] = {floats[0], floats[1], floats[2], floats[4], floats[5],
                                            floats[6], floats[8], floats[9], floats[10]};
                glUniformMatrix3fv(uniform.location, 1, GL_FALSE, columns);
                break;
            }
            case GL_INT:
            case GL_BOOL: {
                // Integer and boolean uniforms are read as a float from the slot and cut to a
                // whole number: 2.0 gives 2.
                glUniform1i(uniform.location, static_cast<GLint>(floats[0]));
                break;
            }
            default:
                break;
        }
    }

    // Textures and their samplers.
    for (const RenderPipelineState::Sampler& sampler : pipeline->samplers()) {
        const auto& textures = sampler.fragment ? _state.fragmentTextures : _state.vertexTextures;
        const auto& samplers = sampler.fragment ? _state.fragmentSamplers : _state.vertexSamplers;
        const TexturePtr* texture = textures.find(sampler.index);
        const std::shared_ptr<SamplerState>* state = samplers.find(sampler.index);
        // Units without a binding are set to 0, so that a texture from an earlier draw does not
        // show through.
        gl.bindTexture(sampler.unit, texture && *texture ? (*texture)->glName() : 0,
                       state && *state ? (*state)->glName() : 0);
    }
    return true;
}

// Points the program's attributes at the buffer. The callers have checked that the buffer is there
// and that a pipeline is set.
bool RenderCommandEncoder::_bindVertices(const Binding& vertices) {
    const RenderPipelineState& pipeline = *_state.pipeline;
    Buffer& buffer = *vertices.buffer;
    // A buffer uploads and records its binding through its own device, so one from elsewhere would
    // leave this device's record untrue.
    if (buffer.device() != _device) {
        common::logErrorOnce("a draw reads a buffer of another device; it is skipped");
        return false;
    }
    Device::GLState& gl = _device->glState();
    // Comes before the loop, because glVertexAttribPointer takes whichever buffer is bound at the
    // time of the call.
    buffer._bindGLBuffer(GL_ARRAY_BUFFER);
    std::uint32_t enabled = 0;
    for (const auto& attribute : pipeline.attributes()) {
        const MemberType* member = FindMemberType(attribute.member.type);
        // The offset of the binding and of the member add up: a buffer bound at 64 with a member
        // at 8 starts at byte 72. GL_FALSE hands integers over unscaled, so a uchar of 255 arrives
        // as 255.0.
        glVertexAttribPointer(static_cast<GLuint>(attribute.location), member->count,
                              member->glType, GL_FALSE, static_cast<GLsizei>(pipeline.stride()),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(
                                  vertices.offset + attribute.member.offset)));
        enabled |= 1u << attribute.location;
    }
    for (std::uint32_t location = 0; location < kMaxAttributes; ++location) {
        const std::uint32_t bit = 1u << location;
        // Switches just the locations that differ from the last draw. One left on from another
        // pipeline would still read through its old pointer, so it has to go off.
        if ((enabled & bit) != (gl.enabledAttributes & bit)) {
            ((enabled & bit) ? glEnableVertexAttribArray : glDisableVertexAttribArray)(location);
        }
    }
    gl.enabledAttributes = enabled;
    return true;
}

void RenderCommandEncoder::drawPrimitives(PrimitiveType type, UInteger vertexStart,
                                          UInteger vertexCount) {
    const Device::Scope current(*_device);
    if (!_prepareDraw()) {
        return;
    }
    const RenderPipelineState& pipeline = *_state.pipeline;
    const Binding* vertices = _state.vertexBuffers.find(0);
    // The end of the last vertex must lie inside the buffer: with a stride of 20, start 2 and
    // count 4 need 120 bytes past the offset. _bindVertices comes last, so a draw that does not
    // fit uploads nothing.
    if (!vertices || !vertices->buffer || pipeline.stride() == 0 ||
        vertices->offset + (vertexStart + vertexCount) * pipeline.stride() >
            vertices->buffer->length() ||
        !_bindVertices(*vertices)) {
        return;
    }
    glDrawArrays(Translate(type), static_cast<GLint>(vertexStart),
                 static_cast<GLsizei>(vertexCount));
    ++_drawCount;
}

void RenderCommandEncoder::drawIndexedPrimitives(PrimitiveType type, UInteger indexCount,
                                                 IndexType indexType, const Buffer& indexBuffer,
                                                 UInteger indexBufferOffset) {
    const UInteger indexSize = indexType == IndexType::UInt16 ? 2 : 4;
    // Tested before the context is switched. The offset is in bytes and must be a multiple of the
    // index size, as indicesBelow reads the indices straight from memory.
    if (indexCount == 0 || indexBufferOffset % indexSize != 0 ||
        indexBufferOffset + indexCount * indexSize > indexBuffer.length()) {
        return;
    }
    const Device::Scope current(*_device);
    if (!_prepareDraw()) {
        return;
    }
    const RenderPipelineState& pipeline = *_state.pipeline;
    const Binding* vertices = _state.vertexBuffers.find(0);
    // An offset past the end would make the subtraction below wrap round to a huge vertex count.
    if (!vertices || !vertices->buffer || pipeline.stride() == 0 ||
        vertices->offset > vertices->buffer->length()) {
        return;
    }
    // Without robust access the driver does not check indices, so one past the vertices draws
    // nothing.
    const UInteger vertexCount =
        (vertices->buffer->length() - vertices->offset) / pipeline.stride();
    // A buffer of 100 bytes bound at 20 with a stride of 16 holds 80 / 16, or 5 whole vertices, so
    // indices 0 to 4 pass and 5 drops the whole draw.
    if (!indexBuffer.indicesBelow(indexType, indexBufferOffset, indexCount, vertexCount)) {
        common::logErrorOnce("a draw names vertices past the end of its buffer; it is skipped");
        return;
    }
    if (indexBuffer.device() != _device || !_bindVertices(*vertices)) {
        return;
    }
    indexBuffer._bindGLBuffer(GL_ELEMENT_ARRAY_BUFFER);
    // With an index buffer bound, GL reads the last argument as a byte offset into it, not as an
    // address.
    glDrawElements(Translate(type), static_cast<GLsizei>(indexCount),
                   indexType == IndexType::UInt16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(indexBufferOffset)));
    ++_drawCount;
}

// Libraries

Library::~Library() {
    // Pipelines linked from these shaders go on working, since the shaders were detached after
    // linking.
    const Device::Scope current(*_device);
    glDeleteShader(_vertexShader);
    glDeleteShader(_fragmentShader);
}

// A library has one entry for each stage, under these two fixed names; another name gives null.
// The function holds on to its library, where the compiled shader is.
FunctionPtr Library::newFunctionWithName(const std::string& name) {
    if (name == "vertexFunc") {
        return std::make_shared<Function>(shared_from_this(), name, true);
    }
    if (name == "fragmentFunc") {
        return std::make_shared<Function>(shared_from_this(), name, false);
    }
    return nullptr;
}

// Splits a text into header and stages. Lines that begin with '@' are instructions: "@stride 20",
// "@member position float2 0" and "@per_view" with names, then "@vertex" and "@fragment", each
// followed by its GLSL. Other lines go to the stage that is open, or nowhere before the first. out
// is written on success alone; on failure reason says why.
bool ParseSource(const std::string& text, Library::Source& out, std::string& reason) {
    std::istringstream lines(text);
    std::string line;
    std::string* stage = nullptr;
    Library::Source source;
    bool sawStride = false;
    while (std::getline(lines, line)) {
        if (line.rfind('@', 0) != 0) {
            if (stage) {
                *stage += line + "\n";
            }
            continue;
        }
        std::istringstream words(line.substr(1));
        std::string word;
        words >> word;
        if (word == "vertex") {
            stage = &source.vertex;
        } else if (word == "fragment") {
            // The two stage lines are tested before the check for an open stage, so the second
            // stage may follow the first while other header lines may not.
            stage = &source.fragment;
        } else if (stage) {
            reason = "a header line after the stages: " + line;
            return false;
        } else if (word == "stride") {
            // A stride that cannot be read is not reported here but at the end, as one that is
            // missing. It has to come before the members, since each is measured against the
            // stride read so far.
            sawStride = static_cast<bool>(words >> source.stride);
        } else if (word == "member") {
            VertexMember member;
            std::string type;
            words >> member.name >> type >> member.offset;
            const MemberType* found = FindMemberType(type);
            if (!words || !found) {
                reason = "an unreadable member: " + line;
                return false;
            }
            member.type = found->type;
            // Compared without a sum, which an offset near the top of its range would wrap.
            if (member.offset > source.stride || found->size > source.stride - member.offset) {
                reason = "a member past the vertex: " + line;
                return false;
            }
            source.members.push_back(std::move(member));
        } else if (word == "per_view") {
            for (std::string name; words >> name;) {
                source.perView.push_back(name);
            }
        } else {
            reason = "an unknown header line: " + line;
            return false;
        }
    }
    if (!sawStride || source.vertex.empty() || source.fragment.empty()) {
        reason = "a source needs a stride and both stages";
        return false;
    }
    // Wrapped first and given its precision second, so that the "#version" line is still the first
    // line when WithPrecision looks for it.
    source.vertex = WithPrecision(WrapVertexMain(source.vertex));
    source.fragment = WithPrecision(source.fragment);
    out = std::move(source);
    return true;
}

// Layers and drawables

void MetalLayer::setMaximumDrawableCount(UInteger count) {
    // Asking for 1 gives 2 and asking for 8 gives 3. The textures are dropped so that the next
    // drawable makes the new number of them; drawables already handed out keep theirs.
    _maximumDrawableCount = std::clamp<UInteger>(count, 2, 3);
    _textures.clear();
}

void MetalLayer::setDrawableSize(double width, double height) {
    // Setting the same size again, as a layout pass may do each time, keeps the textures.
    if (width != _width || height != _height) {
        _width = width;
        _height = height;
        _textures.clear();
    }
}

DrawablePtr MetalLayer::nextDrawable() {
    // Cut to whole pixels, so 640.5 gives 640, and a side below 1 gives no drawable at all.
    const auto width = static_cast<UInteger>(_width), height = static_cast<UInteger>(_height);
    if (!_device || width == 0 || height == 0) {
        return nullptr;
    }
    // Made at the first use after a change of size or count, so several changes in a row cost one
    // set of textures.
    if (_textures.empty()) {
        TextureDescriptor descriptor =
            TextureDescriptor::texture2DDescriptor(_pixelFormat, width, height, false);
        descriptor.usage = TextureUsage::RenderTarget | TextureUsage::ShaderRead;
        for (UInteger i = 0; i < _maximumDrawableCount; ++i) {
            _textures.push_back(_device->newTexture(descriptor));
        }
        _next = 0;
    }
    TexturePtr texture = _textures[_next];
    // The textures are handed out in turn: with three, the calls give 0, 1, 2 and then 0 again.
    // The drawable refers to its layer weakly and does not keep it alive.
    _next = (_next + 1) % _textures.size();
    return std::make_shared<Drawable>(weak_from_this(), std::move(texture));
}

void MetalLayer::_present(const Drawable& drawable) {
    // The picture and the count are up to date before the handler runs, so a handler that asks the
    // layer finds this present included.
    _presented = drawable.texture();
    ++_presentCount;
    if (_onPresent) {
        _onPresent(drawable);
    }
}

void Drawable::present() {
    // A drawable may outlive its layer; presenting it then does nothing.
    if (const auto layer = _layer.lock()) {
        layer->_present(*this);
    }
}

}  // namespace orvex::platform::metal
