/*
 * Checks where the packers place rectangles in a bin. The fixed packer is compared with known
 * positions and with a tree of `PackNode`s fed the same sizes, the flexible one with the bin sizes
 * it grows to, and the ordered executor with general rules that any layout must keep. Random sizes
 * come from generators with a fixed seed, so a failing round can be repeated.
 */
#include <gmock/gmock.h>

#include <random>

#include "image/packer/FixedPacker.h"
#include "image/packer/FlexiblePacker.h"
#include "image/packer/PackExecutor.h"
#include "image/packer/PackNode.h"

namespace orvex::image::packer {
namespace {

using base::toolkit::RectangleI;
using base::toolkit::SizeU;

// One axis with enough room between the two is sufficient, and exactly `gap` counts: after a 10
// wide rectangle at x = 0, a gap of 2 allows x = 12.
bool areApart(const RectangleI& a, const RectangleI& b, int gap) {
    return a.x + a.width + gap <= b.x || b.x + b.width + gap <= a.x ||
           a.y + a.height + gap <= b.y || b.y + b.height + gap <= a.y;
}

/// Every item has a rectangle of its size, whose padding lies in the bin and touches no other's.
void expectSoundLayout(const std::vector<SizeU>& items, int padding) {
    OrderedPackExecutor<> executor(64, 64, 100);
    executor.setPadding(padding);
    for (const SizeU& item : items) {
        executor.addPackItem(item);
    }
    executor.execute();

    const auto& rects = executor.getPackRects();
    // Must hold before the loop, which indexes `items` by the positions in `rects`.
    ASSERT_EQ(rects.size(), items.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RectangleI& rect = rects[i];
        ASSERT_EQ(SizeU(rect.width, rect.height), items[i]) << i;
        ASSERT_GE(std::min(rect.x, rect.y), padding);
        ASSERT_LE(rect.x + rect.width + padding, static_cast<int>(executor.getSize().width));
        ASSERT_LE(rect.y + rect.height + padding, static_cast<int>(executor.getSize().height));
        for (std::size_t j = 0; j < i; ++j) {
            // The rectangles are bare, and each brings its own padding, hence twice the padding
            // between them.
            ASSERT_TRUE(areApart(rect, rects[j], 2 * padding)) << i << " and " << j;
        }
    }
}

// After 30 x 50, 70 is left in width and 50 in height, so the cut runs down the whole bin: a 70 x
// 100 strip on the right and 30 x 50 below. That is why 71 x 1 is refused while the next two fill
// the bin. With padding 1, 8 x 8 takes 10 x 10 and leaves 90 both ways; the strip below then spans
// the full 100.
TEST(FixedPacker, CutsAlongTheLargerRemainderAndRefusesWhatDoesNotFit) {
    FixedPacker packer(100, 100);
    EXPECT_EQ(packer.pack({30, 50}), RectangleI(0, 0, 30, 50));
    EXPECT_EQ(packer.pack({71, 1}), RectangleI::Zero());
    EXPECT_EQ(packer.pack({70, 100}), RectangleI(30, 0, 70, 100));
    EXPECT_EQ(packer.pack({30, 50}), RectangleI(0, 50, 30, 50));
    EXPECT_EQ(packer.pack({1, 1}), RectangleI::Zero());

    packer.reset();
    packer.setPadding(1);
    EXPECT_EQ(packer.pack(SizeU::Largest()), RectangleI::Zero());
    EXPECT_EQ(packer.pack({8, 8}), RectangleI(0, 0, 10, 10));
    EXPECT_EQ(packer.pack({98, 88}), RectangleI(0, 10, 100, 90)) << "a tie cuts a whole strip";
}

/// A fixed bin cut by a tree of `PackNode`s, which the fixed packer must match place for place.
class TreePacker final : public PackerBase {
public:
    TreePacker(unsigned int width, unsigned int height) : PackerBase(width, height) {}

