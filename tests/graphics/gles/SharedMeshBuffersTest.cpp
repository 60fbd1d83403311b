/*
 * Tests the packing of many small meshes into shared vertex and index buffers, first through the
 * bookkeeping of free runs alone and then with whole meshes. The fixture owns one `shared`
 * instance: place() puts a clip-space rectangle into it and returns a share, show() queues six of
 * that share's indices as a renderable, and draw() yields a picture whose pixels are counted by
 * colour. A share holds its room for as long as it lives, so the tests steer the free space
 * through the lifetime of their local pointers. Tests that count pixels call addPass("quad")
 * first, the name of the layer that show() fills.
 */
#include "graphics/gles/SharedMeshBuffers.h"

#include <gmock/gmock.h>

#include <array>
#include <vector>

#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/gles/RenderingContextGLES2.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/Renderable.h"
#include "support/gles/Stage.h"

// This program has an allocation fail where a test asks.
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

namespace orvex::graphics::buffer {
namespace {

TEST(FreeRuns, TakesTheFirstRunLongEnoughAndJoinsWhatIsGivenBack) {
    FreeRuns runs(10);
    std::uint32_t first = 0;
    // Folds success and position into one number, so that each expectation checks both; `first` is
    // read only after a take that succeeded.
    const auto take = [&](std::uint32_t count) {
        return runs.take(count, first) ? static_cast<int>(first) : -1;
    };
    EXPECT_EQ(take(3), 0);
    EXPECT_EQ(take(3), 3);
    EXPECT_EQ(take(3), 6);
    EXPECT_EQ(take(2), -1) << "one element is left";
    // Elements 3 to 5 and 9 are now free: four in all, but no four in a row.
    runs.giveBack(3, 3);
    EXPECT_EQ(take(4), -1) << "the run given back ends where another is taken";
    runs.giveBack(0, 3);
    EXPECT_EQ(take(5), 0) << "joined to the run after it";
    // The take of five left 5 and 9 free. Giving back 0 to 4 joins 5, and 6 to 8 then closes the
    // gap up to 9, so a run of ten exists only if both neighbours are merged.
    runs.giveBack(0, 5);
    runs.giveBack(6, 3);
    EXPECT_EQ(take(10), 0) << "joined on both sides";
}

// Packed from the highest byte down as red, green, blue and alpha. Black is what is counted where
// no mesh was drawn.
constexpr std::uint32_t kBlack = 0x000000FF, kRed = 0xFF0000FF, kGreen = 0x00FF00FF;
// The edges used in drawn rectangles (-1, -0.5, 0 and 1) fall on columns 0, 16, 32 and 64, so the
// counts can be exact: half the width is 2048 of 4096 pixels.
constexpr int kAllPixels = 64 * 64;

class SharedMeshBuffersTest : public testing::Test, public test::Stage {
protected:
    // Bases are built before members and destroyed after them, so the stage's rendering context
    // exists before `shared` is made, and `shared` goes before the stage does.
    SharedMeshBuffersTest() : shared(device().getRenderingContext()) {}

    // Five floats without padding, 20 bytes, copied out as raw bytes; the members must keep
    // matching the layout they are placed with.
    struct Corner {
        float x, y, z, u, v;
    };

    /// A rectangle of the view's clip space, drawn counter-clockwise.
    std::shared_ptr<SharedMeshRange> place(
        float left, float right,
        const std::shared_ptr<VertexComponent>& layout = VertexComponentPreset::GetPT()) {
        const std::array<Corner, 4> corners{
            {{left, -1, 0, 0, 1}, {right, -1, 0, 1, 1}, {right, 1, 0, 1, 0}, {left, 1, 0, 0, 0}}};
        // Two triangles along one diagonal. The numbers count from the mesh's own first vertex, so
        // they have to be shifted when the mesh does not begin its page.
        const std::array<std::uint16_t, 6> order{0, 1, 2, 0, 2, 3};
        return shared.place(layout, std::as_bytes(std::span(corners)), 4,
                            std::as_bytes(std::span(order)), 6);
    }

    /// Draws six of the share's indices in a colour, from the `from`th on.
    void show(const SharedMeshRange& share, std::uint32_t rgba, std::uint32_t from = 0) {
        // The renderable is given the buffers and not the share, so the caller must keep the share
        // until draw(); otherwise its room may already belong to another mesh.
        auto renderable = std::make_shared<renderable::RenderableCustomMesh>(
            std::make_shared<math::Matrix4d>(math::Matrix4d::Identity()), share.getVertices(),
            share.getIndices());
        // The offset counts from the start of the shared index buffer: a share beginning at 6 and
        // shown from its index 60 draws indices 66 to 71.
        renderable->setIndexOffset(share.getFirstIndex() + from);
        renderable->setIndexLength(6);
        renderable->getMaterial()->setParameter(material::MaterialType::DiffuseColor,
                                                image::Color(rgba).getNRGBAColor());
        view.layers["quad"].push_back(renderable);
    }

