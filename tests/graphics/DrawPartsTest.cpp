#include "graphics/renderable/DrawParts.h"

#include <gmock/gmock.h>

namespace orvex::graphics::renderable {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Clip space is the model's x and y, so the view is the square from -1 to 1.
math::Matrix4f flat() {
    return math::Matrix4f::Identity();
}

/// As `flat`, but a point's height moves it up the view, as in a camera that looks north at a
/// slant.
math::Matrix4f slanted() {
    math::Matrix4f matrix = math::Matrix4f::Identity();
    matrix(1, 2) = 1;
    return matrix;
}

DrawPart part(std::uint32_t offset, std::uint32_t count, math::Vector3f min, math::Vector3f max) {
    return {.indexOffset = offset, .indexCount = count, .min = min, .max = max};
}

std::vector<IndexRange> choose(const std::vector<DrawPart>& parts,
                               const math::Matrix4f& matrix = flat(), float heightScale = 1) {
    std::vector<IndexRange> ranges{{7, 7}};  // what a last draw left
    ChoosePartsInView(parts, matrix, heightScale, ranges);
    return ranges;
}

constexpr math::Vector3f kInsideMin{-0.5f, -0.5f, 0}, kInsideMax{0.5f, 0.5f, 0};
constexpr math::Vector3f kRightMin{1.5f, -0.5f, 0}, kRightMax{2, 0.5f, 0};

TEST(DrawParts, PartsInViewAreDrawnInOneRangeAndThoseBeyondASideAreLeftOut) {
    EXPECT_THAT(
        choose({part(0, 600, kInsideMin, kInsideMax), part(600, 300, kInsideMin, kInsideMax)}),
        ElementsAre(IndexRange{0, 900}));
    EXPECT_THAT(choose({part(0, 600, kRightMin, kRightMax), part(600, 300, kInsideMin, kInsideMax),
                        part(900, 600, kRightMin, kRightMax)}),
                ElementsAre(IndexRange{600, 300}));

    const struct {
        math::Vector3f min, max;
    } beyond[] = {{{1.5f, -3, 0}, {9, 3, 0}},
                  {{-9, -3, 0}, {-1.5f, 3, 0}},
                  {{-3, 1.5f, 0}, {3, 9, 0}},
                  {{-3, -9, 0}, {3, -1.5f, 0}}};
    for (const auto& box : beyond) {
        EXPECT_THAT(choose({part(0, 3, box.min, box.max)}), IsEmpty()) << box.min << box.max;
    }
}

TEST(DrawParts, AShortRunOutsideIsDrawnWithItsNeighboursAndALongOneSplitsTheDraw) {
    EXPECT_THAT(choose({part(0, 300, kInsideMin, kInsideMax), part(300, 300, kRightMin, kRightMax),
                        part(600, 300, kInsideMin, kInsideMax)}),
                ElementsAre(IndexRange{0, 900}));
    EXPECT_THAT(
        choose({part(0, 300, kInsideMin, kInsideMax), part(300, 300, kRightMin, kRightMax),
                part(600, 300, kRightMin, kRightMax), part(900, 300, kInsideMin, kInsideMax)}),
        ElementsAre(IndexRange{0, 300}, IndexRange{900, 300}));
}

TEST(DrawParts, APartThatReachesIntoTheViewOrLiesJustOutsideItIsDrawn) {
    const struct {
        math::Vector3f min, max;
    } kept[] = {{{0.9f, 0.9f, 0}, {5, 5, 0}},           // a corner in the view
                {{-5, -5, 0}, {5, 5, 0}},               // all round it
                {{1.005f, -0.5f, 0}, {1.2f, 0.5f, 0}},  // outside by less than a pixel of 400
                {{-0.5f, -1.2f, 0}, {0.5f, -1.005f, 0}}};
    for (const auto& box : kept) {
        EXPECT_THAT(choose({part(0, 3, box.min, box.max)}), ElementsAre(IndexRange{0, 3}))
            << box.min << box.max;
    }
}

TEST(DrawParts, TheHeightScaleDecidesWhetherATallPartReachesIntoTheView) {
    // Below the view on the ground, with a top that the slant lifts by its height.
    const std::vector<DrawPart> tower{part(0, 3, {-0.5f, -3, 0}, {0.5f, -2.5f, 10})};
    EXPECT_THAT(choose(tower, slanted(), 1), ElementsAre(IndexRange{0, 3}));
    EXPECT_THAT(choose(tower, slanted(), 0.1f), IsEmpty());
    EXPECT_THAT(choose(tower, flat(), 1), IsEmpty());
}

TEST(DrawParts, NothingBehindTheCameraIsDrawnAndWhatIsInFrontIs) {
    // A perspective whose w is the depth in front of the camera, at the origin looking along +z.
    math::Matrix4f perspective = math::Matrix4f::Identity();
    perspective(3, 2) = 1;
    perspective(3, 3) = 0;
    EXPECT_THAT(choose({part(0, 3, {-1, -1, -5}, {1, 1, -2})}, perspective), IsEmpty());
    EXPECT_THAT(choose({part(0, 3, {-1, -1, 2}, {1, 1, 5})}, perspective),
                ElementsAre(IndexRange{0, 3}));
}

}  // namespace
}  // namespace orvex::graphics::renderable
