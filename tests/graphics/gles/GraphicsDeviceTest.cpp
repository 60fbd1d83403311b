/*
 * Runs the GLES2 device against a real driver: uploads, textures, shader programs, render targets,
 * vertex array objects and the context's record of GL state. Most cases draw a quad and count
 * pixels; others ask GL directly, which tells whether the context's own record still matches the
 * driver. Handles, cached programs and bound objects live on between calls, so many cases delete
 * or swap something and then draw again. Memory cases compare counters before and after. The
 * fixture adds a log capture and fails a case that leaves a GL error behind.
 */
#include "graphics/gles/GraphicsDevice.h"

#include <algorithm>
#include <span>
#include <thread>

#include <GLES2/gl2.h>
#include <gmock/gmock.h>

#include "graphics/buffer/MeshMemory.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/factory/EffectFactory.h"
#include "graphics/gles/RenderTarget2D.h"
#include "graphics/gles/RenderingContextGLES2.h"
#include "graphics/gles/ShaderProgram.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/Renderable.h"
#include "image/PictureMemory.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/gles/Stage.h"

namespace orvex::graphics::device {
namespace {

using base::container::ByteArray;
using effect::EffectParameterType;
using image::Color;
using image::ImageData;
using image::PixelFormat;
using test::IsColor;
using testing::StrEq;

constexpr std::uint32_t kBlack = 0x000000FF, kRed = 0xFF0000FF, kGreen = 0x00FF00FF;
constexpr int kAllPixels = 64 * 64;

// Matches both the exception type and the whole message, so a changed wording fails as well.
template <class Exception>
auto Throws(const char* message) {
    return testing::ThrowsMessage<Exception>(StrEq(message));
}

std::shared_ptr<ImageData> makeImage(int width, int height, PixelFormat format,
                                     std::uint32_t rgba) {
    auto image = std::make_shared<ImageData>(width, height, format);
    image->fillColor(Color(rgba));
    return image;
}

class GraphicsDeviceTest : public testing::Test, public test::Stage {
protected:
    // Deleting a program twice or using a dead handle often shows in nothing but the GL error
    // state, which is why it is read after each case.
    void TearDown() override { EXPECT_EQ(takeGLErrors(), ""); }

    RenderingContextGLES2& context() {
        // The cast is unchecked and relies on the stage's device running on the GLES2 context.
        return static_cast<RenderingContextGLES2&>(*device().getRenderingContext());
    }

    test::Picture show(const std::shared_ptr<texture::ITexture>& texture) {
        // What earlier calls drew is removed first, so that one case can show several textures in
        // turn. The quad itself is black, so any other colour in the picture comes from the
        // texture.
        technique->clearOperations();
        view.layers.clear();
        addPass("shown", "textured")->setTexture(texture::TextureLayer::Diffuse, texture);
        addQuad("shown", kBlack);
        return draw();
    }

    std::shared_ptr<effect::ShaderProgram> link(const std::string& fragmentShader) {
        // The source doubles as the shader's name. Different sources thus never share a cached
        // program, and linking the same source again asks for the same pair of names.
        device().addFragmentShader(fragmentShader, fragmentShader);
        return device().getShaderProgram("quad", fragmentShader);
    }

