/*
 * Creates the GL resources of the engine and owns those that are shared: the context, the shaders,
 * the linked programs, the texture cache and the default texture. `initialize` must run first,
 * since buffers, textures, shaders and draws all go through the context it makes. Shaders are
 * registered by name and compiled at once, then linked in pairs when a program is first asked for.
 * `release` takes it all down again, and the destructor calls it too.
 */
#include "graphics/gles/GraphicsDevice.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

#include "common/Log.h"
#include "graphics/IDrawableView.h"
#include "graphics/gles/Buffers.h"
#include "graphics/gles/EffectTechnique.h"
#include "graphics/gles/RenderTarget2D.h"
#include "graphics/gles/RenderingContextGLES2.h"
#include "graphics/gles/ShaderProgram.h"
#include "graphics/gles/Texture2D.h"

namespace orvex::graphics::device {

namespace {

constexpr char kDefaultVertexShader[] =
    "attribute vec3 position; uniform mat4 mvp; void main() { "
    "gl_Position = mvp * vec4( position.x, position.y, position.z, 1.0 ); }";
constexpr char kDefaultFragmentShader[] =
    "void main() {gl_FragColor = vec4( 1.0, 1.0, 1.0, 1.0 ); }";

// Multiplies in 64 bits so that a product too large for 32 is seen instead of wrapping to a small
// buffer. With 32-byte elements, 134217727 of them still fit, and one more makes 2^32 and throws.
std::uint32_t ByteLength(std::uint32_t elementSize, std::uint32_t count) {
    const std::uint64_t length = std::uint64_t{elementSize} * count;
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("buffer overflow");
    }
    return static_cast<std::uint32_t>(length);
}

// Gives 0 if the default is not registered, and also if it is registered but did not compile.
std::uint32_t FindDefaultShader(const std::map<std::string, std::uint32_t>& shaders) {
    const auto found = shaders.find(DefaultShaderName);
    return found != shaders.end() ? found->second : 0;
}

/// OpenGL ES 2.0 promises neither repeating nor mipmaps for other sizes than powers of two.
void WarnOfTextureSize(int width, int height, const SamplerType& sampler) {
    // 256 x 256 passes without a word, while 300 x 256 is reported. Zero has no bit set, so it is
    // reported too.
    if (std::has_single_bit(static_cast<unsigned>(width)) &&
        std::has_single_bit(static_cast<unsigned>(height))) {
        return;
    }
    // Repeating on either axis is enough for the stronger message, which says that the image may
    // come out black.
    if (sampler.wrapS == SamplerWrapType::Repeat || sampler.wrapT == SamplerWrapType::Repeat) {
        common::log2Warn(
            common::kCoreTag,
            "OpenGL ES 2.0 Error: %d x %d texture(image) size error. "
            "이미지가 검게 나올 수 있습니다. 이미지 크기를 2의 거듭제곱으로 맞춰주세요.",
            width, height);
    } else {
        common::log2Warn(common::kCoreTag,
                         "OpenGL ES 2.0 Warning: %d x %d texture(image) size warning. "
                         "이미지 크기를 2의 거듭제곱으로 맞춰주세요.",
                         width, height);
    }
}

}  // namespace

// `_info` is a reference, so the caller's info must outlive the device.
GraphicsDevice::GraphicsDevice(const GraphicsDeviceInfo& info,
                               std::shared_ptr<content::asset::AssetManager> assetManager)
    : _info(info), _assetManager(std::move(assetManager)) {}

// An exception that left a destructor would end the process, so failures are only logged. After an
// explicit `release` this second one finds the members already empty.
GraphicsDevice::~GraphicsDevice() {
    try {
        release();
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "can't release the graphics device: %s", error.what());
    } catch (...) {
        common::log2Error(common::kCoreTag, "can't release the graphics device");
    }
}

void GraphicsDevice::initialize() {
    if (_info.renderer.deviceType >= GraphicsDeviceType::Vulkan) {
        throw std::logic_error("unreachable code");
    }
    // Emptied first so that a second `initialize` does not list each type twice.
    _parameterTypes.clear();
    for (const auto& [type, name] : effect::EffectParameterTypeToString) {
        _parameterTypes.push_back(type);
    }

    // The context comes first because the steps below use it: the mesh buffers take it, the render
    // target passes its frame buffer to it, and the shaders compile through it.
    _context = std::make_shared<RenderingContextGLES2>();
    _context->initialize();
    _sharedMeshBuffers = std::make_unique<buffer::SharedMeshBuffers>(_context);
    setDefaultRenderTarget(std::make_shared<RenderTarget2D>(_info.renderer.defaultFrameBuffer,
                                                            static_cast<int>(_viewSize.width),
                                                            static_cast<int>(_viewSize.height)));
    // The default shaders are registered before the others, because a source that fails to compile
    // takes the default's handle at that moment and would get 0 if there were none yet.
    addVertexShader(DefaultShaderName, kDefaultVertexShader);
    addFragmentShader(DefaultShaderName, kDefaultFragmentShader);
    if (!_defaultTexture) {
        _defaultTexture = MakeDefaultTexture(*this, *_assetManager);
    }
}

