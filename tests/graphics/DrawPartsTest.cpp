#include "graphics/renderable/DrawParts.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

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
                               const math::Matrix4f& matrix = flat(), float heightScale = 1,
                               double lineWidening = 0, std::uint32_t shortestGap = kShortestGap) {
    std::vector<IndexRange> ranges{{7, 7}};  // what a last draw left
    ChoosePartsInView(parts, matrix, heightScale, ranges, lineWidening, shortestGap);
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

    // Between the parts of lines, a shorter run is enough to split the draw.
    const std::vector<DrawPart> lines{
        part(0, 90, kInsideMin, kInsideMax), part(90, 90, kRightMin, kRightMax),
        part(180, 90, kRightMin, kRightMax), part(270, 90, kInsideMin, kInsideMax)};
    EXPECT_THAT(choose(lines), ElementsAre(IndexRange{0, 360}));
    EXPECT_THAT(choose(lines, flat(), 1, 0, kShortestLineGap),
                ElementsAre(IndexRange{0, 90}, IndexRange{270, 90}));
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

TEST(DrawParts, TheLinesOfAPartWidenItsBoxAcrossTheGroundByTheirReach) {
    // A line whose middle lies 0.3 right of the view, pushed out by up to 2 times 0.2.
    DrawPart line = part(0, 3, {1.3f, -0.5f, 0}, {1.6f, 0.5f, 0});
    line.lineReach = 2;
    EXPECT_THAT(choose({line}, flat(), 1, 0.2), ElementsAre(IndexRange{0, 3}));
    EXPECT_THAT(choose({line}, flat(), 1, 0.14), IsEmpty()) << "it ends 0.02 short of the side";
    EXPECT_THAT(choose({line}, flat(), 1, std::numeric_limits<double>::infinity()),
                ElementsAre(IndexRange{0, 3}))
        << "without a bound, a line is drawn";

    // A fill is not pushed, whatever the lines of the range would need.
    const DrawPart fill = part(0, 3, {1.3f, -0.5f, 0}, {1.6f, 0.5f, 0});
    EXPECT_THAT(choose({fill}, flat(), 1, std::numeric_limits<double>::infinity()), IsEmpty());

    // Nor does the push lift a line: below the view, only its width could bring it in.
    DrawPart low = part(0, 3, {-0.5f, -1.6f, 0}, {0.5f, -1.3f, 0});
    low.lineReach = 2;
    EXPECT_THAT(choose({low}, slanted(), 1, 0.14), IsEmpty());
    EXPECT_THAT(choose({low}, slanted(), 1, 0.2), ElementsAre(IndexRange{0, 3}));
}

/// Whether `part` lies beyond a side of the view, one side after another, each summed on its own.
bool beyondOneByOne(const DrawPart& part, const math::Matrix4f& mvp, float heightScale,
                    double lineWidening) {
    const double spread = part.lineReach > 0 ? part.lineReach * lineWidening : 0.0;
    if (!std::isfinite(spread)) {
        return false;
    }
    const std::array<double, 3> low{part.min.x - spread, part.min.y - spread, part.min.z};
    const std::array<double, 3> high{part.max.x + spread, part.max.y + spread, part.max.z};
    for (int side = 0; side < 4; ++side) {
        std::array<double, 4> weights{};
        for (int column = 0; column < 4; ++column) {
            const double scale = column == 2 ? heightScale : 1.0;
            const double x = mvp(0, column) * scale;
            const double y = mvp(1, column) * scale;
            const double w = mvp(3, column) * scale * 1.01;
            weights[column] = side == 0 ? x - w : side == 1 ? -x - w : side == 2 ? y - w : -y - w;
        }
        double least = weights[3];
        for (std::size_t axis = 0; axis < 3; ++axis) {
            least += weights[axis] * (weights[axis] > 0 ? low[axis] : high[axis]);
        }
        if (least > 0) {
            return true;
        }
    }
    return false;
}

/// The ranges of the parts not beyond a side, each on its own, joined where fewer than
/// `shortestGap` indices lie between two of them.
std::vector<IndexRange> chooseOneByOne(const std::vector<DrawPart>& parts,
                                       const math::Matrix4f& mvp, float heightScale,
                                       double lineWidening, std::uint32_t shortestGap) {
    std::vector<IndexRange> ranges;
    std::uint32_t gap = 0;
    for (const DrawPart& part : parts) {
        if (beyondOneByOne(part, mvp, heightScale, lineWidening)) {
            gap += part.indexCount;
        } else if (!ranges.empty() && gap < shortestGap) {
            ranges.back().count += gap + part.indexCount;
            gap = 0;
        } else {
            ranges.push_back({part.indexOffset, part.indexCount});
            gap = 0;
        }
    }
    return ranges;
}

TEST(DrawParts, EachPartIsLeftOutExactlyWhereItsBoxLiesBeyondASideSummedOnItsOwn) {
    // Boxes strewn about and across the sides of slanted perspective views, boxes that all lie
    // well inside views close to the flat one, and such boxes with one that reaches just past a
    // side; with lines whose reach is unbounded or not a number too.
    std::mt19937 random(20261230);
    const auto uniform = [&random](float from, float to) {
        return std::uniform_real_distribution<float>(from, to)(random);
    };
    int allInView = 0;
    for (int view = 0; view < 300; ++view) {
        const int kind = view % 3;
        math::Matrix4f mvp;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                mvp(row, column) = kind == 0
                                       ? uniform(-2, 2)
                                       : (row == column ? 1.0f : 0.0f) + uniform(-0.05f, 0.05f);
            }
        }
        if (view % 4 == 0) {
            mvp(2, 0) = mvp(2, 1) = mvp(3, 0) = mvp(3, 1) = 0;  // and some without slant
        }
        const float heightScale = view % 5 == 0 ? 0 : uniform(0.01f, 3);
        const double widenings[] = {0, uniform(0, 0.05f), std::numeric_limits<double>::infinity(),
                                    std::nan("")};
        const double lineWidening = widenings[view % 4];
        std::vector<DrawPart> parts;
        for (std::uint32_t at = 0; at < 64; ++at) {
            math::Vector3f min;
            math::Vector3f max;
            if (kind == 0) {
                min = {uniform(-4, 4), uniform(-4, 4), uniform(-1, 1)};
                max = {min.x + uniform(0, 2), min.y + uniform(0, 2), min.z + uniform(0, 2)};
            } else {
                min = {uniform(-0.5f, 0.3f), uniform(-0.5f, 0.3f), uniform(-0.1f, 0.1f)};
                max = {min.x + uniform(0, 0.2f), min.y + uniform(0, 0.2f),
                       min.z + uniform(0, 0.1f)};
            }
            if (kind == 0 && at % 8 == 0) {
                min.x = max.x = 1;  // flat, on a side of the flat views
            }
            if (kind == 2 && at == 40) {
                max.x = uniform(0.9f, 1.2f);  // out to about the right side
            }
            DrawPart drawn = part(at * 300, 300 + at, min, max);
            drawn.lineReach = at % 3 == 0 ? uniform(0, 3) : 0;
            parts.push_back(drawn);
        }
        for (const std::uint32_t shortestGap : {0u, 1u, kShortestGap}) {
            const auto expected =
                chooseOneByOne(parts, mvp, heightScale, lineWidening, shortestGap);
            EXPECT_EQ(choose(parts, mvp, heightScale, lineWidening, shortestGap), expected)
                << "view " << view << ", runs joined below " << shortestGap;
            allInView += shortestGap == 1 && expected.size() == 1 &&
                         expected[0].count == 64 * 300 + 63 * 64 / 2;
        }
    }
    EXPECT_GT(allInView, 100) << "too few views where every part is drawn";
}

