#include "platform/GLContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "image/ImageData.h"
#include "platform/GLFrameBuffer.h"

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

}  // namespace
}  // namespace orvex::platform
