// Set-up, pipeline state and drawing. Objects are in RenderingContextObjects.cpp, shaders and
// programs in RenderingContextPrograms.cpp.

#include "graphics/gles/RenderingContextGLES2.h"

#include <stdexcept>
#include <utility>

#include "base/toolkit/Timer.h"
#include "common/Log.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/device/IRenderTarget.h"
#include "graphics/gles/GLConstants.h"
#include "graphics/renderable/IRenderable.h"
#include "image/ImageData.h"
#include "platform/GLContext.h"

namespace orvex::graphics::device {

using base::toolkit::RectangleI;

namespace {

constexpr GLuint kStencilClearMask = 0xFFFFFF;
constexpr GLint kRowAlignment = 4;

// `glGetString` returns null on failure, for instance without a current context, and a
// `std::string` must not be built from null.
std::string GetString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// The field's own type supplies the signature for the cast, so each field must be declared to
// match the GL function loaded into it.
template <class Function>
void Load(Function& function, const char* name) {
    function = reinterpret_cast<Function>(platform::GLContext::GetProcedure(name));
}

/// Returns `enabled`, so that the settings of a capability can follow in an `if`.
bool SetCapability(GLenum capability, bool enabled) {
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
    return enabled;
}

/// Whether this is the rectangle of a view that has not been laid out.
bool IsUnset(const RectangleI& area) {
    return area.y == 0 && area.width == 0;
}

/// GL counts rows from the bottom.
RectangleI Flip(const RectangleI& area, std::int64_t surfaceHeight) {
    return {area.x, static_cast<int>(surfaceHeight - area.y - area.height), area.width,
            area.height};
}

// The product is formed in 64 bits because two large `int` sides could overflow. At 4 bytes a
// pixel, an image of 64 bytes holds 16 pixels: a region of 4 x 4 fits, one of 5 x 4 does not.
bool CanHold(const image::ImageData& image, const RectangleI& region) {
    const std::int64_t pixels = std::int64_t{region.width} * region.height;
    return image.getPixelFormat() == image::PixelFormat::RGBA &&
           pixels <= image.getLength() / image.getPixelSize();
}

}  // namespace

// The driver's strings are read first, because both loaders search the extension list. The
// recorded state goes out last, when the vertex array functions that it may need are loaded.
void RenderingContextGLES2::initialize() {
    initializeDriverInfo();
    _loadVertexArrayFunctions();
    _loadBufferMapFunctions();
    glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
    setBlendColor(math::Vector4f::Zero());
    _applyRecordedState();
}

void RenderingContextGLES2::initializeDriverInfo() {
    _extensions = GetString(GL_EXTENSIONS);
    _driverDescription = GetString(GL_VENDOR) + GetString(GL_RENDERER) + GetString(GL_VERSION);
}

void RenderingContextGLES2::_loadVertexArrayFunctions() {
    // Without the extension the pointers are not loaded, and callers test them before use, as
    // `_applyRecordedState` does.
    if (_extensions.find("GL_OES_vertex_array_object") != std::string::npos) {
        Load(_vertexArrays.generate, "glGenVertexArraysOES");
        Load(_vertexArrays.bind, "glBindVertexArrayOES");
        Load(_vertexArrays.destroy, "glDeleteVertexArraysOES");
    }
}

void RenderingContextGLES2::_loadBufferMapFunctions() {
    if (_extensions.find("GL_EXT_map_buffer_range") != std::string::npos &&
        _extensions.find("GL_OES_mapbuffer") != std::string::npos) {
        Load(_bufferMaps.map, "glMapBufferRangeEXT");
        Load(_bufferMaps.unmap, "glUnmapBufferOES");
    }
    // Mapping and unmapping are of use only as a pair. If either is missing both are cleared, so a
    // test of one pointer answers for both.
    if (!_bufferMaps.map || !_bufferMaps.unmap) {
        _bufferMaps = {};
    }
}

/// An engine that is started again gets a new device on the old GL context, in whatever state the
/// last frame left it.
void RenderingContextGLES2::_applyRecordedState() {
    _applyColorMask();
    glDepthMask(_depthMask);
    _applyDepthTest();
    _applyStencilTest();
    _applyBlendState();
    setPolygonOffset(0.0f, 0.0f);
    disableScissor();
    glActiveTexture(GL_TEXTURE0 + _activeUnit);
    if (_vertexArrays.bind) {
        // Array 0 is GL's default, so later changes to the inputs cannot end up in an object left
        // bound by an earlier frame.
        _vertexArrays.bind(0);
    }
}

// Recorded as well as sent, because `clearBuffers` opens the mask for a moment and has to restore
// it.
void RenderingContextGLES2::setColorMasks(bool red, bool green, bool blue, bool alpha) {
    _colorMask = {red, green, blue, alpha};
    _applyColorMask();
}

void RenderingContextGLES2::_applyColorMask() {
    glColorMask(_colorMask.red, _colorMask.green, _colorMask.blue, _colorMask.alpha);
}

void RenderingContextGLES2::setDepthMask(bool write) {
    // `std::exchange` records the new value and yields the old one, so GL is called only on a
    // change.
    if (std::exchange(_depthMask, write) != write) {
        glDepthMask(write);
    }
}

// The mask is recorded inside `_stencil`, so the comparison in `setStencilTest` takes account of a
// change made here.
void RenderingContextGLES2::setStencilMask(std::uint32_t mask) {
    if (std::exchange(_stencil.writeMask, mask) != mask) {
        glStencilMask(mask);
    }
}

void RenderingContextGLES2::setColorBuffer(const math::Vector4f& color) {
    glClearColor(color.x, color.y, color.z, color.w);
}

void RenderingContextGLES2::setDepthBuffer(float depth) {
    glClearDepthf(depth);
}

void RenderingContextGLES2::setStencilBuffer(std::uint32_t stencil) {
    glClearStencil(static_cast<GLint>(stencil));
}

// GL keeps these values until they are set again, and nothing here records them. Whoever changes
// them for one clear has to put the former ones back.
void RenderingContextGLES2::setClearValues(const view::ClearBufferElements& values) {
    setColorBuffer(values.normalizedColor);
    setDepthBuffer(values.depth);
    setStencilBuffer(values.getStencilValue());
}

// `glClear` obeys the write masks, so a mask left closed by a pass would keep its buffer from
// being cleared. The masks of the chosen buffers are opened in GL alone; the recorded values stay
// untouched and are sent again afterwards. An enabled scissor test still limits the area cleared.
void RenderingContextGLES2::clearBuffers(ClearMaskType buffers) {
    const bool color = Contains(buffers, ClearMaskType::Color);
    const bool depth = Contains(buffers, ClearMaskType::Depth);
    const bool stencil = Contains(buffers, ClearMaskType::Stencil);

    GLbitfield bits = 0;
    if (color) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil) {
        glStencilMask(kStencilClearMask);
        bits |= GL_STENCIL_BUFFER_BIT;
    }

