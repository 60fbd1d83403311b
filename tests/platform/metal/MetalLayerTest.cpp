/*
 * Draws tiny pictures into an 8 x 8 target through the classes of Metal.h and reads the pixels
 * back to judge them. The fixture turns one shader source into a pipeline for each test; open()
 * then starts a pass on the shared target, draw() uploads geometry and encodes it, and at()
 * fetches a pixel. The tests that draw never commit their command buffers, so they lean on copies,
 * clears and draws taking effect as they are encoded. The other tests look at reflection, refused
 * sources, the order of signals and completions on commit, and the drawables of a layer.
 */
#include <gmock/gmock.h>

#include <array>
#include <cstring>

#include "platform/metal/Metal.h"

namespace orvex::platform::metal {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;

/// A quad over the whole target that shows a texture, and a triangle of one colour.
constexpr char kTextured[] = R"(@stride 16
@member a_position float2 0
@member a_uv float2 8
@per_view u_vp
@vertex
attribute vec2 a_position;
attribute vec2 a_uv;
uniform mat4 u_vp;
varying vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = u_vp * vec4(a_position, 0.0, 1.0);
}
@fragment
uniform sampler2D u_diffuse_texture;
uniform vec4 u_diffuse_color;
varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(u_diffuse_texture, v_uv) * u_diffuse_color;
}
)";

// With the identity as u_vp, the positions that the tests pass are clip space coordinates as they
// stand. It reads the same by rows and by columns, so the order of the matrix does not matter
// here.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kWhite[4] = {1, 1, 1, 1};

// Four bytes in the order of an RGBA8Unorm pixel, with no padding, so that an array of these can
// be copied straight into a staging buffer.
struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
// kClear is what open() clears to. Its alpha of 0 tells a pixel that was never drawn from one that
// was drawn in opaque black.
constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

class MetalLayerTest : public testing::Test {
protected:
    // A failed ASSERT here leaves SetUp() at once, and GoogleTest then skips the test body, so the
    // tests need not check the pipeline for null.
    void SetUp() override {
        device = Device::Create();
        ASSERT_NE(device, nullptr);
        Error error;
        library = device->newLibraryWithSource(kTextured, {}, &error);
        ASSERT_NE(library, nullptr) << error.localizedDescription;
        RenderPipelineDescriptor descriptor;
        // Both stages in kTextured are called main; the library offers them under these two names
        // instead.
        descriptor.vertexFunction = library->newFunctionWithName("vertexFunc");
        descriptor.fragmentFunction = library->newFunctionWithName("fragmentFunc");
        descriptor.colorAttachments[0].pixelFormat = PixelFormat::RGBA8Unorm;
        // This call also fills the reflection that ReflectionGivesTheRecordTheBlocksAndTheTextures
        // reads.
        pipeline = device->newRenderPipelineState(descriptor, 3, &reflection, &error);
        ASSERT_NE(pipeline, nullptr) << error.localizedDescription;

        auto targetDescriptor =
            TextureDescriptor::texture2DDescriptor(PixelFormat::RGBA8Unorm, 8, 8, false);
        targetDescriptor.usage = TextureUsage::RenderTarget;
        target = device->newTexture(targetDescriptor);
        // The sixteen floats of u_vp take 64 bytes and the four of u_diffuse_color take 16, the
        // same sizes that the reflection test expects of the two uniform blocks.
        constants = device->newBuffer(64);
        std::memcpy(constants->contents(), kIdentity, 64);
        colour = device->newBuffer(16);
        std::memcpy(colour->contents(), kWhite, 16);
    }

    /// Red on the first row of a 2 x 2 picture, blue on the second.
    TexturePtr redOverBlue() {
        auto texture = device->newTexture(
            TextureDescriptor::texture2DDescriptor(PixelFormat::RGBA8Unorm, 2, 2, false));
        const BufferPtr staging = device->newBuffer(16);
        const Rgba pixels[] = {kRed, kRed, kBlue, kBlue};
        std::memcpy(staging->contents(), pixels, sizeof(pixels));
        auto blit = device->newCommandQueue()->commandBuffer()->blitCommandEncoder();
        // From offset 0, a row is 2 pixels of 4 bytes, so 8 bytes, and the whole picture is 2
        // rows, so 16. Nothing commits the command buffer, yet callers sample the texture at once:
        // the copy has to be done when it is encoded.
        blit->copyFromBuffer(*staging, 0, 8, 16, {2, 2, 1}, *texture, 0, 0, {});
        return texture;
    }

