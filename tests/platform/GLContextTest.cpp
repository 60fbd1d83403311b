/*
 * Checks the GL context, an off-screen frame buffer and a layer by drawing plain colours and
 * reading them back. Every test first makes a context current, because GL calls act on the calling
 * thread's current context. In the layer tests the layer makes a picture texture, a frame buffer
 * is resized onto it, filled and presented, and the result is read through a snapshot or a second
 * context. Picture and frame buffer are separate objects, so a new size has to be given to both.
 */
#include "platform/GLContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "image/ImageData.h"
#include "platform/GLFrameBuffer.h"
#include "platform/GLLayer.h"
#include "support/platform/Pixels.h"

namespace orvex::platform {
namespace {

TEST(GLContext, ObjectsAreSharedWithinAShareGroupOnly) {
    const auto first = GLContext::Create();
    ASSERT_TRUE(first && first->makeCurrent());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A name from glGenTextures becomes a texture when it is first bound. Without this bind
    // glIsTexture would be false in the sibling too.
    glBindTexture(GL_TEXTURE_2D, texture);

    const auto sibling = GLContext::Create(first.get());
    ASSERT_TRUE(sibling && sibling->makeCurrent());
    EXPECT_FALSE(first->isCurrent());
    EXPECT_TRUE(glIsTexture(texture));

    const auto stranger = GLContext::Create();
    ASSERT_TRUE(stranger && stranger->makeCurrent());
    EXPECT_FALSE(glIsTexture(texture));

    GLContext::ClearCurrent();
    EXPECT_FALSE(stranger->isCurrent());
}

TEST(GLFrameBuffer, SnapshotIsTheRightWayUpAndKeepsTheBinding) {
    const auto context = GLContext::Create();
    ASSERT_TRUE(context && context->makeCurrent());
    GLFrameBuffer screen;
    ASSERT_TRUE(screen.resize({2, 3}));

    glBindFramebuffer(GL_FRAMEBUFFER, screen.getHandle());
    // The clear colour is still GL's default of all zeroes, so this wipes all three rows before
    // the scissor box limits the second clear.
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so this box is the bottom row. The picture counts from the
    // top, where the same row has y 2, so red is expected there and not at y 0.
    glScissor(0, 0, 2, 1);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const auto picture = screen.snapshot();
    EXPECT_EQ(*picture->getPixel(1, 0), 0);
    EXPECT_EQ(*picture->getPixel(1, 2), 255);
    // Starts at a value that no binding has, so a query that wrote nothing could not pass for 0.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST(GLFrameBuffer, ImpossibleSizesFailAndCanBeRecoveredFrom) {
    const auto context = GLContext::Create();
    ASSERT_TRUE(context && context->makeCurrent());
    GLFrameBuffer screen;
    for (const base::toolkit::SizeU size : {base::toolkit::SizeU(0, 8), {1 << 24, 8}}) {
        // The second round starts from a buffer that has just refused a size, so this also proves
        // the recovery.
        EXPECT_TRUE(screen.resize({8, 8}));
        EXPECT_FALSE(screen.resize(size)) << size.width;
        EXPECT_EQ(screen.getSize().height, 0u);
    }
}

/// Clears the whole of `frameBuffer` to one colour, and gives the binding back.
void Fill(const GLFrameBuffer& frameBuffer, float red, float green, float blue) {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.getHandle());
    // The clear colour stays changed in the context afterwards; the binding alone is put back.
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

// Colours are written as 0xRRGGBBAA, so opaque red has its highest and lowest bytes full.
constexpr std::uint32_t kRed = 0xFF0000FF;
constexpr std::uint32_t kGreen = 0x00FF00FF;

TEST(GLLayer, AFrameBufferDrawsStraightIntoThePictureAndOneOfItsOwnIsCopied) {
    const std::shared_ptr<GLContext> context = GLContext::Create();
    ASSERT_TRUE(context && context->makeCurrent());
    GLLayer layer;
    GLFrameBuffer drawing;
    const std::uint32_t picture = layer.makePicture(context, {6, 4});
    ASSERT_NE(picture, 0u);
    ASSERT_TRUE(drawing.resize({6, 4}, picture));
    EXPECT_EQ(drawing.getColorTexture(), picture);

    Fill(drawing, 1, 0, 0);
    layer.present(context, drawing);
    ImagePtr shown = layer.snapshot();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), 6u);
    EXPECT_EQ(test::pixelAt(*shown, 5, 3), kRed);
    // There is no copy of its own: what the frame buffer draws is the picture.
    Fill(drawing, 0, 1, 0);
    EXPECT_EQ(test::pixelAt(*layer.snapshot(), 5, 3), kGreen);