    const RectangleI& pack(const SizeU& size) override {
        // A null node means that nothing has room, which is answered with the zero rectangle, as
        // the fixed packer does.
        const PackNode* node = _root->insert(_padded(size));
        return node ? node->getRect() : RectangleI::Zero();
    }
};

TEST(FixedPacker, PlacesEveryImageWhereATreeOfPackNodesDoes) {
    std::minstd_rand random(5);
    FixedPacker packer(256, 256);
    TreePacker tree(256, 256);
    for (int round = 0; round < 60 && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        packer.reset();
        tree.reset();
        const unsigned int padding = round % 3;
        packer.setPadding(padding);
        tree.setPadding(padding);
        // Small images, long slivers and the odd large one, until the bin turns most of them away.
        const unsigned int largest = round % 2 == 0 ? 40 : 140;
        // In the even rounds 400 images average about 20 x 12, some 100,000 pixels for a bin of
        // 65,536, so refusals are compared as well as places.
        for (int image = 0; image < 400; ++image) {
            SizeU size(1 + random() % largest, 1 + random() % 24);
            if (image % 5 == 0) {
                std::swap(size.width, size.height);
            }
            ASSERT_EQ(packer.pack(size), tree.pack(size)) << image;
        }
    }
}

TEST(FlexiblePacker, GrowsByPowersOfTwo) {
    // An image that fits leaves the bin at 64 x 64. A first image that does not replaces that
    // size, even with a smaller one: 100 x 20 gives 128 x 32. Later images double a side, and
    // beside 64 x 64 a width of 16 grows the bin to the right but 17 grows it downwards.
    const struct {
        std::vector<SizeU> items;
        SizeU bin;
    } cases[] = {
        {{{10, 10}}, {64, 64}},
        {{{100, 20}}, {128, 32}},
        {{{0, 65}}, {2, 128}},
        {{{10, 10}, {100, 10}}, {128, 64}},
        {{{40, 10}, {10, 100}}, {64, 128}},
        {{{10, 10}, {65, 65}}, {128, 128}},
        {{{64, 64}, {16, 16}}, {128, 64}},
        {{{64, 64}, {17, 16}}, {64, 128}},
        {{{128, 32}, {8, 16}}, {128, 64}},
        {{{32, 128}, {16, 8}}, {64, 128}},
    };
    FlexiblePacker packer(64, 64);
    for (const auto& c : cases) {
        packer.reset();
        for (const SizeU& item : c.items) {
            packer.pack(item);
        }
        EXPECT_EQ(packer.getSize(), c.bin) << &c - cases;
    }
    EXPECT_THROW(packer.pack(SizeU::Largest()), std::length_error);
}

TEST(FlexiblePacker, ReturnsThePaddedAreaAndRecordsTheBareOne) {
    FlexiblePacker packer(64, 64);
    packer.setPadding(1);
    EXPECT_EQ(packer.pack({10, 10}), RectangleI(0, 0, 12, 12));
    EXPECT_THAT(packer.getRects(), testing::ElementsAre(RectangleI(1, 1, 10, 10)));
}

TEST(OrderedPackExecutor, PacksTheLargestFirstAndAnswersInTheGivenOrder) {
    OrderedPackExecutor<> executor(64, 64, 100);
    for (const int side : {10, 30, 20}) {
        executor.addPackItem({side, side});
    }
    // A second run must start afresh and give the same places: 30 first, then 20 to its right,
    // then 10 below the 20, reported in the order 10, 30, 20.
    for (int run = 0; run < 2; ++run) {
        executor.execute();
        EXPECT_THAT(executor.getPackRects(),
                    testing::ElementsAre(RectangleI(30, 20, 10, 10), RectangleI(0, 0, 30, 30),
                                         RectangleI(30, 0, 20, 20)));
    }
    executor.reset();
    executor.execute();
    EXPECT_TRUE(executor.getPackRects().empty());
}

TEST(OrderedPackExecutor, KeepsAnImageThatAGrowthDisplaces) {
    // Widths 70 and 69 exceed the starting 64, so the bin has to grow during the batch.
    expectSoundLayout({{70, 18}, {44, 19}, {69, 5}, {4, 53}}, 1);
}

TEST(OrderedPackExecutor, RandomBatchesGetSoundLayouts) {
    std::minstd_rand random;
    // A failed `ASSERT` leaves only `expectSoundLayout`, so the loop itself has to look for
    // failures. Sides run from 0 to 99, which includes empty images.
    for (int batch = 0; batch < 2000 && !HasFailure(); ++batch) {
        SCOPED_TRACE(batch);
        std::vector<SizeU> items(1 + random() % 20);
        for (SizeU& item : items) {
            item = {random() % 100, random() % 100};
        }
        expectSoundLayout(items, batch % 3);
    }
}

}  // namespace
}  // namespace orvex::image::packer