    glClear(bits);

    // Only masks opened above are restored; the others still match the record.
    if (color) {
        _applyColorMask();
    }
    if (depth) {
        glDepthMask(_depthMask);
    }
    if (stencil) {
        glStencilMask(_stencil.writeMask);
    }
}

void RenderingContextGLES2::bindRenderTarget(const IRenderTarget& target) {
    _bindFrameBuffer(target.getHandle());
}

void RenderingContextGLES2::bindDefaultRenderTarget() {
    _bindFrameBuffer(_defaultFrameBuffer);
}

// Culling is not recorded, so each call reaches GL. The face is left alone while culling is off,
// since it has no effect then.
void RenderingContextGLES2::setCulling(CullFaceType faces) {
    if (SetCapability(GL_CULL_FACE, faces != CullFaceType::None)) {
        glCullFace(AsGL(faces));
    }
}

void RenderingContextGLES2::setBlendFactors(BlendFactor sourceColor, BlendFactor destinationColor,
                                            BlendFactor sourceAlpha, BlendFactor destinationAlpha,
                                            BlendMode colorMode, BlendMode alphaMode) {
    const effect::IEffectPass::BlendState blend{sourceColor,      destinationColor, sourceAlpha,
                                                destinationAlpha, colorMode,        alphaMode};
    // All six settings are compared as one, so a change in any of them sends the whole state.
    if (std::exchange(_blend, blend) != blend) {
        _applyBlendState();
    }
}