    test::LogCapture log;
};

TEST_F(GraphicsDeviceTest, UploadStartsAtTheSameByteOfTheArrayAndTheBuffer) {
    addPass("quad");
    const auto quad = addQuad("quad", kRed);
    // The start of 6 is in bytes and the count of 3 is in indices: the upload skips the first
    // three two-byte indices and replaces entries 3 to 5 with 1, 1, 1.
    const std::uint16_t indices[] = {0, 0, 0, 1, 1, 1};
    ByteArray bytes(sizeof indices);
    bytes.writeBuffer(indices, sizeof indices);

    // Makes the second triangle, the upper left one, degenerate.
    quad->getIndexBuffer()->upload(bytes, 6, 3);
    const auto picture = draw();
    EXPECT_THAT(picture.at(4, 4), IsColor(kBlack));
    // The first triangle keeps its indices, so its corner of the screen is still drawn.
    EXPECT_THAT(picture.at(60, 60), IsColor(kRed));
}

TEST_F(GraphicsDeviceTest, UploadOutsideTheArrayOrTheBufferChangesNothing) {
    addPass("quad");
    const auto quad = addQuad("quad", kRed);
    const auto& vertices = quad->getVertexBuffer(buffer::VertexSemantic::Position);
    // Four vertices of 20 bytes each, three floats of position and two of texture coordinates.
    EXPECT_EQ(vertices->getByteLength(), 80u);
    EXPECT_EQ(vertices->getCount(), 4u);

    const std::vector<std::byte> zeros(1000);
    // For the index buffer of 12 bytes: three indices need 6 bytes but the array has 4; from byte
    // 2 they end at 8 of 6; seven need 14; byte 80 lies past the end. The last two overflow 32
    // bits: 0xFFFFFFFE + 2 wraps to 0, and 0x80000001 * 2 wraps to 2, so bounds checked in 32 bits
    // would let them pass.
    const struct {
        std::size_t arrayLength;
        std::uint32_t start, count;
    } cases[] = {{4, 0, 3},
                 {6, 2, 3},
                 {1000, 0, 7},
                 {1000, 80, 1},
                 {1000, 0xFFFFFFFE, 1},
                 {1000, 0, 0x80000001}};
    for (const auto& c : cases) {
        vertices->uploadBytes({zeros.data(), c.arrayLength}, c.start, c.count);
        quad->getIndexBuffer()->uploadBytes({zeros.data(), c.arrayLength}, c.start, c.count);
    }
    EXPECT_EQ(log.count("invalid index buffer upload parameter: numVertices("), std::size(cases));
    // A single zero written to either buffer would collapse part of the quad, so a full red screen
    // shows that both are unchanged.
    EXPECT_EQ(draw().count(kRed), kAllPixels);
}

TEST_F(GraphicsDeviceTest, ALentBufferIsWrittenInPlaceByAnyThreadAndDrawnOnceGivenBack) {
    addPass("quad");
    const auto quad = addQuad("quad", kRed);
    const auto& vertices = quad->getVertexBuffer(buffer::VertexSemantic::Position);
    ASSERT_EQ(draw().count(kRed), kAllPixels);

    // Zeros lay every corner on one point, so that nothing is drawn.
    const std::span<std::byte> storage = vertices->mapForStreaming();
    ASSERT_EQ(storage.size(), vertices->getByteLength());
    // The other thread writes plain memory and makes no GL call. It is joined before the buffer is
    // given back, because the mapped span is no longer valid after that.
    std::thread([storage] { std::ranges::fill(storage, std::byte{0}); }).join();
    EXPECT_TRUE(vertices->unmapStreamed());
    EXPECT_EQ(draw().count(kRed), 0u);
}

TEST_F(GraphicsDeviceTest, RefusesWhatItCannotMake) {
    constexpr auto usage = BufferUsageType::StaticDraw;
    // Returns a callable instead of calling at once, since the exception has to be thrown inside
    // the matcher.
    const auto makeTexture = [&](TextureTargetType target) {
        return [this, target] { context().makeTexture(target, PixelFormat::RGBA, 1, 1); };
    };
    EXPECT_THAT([&] { device().createIndexBuffer(DataType::UInt32, usage, 3); },
                Throws<std::logic_error>("not support"));
    EXPECT_THAT([&] { device().createIndexBuffer(DataType::UInt8, usage, 3); },
                Throws<std::logic_error>("invalid index buffer data type"));
    // A P4 vertex is four floats, 16 bytes. 0x10000001 * 16 is 2^32 + 16, which would wrap to a
    // buffer of 16 bytes in 32 bits, so the length has to be refused up front.
    EXPECT_THROW(
        device().createVertexBuffer(buffer::VertexComponentPreset::GetP4(), usage, 0x10000001),
        std::length_error);
    EXPECT_THAT(makeTexture(TextureTargetType::Texture3D),
                Throws<std::logic_error>("3d texture is not unsupported."));
    EXPECT_THAT(makeTexture(TextureTargetType::CubeNegativeZ),
                Throws<std::logic_error>("cubemap texture is not implemented."));
    EXPECT_THAT(makeTexture(TextureTargetType::None), Throws<std::logic_error>("unreachable code"));

    // Default device information names no renderer that can be made here, and this shows at
    // initialize, not at construction.
    const GraphicsDeviceInfo vulkan;
    EXPECT_THAT([&] { GraphicsDevice(vulkan, assets()).initialize(); },
                Throws<std::logic_error>("unreachable code"));
}

TEST_F(GraphicsDeviceTest, BitmapsWithPaddedRowsUploadWithoutShear) {
    // Five pixels take 15, 10 or 5 bytes in the formats other than RGBA, none a multiple of four.
    // If bitmap and upload disagreed on the row length, padding bytes would appear as stray
    // colours. 0x11223344 has equal digits in each channel, so four bits per channel hold it
    // exactly.
    const std::pair<PixelFormat, std::uint32_t> cases[] = {{PixelFormat::RGB, kRed},
                                                           {PixelFormat::RGBA, 0x11223344},
                                                           {PixelFormat::RGB565, kGreen},
                                                           {PixelFormat::RGBA4444, 0x11223344},
                                                           {PixelFormat::Alpha, 0x00000080}};
    for (const auto& [format, rgba] : cases) {
        const auto picture = show(device().getCachedTexture(makeImage(5, 3, format, rgba), {}));
        EXPECT_EQ(picture.count(rgba, 1), kAllPixels) << static_cast<int>(format);
    }
}

TEST_F(GraphicsDeviceTest, PartialUploadWritesItsTexelsInTheTexturesFormatOnly) {
    const auto texture = device().getCachedTexture(
        makeImage(4, 4, PixelFormat::RGBA, kRed), SamplerType::Uniform(SamplerFilterType::Nearest));
    // Making another texture in between changes what GL has bound, so the partial upload must bind
    // its own texture again.
    device().createTexture2D(4, 4, PixelFormat::RGBA, {});
    texture->uploadPartially(makeImage(1, 1, PixelFormat::RGBA, kGreen), 3, 1);

    const auto narrower = makeImage(4, 4, PixelFormat::RGB, kBlack);
    EXPECT_THAT([&] { texture->uploadPartially(narrower, 0, 0); },
                Throws<std::logic_error>("pixel format is not matched."));
    // A full upload in another format is ignored without an exception, while the partial one
    // throws. The black bitmap must leave no trace in the picture either way.
    texture->upload(narrower);

    const auto picture = show(texture);
    // Each of the 4 by 4 texels covers 16 pixels, so texel (3, 1) begins at x = 48, y = 16 and
    // accounts for the 16 * 16 green pixels.
    EXPECT_THAT(picture.at(48, 16), IsColor(kGreen));
    EXPECT_EQ(picture.count(kRed), kAllPixels - 16 * 16);
}

TEST_F(GraphicsDeviceTest, MipmapsAreMadeOnRequest) {
    // Without its smaller levels, a texture with such a filter samples as black.
    const SamplerType sampler{.minFilter = SamplerFilterType::LinearMipmapLinear,
                              .useMipmap = true};
    // Shrinking 256 texels to 64 pixels makes GL read the smaller levels, so missing ones could
    // not go unnoticed.
    const auto image = makeImage(256, 256, PixelFormat::RGBA, kGreen);
    EXPECT_EQ(show(device().getCachedTexture(image, sampler)).count(kGreen), kAllPixels);
}

TEST_F(GraphicsDeviceTest, TexturesAreCachedByBitmapObject) {
    const auto image = makeImage(2, 2, PixelFormat::RGBA, kRed);
    const auto texture = device().getCachedTexture(image, {});
    // The sampler is not part of the key: a second request with other settings gets the texture as
    // it was first made.
    EXPECT_EQ(device().getCachedTexture(image, SamplerType::Uniform(SamplerFilterType::Nearest)),
              texture);
    // A copy with equal pixels is a different object and gets its own texture.
    EXPECT_NE(device().getCachedTexture(std::make_shared<ImageData>(*image), {}), texture);
    device().removeCachedTexture(image);
    // The old texture is still held by the local pointer, so its address cannot be reused and the
    // comparison is meaningful.
    EXPECT_NE(device().getCachedTexture(image, {}), texture);
}

TEST_F(GraphicsDeviceTest,
       ATextureCountsItsBytesAmongThePicturesOrInTheMemoryOfItsKindWhileItLives) {
    image::PictureMemory& memory = image::PictureMemory::process();
    // The counter is shared by the whole process, so only differences from this value mean
    // anything.
    const std::uint64_t before = memory.held();
    auto texture = device().createTexture2D(16, 8, PixelFormat::RGBA, {});
    const auto packed = device().createTexture2D(16, 8, PixelFormat::RGB565, {});
    // RGBA takes 16 * 8 * 4 = 512 bytes and RGB565 half of that, 256.
    EXPECT_EQ(memory.held(), before + 16 * 8 * 4 + 16 * 8 * 2);
    texture.reset();
    EXPECT_EQ(memory.held(), before + 16 * 8 * 2);

    // Or in the memory of its own kind, and then in none of the pictures'.
    base::concurrency::MemoryBudget own(1 << 20);
    // The budget is declared ahead of the textures counted in it, so it outlives the local
    // pointers to them.
    auto made = device().createTexture2D(16, 8, PixelFormat::RGBA, {}, false, &own);
    const auto image = makeImage(4, 2, PixelFormat::RGBA, kRed);
    const auto cached = device().getCachedTexture(image, {}, false, &own);
    EXPECT_EQ(own.held(), 16u * 8 * 4 + 4 * 2 * 4);
    EXPECT_EQ(memory.held(), before + 16 * 8 * 2);
    made.reset();
    // This drops the cache's share only. The local pointer keeps the texture alive, so its 4 * 2 *
    // 4 = 32 bytes stay counted.
    device().removeCachedTexture(image);
    EXPECT_EQ(own.held(), 4u * 2 * 4) << "held by the texture that is still here";
}

TEST_F(GraphicsDeviceTest, ABufferCountsItsBytesAmongTheMeshesForAsLongAsItLives) {
    auto& memory = buffer::MeshMemory::process();
    const std::uint64_t before = memory.held();
    const auto layout = buffer::VertexComponentPreset::GetDFVertex();
    auto vertices = device().createVertexBuffer(layout, BufferUsageType::StaticDraw, 16);
    const auto indices =
        device().createIndexBuffer(DataType::UInt16, BufferUsageType::StaticDraw, 8);
    // Sixteen vertices at the stride of the layout, plus eight indices of two bytes each.
    EXPECT_EQ(memory.held(), before + 16 * layout->getVertexSize() + 8 * 2);
    vertices.reset();
    EXPECT_EQ(memory.held(), before + 8 * 2);
}

TEST_F(GraphicsDeviceTest, WarnsOfSizesThatAreNoPowerOfTwo) {
    // A power of two may repeat without a word in the log. OpenGL ES 2.0 cannot sample other sizes
    // with a repeating wrap, hence an error for 64 x 3 and only a warning for 100 x 64 with the
    // default wraps.
    device().createTexture2D(64, 64, PixelFormat::RGBA, {.wrapS = SamplerWrapType::Repeat});
    EXPECT_THAT(log.lines(), testing::IsEmpty());
    device().createTexture2D(100, 64, PixelFormat::RGBA, {});
    device().createTexture2D(64, 3, PixelFormat::RGBA, {.wrapT = SamplerWrapType::Repeat});
    EXPECT_TRUE(log.contains("OpenGL ES 2.0 Warning: 100 x 64 texture(image) size warning."));
    EXPECT_TRUE(log.contains("OpenGL ES 2.0 Error: 64 x 3 texture(image) size error."));
}

TEST_F(GraphicsDeviceTest, DefaultTextureIsThePackagedGrid) {
    EXPECT_EQ(device().getDefaultTexture()->getWidth(), 32u);
}

TEST_F(GraphicsDeviceTest, BrokenAndUnknownShadersFallBackToTheDefault) {
    device().addVertexShader("broken", "not a shader");
    device().addVertexShader(
        "broken", "attribute vec4 a_position; void main() { gl_Position = a_position; }");
    // The failed compilation is logged once; registering the name again adds no second error.
    EXPECT_EQ(log.count("shader compile error"), 1u);

    addQuad("quad", kRed);
    for (const char* vertexShader : {"broken", "never added"}) {
        const auto pass =
            factory::EffectFactory::CreateEffectPass(view, "quad", vertexShader, "flat");
        pass->addLayerInfo({"quad", 0});
        technique->addPass(pass, 0);
    }
    // Two quad passes ran and the screen is still black, so the program they fall back to leaves
    // no visible colour.
    EXPECT_EQ(draw().count(kBlack), kAllPixels);
    EXPECT_TRUE(log.contains("attrib parameter: position"));
    // Released ahead of the check in TearDown, so a GL error raised while the device lets go of
    // its programs fails the case.
    device().release();
}

TEST_F(GraphicsDeviceTest, ProgramsAreCachedByThePairOfNames) {
    constexpr char kVertex[] =
        "attribute vec3 a_position; void main() { gl_Position = vec4(a_position, 1.0); }";
    constexpr char kFragment[] = "void main() { gl_FragColor = vec4(1.0); }";
    // Joined with an underscore, both pairs would read a_b_c. A cache keyed by such a string would
    // hand out the first program for the second pair.
    device().addVertexShader("a_b", kVertex);
    device().addVertexShader("a", kVertex);
    device().addFragmentShader("c", kFragment);
    device().addFragmentShader("b_c", kFragment);
    const auto program = device().getShaderProgram("a_b", "c");
    EXPECT_EQ(device().getShaderProgram("a_b", "c"), program);
    EXPECT_NE(device().getShaderProgram("a", "b_c"), program);
}

TEST_F(GraphicsDeviceTest, EveryPairWithAnUnregisteredShaderSharesTheDefaultProgram) {
    const auto fallback = device().getShaderProgram("none", "flat");
    EXPECT_NE(fallback, device().getShaderProgram("quad", "flat"));
    // Unknown names must not each add a program, whichever half of the pair is missing.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(device().getShaderProgram("quad", "missing" + std::to_string(i)), fallback);
        EXPECT_EQ(device().getShaderProgram("missing" + std::to_string(i), "flat"), fallback);
    }
}

TEST_F(GraphicsDeviceTest, ProgramKnowsItsInputsByName) {
    const auto program = link(R"(
        uniform sampler2D u_diffuse_texture4;
        uniform vec3 u_ambient_color;
        uniform vec4 u_private;
        varying vec2 v_uv;
        void main() { gl_FragColor = texture2D(u_diffuse_texture4, v_uv) * u_private + u_ambient_color.xyzz; })");
    // The two attributes come from the quad vertex shader that link pairs with this source.
    ASSERT_EQ(program->getVertexAttributes().size(), 2u);
    EXPECT_EQ(program->getVertexAttributes()[1].location, 2);
    // All three uniforms feed the output colour on purpose: a GLSL linker may drop unused ones,
    // and the count would fall.
    EXPECT_EQ(program->getActiveParameters().size(), 3u);
    // Samplers are flagged by parameter number, and u_diffuse_texture4 is number 6.
    EXPECT_TRUE(program->getActiveSamplers()[6]);
    EXPECT_FALSE(program->getActiveSamplers()[3]);

    const float values[3] = {};
    auto& vec3 = *program->getParameter(EffectParameterType::AmbientColor);
    EXPECT_THAT([&] { program->uploadParameter(vec3, values); },
                Throws<std::runtime_error>("integer uniform parameter type is not supported."));
    // The parameter type exists but this program does not use it, so the lookup logs the name and
    // throws instead of returning null.
    EXPECT_THAT([&] { program->getParameter(EffectParameterType::Scale); },
                Throws<std::logic_error>("invalid parameter type"));
    EXPECT_TRUE(log.contains("INVALID SHADER PARAM u_scale"));
}

TEST_F(GraphicsDeviceTest, UnusableProgramsThrowAndAreDeletedOnce) {
    // The first source fails in the linker, as the quad shader never writes the varying. The other
    // two are legal GLSL, refused when their uniforms are examined, by which time a GL program
    // exists and has to be deleted.
    const std::pair<const char*, const char*> cases[] = {
        {"varying vec4 v_unwritten; void main() { gl_FragColor = v_unwritten; }",
         "link program error"},
        {"uniform vec4 u_scale[2]; void main() { gl_FragColor = u_scale[1]; }",
         "shader parameter array is not supported."},
        {"uniform samplerCube u_decal_texture; void main() { gl_FragColor = "
         "textureCube(u_decal_texture, vec3(1.0)); }",
         "not implemented"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT([&] { link(c.first); }, Throws<std::exception>(c.second));
        // Linking again must fail in the same way, so no half-made program was kept. Deleting one
        // twice would raise a GL error, which TearDown reports.
        EXPECT_THAT([&] { link(c.first); }, Throws<std::exception>(c.second)) << "not cached";
    }
}

TEST_F(GraphicsDeviceTest, MakingOrDeletingATargetDoesNotDivertDrawing) {
    addPass("quad");
    draw();
    // Making a target binds its frame buffer in GL. The next draw is meant for the screen, so the
    // former binding has to be back or be made again.
    addTarget();
    addQuad("quad", kRed);
    EXPECT_EQ(draw().count(kRed), kAllPixels);

    // GL may give the released name to the successor. If the context still believed that name to
    // be bound, it would skip the call and leave another buffer bound, which is why the driver
    // itself is asked below.
    addTarget()->release();
    const auto successor = addTarget();
    context().bindRenderTarget(*successor);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), successor->getHandle());
}