    device::RenderingContextGLES2& context() {
        return static_cast<device::RenderingContextGLES2&>(*device().getRenderingContext());
    }

    SharedMeshBuffers shared;
};

TEST_F(SharedMeshBuffersTest, MeshesOfOneLayoutAreDrawnFromOnePairOfBuffers) {
    addPass("quad");
    const auto left = place(-1, 0);
    const auto right = place(0, 1);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->getVertices(), right->getVertices());
    EXPECT_EQ(left->getIndices(), right->getIndices());
    EXPECT_EQ(left->getFirstIndex(), 0u);
    EXPECT_EQ(right->getFirstIndex(), 6u);
    show(*left, kRed);
    show(*right, kGreen);
    const auto picture = draw();
    EXPECT_EQ(picture.count(kRed), kAllPixels / 2);
    EXPECT_EQ(picture.count(kGreen), kAllPixels / 2) << "the indices name the mesh's own vertices";
    // Both draws read the same pair of buffers through the same layout and differ only in their
    // index offset, so one vertex array serves them.
    EXPECT_EQ(context().getCachedVertexArrayCount(), 1u);
    EXPECT_EQ(shared.getPageCount(), 1u);
}

TEST_F(SharedMeshBuffersTest, AMeshThatGoesWhileMemoryIsShortEndsNothingButItsRoom) {
    // The second of three meshes leaves a run of its own when it goes, which needs a node.
    const auto first = place(-1, 0);
    auto second = place(0, 0.5f);
    const auto third = place(0.5f, 1);
    {
        // Lives only in this block, so the reset meets the failure and the later place() does not.
        // hasFailed() proves that the reset really tried to allocate.
        const test::FailingAllocation failing(0);
        second.reset();
        EXPECT_TRUE(failing.hasFailed());
    }
    // Whether the freed run was recorded or lost is left open; what counts is that placing still
    // works.
    EXPECT_TRUE(place(0, 0.5f));
}

TEST_F(SharedMeshBuffersTest, SpaceGivenBackIsTakenAgainAndLayoutsKeepApart) {
    addPass("quad");
    auto left = place(-1, 0);
    const auto right = place(0, 1);
    // As large a vertex, but read otherwise.
    const auto positionsOnly = std::make_shared<VertexComponent>(
        20, std::vector<VertexAttribute>{{VertexSemantic::Position, 3, 20, 0, DataType::Float}});
    // The vertex size is 20 in both layouts, so only the attributes tell them apart. Choosing a
    // page by size alone would mix them.
    const auto otherLayout = place(-1, 1, positionsOnly);
    ASSERT_TRUE(otherLayout);
    EXPECT_NE(otherLayout->getVertices(), right->getVertices());
    EXPECT_EQ(shared.getPageCount(), 2u);

    // `right` still lives in the page and keeps it, so the freed room at its start can be reused.
    left.reset();
    const auto again = place(-1, -0.5f);
    EXPECT_EQ(again->getFirstIndex(), 0u) << "the space of the mesh destroyed";
    show(*again, kRed);
    show(*right, kGreen);
    const auto picture = draw();
    // The new rectangle covers 16 of 64 columns. The 16 beside it, once part of the destroyed
    // mesh, must stay black.
    EXPECT_EQ(picture.count(kRed), kAllPixels / 4);
    EXPECT_EQ(picture.count(kGreen), kAllPixels / 2);
    EXPECT_EQ(picture.count(kBlack), kAllPixels / 4);
}

// An empty page is not kept for later: the count stays at 1 while either share lives and falls to
// 0 with the second.
TEST_F(SharedMeshBuffersTest, PagesGoWithTheirLastMesh) {
    auto one = place(-1, 0);
    auto two = place(0, 1);
    one.reset();
    EXPECT_EQ(shared.getPageCount(), 1u);
    two.reset();
    EXPECT_EQ(shared.getPageCount(), 0u);
}

TEST_F(SharedMeshBuffersTest, LongIndexListsAreCheckedAndMovedToTheEnd) {
    addPass("quad");
    // Takes vertices 0 to 3 and indices 0 to 5, so the mesh placed later needs each of its indices
    // raised by 4.
    const auto first = place(-1, 0);
    ASSERT_TRUE(first);
    const std::array<Corner, 4> corners{
        {{0, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}, {0, 1, 0, 0, 0}}};
    const auto vertices = std::as_bytes(std::span(corners));
    // The rectangle eleven times over, and one index more: whole blocks and a rest.
    std::vector<std::uint16_t> order;
    for (int repeat = 0; repeat < 11; ++repeat) {
        order.insert(order.end(), {0, 1, 2, 0, 2, 3});
    }
    // Makes 67 indices: 0 to 65 are the eleven rectangles and 66 is the single one, so the last
    // full rectangle starts at count - 7 = 60.
    order.push_back(3);
    const auto count = static_cast<std::uint32_t>(order.size());

    // The places include the first and last index and both sides of a multiple of sixteen, where a
    // check working in blocks could slip.
    for (const std::size_t at : {std::size_t{0}, std::size_t{15}, std::size_t{16}, std::size_t{37},
                                 std::size_t{63}, order.size() - 1}) {
        // Four is the smallest index out of range for four vertices. The others straddle the sign
        // bit: compared as signed 16-bit numbers, 0x8000 and 0xFFFF would be negative and pass as
        // small.
        for (const std::uint16_t beyond : {std::uint16_t{4}, std::uint16_t{0x7FFF},
                                           std::uint16_t{0x8000}, std::uint16_t{0xFFFF}}) {
            std::vector<std::uint16_t> wrong = order;
            wrong[at] = beyond;
            EXPECT_EQ(shared.place(VertexComponentPreset::GetPT(), vertices, 4,
                                   std::as_bytes(std::span(wrong)), count),
                      nullptr)
                << "index " << beyond << " at " << at;
        }
    }
    const auto second = shared.place(VertexComponentPreset::GetPT(), vertices, 4,
                                     std::as_bytes(std::span(order)), count);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getFirstIndex(), 6u) << "nothing refused took room";

