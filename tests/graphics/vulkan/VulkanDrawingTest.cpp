/*
 * Draws small textures through the Vulkan renderer and compares what comes out, cell by cell, with
 * the pixels that went in. Pixels go from a CPU bitmap through a texture upload to a quad in the
 * harness's pass; a frame then renders it and the harness hands back the picture. The tests that
 * run a frame also expect the validation layer to have stayed silent, so a right picture reached
 * by wrong API use still fails. The rest watch counters: bytes held by textures and buffers,
 * refusals in the log, and calls made to buffer owners. Each test builds its own harness, but the
 * memory counters belong to the process, so they are compared with a starting value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graphics/buffer/MeshMemory.h"
#include "graphics/buffer/VertexComponent.h"
#include "graphics/vulkan/VulkanBuffers.h"
#include "image/ImageData.h"
#include "image/PictureMemory.h"
#include "support/vulkan/VulkanHarness.h"

namespace orvex::test {
namespace {

using graphics::SamplerFilterType;
using graphics::SamplerType;
using image::ImageData;
using image::PixelFormat;
using testing::IsEmpty;

// Takes pixels packed without gaps and copies them row by row, since the bitmap's rows may be
// longer than width times pixel size. A 3 by 3 Gray bitmap with one byte a pixel reads its last
// row from offset 6 of the vector, wherever getPixel(0, 2) lies. The vector must hold at least
// height times row bytes, because the copy does not check.
std::shared_ptr<ImageData> Bitmap(std::uint32_t width, std::uint32_t height, PixelFormat format,
                                  const std::vector<std::uint8_t>& pixels) {
    auto bitmap = std::make_shared<ImageData>(width, height, format);
    const std::uint32_t row = width * bitmap->getPixelSize();
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(bitmap->getPixel(0, y), pixels.data() + y * row, row);
    }
    return bitmap;
}

std::shared_ptr<ImageData> Filled(std::uint32_t width, std::uint32_t height, std::uint32_t rgba) {
    auto bitmap = std::make_shared<ImageData>(width, height, PixelFormat::RGBA);
    bitmap->fillColor(image::Color(rgba));
    return bitmap;
}

// Sums the bytes of live allocations over the whole allocator, not the larger blocks they are cut
// from. Memory that is freed therefore lowers the figure even if its block is kept for reuse.
std::uint64_t AllocatedBytes(graphics::VulkanResourceManager& resources) {
    VmaTotalStatistics statistics{};
    vmaCalculateStatistics(resources.getAllocator(), &statistics);
    return statistics.total.statistics.allocationBytes;
}

/// The colour at the middle of cell (column, row) of a picture cut into equal cells.
image::Color Cell(const Picture& picture, int columns, int rows, int column, int row) {
    // Multiplying before dividing keeps the integer result at the centre. With 64 pixels and 2
    // columns, column 1 gives 3 * 64 / 4 = 48, halfway between 32 and 64.
    return picture.at((2 * column + 1) * picture.width() / (2 * columns),
                      (2 * row + 1) * picture.height() / (2 * rows));
}

// Nearest filtering gives every pixel of a cell one texel's unmixed colour, which is why the
// colour checks can use a tolerance of 0.
const SamplerType kNearest = SamplerType::Uniform(SamplerFilterType::Nearest);

TEST(VulkanDrawing, ClearShowsTheExactColour) {
    VulkanHarness harness(48, 32);
    // These reals land on whole bytes: 0.2 * 255 = 51 = 0x33, 0.4 gives 0x66 and 0.6 gives 0x99.
    // Exact equality over all 1536 pixels is therefore a fair demand.
    harness.setClearColor(0.2f, 0.4f, 0.6f);
    harness.frame();
    const Picture picture = harness.picture();
    EXPECT_EQ(picture.count(0x336699FF), 48 * 32);
    EXPECT_EQ(harness.drawing().getSwapChainImageCount(), 4u);
    EXPECT_THAT(harness.validationMessages(), IsEmpty());
}

TEST(VulkanDrawing, TexturedQuadStaysUprightForAHundredFramesAndAcrossAResize) {
    VulkanHarness harness(64, 64);
    harness.setClearColor(0.5f, 0.5f, 0.5f);
    auto texture = harness.device().createTexture2D(2, 2, PixelFormat::RGBA, kNearest);
    // Four different colours make a flip visible: red and green are the top row, blue and white
    // the bottom one, so an upside-down or mirrored quad fails in expectQuadrants.
    texture->upload(Bitmap(2, 2, PixelFormat::RGBA,
                           {255, 0, 0, 255, 0, 255, 0, 255,  //
                            0, 0, 255, 255, 255, 255, 255, 255}));
    harness.pass().setMesh(harness.makeQuad(texture));

    std::uint64_t settled = 0;
    for (int frame = 0; frame < 100; ++frame) {
        harness.frame();
        // The figure is taken after ten frames, so that whatever the first frames set up is
        // already counted. The ninety that follow must not add a byte, which exposes anything
        // allocated per frame and never returned.
        if (frame == 9) {
            settled = AllocatedBytes(harness.resources());
        }
    }
    EXPECT_EQ(AllocatedBytes(harness.resources()), settled);
    // These are ceilings, not exact counts: what matters is that neither number grows with the
    // hundred frames.
    EXPECT_LE(harness.resources().getCommandBufferCount(), 1u);
    EXPECT_LE(harness.resources().getDeferredCount(), 2u);

    // Shared by both sizes, because Cell works from the picture's own dimensions. The lower right
    // sample is at (48, 48) in the 64 by 64 picture and at (72, 30) in the 96 by 40 one.
    const auto expectQuadrants = [](const Picture& picture) {
        EXPECT_THAT(Cell(picture, 2, 2, 0, 0), IsColor(0xFF0000FF, 0));
        EXPECT_THAT(Cell(picture, 2, 2, 1, 0), IsColor(0x00FF00FF, 0));
        EXPECT_THAT(Cell(picture, 2, 2, 0, 1), IsColor(0x0000FFFF, 0));
        EXPECT_THAT(Cell(picture, 2, 2, 1, 1), IsColor(0xFFFFFFFF, 0));
    };
    expectQuadrants(harness.picture());

    harness.resize(96, 40);
    // A new frame has to be drawn before the picture is taken, as the last one was rendered at the
    // old size.
    harness.frame();
    const Picture resized = harness.picture();
    EXPECT_EQ(resized.width(), 96);
    expectQuadrants(resized);
    EXPECT_THAT(harness.validationMessages(), IsEmpty());
}

TEST(VulkanDrawing, ATextureCountsTheBytesOfItsImageAmongThePicturesForAsLongAsItLives) {
    VulkanHarness harness(16, 16);
    image::PictureMemory& memory = image::PictureMemory::process();
    // The counter is shared by the whole process and the harness may hold pictures of its own, so
    // the baseline is read after the harness exists and the checks look at differences.
    const std::uint64_t before = memory.held();
    auto texture = harness.device().createTexture2D(4, 2, PixelFormat::RGBA, kNearest);
    texture->upload(Filled(4, 2, 0xFF0000FF));
    EXPECT_EQ(memory.held(), before + 4 * 2 * 4);
    // Another size makes another image, which takes the place of the first.
    texture->upload(Filled(8, 8, 0xFF0000FF));
    // The count is now 256 bytes above the baseline and not 32 + 256 = 288: the first image has to
    // be given back when the second replaces it.
    EXPECT_EQ(memory.held(), before + 8 * 8 * 4);
    // No frame runs between the release and the check, so the count must fall as soon as the
    // texture goes.
    texture.reset();
    EXPECT_EQ(memory.held(), before);
}

TEST(VulkanDrawing, ABufferCountsItsCopiesAmongTheMeshesForAsLongAsItLives) {
    VulkanHarness harness(16, 16);
    auto& memory = graphics::buffer::MeshMemory::process();
    const std::uint64_t before = memory.held();
    // The byte count needs just the stride of 20, so the attribute list can stay empty. Five
    // vertices make 100 bytes.
    const auto layout = std::make_shared<graphics::buffer::VertexComponent>(
        20, std::vector<graphics::buffer::VertexAttribute>{});
    auto vertices =
        harness.device().createVertexBuffer(layout, graphics::BufferUsageType::StaticDraw, 5);
    EXPECT_EQ(memory.held(), before + 5 * 20);
    // A stream has a copy for each image of the swap chain, and what they should all hold.
    auto stream =
        harness.device().createVertexBuffer(layout, graphics::BufferUsageType::StreamDraw, 5);
    // With four swap chain images the stream adds (4 + 1) * 100 = 500 bytes to the 100 of the
    // static buffer. The image count is asked of the renderer, so the sum holds for another number
    // as well.
    EXPECT_EQ(memory.held(),
              before + 5 * 20 + (harness.drawing().getSwapChainImageCount() + 1) * 5 * 20);
    vertices.reset();
    stream.reset();
    EXPECT_EQ(memory.held(), before);
}

TEST(VulkanDrawing, OneByteTextureWithPaddedRowsReadsBackExactly) {
    VulkanHarness harness(48, 48);
    auto texture = harness.device().createTexture2D(3, 3, PixelFormat::Gray, kNearest);
    // Nine different values, so that a row read from the wrong offset shows up. Three bytes a row
    // is not a multiple of four, the case in which a row stride and a row's length can differ.
    const std::vector<std::uint8_t> values = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    texture->upload(Bitmap(3, 3, PixelFormat::Gray, values));
    harness.pass().setMesh(harness.makeQuad(texture));
    harness.frame();
    const Picture picture = harness.picture();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The samples lie at 8, 24 and 40 on both axes of the 48 pixel picture. Row 2, column
            // 1 must show values[7], which is 80. Comparing red is enough, as the texture has one
            // channel.
            EXPECT_EQ(Cell(picture, 3, 3, column, row).getRed(), values[row * 3 + column])
                << column << ", " << row;
        }
    }
    EXPECT_THAT(harness.validationMessages(), IsEmpty());
}

TEST(VulkanDrawing, FormatsTheDeviceCannotSampleAreWidened) {
    VulkanHarness harness(32, 16);
    auto texture = harness.device().createTexture2D(2, 1, PixelFormat::RGBA4444, kNearest);
    // Little-endian 16-bit pixels with red in the highest bits: red, then green at half alpha.
    texture->upload(Bitmap(2, 1, PixelFormat::RGBA4444, {0x0F, 0xF0, 0x08, 0x0F}));
    // The cast is to a reference, so a texture of another type would throw std::bad_cast here. The
    // format checked is that of the Vulkan image, not the one asked for at creation.
    EXPECT_EQ(dynamic_cast<graphics::VulkanTexture2D&>(*texture).getPixelFormat(),
              VK_FORMAT_R8G8B8A8_UNORM);
    harness.pass().setMesh(harness.makeQuad(texture));
    harness.frame();
    const Picture picture = harness.picture();
    EXPECT_THAT(Cell(picture, 2, 1, 0, 0), IsColor(0xFF0000FF, 0));
    // The second pixel is 0x0F08: green 15, alpha 8. Four-bit 15 has to widen to 255 and not to
    // 240, and the half alpha must leave the green undimmed on screen.
    EXPECT_THAT(Cell(picture, 2, 1, 1, 0), IsColor(0x00FF00FF, 0));
    EXPECT_THAT(harness.validationMessages(), IsEmpty());
}

TEST(VulkanDrawing, FiveBitPixelsShowTheirColours) {
    VulkanHarness harness(32, 16);
    auto texture = harness.device().createTexture2D(2, 1, PixelFormat::RGBA5551, kNearest);
    // Little-endian 16-bit pixels, red in bits 15 to 11 and alpha in bit 0: red, then green.
    texture->upload(Bitmap(2, 1, PixelFormat::RGBA5551, {0x01, 0xF8, 0xC1, 0x07}));
    harness.pass().setMesh(harness.makeQuad(texture));
    harness.frame();
    const Picture picture = harness.picture();
    EXPECT_THAT(Cell(picture, 2, 1, 0, 0), IsColor(0xFF0000FF, 0));
    EXPECT_THAT(Cell(picture, 2, 1, 1, 0), IsColor(0x00FF00FF, 0));
    EXPECT_THAT(harness.validationMessages(), IsEmpty());
}

TEST(VulkanDrawing, TwoPartialUploadsInOneFrameKeepTheirOwnBytes) {
    VulkanHarness harness(64, 32);
    auto texture = harness.device().createTexture2D(4, 2, PixelFormat::RGBA, kNearest);
    texture->upload(Filled(4, 2, 0x0000FFFF));
    harness.pass().setMesh(harness.makeQuad(texture));
    // Both uploads happen inside one frame, before its picture is finished. If they shared the
    // same staging bytes, the second could overwrite what the first had yet to copy, and the left
    // half would not come out red.
    harness.frame([&] {
        texture->uploadPartially(Filled(2, 2, 0xFF0000FF), 0, 0);
        texture->uploadPartially(Filled(1, 2, 0x00FF00FF), 3, 0);
    });
    const Picture picture = harness.picture();
    EXPECT_THAT(Cell(picture, 4, 1, 0, 0), IsColor(0xFF0000FF, 0));
    EXPECT_THAT(Cell(picture, 4, 1, 1, 0), IsColor(0xFF0000FF, 0));
    // Column 2 is touched by neither upload, since the first covers columns 0 and 1 and the second
    // column 3. It must keep the blue of the full upload.
    EXPECT_THAT(Cell(picture, 4, 1, 2, 0), IsColor(0x0000FFFF, 0));
    EXPECT_THAT(Cell(picture, 4, 1, 3, 0), IsColor(0x00FF00FF, 0));
    EXPECT_THAT(harness.validationMessages(), IsEmpty());
}

TEST(VulkanDrawing, PartialUploadsOutsideTheTextureAreRefused) {
    VulkanHarness harness(16, 16);
    LogCapture log;
    auto texture = harness.device().createTexture2D(4, 4, PixelFormat::RGBA, kNearest);
    texture->uploadPartially(Filled(1, 1, 0xFF0000FF), 0, 0);
    EXPECT_TRUE(log.contains("Upload texture first."));
    texture->upload(Filled(4, 4, 0x000000FF));
    // Ends exactly on the border, 2 + 2 = 4, and must be accepted. This check has to come before
    // the next upload because the capture keeps earlier messages.
    texture->uploadPartially(Filled(2, 2, 0xFF0000FF), 2, 2);
    EXPECT_FALSE(log.contains("Exceed image size."));
    // Reaches 3 + 2 = 5 across a texture 4 wide, one column too far, while its height still fits.
    texture->uploadPartially(Filled(2, 2, 0xFF0000FF), 3, 2);
    EXPECT_TRUE(log.contains("Exceed image size."));
    EXPECT_THAT(harness.validationMessages(), IsEmpty());
}

/// An owner that counts how often a defragmentation hands its buffer back.
class CountingOwner final : public graphics::IDefraggableBuffer {
public:
    // Stores the handles it is given, so that the later delete uses the buffer as it stands after
    // the move. The frame index is ignored, as each owner here has a single buffer.
    void updateBufferInfo(std::uint32_t, VkBuffer buffer, VmaAllocation allocation) override {
        ++calls;
        this->buffer = buffer;
        this->allocation = allocation;
    }

    int calls = 0;
    VkBuffer buffer = VK_NULL_HANDLE;
    VmaAllocation allocation = VK_NULL_HANDLE;
};

TEST(VulkanDrawing, DefragmentationKeepsThePictureAndTellsEachOwnerOnce) {
    VulkanHarness harness(32, 32);
    auto texture = harness.device().createTexture2D(2, 2, PixelFormat::RGBA, kNearest);
    texture->upload(Bitmap(2, 2, PixelFormat::RGBA,
                           {255, 0, 0, 255, 0, 255, 0, 255,  //
                            0, 0, 255, 255, 255, 255, 255, 255}));
    harness.pass().setMesh(harness.makeQuad(texture));

    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = 4096;
    info.usage = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VmaAllocationCreateInfo allocation{};
    allocation.usage = VMA_MEMORY_USAGE_CPU_TO_GPU;
    allocation.requiredFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
    // Sized once and never grown: createBuffer receives the address of each element, which a
    // reallocation of the vector would leave dangling.
    std::vector<CountingOwner> owners(3);
    for (CountingOwner& owner : owners) {
        harness.resources().createBuffer(info, allocation, owner.buffer, owner.allocation, &owner,
                                         0);
    }
    // A buffer with no owner is not the defragmentation's business.
    VkBuffer loose = VK_NULL_HANDLE;
    VmaAllocation looseMemory = VK_NULL_HANDLE;
    harness.resources().createBuffer(info, allocation, loose, looseMemory, nullptr, 0);
    // Read once all four buffers exist, so that the defragmentation can be shown to neither lose
    // nor add a registration.
    const std::size_t registered = harness.resources().getRegisteredBufferCount();

    harness.frame();
    const Picture before = harness.picture();
    harness.device().defragmentVMA();
    for (const CountingOwner& owner : owners) {
        // Zero calls would leave an owner with no word of the pass, and a second call would mean
        // it was visited twice.
        EXPECT_EQ(owner.calls, 1);
    }
    EXPECT_EQ(harness.resources().getRegisteredBufferCount(), registered);
    EXPECT_FALSE(harness.resources().isNeedDefragment());
    // Draws again from memory that may have moved. A texture or vertex buffer that lost its
    // contents, or a descriptor still naming an old handle, would show as differing pixels.
    harness.frame();
    EXPECT_EQ(harness.picture().countDifferences(before), 0);

    // The handles come from the owners, which updateBufferInfo has refreshed; the buffer without
    // an owner is deleted by its original handles. The validation check follows the deletes so
    // that it covers them too.
    for (const CountingOwner& owner : owners) {
        harness.resources().immediateDeleteBuffer(owner.buffer, owner.allocation);
    }
    harness.resources().immediateDeleteBuffer(loose, looseMemory);
    EXPECT_THAT(harness.validationMessages(), IsEmpty());
}

}  // namespace
}  // namespace orvex::test