// With additive blending, factors One and Zero give source * 1 + destination * 0, the source
// itself, so blending can be switched off. Equations and factors are then not sent; the next state
// that blends differs from the recorded one and brings its own.
void RenderingContextGLES2::_applyBlendState() {
    const bool replaces =
        _blend.sourceColor == BlendFactor::One && _blend.destinationColor == BlendFactor::Zero &&
        _blend.sourceAlpha == BlendFactor::One && _blend.destinationAlpha == BlendFactor::Zero;
    if (SetCapability(GL_BLEND, !replaces)) {
        glBlendEquationSeparate(Translate(GL_CONSTANT_BLEND_MODE, _blend.colorMode),
                                Translate(GL_CONSTANT_BLEND_MODE, _blend.alphaMode));
        glBlendFuncSeparate(Translate(GL_CONSTANT_BLEND_FACTOR, _blend.sourceColor),
                            Translate(GL_CONSTANT_BLEND_FACTOR, _blend.destinationColor),
                            Translate(GL_CONSTANT_BLEND_FACTOR, _blend.sourceAlpha),
                            Translate(GL_CONSTANT_BLEND_FACTOR, _blend.destinationAlpha));
    }
}

void RenderingContextGLES2::setBlendColor(const math::Vector4f& color) {
    glBlendColor(color.x, color.y, color.z, color.w);
}

void RenderingContextGLES2::setDepthTest(CompareMode mode) {
    if (std::exchange(_depthMode, mode) != mode) {
        _applyDepthTest();
    }
}

void RenderingContextGLES2::_applyDepthTest() {
    // A comparison that lets everything pass is expressed by switching the test off. GL writes no
    // depth in that case, whatever the depth mask says.
    if (SetCapability(GL_DEPTH_TEST, _depthMode != CompareMode::Always)) {
        glDepthFunc(Translate(GL_CONSTANT_COMPARE_MODE, _depthMode));
    }
}

void RenderingContextGLES2::setStencilTest(const StencilState& state) {
    // The write mask takes part in the comparison along with the test itself, so a state that
    // differs in the mask alone is applied as well.
    if (std::exchange(_stencil, state) != state) {
        _applyStencilTest();
    }
}

void RenderingContextGLES2::_applyStencilTest() {
    // Also with the test off: `setStencilMask` relies on the recorded mask being GL's.
    glStencilMask(_stencil.writeMask);
    // Operations and function are skipped while the test is off. Enabling it changes the recorded
    // state, so they are sent at that point.
    if (SetCapability(GL_STENCIL_TEST, _stencil.enabled)) {
        glStencilOp(Translate(GL_CONSTANT_STENCIL_OPERATION, _stencil.stencilFail),
                    Translate(GL_CONSTANT_STENCIL_OPERATION, _stencil.depthFail),
                    Translate(GL_CONSTANT_STENCIL_OPERATION, _stencil.depthPass));
        glStencilFunc(Translate(GL_CONSTANT_COMPARE_MODE, _stencil.compare), _stencil.reference,
                      _stencil.readMask);
    }
}

// Two zeros switch the offset off; either value alone is enough to keep it on.
void RenderingContextGLES2::setPolygonOffset(float factor, float units) {
    glPolygonOffset(factor, units);
    SetCapability(GL_POLYGON_OFFSET_FILL, factor != 0.0f || units != 0.0f);
}

// An area that is not laid out leaves the former viewport in place. What is recorded in
// `_viewport` is the flipped rectangle, counted from the bottom, and that is what `ProgramBinding`
// hands to the reserved parameters.
void RenderingContextGLES2::setViewport(const Size& surfaceSize, const Rectangle& area) {
    if (IsUnset(area)) {
        return;
    }
    _viewport = Flip(area, surfaceSize.height);
    // The scissor box follows the viewport, but it cuts nothing off unless the scissor test is
    // enabled.
    glScissor(_viewport.x, _viewport.y, _viewport.width, _viewport.height);
    glViewport(_viewport.x, _viewport.y, _viewport.width, _viewport.height);
}