    // Drawn from its last six indices, which come after whole blocks and the rest.
    show(*second, kGreen, count - 7);
    show(*first, kRed);
    const auto picture = draw();
    EXPECT_EQ(picture.count(kRed), kAllPixels / 2);
    EXPECT_EQ(picture.count(kGreen), kAllPixels / 2) << "every index moved past the first mesh";
}

TEST_F(SharedMeshBuffersTest, PagesHaveRoomForWhatTheirLayoutHolds) {
    addPass("quad");
    // Quads fill a page's vertices with one and a half indices a vertex.
    std::vector<std::shared_ptr<SharedMeshRange>> quads;
    for (std::uint32_t quad = 0; quad < SharedMeshBuffers::kPageVertices / 4; ++quad) {
        quads.push_back(place(-1, 0));
        ASSERT_TRUE(quads.back());
    }
    EXPECT_EQ(shared.getPageCount(), 1u) << "room for the indices of all of a page's vertices";
    const std::uint32_t roomOfThePage = quads.front()->getIndices()->getCount();
    EXPECT_GE(roomOfThePage, 6 * quads.size());
    EXPECT_LT(roomOfThePage, SharedMeshBuffers::kPageIndices) << "not three indices a vertex";

    // Many quads in one mesh: too many to share a page that another mesh has begun.
    const std::uint32_t count = SharedMeshBuffers::kOwnPageVertices / 4 + 1;
    std::vector<Corner> corners;
    std::vector<std::uint16_t> order;
    for (std::uint32_t quad = 0; quad < count; ++quad) {
        // Taken before the corners are appended, so it is the index of this quad's first corner.
        // The cast loses nothing while indices stay within 65535.
        const auto first = static_cast<std::uint16_t>(corners.size());
        corners.insert(corners.end(),
                       {{0, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}, {0, 1, 0, 0, 0}});
        for (const std::uint16_t corner : {0, 1, 2, 0, 2, 3}) {
            order.push_back(static_cast<std::uint16_t>(first + corner));
        }
    }
    const auto layout = VertexComponentPreset::GetPT();
    const auto many = shared.place(layout, std::as_bytes(std::span(corners)), 4 * count,
                                   std::as_bytes(std::span(order)), 6 * count);
    ASSERT_TRUE(many);
    EXPECT_NE(many->getVertices(), quads.front()->getVertices());
    EXPECT_EQ(many->getVertices()->getByteLength(), 4 * count * layout->getVertexSize())
        << "a page of the mesh's own size";
    EXPECT_EQ(many->getIndices()->getCount(), 6 * count);
    EXPECT_EQ(shared.getPageCount(), 2u);

    // Frees all but one quad of the full page. The one left keeps the page alive, and the next
    // small mesh finds room there.
    quads.resize(1);
    const auto next = place(-1, 0);
    EXPECT_EQ(next->getVertices(), quads.front()->getVertices()) << "small meshes share";
    show(*quads.front(), kRed);
    show(*many, kGreen);
    const auto picture = draw();
    EXPECT_EQ(picture.count(kRed), kAllPixels / 2);
    EXPECT_EQ(picture.count(kGreen), kAllPixels / 2);
}