TEST_F(GraphicsDeviceTest, TargetResizesAndFreesItsRenderBuffers) {
    const auto target = std::static_pointer_cast<RenderTarget2D>(addTarget());
    // Depth and stencil share one packed buffer, so release must free a single GL object through
    // two references.
    EXPECT_EQ(target->getDepthRenderBuffer(), target->getStencilRenderBuffer());
    const GLuint depth = target->getDepthRenderBuffer()->getHandle();
    const GLuint frameBuffer = target->getHandle();

    // The new target texture takes its size from the view, so 8 is the height to expect.
    view.viewport = {0, 0, 16, 8};
    target->resizeTarget(makeTargetTexture());
    GLint height = 0;
    // The name read before the resize is queried, so the storage has to be replaced under the same
    // render buffer.
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    EXPECT_EQ(height, 8);

    target->release();
    EXPECT_FALSE(glIsRenderbuffer(depth));
    EXPECT_FALSE(glIsFramebuffer(frameBuffer));
    // The size remains readable after the GL objects are gone.
    EXPECT_EQ(target->getWidth(), 16);

    device().getDefaultRenderTarget()->release();
    // The screen's frame buffer belongs to the host and must outlive the release of the target
    // that wraps it.
    EXPECT_TRUE(glIsFramebuffer(info().renderer.defaultFrameBuffer));
}