    GLFrameBuffer own;
    ASSERT_TRUE(own.resize({3, 2}));
    EXPECT_EQ(own.getColorTexture(), 0u);
    Fill(own, 1, 0, 0);
    layer.present(context, own);
    // Drawn after the present: the snapshot below is still red because presenting copied the
    // pixels.
    Fill(own, 0, 1, 0);
    shown = layer.snapshot();
    EXPECT_EQ(shown->width(), 3u);
    EXPECT_EQ(test::pixelAt(*shown, 2, 1), kRed);

    // Made anew at another size, and drawn into again.
    ASSERT_EQ(layer.makePicture(context, {5, 7}), picture);
    // The texture keeps its name at the new size, but the frame buffer has to be resized onto it
    // as well.
    ASSERT_TRUE(drawing.resize({5, 7}, picture));
    Fill(drawing, 0, 1, 0);
    layer.present(context, drawing);
    shown = layer.snapshot();
    EXPECT_EQ(shown->height(), 7u);
    EXPECT_EQ(test::pixelAt(*shown, 4, 6), kGreen);
}

TEST(GLLayer, APresentedPictureIsWholeForAnotherContextOfItsShareGroup) {
    const std::shared_ptr<GLContext> context = GLContext::Create();
    ASSERT_TRUE(context && context->makeCurrent());
    GLLayer layer;
    GLFrameBuffer drawing;
    const base::toolkit::SizeU size(512, 384);
    const std::uint32_t picture = layer.makePicture(context, size);
    ASSERT_TRUE(drawing.resize(size, picture));
    const auto reader = GLContext::Create(context.get());
    ASSERT_TRUE(reader);

    // The colours alternate so that a picture left over from the round before would be noticed.
    for (const bool red : {true, false, true}) {
        ASSERT_TRUE(context->makeCurrent());
        Fill(drawing, red ? 1 : 0, red ? 0 : 1, 0);
        layer.present(context, drawing);
        // The drawing is waited for before the reader binds and reads the picture. Without such a
        // handover GL does not promise one context the finished drawing of another.
        layer.waitForPicture();

        ASSERT_TRUE(reader->makeCurrent());
        layer.bindPicture();
        // Frame buffer objects are not shared between contexts, unlike textures, so the reader
        // attaches the picture to one of its own.
        GLuint frameBuffer = 0;
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture, 0);
        std::uint8_t corners[2][4] = {};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corners[0]);
        glReadPixels(511, 383, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corners[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &frameBuffer);
        for (const auto& rgba : corners) {
            EXPECT_EQ(rgba[0], red ? 255 : 0);
            EXPECT_EQ(rgba[1], red ? 0 : 255);
            EXPECT_EQ(rgba[3], 255);
        }
    }
    // Locals are destroyed in reverse order, so drawing and layer go while their own context is
    // current.
    ASSERT_TRUE(context->makeCurrent());
}

TEST(GLLayer, APictureOfNoSizeOrTooLargeIsNotMadeAndItsFrameBufferFails) {
    const std::shared_ptr<GLContext> context = GLContext::Create();
    ASSERT_TRUE(context && context->makeCurrent());
    GLLayer layer;
    GLFrameBuffer drawing;
    const std::uint32_t picture = layer.makePicture(context, {8, 8});
    ASSERT_TRUE(drawing.resize({8, 8}, picture));
    for (const base::toolkit::SizeU size : {base::toolkit::SizeU(0, 8), {1 << 24, 8}}) {
        EXPECT_EQ(layer.makePicture(context, size), 0u) << size.width;
        // The old name is passed on although the layer has just refused this size. The frame
        // buffer must fail too, and report neither a texture nor a size.
        EXPECT_FALSE(drawing.resize(size, picture)) << size.width;
        EXPECT_EQ(drawing.getColorTexture(), 0u);
        EXPECT_EQ(drawing.getSize().height, 0u);
    }
    // A frame buffer that had its own render buffer draws into the picture again.
    ASSERT_EQ(layer.makePicture(context, {8, 8}), picture);
    ASSERT_TRUE(drawing.resize({8, 8}, picture));
    EXPECT_EQ(drawing.getColorTexture(), picture);
}

}  // namespace
}  // namespace orvex::platform