// The context goes after the shaders, since `_deleteShaders` can delete GL objects only while it
// is there.
void GraphicsDevice::release() {
    _programs.clear();
    _deleteShaders(_vertexShaders);
    _deleteShaders(_fragmentShaders);
    _textureCache.clear();
    _defaultTexture.reset();
    _sharedMeshBuffers.reset();
    _context.reset();
    // The member is emptied before the call, so if `release` throws here, a later one does not
    // release the same target again.
    if (const auto screen = std::exchange(_defaultRenderTarget, nullptr)) {
        screen->release();
    }
}

// Null before `initialize` and after `release`. The device keeps ownership.
buffer::ISharedMeshBuffers* GraphicsDevice::getSharedMeshBuffers() {
    return _sharedMeshBuffers.get();
}

std::shared_ptr<buffer::IVertexBuffer> GraphicsDevice::createVertexBuffer(
    const std::shared_ptr<buffer::VertexComponent>& layout, BufferUsageType usage,
    std::uint32_t vertexCount) {
    auto vertices = std::make_shared<buffer::VertexBuffer>(
        _context, ByteLength(layout->getVertexSize(), vertexCount), usage);
    vertices->setVertexComponent(layout);
    return vertices;
}

std::shared_ptr<buffer::IIndexBuffer> GraphicsDevice::createIndexBuffer(DataType type,
                                                                        BufferUsageType,
                                                                        std::uint32_t indexCount) {
    // Core OpenGL ES 2.0 draws with 8-bit and 16-bit indices only, so wider ones are refused
    // before a buffer is made.
    if (type != DataType::UInt16 && type != DataType::UInt8) {
        throw std::logic_error("not support");
    }
    return std::make_shared<buffer::IndexBuffer>(
        _context, type, ByteLength(buffer::GetElementSize(type), indexCount),
        BufferUsageType::StaticDraw);
}

std::shared_ptr<texture::ITexture> GraphicsDevice::getRenderTargetTexture(const IDrawableView& view,
                                                                          std::uint32_t index) {
    // Index 0 is the screen, which has no texture to read, and 1 is the view's off-screen target
    // 0. Without the test, 0 - 1 would wrap to the largest unsigned value.
    const auto target = index == 0 ? nullptr : view.getScreenRenderTarget(index - 1);
    return target ? target->getColorTexture(0) : nullptr;
}

std::shared_ptr<texture::ITexture> GraphicsDevice::createTexture2D(
    int width, int height, image::PixelFormat format, const SamplerType& sampler, bool,
    base::concurrency::MemoryBudget* memory) {
    auto texture =
        std::make_shared<texture::Texture2D>(_context, width, height, format, sampler, memory);
    WarnOfTextureSize(width, height, sampler);
    return texture;
}

std::shared_ptr<IRenderTarget> GraphicsDevice::createRenderTarget2D(
    const std::shared_ptr<texture::ITexture>& colorTexture,
    const RenderTargetDescriptor& descriptor) {
    const std::uint32_t width = colorTexture->getWidth();
    const std::uint32_t height = colorTexture->getHeight();
    // Goes in with the colour texture and comes back from `makeFrameBufferObject` with the handles
    // of the depth and stencil buffers.
    RenderTargetAttachment attachment{.colorKind = RenderTargetType::Texture2D,
                                      .color = colorTexture->getHandle()};
    const auto frameBuffer =
        _context->makeFrameBufferObject(RenderTargetType::Texture2D, static_cast<int>(width),
                                        static_cast<int>(height), descriptor, attachment);

    // Handle 0 means that the target has no such buffer, which gives a null pointer.
    const auto adopt = [&](std::uint32_t handle) {
        return handle == 0
                   ? nullptr
                   : std::make_shared<buffer::RenderBuffer>(_context, handle, width, height);
    };
    const auto depth = adopt(attachment.depth);
    // A combined depth and stencil buffer comes back as the same handle twice, say 7 and 7. It
    // must get one wrapper, not two that each hold the handle. If both are 0, both pointers are
    // null.
    const auto stencil = attachment.stencil == attachment.depth ? depth : adopt(attachment.stencil);
    return std::make_shared<RenderTarget2D>(_context, frameBuffer, colorTexture, depth, stencil,
                                            descriptor);
}