    // Starts a pass with everything bound but the fragment texture and the vertices, which the
    // caller adds. With the default load action it wipes what earlier passes left in the shared
    // target, so a test that wants to keep those pixels must pass LoadAction::Load.
    RenderCommandEncoderPtr open(LoadAction load = LoadAction::Clear) {
        RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = target;
        pass.colorAttachments[0].loadAction = load;
        pass.colorAttachments[0].clearColor = {0, 0, 0, 0};
        auto encoder =
            device->newCommandQueue()->commandBuffer()->renderCommandEncoderWithDescriptor(pass);
        encoder->setRenderPipelineState(pipeline);
        // Slot 1, because draw() puts the vertices in slot 0. Fragment buffers count on their own,
        // so the colour can have slot 0 there.
        encoder->setVertexBuffer(constants, 0, 1);
        encoder->setFragmentBuffer(colour, 0, 0);
        encoder->setFragmentSamplerState(device->newSamplerState({}), 0);
        return encoder;
    }

    // Each vertex is four floats, x, y, u and v, which makes the 16 bytes of the shader's stride.
    // The buffers belong to this call alone, so each draw reads fresh ones.
    void draw(RenderCommandEncoder& encoder, const std::vector<float>& vertices,
              const std::vector<std::uint16_t>& indices) {
        const BufferPtr vertexBuffer = device->newBuffer(vertices.size() * sizeof(float));
        std::memcpy(vertexBuffer->contents(), vertices.data(), vertexBuffer->length());
        const BufferPtr indexBuffer = device->newBuffer(indices.size() * 2);
        std::memcpy(indexBuffer->contents(), indices.data(), indexBuffer->length());
        encoder.setVertexBuffer(vertexBuffer, 0, 0);
        encoder.drawIndexedPrimitives(PrimitiveType::Triangle, indices.size(), IndexType::UInt16,
                                      *indexBuffer, 0);
    }

    // Reads the whole target back for one pixel, with row 0 at the top. For (3, 4) the first byte
    // is 4 * (4 * 8 + 3) = 140. There is no range check: x and y must be from 0 to 7.
    Rgba at(int x, int y) const {
        const std::vector<std::uint8_t> pixels = target->readPixels();
        const std::size_t i = 4 * (static_cast<std::size_t>(y) * target->width() + x);
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    // Members go in reverse order, so the fixture lets go of the device after all that was made
    // from it.
    DevicePtr device;
    LibraryPtr library;
    RenderPipelineReflection reflection;
    RenderPipelineStatePtr pipeline;
    TexturePtr target;
    BufferPtr constants, colour;
};

// v = 0 is the first row of the picture, and the first row of the target is its top, where clip
// space has y = 1.
TEST_F(MetalLayerTest, ATexturedQuadIsUprightAndBackFacesAreCulled) {
    auto encoder = open();
    encoder->setFragmentTexture(redOverBlue(), 0);
    encoder->setCullMode(CullMode::Back);
    encoder->setFrontFacingWinding(Winding::CounterClockwise);
    // Counter-clockwise in clip space.
    draw(*encoder, {-1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0, -1, 1, 0, 0}, {0, 1, 2, 0, 2, 3});
    // The top left corner has v near 0 and so takes the red row; the bottom right has v near 1 and
    // takes the blue one. A picture upside down would swap them.
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(7, 7), kBlue);

    // The same corners in the same order, but with the other winding counted as the front they now
    // face away. open() has cleared the red and blue of the first draw, so a clear pixel shows
    // that nothing was drawn over it.
    auto culled = open();
    culled->setFragmentTexture(redOverBlue(), 0);
    culled->setCullMode(CullMode::Back);
    culled->setFrontFacingWinding(Winding::Clockwise);
    draw(*culled, {-1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0, -1, 1, 0, 0}, {0, 1, 2, 0, 2, 3});
    EXPECT_EQ(at(0, 0), kClear);
    // A draw whose triangles are all culled still counts as a draw.
    EXPECT_EQ(culled->drawCount(), 1u);
}