TEST_F(GraphicsDeviceTest, SeparateStencilBufferIsResizedAndFreedWithItsTarget) {
    auto descriptor = RenderTargetDescriptor::ColorDepthStencil();
    descriptor.depthFormat = DevicePixelFormat::DepthComponent16;
    descriptor.stencilFormat = DevicePixelFormat::StencilIndex8;
    const auto makeBuffer = [&](DevicePixelFormat format) {
        // The buffers start at 4 by 4, so the height of 64 found after the resize can only come
        // from it.
        return std::make_shared<buffer::RenderBuffer>(
            device().getRenderingContext(), context().makeRenderBuffer(4, 4, format), 4, 4);
    };

    // Put together by hand, since many drivers will not draw with separate depth and stencil.
    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    RenderTarget2D target(device().getRenderingContext(), frameBuffer,
                          device().createTexture2D(4, 4, PixelFormat::RGBA, {}),
                          makeBuffer(descriptor.depthFormat), makeBuffer(descriptor.stencilFormat),
                          descriptor);
    const GLuint stencil = target.getStencilRenderBuffer()->getHandle();
    // A driver may reject the combination, yet the height is checked in any case: the stencil
    // buffer must have been resized before the frame buffer is found incomplete.
    try {
        target.resizeTarget(makeTargetTexture());
    } catch (const std::logic_error&) {
        // Such a driver finds the frame buffer incomplete at any size.
    }
    GLint height = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    EXPECT_EQ(height, 64);

    target.release();
    EXPECT_FALSE(glIsRenderbuffer(stencil));
}

