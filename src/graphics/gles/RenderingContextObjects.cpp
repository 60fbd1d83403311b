// The buffers, vertex arrays, textures and frame buffers of RenderingContextGLES2.
//
// GL unbinds an object that is deleted and soon gives its name to another, so every deletion also
// takes the name out of the records.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "common/Log.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/gles/GLConstants.h"
#include "graphics/gles/RenderingContextGLES2.h"

namespace orvex::graphics::device {

using Handle = IRenderingContext::Handle;

namespace {

// A Depth24Stencil8 buffer holds the stencil bits beside the depth, so a target with that depth
// format shares one render buffer for both. With another depth format, a stencil needs a buffer of
// its own.
bool HasSeparateStencil(const RenderTargetDescriptor& descriptor) {
    return descriptor.hasStencil() && descriptor.depthFormat != DevicePixelFormat::Depth24Stencil8;
}

// Throws for whatever is not a plain 2D target, as a mistake of the caller.
void RequireTexture2D(TextureTargetType target) {
    if (target == TextureTargetType::Texture3D) {
        throw std::logic_error("3d texture is not unsupported.");
    }
    // The range test relies on the six cube faces being contiguous in the enumeration, from
    // CubePositiveX to CubeNegativeZ.
    if (target >= TextureTargetType::CubePositiveX && target <= TextureTargetType::CubeNegativeZ) {
        throw std::logic_error("cubemap texture is not implemented.");
    }
    if (target != TextureTargetType::Texture2D) {
        throw std::logic_error("unreachable code");
    }
}

}  // namespace

// The new buffer has `length` bytes of undefined content and is left bound.
Handle RenderingContextGLES2::makeBufferObject(BufferObjectType type, std::uint32_t length,
                                               BufferUsageType usage) {
    Handle buffer = 0;
    glGenBuffers(1, &buffer);
    _errorDetector.allocHandle(AsGL(type), buffer);
    // glBufferData acts on the binding, not on a name, so the bind has to come first.
    bindBufferObject(type, buffer);
    glBufferData(AsGL(type), length, nullptr, AsGL(usage));
    return buffer;
}

void RenderingContextGLES2::bindBufferObject(BufferObjectType type, Handle buffer) {
    // The index buffer is state of the vertex array object bound.
    if (type == BufferObjectType::ElementArrayBuffer) {
        // With a cached object bound, the glBindBuffer below would replace the index buffer inside
        // that object, and its later draws would read the wrong indices.
        unbindVertexInputs();
    }
    // The record is replaced and compared in one step. kUnknown equals no real name, so after a
    // deletion the call goes through to GL.
    if (std::exchange(_boundBuffer(type), buffer) != buffer) {
        _errorDetector.bindHandle(AsGL(type), buffer);
        glBindBuffer(AsGL(type), buffer);
    }
}

void RenderingContextGLES2::deleteBufferObject(BufferObjectType type, Handle buffer) {
    // An object would keep the buffer, and the name may soon be another buffer's.
    _dropCachedVertexArrays(buffer);
    glDeleteBuffers(1, &buffer);
    _errorDetector.deallocHandle(AsGL(type), buffer);
    // kUnknown instead of 0, so that a new buffer given this same name is bound for certain.
    if (_boundBuffer(type) == buffer) {
        _boundBuffer(type) = kUnknown;
    }
    // Without this, a new buffer with the reused name and the same layout would match the record
    // in `_setAttributeArray`, and its glVertexAttribPointer call would be skipped.
    for (AttributeArray& array : _attributes) {
        if (array.buffer == buffer) {
            array.buffer = kUnknown;
        }
    }
}

// Overwrites part of the storage that the buffer already has; GL rejects a range that reaches past
// its end. The buffer stays bound.
void RenderingContextGLES2::updateBufferObject(Handle buffer, BufferObjectType type,
                                               const void* data, std::uint32_t offset,
                                               std::uint32_t length) {
    bindBufferObject(type, buffer);
    glBufferSubData(AsGL(type), offset, length, data);
}

// Replaces the first `length` bytes, by mapping where the driver can and by glBufferSubData
// otherwise. The buffer is left bound even when there is nothing to write.
void RenderingContextGLES2::streamBufferObject(Handle buffer, BufferObjectType type,
                                               const void* data, std::uint32_t length) {
    bindBufferObject(type, buffer);
    if (length == 0) {
        return;
    }
    // Unsynchronised: the caller promises that no pending draw reads the buffer. A threaded
    // driver would otherwise copy the bytes aside, or give the buffer new storage, in every frame.
    constexpr std::uint32_t kAccess =
        GL_MAP_WRITE_BIT_EXT | GL_MAP_INVALIDATE_RANGE_BIT_EXT | GL_MAP_UNSYNCHRONIZED_BIT_EXT;
    if (_bufferMaps.map) {
        // A null mapping is no error here: control falls through to the glBufferSubData call at
        // the end.
        if (void* storage = _bufferMaps.map(AsGL(type), 0, length, kAccess)) {
            std::memcpy(storage, data, length);
            // False where the storage was lost while mapped: the bytes go the ordinary way.
            if (_bufferMaps.unmap(AsGL(type)) != GL_FALSE) {
                return;
            }
        }
    }
    glBufferSubData(AsGL(type), 0, length, data);
}

// Null means that there is no mapping to write to or to unmap, and the caller has to send the data
// another way. The range is invalidated, so its old bytes can't be read back: the caller must
// write all that later draws will read.
void* RenderingContextGLES2::mapBufferObject(Handle buffer, BufferObjectType type,
                                             std::uint32_t length) {
    if (!_bufferMaps.map || length == 0) {
        return nullptr;
    }
    bindBufferObject(type, buffer);
    constexpr std::uint32_t kAccess =
        GL_MAP_WRITE_BIT_EXT | GL_MAP_INVALIDATE_RANGE_BIT_EXT | GL_MAP_UNSYNCHRONIZED_BIT_EXT;
    return _bufferMaps.map(AsGL(type), 0, length, kAccess);
}

// Call it only after `mapBufferObject` answered storage, since the unmap function is null where
// the driver can't map. False means that the bytes written were lost and must be sent again.
bool RenderingContextGLES2::unmapBufferObject(Handle buffer, BufferObjectType type) {
    bindBufferObject(type, buffer);
    return _bufferMaps.unmap(AsGL(type)) != GL_FALSE;
}

// Binds the buffer in order to query it and leaves it bound; for an index buffer that also unbinds
// a cached vertex array object.
void RenderingContextGLES2::printBufferObjectStatus(BufferObjectType type, Handle buffer) {
    GLint size = 0;
    GLint usage = 0;
    bindBufferObject(type, buffer);
    glGetBufferParameteriv(AsGL(type), GL_BUFFER_SIZE, &size);
    glGetBufferParameteriv(AsGL(type), GL_BUFFER_USAGE, &usage);
    common::log2Error(common::kCoreTag,
                      "> gl_buffer: type %x handle %d, queriedSize: %d, queriedUsage %x",
                      AsGL(type), buffer, size, usage);
}

// Answers the record itself, so that callers can both compare and overwrite it. Any type other
// than ArrayBuffer is treated as the index buffer.
Handle& RenderingContextGLES2::_boundBuffer(BufferObjectType type) {
    return type == BufferObjectType::ArrayBuffer ? _arrayBuffer : _elementBuffer;
}

// The semantic's numeric value is the attribute location, so programs must have their attributes
// bound to those same locations.
void RenderingContextGLES2::enableVertexAttribute(const buffer::VertexAttribute& attribute,
                                                  const buffer::IVertexBuffer& vertices) {
    _setAttributeArray(static_cast<GLuint>(attribute.semantic),
                       static_cast<Handle>(vertices.getBuffer()), attribute.count,
                       static_cast<std::uint32_t>(attribute.dataType), attribute.stride,
                       attribute.offset);
}

// Enables the location and describes its array to GL, unless the record shows that same buffer and
// layout. With buffer 4 recorded at offset 0, a call for buffer 4 at offset 12 makes the pointer
// call again; a repeat of that call makes none.
void RenderingContextGLES2::_setAttributeArray(std::uint32_t location, Handle buffer,
                                               std::uint32_t components, std::uint32_t dataType,
                                               std::uint32_t stride, std::uint32_t offset) {
    // Comes first because it checks the location's range and throws `std::out_of_range`; the
    // indexing below is unchecked.
    _setAttributeEnabled(location, true);

    AttributeArray& array = _attributes[location];
    if (array.buffer == buffer && array.components == components && array.dataType == dataType &&
        array.stride == stride && array.offset == offset) {
        return;
    }
    array = {true, buffer, components, dataType, stride, offset};
    // glVertexAttribPointer captures the array buffer bound at the time of the call, so this bind
    // must precede it.
    bindBufferObject(BufferObjectType::ArrayBuffer, buffer);
    glVertexAttribPointer(location, static_cast<GLint>(components),
                          Translate(GL_CONSTANT_DATA_TYPE, static_cast<DataType>(dataType)),
                          GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(std::uintptr_t{offset}));
}

void RenderingContextGLES2::disableVertexAttribute(buffer::VertexSemantic semantic) {
    _setAttributeEnabled(static_cast<GLuint>(semantic), false);
}

// `enabled` starts out empty, which equals neither true nor false, so the first call for a
// location reaches GL whichever value it sets.
void RenderingContextGLES2::_setAttributeEnabled(std::uint32_t location, bool enabled) {
    if (std::exchange(_attributes.at(location).enabled, enabled) == enabled) {
        return;
    }
    if (enabled) {
        glEnableVertexAttribArray(location);
    } else {
        glDisableVertexAttribArray(location);
    }
}

// Inputs have to be added in the order of their locations: the same set in another order compares
// as different and would get a vertex array object of its own.
void RenderingContextGLES2::VertexInputs::add(buffer::VertexSemantic semantic,
                                              const buffer::VertexAttribute* attribute,
                                              Handle buffer) {
    // `at` throws `std::out_of_range` once there are more inputs than vertex semantics.
    Input& input = _inputs.at(_count++);
    // Resets the remaining fields to 0. For a null attribute they stay so, and the `buffer` passed
    // is ignored, so that two sets lacking the same attribute compare equal whatever buffer was
    // named.
    input = {.location = static_cast<std::uint8_t>(semantic)};
    if (attribute) {
        input.components = static_cast<std::uint8_t>(attribute->count);
        input.dataType = static_cast<std::uint8_t>(attribute->dataType);
        input.buffer = buffer;
        input.stride = attribute->stride;
        input.offset = attribute->offset;
    }
}

// Entries from `_count` on are not compared. Comparing bytes is valid because Input has no
// padding, which the assertion in `hash` guards.
bool RenderingContextGLES2::VertexInputs::operator==(const VertexInputs& other) const {
    return _count == other._count && _indices == other._indices &&
           std::memcmp(_inputs.data(), other._inputs.data(), _count * sizeof(Input)) == 0;
}

// Mixes the fields that `operator==` compares, so that equal inputs hash alike. Adding a field to
// Input means revisiting the four words read here.
std::size_t RenderingContextGLES2::VertexInputs::hash() const {
    static_assert(sizeof(Input) == 4 * sizeof(std::uint32_t), "inputs compare as bytes");
    std::array<std::uint32_t, 4> words{};
    // The index buffer is shifted clear of the count: indices 5 with 3 inputs gives 5 * 256 + 3 =
    // 1283.
    std::uint64_t hash = 0xcbf29ce484222325u ^ (std::uint64_t{_indices} << 8 | _count);
    for (std::uint32_t index = 0; index < _count; ++index) {
        std::memcpy(words.data(), &_inputs[index], sizeof(Input));
        for (const std::uint32_t word : words) {
            hash = (hash ^ word) * 0x100000001b3u;
        }
    }
    // Folds the upper bits into the lower ones, which are all that remain where `std::size_t` has
    // 32 bits.
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

// Looks the inputs up and binds the object found, or makes one. The answer can be stored and given
// to `bindKeptVertexArray`, which spares the hashing next time.
RenderingContextGLES2::KeptVertexArray RenderingContextGLES2::bindVertexInputs(
    const VertexInputs& inputs) {
    // Without vertex array objects the arrays are set one by one. The empty answer has serial 0,
    // which `bindKeptVertexArray` refuses, so the caller comes back here for each draw.
    if (!_vertexArrays.bind) {
        _setVertexInputs(inputs);
        return {};
    }
    const auto found = _cachedVertexArrays.find(inputs);
    if (found == _cachedVertexArrays.end()) {
        return _makeCachedVertexArray(inputs);
    }
    // The index is in range, since an object in the cache has been given its serial by
    // `_setUpCachedVertexArray`.
    const KeptVertexArray kept{found->second, _serialOfVertexArray[found->second]};
    bindKeptVertexArray(kept);
    return kept;
}

// The serial tells a living object from a later one under the same name. If name 7 was kept with
// serial 9 and then deleted and reused with serial 12, the kept pair fails the comparison and the
// caller must use `bindVertexInputs`.
bool RenderingContextGLES2::bindKeptVertexArray(const KeptVertexArray& kept) {
    // Serial 0 is refused first: it stands for no object, and is also the value in the slots of
    // names that have none, which it would otherwise match.
    if (kept.serial == 0 || kept.array >= _serialOfVertexArray.size() ||
        _serialOfVertexArray[kept.array] != kept.serial) {
        return false;
    }
    if (!_vertexArrayIsCached || _vertexArray != kept.array) {
        _vertexArrays.bind(kept.array);
        _vertexArray = kept.array;
        _vertexArrayIsCached = true;
    }
    return true;
}

// Does nothing for an object bound through `bindVertexArrayObject`, which is not a cached one.
void RenderingContextGLES2::unbindVertexInputs() {
    if (_vertexArrayIsCached) {
        _vertexArrays.bind(0);
        _vertexArray = 0;
        _vertexArrayIsCached = false;
    }
}

// Goes through the records, so only differences from the arrays last set reach GL.
void RenderingContextGLES2::_setVertexInputs(const VertexInputs& inputs) {
    for (std::uint32_t index = 0; index < inputs._count; ++index) {
        const VertexInputs::Input& input = inputs._inputs[index];
        if (input.components != 0) {
            _setAttributeArray(input.location, input.buffer, input.components, input.dataType,
                               input.stride, input.offset);
        } else {
            // An array left on by an earlier draw would otherwise still be read at this location.
            _setAttributeEnabled(input.location, false);
        }
    }
    // Without indices the index buffer bound before stays bound.
    if (inputs._indices != 0) {
        bindBufferObject(BufferObjectType::ElementArrayBuffer, inputs._indices);
    }
}

/// Makes and binds the object. A new one has every array off and no index buffer.
RenderingContextGLES2::KeptVertexArray RenderingContextGLES2::_makeCachedVertexArray(
    const VertexInputs& inputs) {
    Handle array = 0;
    _vertexArrays.generate(1, &array);
    // The object must be bound before it is set up, because the attribute calls and the index
    // buffer binding write into whichever object is bound.
    _vertexArrays.bind(array);
    _vertexArray = array;
    _vertexArrayIsCached = true;
    try {
        // May throw after any number of the records were made, so the handler has to cope with a
        // partial set.
        return _setUpCachedVertexArray(array, inputs);
    } catch (...) {
        // Memory that ran out for the records: the object goes, and nothing leads to it.
        _forgetCachedVertexArray(array);
        _vertexArrays.bind(0);
        _vertexArrays.destroy(1, &array);
        _vertexArray = 0;
        _vertexArrayIsCached = false;
        throw;
    }
}

// Writes the inputs into the bound object, then makes the records that find it by inputs, by
// buffer and by name. The attribute calls go straight to GL, because `_attributes` describes the
// arrays outside cached objects and would otherwise be falsified.
RenderingContextGLES2::KeptVertexArray RenderingContextGLES2::_setUpCachedVertexArray(
    Handle array, const VertexInputs& inputs) {
    // Shared by every context, so that a slot filled by one is never taken for another's.
    static std::atomic<std::uint32_t> lastSerial{0};

    // Lists the object once for each buffer, though several interleaved attributes may read the
    // same one.
    const auto noteReader = [this, array](Handle buffer) {
        std::vector<Handle>& readers = _vertexArraysOfBuffer[buffer];
        if (std::ranges::find(readers, array) == readers.end()) {
            readers.push_back(array);
        }
    };
    for (std::uint32_t index = 0; index < inputs._count; ++index) {
        const VertexInputs::Input& input = inputs._inputs[index];
        if (input.components == 0) {
            continue;
        }
        glEnableVertexAttribArray(input.location);
        // The array buffer binding belongs to the context and not to the vertex array object, so
        // the recorded bind is right here, unlike for the indices below.
        bindBufferObject(BufferObjectType::ArrayBuffer, input.buffer);
        glVertexAttribPointer(
            input.location, input.components,
            Translate(GL_CONSTANT_DATA_TYPE, static_cast<DataType>(input.dataType)), GL_FALSE,
            static_cast<GLsizei>(input.stride),
            reinterpret_cast<const void*>(std::uintptr_t{input.offset}));
        noteReader(input.buffer);
    }
    if (inputs._indices != 0) {
        // Bound directly: `bindBufferObject` would first unbind the object being set up, and would
        // record these indices as those of the arrays outside it.
        _errorDetector.bindHandle(GL_ELEMENT_ARRAY_BUFFER, inputs._indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, inputs._indices);
        noteReader(inputs._indices);
    }
    _cachedVertexArrays.emplace(inputs, array);
    _inputsOfVertexArray.emplace(array, inputs);
    if (array >= _serialOfVertexArray.size()) {
        // Grows by half more than needed, so that rising names don't each cause a resize: name 10
        // gives 10 + 1 + 5 = 16 slots. New slots hold 0.
        _serialOfVertexArray.resize(std::size_t{array} + 1 + array / 2);
    }
    // The first serial is 1, which leaves 0 free to mean none. Relaxed order is enough, since the
    // number only has to be unique.
    const std::uint32_t serial = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    // Set last, after the steps that can throw, so that a serial stands only for an object whose
    // records are complete.
    _serialOfVertexArray[array] = serial;
    return {array, serial};
}

// Searches the cache and the reader lists in full instead of starting from the object's inputs,
// because after a failed setup those may not have been recorded.
void RenderingContextGLES2::_forgetCachedVertexArray(Handle array) {
    std::erase_if(_cachedVertexArrays,
                  [array](const auto& entry) { return entry.second == array; });
    _inputsOfVertexArray.erase(array);
    for (auto reader = _vertexArraysOfBuffer.begin(); reader != _vertexArraysOfBuffer.end();) {
        std::erase(reader->second, array);
        // `erase` answers the following entry, which keeps the iterator valid when an emptied list
        // is removed.
        reader = reader->second.empty() ? _vertexArraysOfBuffer.erase(reader) : std::next(reader);
    }
    if (array < _serialOfVertexArray.size()) {
        _serialOfVertexArray[array] = 0;
    }
}

// Deletes each cached object that reads the buffer, with its records. If object 5 reads buffers 2
// and 3 and indices 4, dropping 3 also takes 5 out of the lists of 2 and 4, and their entries go
// if that empties them.
void RenderingContextGLES2::_dropCachedVertexArrays(Handle buffer) {
    // Taking the list out of the map first lets `forget` erase other entries, and look for this
    // same buffer, without disturbing the loop.
    auto readers = _vertexArraysOfBuffer.extract(buffer);
    if (readers.empty()) {
        return;
    }
    for (const Handle array : readers.mapped()) {
        auto inputs = _inputsOfVertexArray.extract(array);
        if (inputs.empty()) {
            continue;
        }
        // The inputs are the key of the cache, so this is a direct lookup and not a search.
        _cachedVertexArrays.erase(inputs.mapped());
        // The object's other buffers no longer lead to it.
        const auto forget = [this, array](Handle other) {
            const auto found = _vertexArraysOfBuffer.find(other);
            if (found != _vertexArraysOfBuffer.end()) {
                std::erase(found->second, array);
                if (found->second.empty()) {
                    _vertexArraysOfBuffer.erase(found);
                }
            }
        };
        const VertexInputs& read = inputs.mapped();
        for (std::uint32_t index = 0; index < read._count; ++index) {
            if (read._inputs[index].components != 0) {
                forget(read._inputs[index].buffer);
            }
        }
        forget(read._indices);
        // From here on a kept pair for this object fails in `bindKeptVertexArray`, even if GL
        // gives the name out again.
        _serialOfVertexArray[array] = 0;
        // GL binds no object in place of a bound one that it deletes.
        _vertexArrays.destroy(1, &array);
        if (_vertexArray == array) {
            _vertexArray = 0;
            _vertexArrayIsCached = false;
        }
    }
}

// Leaves the new object bound; answers 0 where the driver has no such objects. The caller owns it,
// and it never enters the cache.
Handle RenderingContextGLES2::makeVertexArrayObject() {
    Handle array = 0;
    if (_vertexArrays.generate) {
        _vertexArrays.generate(1, &array);
        bindVertexArrayObject(array);
    }
    return array;
}

void RenderingContextGLES2::bindVertexArrayObject(Handle array) {
    if (_vertexArrays.bind) {
        _vertexArrays.bind(array);
        _vertexArray = array;
        _vertexArrayIsCached = false;
        // The arrays and index buffer in effect are now the other object's, which the records
        // don't describe.
        _forgetVertexArrayState();
    }
}

void RenderingContextGLES2::deleteVertexArrayObject(Handle array) {
    if (_vertexArrays.destroy) {
        _vertexArrays.destroy(1, &array);
        if (_vertexArray == array) {
            _vertexArray = 0;
            _vertexArrayIsCached = false;
        }
        _forgetVertexArrayState();
    }
}

// Empties the records, so that the next setting of each location and of the index buffer reaches
// GL. The array buffer's record stays, because that binding doesn't change with the vertex array
// object.
void RenderingContextGLES2::_forgetVertexArrayState() {
    _attributes.fill({});
    _elementBuffer = kUnknown;
}

// Allocates level 0 with undefined content. The texture is left bound to unit 0, which becomes the
// active one.
Handle RenderingContextGLES2::makeTexture(TextureTargetType target, image::PixelFormat format,
                                          int width, int height) {
    RequireTexture2D(target);
    Handle texture = 0;
    glGenTextures(1, &texture);
    _errorDetector.allocHandle(GL_TEXTURE_2D, texture);
    bindTexture(target, 0, texture);
    // OpenGL ES 2 wants the internal format to equal the format of the pixels, so one value serves
    // for both.
    const GLenum layout = Translate(PixelFormatToGLTextureFormat, format);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout), width, height, 0, layout,
                 Translate(PixelFormatToGLType, format), nullptr);
    return texture;
}