TEST_F(MetalLayerTest, ViewportAndScissorCountFromTheTopAndAScissorBeyondIsCut) {
    auto encoder = open();
    encoder->setFragmentTexture(redOverBlue(), 0);
    // The viewport covers rows 0 to 3 of 8. The scissor is far larger than the target and must be
    // cut to it, not refuse the draw.
    encoder->setViewport({0, 0, 8, 4, 0, 1});
    encoder->setScissorRect({0, 0, 100, 100});
    // Red everywhere: the quad samples the first row only.
    draw(*encoder, {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 0, -1, 1, 0, 0}, {0, 1, 2, 0, 2, 3});
    EXPECT_EQ(at(3, 0), kRed);
    // Row 3 is the last inside the viewport and row 4 the first below it. Were y counted from the
    // bottom, rows 4 to 7 would be red instead.
    EXPECT_EQ(at(3, 3), kRed);
    EXPECT_EQ(at(3, 4), kClear);
}

TEST_F(MetalLayerTest, EncodersOnOneCommandBufferKeepTheirOwnStateAndLoadAtCreation) {
    auto first = open();
    first->setFragmentTexture(redOverBlue(), 0);
    first->setViewport({0, 0, 8, 4, 0, 1});
    auto second = open(LoadAction::Load);  // made while the first is open: nothing is cleared
    second->setFragmentTexture(redOverBlue(), 0);
    // Set after the first encoder's viewport but before its draw. If encoders shared their state,
    // the first quad would land in rows 4 to 7 and leave row 0 clear.
    second->setViewport({0, 4, 8, 4, 0, 1});
    // Every corner has v = 1, so this quad is blue throughout, while the first one has v = 0 at
    // every corner and is red.
    const std::vector<float> rows = {-1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 1, -1, 1, 0, 1};
    draw(*first, {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 0, -1, 1, 0, 0}, {0, 1, 2, 0, 2, 3});
    draw(*second, rows, {0, 1, 2, 0, 2, 3});
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(0, 7), kBlue);
}

TEST_F(MetalLayerTest, ADrawPastItsVerticesAndATargetWithoutColourDrawNothing) {
    auto encoder = open();
    encoder->setFragmentTexture(redOverBlue(), 0);
    // Only vertices 0 to 2 exist, in 48 bytes; index 7 would begin at byte 112. One such index
    // drops the whole draw, and it is not counted.
    draw(*encoder, {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 0}, {0, 1, 7});
    EXPECT_EQ(encoder->drawCount(), 0u);

    RenderPassDescriptor depthOnly;
    depthOnly.depthAttachment.texture = device->newTexture(
        TextureDescriptor::texture2DDescriptor(PixelFormat::Depth32FloatStencil8, 8, 8, false));
    depthOnly.depthAttachment.loadAction = LoadAction::Clear;
    auto blind =
        device->newCommandQueue()->commandBuffer()->renderCommandEncoderWithDescriptor(depthOnly);
    // Set up by hand because open() would attach the colour target. The draw has no colour to
    // write to, yet it is expected to count.
    blind->setRenderPipelineState(pipeline);
    blind->setVertexBuffer(constants, 0, 1);
    draw(*blind, {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 0}, {0, 1, 2});
    EXPECT_EQ(blind->drawCount(), 1u);
}