TEST_F(GraphicsDeviceTest, AHostsNewScreenMayBearAnOldName) {
    // Reads the binding back from GL, since the context's own record is what is in doubt here.
    const auto boundAsScreen = [&](GLuint name) {
        context().setDefaultFrameBuffer(name);
        context().bindDefaultRenderTarget();
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        return static_cast<GLuint>(bound);
    };
    const auto target = addTarget();
    const GLuint name = target->getHandle();
    target->release();
    // The name was just deleted as a target's, and now the host announces it as its screen. It
    // must be bound without being taken for a dead handle.
    EXPECT_EQ(boundAsScreen(name), name);
    EXPECT_FALSE(log.contains("invalid handle binding"));

    // Deleting a bound frame buffer makes GL fall back to 0 without the context knowing. Setting
    // the same name again must still reach the driver.
    glDeleteFramebuffers(1, &name);
    EXPECT_EQ(boundAsScreen(name), name);
}

TEST_F(GraphicsDeviceTest, IncompleteTargetLeavesNothingBehind) {
    const auto countObjects = [] {
        int count = 0;
        // Drivers hand out small names, so probing 1 to 63 finds the objects that a failed
        // creation would leave. Each query adds 1 or 0.
        for (GLuint name = 1; name < 64; ++name) {
            count += glIsFramebuffer(name) + glIsRenderbuffer(name);
        }
        return count;
    };
    const int before = countObjects();
    // A texture without pixels makes any frame buffer that uses it incomplete, so creation fails
    // after its GL objects have been made.
    const auto empty = device().createTexture2D(0, 0, PixelFormat::RGBA, {});
    auto descriptor = RenderTargetDescriptor::ColorDepthStencil();
    // One format packs depth and stencil together and the other does not, so the clean-up is tried
    // for both kinds.
    for (const auto depthFormat :
         {DevicePixelFormat::Depth24Stencil8, DevicePixelFormat::DepthComponent16}) {
        descriptor.depthFormat = depthFormat;
        EXPECT_THAT([&] { device().createRenderTarget2D(empty, descriptor); },
                    Throws<std::logic_error>("invalid fbo"));
    }
    EXPECT_EQ(countObjects(), before);
}