std::shared_ptr<effect::ShaderProgram> GraphicsDevice::getShaderProgram(
    const std::string& vertexShaderName, const std::string& fragmentShaderName) {
    // Every pair that names a shader that was never registered draws with the default shaders,
    // and all of them share that one program: names that documents make up link no more programs.
    const bool isRegistered =
        _vertexShaders.contains(vertexShaderName) && _fragmentShaders.contains(fragmentShaderName);
    // The replaced pair is the cache key, not the names asked for. If a missing shader is
    // registered later, its own pair is therefore not in the cache yet and gets linked.
    std::pair key = isRegistered
                        ? std::pair(vertexShaderName, fragmentShaderName)
                        : std::pair(std::string(DefaultShaderName), std::string(DefaultShaderName));
    auto cached = _programs.find(key);
    if (cached == _programs.end()) {
        // Linked before anything is stored, so a link that throws leaves no empty entry behind.
        // The key is moved only after its names have been used.
        auto program = _linkProgram(key.first, key.second);
        cached = _programs.emplace(std::move(key), std::move(program)).first;
    }
    return cached->second;
}

std::shared_ptr<effect::ShaderProgram> GraphicsDevice::_linkProgram(
    const std::string& vertexShaderName, const std::string& fragmentShaderName) {
    const auto vertex = _vertexShaders.find(vertexShaderName);
    const auto fragment = _fragmentShaders.find(fragmentShaderName);
    auto program = std::make_shared<effect::ShaderProgram>(_context);
    if (vertex != _vertexShaders.end() && fragment != _fragmentShaders.end()) {
        program->upload(vertex->second, fragment->second, _parameterTypes);
    } else {
        // `getShaderProgram` passes registered names or the default pair, so this branch is left
        // for a default shader that is not registered. Its handle is then 0.
        program->upload(FindDefaultShader(_vertexShaders), FindDefaultShader(_fragmentShaders),
                        _parameterTypes);
    }
    return program;
}

void GraphicsDevice::addVertexShader(const std::string& name, const std::string& source) {
    _addShader(_vertexShaders, &RenderingContextGLES2::compileVertexShader, name, source);
}

void GraphicsDevice::addFragmentShader(const std::string& name, const std::string& source) {
    _addShader(_fragmentShaders, &RenderingContextGLES2::compileFragmentShader, name, source);
}

void GraphicsDevice::_addShader(Shaders& shaders, Compile compile, const std::string& name,
                                const std::string& source) {
    // The first source of a name wins: adding the name again compiles nothing, so programs already
    // linked still match it. A new name starts at 0, which is also what the default shader keeps
    // if it fails itself, as the lookup below then finds its own entry.
    const auto [entry, isNew] = shaders.try_emplace(name, 0);
    if (!isNew) {
        return;
    }
    try {
        entry->second = (*_context.*compile)(_info.renderer.shaderHeader + source);
    } catch (const std::logic_error&) {
        // The context has logged the compiler's message.
        entry->second = FindDefaultShader(shaders);
    }
}

void GraphicsDevice::_deleteShaders(Shaders& shaders) noexcept {
    // Several names may stand for the default shader, so each is deleted at its first name only.
    // A walk back allocates nothing, which a release may need: the lists are short.
    for (auto entry = shaders.begin(); entry != shaders.end(); ++entry) {
        // With a = 5, default = 5 and z = 9, the walk deletes 5 at a, skips default and deletes 9
        // at z.
        const bool deleted = std::any_of(shaders.begin(), entry, [&](const auto& before) {
            return before.second == entry->second;
        });
        if (!deleted && _context) {
            _context->deleteShader(entry->second);
        }
    }
    shaders.clear();
}

void GraphicsDevice::drawPrimitive(const renderable::IRenderable& renderable) {
    _context->draw(renderable);
}

// Null before `initialize` and after `release`.
std::shared_ptr<IRenderingContext> GraphicsDevice::getRenderingContext() const {
    return _context;
}

void GraphicsDevice::setDefaultRenderTarget(std::shared_ptr<IRenderTarget> target) {
    _defaultRenderTarget = std::move(target);
    // Before `initialize` there is no context to tell, and the target is only stored. With a
    // context, the target must not be null.
    if (_context) {
        _context->setDefaultFrameBuffer(_defaultRenderTarget->getHandle());
        common::log2Debug(common::kCoreTag, "default RT: %d", _defaultRenderTarget->getHandle());
    }
}

void GraphicsDevice::flush() {
    _context->flush();
}

void GraphicsDevice::finish() {
    _context->finish();
}

const std::shared_ptr<texture::ITexture>& GraphicsDevice::getCachedTexture(
    const std::shared_ptr<image::ImageData>& image, const SamplerType& sampler,
    bool perFrameStaging, base::concurrency::MemoryBudget* memory) {
    return _textureCache.get(*this, image, sampler, perFrameStaging, memory);
}

void GraphicsDevice::removeCachedTexture(const std::shared_ptr<image::ImageData>& image) {
    _textureCache.remove(image);
}

// Makes a new technique at each call and keeps no hold on it, so it belongs to the caller.
std::shared_ptr<effect::IEffectTechnique> GraphicsDevice::createEffectTechnique() {
    return std::make_shared<effect::EffectTechnique>();
}

}  // namespace orvex::graphics::device