// Draws read copies of the buffers; a buffer written again between two draws must not be drawn
// from the old copy, nor its indices checked against the old ones, nor a uniform left as it was.
TEST_F(MetalLayerTest, BuffersWrittenAgainBetweenDrawsAreDrawnAsTheyAreNow) {
    const std::array<float, 16> whole = {-1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0, -1, 1, 0, 0};
    // The same quad with its lower edge raised from y = -1 to y = 0, so that it fills rows 0 to 3
    // only.
    const std::array<float, 16> topHalf = {-1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0, -1, 1, 0, 0};
    const std::array<std::uint16_t, 6> quad = {0, 1, 2, 0, 2, 3};
    const std::array<std::uint16_t, 6> pastTheEnd = {0, 1, 2, 0, 2, 7};
    const BufferPtr vertices = device->newBuffer(sizeof whole);
    const BufferPtr indices = device->newBuffer(sizeof quad);
    const TexturePtr picture = redOverBlue();
    // Makes a new encoder each time but binds the same buffer objects, so a copy kept with a
    // buffer from the draw before would show. The pass clears the target, so the pixels come from
    // the latest draw alone.
    const auto drawOnce = [&] {
        auto encoder = open();
        encoder->setFragmentTexture(picture, 0);
        encoder->setVertexBuffer(vertices, 0, 0);
        encoder->drawIndexedPrimitives(PrimitiveType::Triangle, 6, IndexType::UInt16, *indices, 0);
        return encoder->drawCount();
    };

    std::memcpy(vertices->contents(), whole.data(), sizeof whole);
    std::memcpy(indices->contents(), quad.data(), sizeof quad);
    EXPECT_EQ(drawOnce(), 1u);
    EXPECT_EQ(at(0, 7), kBlue);

    // Written through contents() alone, with no call to say that the buffer has changed.
    std::memcpy(vertices->contents(), topHalf.data(), sizeof topHalf);
    constexpr float kRedOnly[4] = {1, 0, 0, 1};
    std::memcpy(colour->contents(), kRedOnly, sizeof kRedOnly);
    EXPECT_EQ(drawOnce(), 1u);
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(0, 3), (Rgba{0, 0, 0, 255}));  // the blue row, through a red filter
    // The old vertices would still cover this row.
    EXPECT_EQ(at(0, 7), kClear);

    // Index 7 is past the four vertices. Checked against the old indices, this draw would pass and
    // count 1.
    std::memcpy(indices->contents(), pastTheEnd.data(), sizeof pastTheEnd);
    EXPECT_EQ(drawOnce(), 0u);
}

// ElementsAre fixes the number and the order of the arguments as well as their fields. The vertex
// record is as large as the stride, 16. In the fragment stage each kind counts from 0, and the
// single sampler2D gives both a texture and a sampler argument, the latter under a name that the
// source does not contain.
TEST_F(MetalLayerTest, ReflectionGivesTheRecordTheBlocksAndTheTextures) {
    using A = Argument;
    EXPECT_THAT(
        reflection.vertexArguments,
        ElementsAre(AllOf(Field(&A::name, "vertexBuffer"), Field(&A::index, 0u),
                          Field(&A::bufferDataSize, 16u),
                          Field(&A::bufferStructMembers,
                                ElementsAre(Field(&StructMember::name, "a_position"),
                                            Field(&StructMember::name, "a_uv")))),
                    AllOf(Field(&A::name, "constants"), Field(&A::index, 1u),
                          Field(&A::bufferDataSize, 64u), Field(&A::bufferAlignment, 16u))));
    EXPECT_THAT(
        reflection.fragmentArguments,
        ElementsAre(AllOf(Field(&A::name, "uniforms"), Field(&A::index, 0u),
                          Field(&A::type, ArgumentType::Buffer), Field(&A::bufferDataSize, 16u)),
                    AllOf(Field(&A::name, "u_diffuse_texture"), Field(&A::index, 0u),
                          Field(&A::type, ArgumentType::Texture)),
                    AllOf(Field(&A::name, "u_diffuse_sampler"), Field(&A::index, 0u),
                          Field(&A::type, ArgumentType::Sampler))));
}

TEST_F(MetalLayerTest, ABrokenStageOrHeaderGivesAnErrorAndNoLibrary) {
    // In turn: a float assigned to a vec2, an 8 byte member in a stride of 4, a source without a
    // stride or a fragment stage, and an offset of 2^64 - 8, which gives 0 when the member's 8
    // bytes are added.
    for (const std::string& source :
         {std::string(kTextured).replace(std::string(kTextured).find("v_uv = a_uv"), 11,
                                         "v_uv = 1"),
          std::string("@stride 4\n@member a_position float2 0\n@vertex\nvoid "
                      "main(){}\n@fragment\nvoid main(){}\n"),
          std::string("@vertex\nvoid main(){}\n"),
          // An offset so large that, with the member's size, it wraps round to within the vertex.
          std::string("@stride 8\n@member a_position float2 18446744073709551608\n@vertex\nvoid "
                      "main(){}\n@fragment\nvoid main(){}\n")}) {
        Error error;
        EXPECT_EQ(device->newLibraryWithSource(source, {}, &error), nullptr) << source;
        EXPECT_NE(error.code, 0);
        EXPECT_FALSE(error.localizedDescription.empty());
    }
}