TEST_F(GraphicsDeviceTest, ClearIgnoresTheColourMaskAndRestoresIt) {
    // Only green may be written. The clear must still set black with full alpha, and the white
    // quad must then leave 0x00FF00FF; a mask left open after the clear would show white.
    context().setColorMasks(false, true, false, false);
    addPass("quad");
    addQuad("quad", 0xFFFFFFFF);
    EXPECT_EQ(draw().count(kGreen), kAllPixels);
}

TEST_F(GraphicsDeviceTest, ReadsARegionCountedFromTheTopLeft) {
    addPass("quad");
    addQuad("quad", kRed, {-1, 0, 0, 1});
    draw();
    const auto region = makeImage(2, 2, PixelFormat::RGBA, kGreen);
    // Nine pixels do not fit into a bitmap of four, so nothing is written and its green stays.
    context().readPixels(view.viewport, {0, 0, 3, 3}, *region);
    EXPECT_EQ(test::Picture(region).count(kGreen), 4) << "too small a bitmap is left alone";

    // Pixels 31 and 32 lie on both sides of the centre, so just one of the four falls into the
    // quad, and its place in the bitmap pins down the order of the rows.
    context().readPixels(view.viewport, {31, 31, 2, 2}, *region);
    EXPECT_THAT(test::Picture(region).at(0, 1), IsColor(kRed));
    EXPECT_EQ(test::Picture(region).count(kBlack), 3);
}