void RenderingContextGLES2::bindTexture(TextureTargetType target, std::uint32_t unit,
                                        Handle texture) {
    // The unit is switched even if the texture is already bound there, because the parameter and
    // upload calls that follow act on the active unit.
    if (std::exchange(_activeUnit, unit) != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
    }
    // Other targets and units from 8 up have no record, so their binds go to GL each time.
    const bool recorded = target == TextureTargetType::Texture2D && unit < kTextureUnits;
    // An empty record equals no name, not even 0, so the first bind on a unit is made for certain.
    if (recorded && std::exchange(_textures[unit], texture) == texture) {
        return;
    }
    const GLenum glTarget = Translate(GL_CONSTANT_TEXTURE_TARGET, target);
    _errorDetector.bindHandle(glTarget, texture);
    glBindTexture(glTarget, texture);
}

// Takes no texture name: the settings go to the texture bound to `target` on the active unit, so
// `bindTexture` must come first.
void RenderingContextGLES2::updateTextureParameters(TextureTargetType target,
                                                    const SamplerType& sampler) {
    const auto set = [target](GLenum name, GLenum value) {
        glTexParameteri(Translate(GL_CONSTANT_TEXTURE_TARGET, target), name,
                        static_cast<GLint>(value));
    };
    set(GL_TEXTURE_MIN_FILTER, Translate(GL_CONSTANT_SAMPLER_FILTER, sampler.minFilter));
    set(GL_TEXTURE_MAG_FILTER, Translate(GL_CONSTANT_SAMPLER_FILTER, sampler.magFilter));
    set(GL_TEXTURE_WRAP_S, Translate(GL_CONSTANT_SAMPLER_WRAP, sampler.wrapS));
    set(GL_TEXTURE_WRAP_T, Translate(GL_CONSTANT_SAMPLER_WRAP, sampler.wrapT));
}

