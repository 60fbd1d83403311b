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
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 2, 1);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const auto picture = screen.snapshot();
    EXPECT_EQ(*picture->getPixel(1, 0), 0);
    EXPECT_EQ(*picture->getPixel(1, 2), 255);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST(GLFrameBuffer, ImpossibleSizesFailAndCanBeRecoveredFrom) {
    const auto context = GLContext::Create();
    ASSERT_TRUE(context && context->makeCurrent());
    GLFrameBuffer screen;
    for (const base::toolkit::SizeU size : {base::toolkit::SizeU(0, 8), {1 << 24, 8}}) {
        EXPECT_TRUE(screen.resize({8, 8}));
        EXPECT_FALSE(screen.resize(size)) << size.width;
        EXPECT_EQ(screen.getSize().height, 0u);
    }
}

void Fill(const GLFrameBuffer& screen, float red, float green, float blue) {
    glBindFramebuffer(GL_FRAMEBUFFER, screen.getHandle());
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST(GLLayer, APresentedFrameStaysWhileTheNextIsDrawnIntoTheTextureOfTheOneBefore) {
    const std::shared_ptr<GLContext> context = GLContext::Create();
    ASSERT_TRUE(context && context->makeCurrent());
    GLFrameBuffer screen;
    ASSERT_TRUE(screen.resize({4, 2}));
    GLLayer layer;

    Fill(screen, 1, 0, 0);
    const GLuint first = screen.getColorTexture();
    layer.present(context, screen);
    EXPECT_NE(screen.getColorTexture(), first);
    Fill(screen, 0, 0, 1);
    EXPECT_EQ(test::pixelAt(*layer.snapshot(), 3, 1), 0xFF0000FF);

    layer.present(context, screen);
    EXPECT_EQ(screen.getColorTexture(), first) << "a frame costs no new texture";
    Fill(screen, 0, 1, 0);
    EXPECT_EQ(test::pixelAt(*layer.snapshot(), 0, 0), 0x0000FFFF);

    // A frame of another size is drawn into a texture of its own size.
    ASSERT_TRUE(screen.resize({3, 5}));
    Fill(screen, 1, 1, 1);
    layer.present(context, screen);
    Fill(screen, 0, 0, 0);
    const ImagePtr picture = layer.snapshot();
    ASSERT_EQ(picture->width(), 3u);
    ASSERT_EQ(picture->height(), 5u);
    EXPECT_EQ(test::pixelAt(*picture, 2, 4), 0xFFFFFFFF);
    EXPECT_EQ(screen.snapshot()->getWidth(), 3u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace orvex::platform