TEST_F(GraphicsDeviceTest, DrawsAcrossVertexArrayObjects) {
    addPass("quad");
    addQuad("quad", kRed);
    draw();
    // Attribute and index bindings belong to the vertex array object that is bound. Neither making
    // nor deleting one may cost later draws their bindings.
    const auto array = context().makeVertexArrayObject();
    EXPECT_NE(array, 0u);
    EXPECT_EQ(draw().count(kRed), kAllPixels);
    context().deleteVertexArrayObject(array);
    EXPECT_EQ(draw().count(kRed), kAllPixels);
}

TEST_F(GraphicsDeviceTest, VertexArraysAreKeptForTheirBuffersOnly) {
    addPass("quad");
    auto left = addQuad("quad", kRed, {.right = 0});
    // Half the width and half the height make a quarter of the screen.
    addQuad("quad", kGreen, {.left = 0, .top = 0});
    EXPECT_EQ(draw().count(kRed), kAllPixels / 2);
    const std::size_t kept = context().getCachedVertexArrayCount();
    EXPECT_EQ(draw().count(kGreen), kAllPixels / 4);
    EXPECT_EQ(context().getCachedVertexArrayCount(), kept) << "the second frame makes none";

    // An index upload in between must not change what the last draw read.
    const std::uint16_t degenerate[] = {0, 0, 0, 0, 0, 0};
    ByteArray bytes(sizeof degenerate);
    bytes.writeBuffer(degenerate, sizeof degenerate);
    // The index buffer binding is part of a vertex array object. Were the last drawn array still
    // bound, this upload would swap the left quad's degenerate indices into the green one, which
    // would vanish.
    left->getIndexBuffer()->upload(bytes, 0, 6);
    const auto picture = draw();
    EXPECT_EQ(picture.count(kRed), 0);
    EXPECT_EQ(picture.count(kGreen), kAllPixels / 4);

    // The layer and the local pointer both own the quad, so both have to let go before its buffers
    // are deleted.
    view.layers["quad"].erase(view.layers["quad"].begin());
    left.reset();
    draw();
    EXPECT_LT(context().getCachedVertexArrayCount(), kept) << "deleted buffers take theirs along";
    view.layers.clear();
    EXPECT_EQ(draw().count(kBlack), kAllPixels);
    EXPECT_EQ(context().getCachedVertexArrayCount(), 0u);
}

TEST_F(GraphicsDeviceTest, AMeshThatMemoryRunsOutForWhileItIsDrawnIsMissingFromThatFrameAlone) {
    addPass("quad");
    addQuad("quad", kGreen, {.left = 0});
    EXPECT_EQ(draw().count(kGreen), kAllPixels / 2);
    bool failed = true;
    // Each round lets one more allocation through before the failure, so every point of the draw
    // where memory can run out is hit in turn. The loop ends with the first frame that no longer
    // reaches the failing allocation.
    for (long allowed = 0; failed; ++allowed) {
        // New buffers, and so a new vertex array object.
        const auto red = addQuad("quad", kRed, {.right = 0});
        device().getRenderingContext()->setColorBuffer({0, 0, 0, 1});
        beginFrame();
        {
            // The failure is confined to this block, because reading the picture and drawing the
            // next frame need memory of their own.
            const test::FailingAllocation failing(allowed);
            EXPECT_NO_THROW(technique->render(false)) << allowed;
            failed = failing.hasFailed();
        }
        // One of the two may be missing, and no more.
        const test::Picture failedFrame = picture();
        EXPECT_GE(failedFrame.count(kGreen) + failedFrame.count(kRed), kAllPixels / 2) << allowed;
        const test::Picture next = draw();
        // A half-built vertex array kept from the failed frame would spoil this one, so both
        // halves must be complete again.
        EXPECT_EQ(next.count(kRed), kAllPixels / 2) << allowed;
        EXPECT_EQ(next.count(kGreen), kAllPixels / 2) << allowed;
        // With the layer's and the local reference gone, the next round cannot reuse the arrays of
        // this quad.
        view.layers["quad"].pop_back();
    }
}

/// Buffers that a test swaps under a renderable, as a scene mesh does.
class SwappableMesh final : public renderable::IMeshSource {
public:
    // The same buffer serves every semantic, because positions and texture coordinates are
    // interleaved in it.
    const std::shared_ptr<buffer::IVertexBuffer>& getVertices(
        buffer::VertexSemantic) const override {
        return vertices;
    }
    const std::shared_ptr<buffer::IIndexBuffer>& getIndices() const override { return indices; }
    std::uint64_t getBuffersVersion() const override { return version; }
    const math::Matrix4d& getModelTransform() const override { return transform; }

    // Shares the buffers with the source and does not copy them. The fresh version has to go with
    // them, as it is how a draw learns of the swap.
    void take(const renderable::IRenderable& from) {
        vertices = from.getVertexBuffer(buffer::VertexSemantic::Position);
        indices = from.getIndexBuffer();
        version = renderable::NextBuffersVersion();
    }