void RenderingContextGLES2::updateTexture(Handle texture, TextureTargetType target,
                                          image::PixelFormat format, const Rectangle& area,
                                          const void* pixels, bool generateMipmaps) {
    if (target != TextureTargetType::Texture2D) {
        throw std::runtime_error("2D Texture이외의 텍스처 생성은 지원하지 않습니다.");
    }
    // Uses whichever unit is active, to spare a switch; the texture then replaces the one bound
    // there, and the record follows.
    bindTexture(target, _activeUnit, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.width, area.height,
                    Translate(PixelFormatToGLTextureFormat, format),
                    Translate(PixelFormatToGLType, format), pixels);
    // The smaller levels are computed from level 0, so this has to follow the upload.
    if (generateMipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
}

void RenderingContextGLES2::deleteTexture(Handle texture) {
    glDeleteTextures(1, &texture);
    _errorDetector.deallocHandle(GL_TEXTURE_2D, texture);
    // The texture may be bound to several units, so each record that names it is emptied.
    std::ranges::replace(_textures, std::optional(texture), std::optional<Handle>());
}

Handle RenderingContextGLES2::makeRenderBuffer(int width, int height, DevicePixelFormat format) {
    Handle renderBuffer = 0;
    glGenRenderbuffers(1, &renderBuffer);
    _errorDetector.allocHandle(GL_RENDERBUFFER, renderBuffer);
    _allocateRenderBuffer(renderBuffer, width, height, format);
    return renderBuffer;
}

// Gives the render buffer new storage and discards what it held. The binding is not recorded, so
// it is made each time.
void RenderingContextGLES2::_allocateRenderBuffer(Handle renderBuffer, int width, int height,
                                                  DevicePixelFormat format) {
    _errorDetector.bindHandle(GL_RENDERBUFFER, renderBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, AsGL(format), width, height);
}

void RenderingContextGLES2::deleteRenderBuffer(Handle renderBuffer) {
    glDeleteRenderbuffers(1, &renderBuffer);
    _errorDetector.deallocHandle(GL_RENDERBUFFER, renderBuffer);
}

// Makes the depth and stencil buffers itself and writes their names to `attachment`; the colour
// texture must already be named there. The new frame buffer is left bound.
Handle RenderingContextGLES2::makeFrameBufferObject(RenderTargetType, int width, int height,
                                                    const RenderTargetDescriptor& descriptor,
                                                    RenderTargetAttachment& attachment) {
    Handle frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    _errorDetector.allocHandle(GL_FRAMEBUFFER, frameBuffer);
    _bindFrameBuffer(frameBuffer);

    if (descriptor.hasDepth()) {
        attachment.depthKind = RenderTargetType::RenderBuffer;
        attachment.depth = makeRenderBuffer(width, height, descriptor.depthFormat);
    }
    if (descriptor.hasStencil()) {
        attachment.stencilKind = RenderTargetType::RenderBuffer;
        // In the combined case both fields name the same render buffer, which
        // `_deleteRenderBuffers` takes into account.
        attachment.stencil = HasSeparateStencil(descriptor)
                                 ? makeRenderBuffer(width, height, descriptor.stencilFormat)
                                 : attachment.depth;
    }
    if (!_attach(descriptor, attachment)) {
        deleteFrameBufferObject(frameBuffer);
        // Resets the depth and stencil fields as well, so the caller is not left with names of
        // deleted buffers.
        _deleteRenderBuffers(attachment);
        throw std::logic_error("invalid fbo");
    }
    return frameBuffer;
}

// Keeps the names and replaces the storage, so the handle answered is the one passed in. The
// colour texture is not resized here: the caller must have done so. A failure throws but deletes
// nothing.
Handle RenderingContextGLES2::resizeFrameBufferObject(Handle frameBuffer, int width, int height,
                                                      const RenderTargetDescriptor& descriptor,
                                                      const RenderTargetAttachment& attachment) {
    _bindFrameBuffer(frameBuffer);
    if (descriptor.hasDepth()) {
        _allocateRenderBuffer(attachment.depth, width, height, descriptor.depthFormat);
    }
    if (HasSeparateStencil(descriptor)) {
        _allocateRenderBuffer(attachment.stencil, width, height, descriptor.stencilFormat);
    }
    if (!_attach(descriptor, attachment)) {
        throw std::logic_error("invalid fbo");
    }
    return frameBuffer;
}

/// Attaches to the bound frame buffer, and says whether that is then complete.
bool RenderingContextGLES2::_attach(const RenderTargetDescriptor& descriptor,
                                    const RenderTargetAttachment& attachment) {
    if (descriptor.hasColor()) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               attachment.color, 0);
    }
    if (descriptor.hasDepth()) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  attachment.depth);
    }
    if (descriptor.hasStencil()) {
        // OpenGL ES 2 has no joint attachment point for depth and stencil, so a combined buffer is
        // attached to each of the two.
        glFramebufferRenderbuffer(
            GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
            HasSeparateStencil(descriptor) ? attachment.stencil : attachment.depth);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void RenderingContextGLES2::_deleteRenderBuffers(RenderTargetAttachment& attachment) {
    // A combined buffer is named by both fields: with depth 6 and stencil 6, this branch is
    // skipped and 6 is deleted once, below.
    if (attachment.stencil != 0 && attachment.stencil != attachment.depth) {
        deleteRenderBuffer(attachment.stencil);
    }
    if (attachment.depth != 0) {
        deleteRenderBuffer(attachment.depth);
    }
    // Keeps the colour fields, whose texture is not deleted here, and sets the others to their
    // defaults.
    attachment = {.colorKind = attachment.colorKind, .color = attachment.color};
}

void RenderingContextGLES2::deleteFrameBufferObject(Handle frameBuffer) {
    glDeleteFramebuffers(1, &frameBuffer);
    _errorDetector.deallocHandle(GL_FRAMEBUFFER, frameBuffer);
    // GL falls back to frame buffer 0 when the bound one is deleted; the unknown record makes the
    // next bind certain.
    if (_frameBuffer == frameBuffer) {
        _frameBuffer = kUnknown;
    }
}

// Binds nothing by itself. The record is cleared even if the name is unchanged, since it may now
// stand for another object.
void RenderingContextGLES2::setDefaultFrameBuffer(Handle frameBuffer) {
    _defaultFrameBuffer = frameBuffer;
    _frameBuffer = kUnknown;
    _errorDetector.allocHandle(GL_FRAMEBUFFER, frameBuffer);
}

void RenderingContextGLES2::_bindFrameBuffer(Handle frameBuffer) {
    if (std::exchange(_frameBuffer, frameBuffer) != frameBuffer) {
        _errorDetector.bindHandle(GL_FRAMEBUFFER, frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    }
}

}  // namespace orvex::graphics::device