TEST(DrawParts, ALineWideningBoundsWhatTheVectorEffectCanPushALineOut) {
    const LineView view{.metresPerPixel = 3,
                        .displayScale = 2,
                        .level = 1,
                        .keepsScreenWidth = 0,
                        .modelScale = 1.5};
    const std::vector<float> widths{40, 10, 90};
    // Two model units a pixel; the half width 10 times the display scale 2, and two pixels more
    // for the fading edge of a line that the tilt narrows to a quarter.
    EXPECT_NEAR(LineWidening(widths, view), 2.0 * (10 + 2), 0.1);

    const struct {
        const char* why;
        LineView view;
        double widening;
    } cases[] = {
        {"the deepest level the widths know", {3, 2, 2, 0, 1.5}, 2.0 * (90 + 2)},
        {"a level below 0 reads level 0", {3, 2, -3, 0, 1.5}, 2.0 * (40 + 2)},
        {"a route's width on the screen grows four times as it tilts away",
         {3, 2, 1, 1, 1.5},
         2.0 * (40 + 2)},
    };
    for (const auto& [why, lineView, widening] : cases) {
        EXPECT_NEAR(LineWidening(widths, lineView), widening, widening * 0.01) << why;
    }
    EXPECT_NEAR(LineWidening(std::vector<float>{1, 1}, {3, 2, 0, 0, 1.5}), 2.0 * 4, 0.1)
        << "the edge alone";

    const struct {
        const char* why;
        std::vector<float> widths;
        LineView view;
    } unbounded[] = {
        {"past the widths", widths, {3, 2, 3, 0, 1.5}},
        {"no widths", {}, {3, 2, 0, 0, 1.5}},
        {"between levels", widths, {3, 2, 0.5f, 0, 1.5}},
        {"a model without scale", widths, {3, 2, 1, 0, 0}},
        {"a screen share past 1", widths, {3, 2, 1, 2, 1.5}},
        {"no metres per pixel", widths, {std::nanf(""), 2, 1, 0, 1.5}},
        {"a width that is not a number", {std::nanf("")}, {3, 2, 0, 0, 1.5}},
    };
    for (const auto& [why, lineWidths, lineView] : unbounded) {
        EXPECT_TRUE(std::isinf(LineWidening(lineWidths, lineView))) << why;
    }
}

}  // namespace
}  // namespace orvex::graphics::renderable