TEST_F(SharedMeshBuffersTest, AMeshOfManyPiecesIsDrawnWhole) {
    addPass("quad");
    const auto first = place(-1, 0);
    ASSERT_TRUE(first);
    // Far more vertices and indices than one write takes; the rectangle is drawn from the last
    // four of each and the last six indices.
    constexpr std::uint32_t kVertices = 3001;
    constexpr std::uint32_t kRectangles = 4001;
    // All corners but the last four lie on one point, so triangles between them cover no pixels,
    // and a misplaced last piece shows up as missing green.
    std::vector<Corner> corners(kVertices, Corner{-1, -1, 0, 0, 0});
    const std::uint16_t last = kVertices - 4;
    corners[last] = {0, -1, 0, 0, 1};
    corners[last + 1] = {1, -1, 0, 1, 1};
    corners[last + 2] = {1, 1, 0, 1, 0};
    corners[last + 3] = {0, 1, 0, 0, 0};
    std::vector<std::uint16_t> order;
    for (std::uint32_t rectangle = 0; rectangle < kRectangles; ++rectangle) {
        // Only the final rectangle uses vertices 2997 to 3000; the 4000 before it use 0 to 3 and
        // draw nothing visible.
        const auto at = static_cast<std::uint16_t>(rectangle + 1 == kRectangles ? last : 0);
        order.insert(order.end(),
                     {at, static_cast<std::uint16_t>(at + 1), static_cast<std::uint16_t>(at + 2),
                      at, static_cast<std::uint16_t>(at + 2), static_cast<std::uint16_t>(at + 3)});
    }
    const auto second =
        shared.place(VertexComponentPreset::GetPT(), std::as_bytes(std::span(corners)), kVertices,
                     std::as_bytes(std::span(order)), static_cast<std::uint32_t>(order.size()));
    ASSERT_TRUE(second);

    show(*second, kGreen, static_cast<std::uint32_t>(order.size()) - 6);
    show(*first, kRed);
    const auto picture = draw();
    EXPECT_EQ(picture.count(kRed), kAllPixels / 2);
    EXPECT_EQ(picture.count(kGreen), kAllPixels / 2) << "the last pieces went where they belong";
}

TEST_F(SharedMeshBuffersTest, RefusesWhatItCannotHoldOrWhatReadsBeyondTheMesh) {
    const auto layout = VertexComponentPreset::GetPT();
    // One block of bytes serves all the cases, so those with four vertices pass far more than they
    // need; surplus vertex bytes are accepted.
    const std::vector<std::byte> vertices(std::size_t{SharedMeshBuffers::kPageVertices + 1} *
                                          layout->getVertexSize());
    const std::array<std::uint16_t, 3> inside{0, 1, 2}, beyond{0, 1, 4};
    const auto bytes = [](const auto& indices) { return std::as_bytes(std::span(indices)); };
    struct Case {
        const char* what;
        std::uint32_t vertexCount;
        std::span<const std::byte> indices;
        std::uint32_t indexCount;
        bool placed;
    };
    // The first case shows that layout and bytes are acceptable, so each refusal comes from what
    // its case changes. Three indices are 6 bytes, for instance, where four would need 8.
    const Case cases[] = {
        {"a mesh that fits", 4, bytes(inside), 3, true},
        {"more vertices than a page holds", SharedMeshBuffers::kPageVertices + 1, bytes(inside), 3,
         false},
        {"an index past the mesh's vertices", 4, bytes(beyond), 3, false},
        {"fewer index bytes than indices", 4, bytes(inside), 4, false},
        {"no vertices", 0, {}, 0, false},
    };
    for (const Case& test : cases) {
        // The share returned is a temporary, so a mesh that was placed gives its room back before
        // the next case runs.
        EXPECT_EQ(shared.place(layout, vertices, test.vertexCount, test.indices, test.indexCount) !=
                      nullptr,
                  test.placed)
            << test.what;
    }
    const std::vector<std::byte> tooFew(3 * layout->getVertexSize());
    EXPECT_EQ(shared.place(layout, tooFew, 4, bytes(inside), 3), nullptr) << "too few vertex bytes";
}

}  // namespace
}  // namespace orvex::graphics::buffer