    std::shared_ptr<buffer::IVertexBuffer> vertices;
    std::shared_ptr<buffer::IIndexBuffer> indices;
    std::uint64_t version = 0;
    math::Matrix4d transform = math::Matrix4d::Identity();
};

TEST_F(GraphicsDeviceTest, ARenderableKeepsItsVertexArrayWhileItsBuffersStay) {
    addPass("quad");
    const auto left = addQuad("quad", kRed, {.right = 0});
    const auto right = addQuad("quad", kRed, {.left = 0, .top = 0});
    const auto culled = addQuad("quad", kRed, {.clockwise = true});
    // The three quads only lend their buffers; from here on just the part below is drawn.
    view.layers.clear();
    SwappableMesh mesh;
    mesh.take(*left);
    auto part = std::make_shared<renderable::RenderableMeshpart>();
    // The part gets the address of a local, so the mesh must exist for as long as the part is
    // drawn.
    part->setMesh(&mesh);
    part->setIndexLength(6);
    // The quads were red, so green pixels can only come from this part's own material.
    part->getMaterial()->setParameter(material::MaterialType::DiffuseColor,
                                      Color(kGreen).getNRGBAColor());
    view.layers["quad"].push_back(part);
    EXPECT_EQ(draw().count(kGreen), kAllPixels / 2);
    const std::size_t kept = context().getCachedVertexArrayCount();
    EXPECT_EQ(draw().count(kGreen), kAllPixels / 2);
    EXPECT_EQ(context().getCachedVertexArrayCount(), kept);

    // Both sets of buffers live on, so only the mesh's version tells the draw of the change.
    mesh.take(*right);
    EXPECT_EQ(draw().count(kGreen), kAllPixels / 4) << "the draw follows the mesh's new buffers";
    // Going back to buffers used before is one more change of version and must not leave the right
    // quad's array in use.
    mesh.take(*left);
    EXPECT_EQ(draw().count(kGreen), kAllPixels / 2);

    // Read as positions, the texture coordinates of the culled quad turn it round and put it in a
    // quarter of the view.
    mesh.take(*culled);
    // The winding of this quad makes it a back face, so culling leaves nothing of it.
    EXPECT_EQ(draw().count(kGreen), 0);
    // The vertices stay 20 bytes long, but positions are now read from the two floats at byte 12.
    // The mesh's version is not touched, so the change of layout alone must retire the arrays.
    const auto uvAsPosition = std::make_shared<buffer::VertexComponent>(
        20, std::vector<buffer::VertexAttribute>{
                {buffer::VertexSemantic::Position, 2, 20, 12, DataType::Float}});
    mesh.vertices->setVertexComponent(uvAsPosition);
    EXPECT_EQ(draw().count(kGreen), kAllPixels / 4) << "a new layout takes the old arrays along";
}

TEST_F(GraphicsDeviceTest, NewDeviceDoesNotInheritTheStateOfTheLast) {
    // Each setting would stop a later device from drawing as expected: no depth passes, the
    // stencil test is on, and the blend factors keep what is already on the screen.
    context().setDepthTest(CompareMode::Never);
    context().setStencilTest({.enabled = true});
    context().setBlendFactors(BlendFactor::Zero, BlendFactor::One, BlendFactor::Zero,
                              BlendFactor::One, BlendMode::Add, BlendMode::Add);
    // The successor's records start at their defaults, while the GL state behind both devices is
    // the same, so initialize has to bring GL in line with them.
    GraphicsDevice successor(info(), assets());
    successor.initialize();
    for (const GLenum capability : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND}) {
        EXPECT_FALSE(glIsEnabled(capability)) << capability;
    }
}

TEST_F(GraphicsDeviceTest, DiagnosticsNameWhatWentWrong) {
    // The value 1 is no face that GL knows, so the driver records an error. checkGLError takes it
    // and throws its name, which leaves none for TearDown.
    context().setCulling(CullFaceType{1});
    EXPECT_THAT([&] { context().checkGLError(); }, Throws<std::runtime_error>("GL_INVALID_ENUM"));

    const auto buffer =
        context().makeBufferObject(BufferObjectType::ArrayBuffer, 24, BufferUsageType::StreamDraw);
    context().printBufferObjectStatus(BufferObjectType::ArrayBuffer, buffer);
    // 88e0 is GL_STREAM_DRAW in hexadecimal, read back from the driver, as is the size.
    EXPECT_TRUE(log.contains("queriedSize: 24, queriedUsage 88e0"));
    context().deleteBufferObject(BufferObjectType::ArrayBuffer, buffer);
    // A handle that the context has deleted is reported by target and number when it is bound
    // again.
    context().bindBufferObject(BufferObjectType::ArrayBuffer, buffer);
    EXPECT_TRUE(log.contains("invalid handle binding[type: 8892, handle: "));
}

}  // namespace
}  // namespace orvex::graphics::device