TEST_F(MetalLayerTest, HeldCompletionsRunWhenLetGoAndSignalsRunAtCommit) {
    device->setHoldsCompletions(true);
    const CommandQueuePtr queue = device->newCommandQueue();
    const EventPtr event = device->newEvent();
    int completed = 0;
    std::vector<CommandBufferPtr> buffers;
    for (int i = 0; i < 3; ++i) {
        buffers.push_back(queue->commandBuffer());
        buffers.back()->addCompletedHandler([&](CommandBuffer&) { ++completed; });
    }
    // The second buffer waits for what the first signals; the third waits for an event that
    // nothing signals. Committing in this order has the signal made before the second buffer looks
    // for it.
    buffers[0]->encodeSignalEvent(event, 1);
    buffers[1]->encodeWaitForEvent(event, 1);
    buffers[2]->encodeWaitForEvent(device->newEvent(), 1);
    for (const auto& buffer : buffers) {
        buffer->commit();
    }
    EXPECT_EQ(event->signaledValue(), 1u);
    EXPECT_EQ(buffers[1]->unmetWaits(), 0u);
    // An event that is never signalled does not block commit(); the wait is only counted as unmet.
    EXPECT_EQ(buffers[2]->unmetWaits(), 1u);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(device->heldCompletions(), 3u);
    // Completions are let go oldest first, so the one that runs here is that of buffers[0].
    EXPECT_EQ(device->releaseCompletions(1), 1u);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(buffers[0]->status(), CommandBuffer::Status::Completed);
    // Turning the holding off runs the two that are left, 1 + 2 = 3, even that of the buffer whose
    // wait was never met.
    device->setHoldsCompletions(false);
    EXPECT_EQ(completed, 3);
}

TEST_F(MetalLayerTest, ALayerHandsOutItsDrawablesInTurnAndKeepsThePresentedOne) {
    const auto layer = std::make_shared<MetalLayer>();
    // Without a device there is nothing to make textures with, and the answer is null.
    EXPECT_EQ(layer->nextDrawable(), nullptr);
    layer->setDevice(device);
    layer->setDrawableSize(4, 2);
    std::vector<TexturePtr> textures;
    // The layer goes round three textures, so the fourth drawable has the first one's texture
    // again, although the test still holds it.
    for (int i = 0; i < 4; ++i) {
        textures.push_back(layer->nextDrawable()->texture());
    }
    EXPECT_EQ(textures[3], textures[0]);
    EXPECT_NE(textures[1], textures[0]);
    EXPECT_EQ(textures[0]->width(), 4u);

    const CommandBufferPtr buffer = device->newCommandQueue()->commandBuffer();
    const DrawablePtr drawable = layer->nextDrawable();
    // This only notes the drawable in the command buffer; the layer counts it and keeps its
    // texture at commit().
    buffer->presentDrawable(drawable);
    EXPECT_EQ(layer->presentCount(), 0u);
    buffer->commit();
    EXPECT_EQ(layer->presentCount(), 1u);
    EXPECT_EQ(layer->presentedTexture(), drawable->texture());
}

TEST(MetalSystemDevice, IsThereOnlyWhenAskedFor) {
    Device::SetRequested(false);
    // The request is state of the class, not of one device, so the null answer is expected only
    // where the class itself says that none is requested.
    if (!Device::IsRequested()) {
        EXPECT_EQ(Device::CreateSystemDefaultDevice(), nullptr);
    }
    Device::SetRequested(true);
    const DevicePtr device = Device::CreateSystemDefaultDevice();
    // Taken back before the ASSERT, which would leave the test on failure with the request still
    // set for the tests after it.
    Device::SetRequested(false);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->supportsFeatureSet(kFeatureSet_iOS_GPUFamily3_v3));
}

}  // namespace
}  // namespace orvex::platform::metal