// Widens GL's viewport to the whole surface and limits drawing by the box instead. `_viewport` is
// not updated, so it still holds the rectangle of the last `setViewport`. The test stays on until
// `disableScissor`.
void RenderingContextGLES2::setScissor(const Size& surfaceSize, const Rectangle& area) {
    const Rectangle box = Flip(area, surfaceSize.height);
    glViewport(0, 0, static_cast<GLsizei>(surfaceSize.width),
               static_cast<GLsizei>(surfaceSize.height));
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
}

void RenderingContextGLES2::disableScissor() {
    glDisable(GL_SCISSOR_TEST);
}

void RenderingContextGLES2::draw(const renderable::IRenderable& renderable) {
    drawRange(renderable, renderable.getIndexOffset(), renderable.getIndexLength());
}

// Expects program, uniforms and vertex inputs to be bound already, as `ProgramBinding::draw` does.
// `first` counts from the start of the index buffer, not from the renderable's own offset.
void RenderingContextGLES2::drawRange(const renderable::IRenderable& renderable,
                                      std::uint64_t first, std::uint32_t count) {
    const buffer::IIndexBuffer* indices = renderable.getIndexBuffer().get();
    // Ranges come from downloaded tiles, and a driver need not check them.
    if (!indices || first + count > indices->getCount()) {
        common::logErrorOnce("renderable reaches past its index buffer");
        return;
    }
    // With an index buffer bound, GL takes the last argument as a byte offset into it: index 200
    // at 2 bytes each becomes 400.
    const auto byteOffset = static_cast<std::uintptr_t>(first * indices->getElementSize());
    glDrawElements(Translate(GL_CONSTANT_PRIMITIVE_TYPE, renderable.getPrimitiveType()),
                   static_cast<GLsizei>(count),
                   Translate(GL_CONSTANT_DATA_TYPE, indices->getDataType()),
                   reinterpret_cast<const void*>(byteOffset));
}

void RenderingContextGLES2::finish() {
    glFinish();
}

void RenderingContextGLES2::flush() {
    glFlush();
}

// Reads from the frame buffer that is bound at the time. Nothing is written to the image if the
// region is unset or does not fit. GL delivers the bottom row first, and the rows are left in that
// order.
void RenderingContextGLES2::readPixels(const Rectangle& surface, const Rectangle& region,
                                       image::ImageData& image) {
    if (IsUnset(region)) {
        return;
    }
    if (!CanHold(image, region)) {
        common::log2Error(common::kCoreTag, "readPixels needs an RGBA image of %d x %d",
                          region.width, region.height);
        return;
    }
    const Rectangle box = Flip(region, surface.height);
    base::toolkit::MillisecondTimer timer;
    timer.start();
    // RGBA rows are multiples of 4 bytes, for example 12 for a width of 3, so this alignment adds
    // no padding and the size check in `CanHold` holds.
    glPixelStorei(GL_PACK_ALIGNMENT, kRowAlignment);
    // The call waits until GL has finished the drawing before it, so the logged time includes that
    // wait and not just the copy.
    glReadPixels(box.x, box.y, box.width, box.height, GL_RGBA, GL_UNSIGNED_BYTE, image.getBuffer());
    common::log2Info(common::kCoreTag, "readPixels : %llu",
                     static_cast<unsigned long long>(timer.getElapsedTime()));
}

// `glGetError` hands out a recorded error and clears it, so the exception is the only trace left
// of it. An error may stem from any GL call since the last check.
void RenderingContextGLES2::checkGLError() {
    switch (glGetError()) {
        case GL_INVALID_ENUM:
            throw std::runtime_error("GL_INVALID_ENUM");
        case GL_INVALID_VALUE:
            throw std::runtime_error("GL_INVALID_VALUE");
        case GL_INVALID_OPERATION:
            throw std::runtime_error("GL_INVALID_OPERATION");
        case GL_OUT_OF_MEMORY:
            throw std::runtime_error("GL_OUT_OF_MEMORY");
        default:
            return;
    }
}

}  // namespace orvex::graphics::device
