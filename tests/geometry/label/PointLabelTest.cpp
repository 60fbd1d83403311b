/*
 * Places point labels on a 400 by 300 test screen, or paints their text into a small atlas, and
 * checks the pixels, claimed boxes and vertices that come out. Most tests describe a look, add a
 * label under the policy "p", then change the label or the camera and draw again. After a change
 * snapshot() comes first, and gl().picture() then serves for further looks at the same frame. The
 * sharpness tests build stages of their own, since they need a given screen size and scale.
 */
#include "LabelTest.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/label/LabelTransform.h"
#include "geometry/label/badge/IBadge.h"
#include "geometry/label/point/PointText.h"
#include "physics/chunk/ILabelChunk.h"
#include "support/image/Texels.h"
#include "support/math/Matchers.h"

namespace orvex::geometry::label {
namespace {

using factory::LabelFactory;
using style::LayoutType;
using test::boxOfColor;
using test::claimedBox;
using test::drawnBox;
using test::IsColor;
using test::IsNear;
using test::solidImage;

// Builds a turn about the z axis. A quaternion holds the sine and cosine of half the angle, so 90
// degrees gives about (0, 0, 0.707, 0.707).
math::Quaternionf turnBy(double degrees) {
    const auto half = static_cast<float>(degrees * math::DegToRad / 2);
    return {0, 0, std::sin(half), std::cos(half)};
}

class PointLabels : public LabelTest {
protected:
    // Registers the policy name under which the tests of this fixture add their labels.
    PointLabels() { addPolicy({.name = "p"}); }

    /// 40 x 20, red on the left and green on the right.
    PointLabel addTwoTone(const math::Vector2d& at) {
        auto look = makeLook({.icon = {40, 20}});
        look.iconImage->fillColor(image::Color(kGreen), {20, 0, 20, 20});
        return add("p", {.at = at}, look);
    }
};

// With origin (0.5, 1) the middle of the icon's bottom edge sits on the position, so 20 by 10 at
// (100, 100) covers 90 to 110 across and 90 to 100 down.
TEST_F(PointLabels, AnIconHangsFromItsOrigin) {
    auto look = makeLook({.icon = {20, 10}, .origin = {0.5f, 1.0f}});
    look.padding = 2;
    const auto label = add("p", {.at = {100, 100}}, look);
    EXPECT_THAT(boxOfColor(snapshot(), kRed), IsBox(90, 90, 110, 100));
    EXPECT_EQ(gl().picture().count(kBlack), 400 * 300 - 200);
    // Padding is added first and the result is scaled about the anchor, not about the icon's
    // middle. The left reaches 10 + 2 = 12, times 1.5 = 18, hence 82; the bottom reaches 0 + 2,
    // times 1.5 = 3, hence 103.
    label->getIcon()->makeCompetitionBound(1.5f);
    EXPECT_THAT(claimedBox(*label->getIcon()), IsBox(82, 82, 118, 103));

    // The label's scale applies to the pixel offset too: (5, 10) moves the anchor by (10, 20) to
    // (110, 120), from which the doubled 40 by 20 icon hangs.
    label->setScale(2);
    label->setPixelOffset({5, 10});
    EXPECT_THAT(boxOfColor(snapshot(), kRed), IsBox(90, 100, 130, 120));
}

TEST_F(PointLabels, HeightIsScaledAndCapped) {
    const auto label = add("p", {.at = {200, 150}});
    label->setHeight(3);
    label->setTerrainHeight(5);
    // Scale multiplies the label's own height but not the terrain's: 3 * 2 + 5 = 11. The upper
    // limit is applied to the sum, so a limit of 10 gives 10.
    label->updateScreenPosition({.scale = 2, .upper = 100});
    EXPECT_EQ(label->getWorldPosition().z, 11);
    label->updateScreenPosition({.scale = 2, .upper = 10});
    EXPECT_EQ(label->getWorldPosition().z, 10);
}

// Both icons are 80 by 16, and the tilt draws the far one 70 wide and the near one 90. The claimed
// box is larger than the drawn one but keeps the same middle, (200, 225).
TEST_F(PointLabels, NearOnesGrowInATiltedView) {
    lookAt(kCity, kCameraHeight, 60);
    const auto far = add("p", {.at = {200, 75}, .icon = {80, 16}});
    const auto near = add("p", {.at = {200, 225}, .icon = {80, 16}});
    draw();
    EXPECT_THAT(drawnBox(*far->getIcon()), IsBox(165, 68, 235, 82));
    EXPECT_THAT(drawnBox(*near->getIcon()), IsBox(155, 216, 245, 234));
    EXPECT_THAT(claimedBox(*near->getIcon()), IsBox(140, 213, 260, 237));
}

TEST_F(PointLabels, EachLayoutPlacesTheBlockAndAlignsItsLines) {
    using enum LayoutType;
    // The icon covers 194 to 224 across and 130 to 150 down. Left ends the 50 wide block at 194,
    // so it starts at 144; Top ends the 42 high block at 130, so it starts at 88. Center, Left and
    // Right centre the block on the anchor's height, 150 - 21 = 129, not on the icon's middle. The
    // indent is that of the 30 wide second line: 10 when centred, 20 when flush right, 0 when
    // flush left.
    const struct {
        LayoutType layout;
        int left, top, indent;
    } cases[] = {{Center, 175, 129, 10},
                 {Top, 175, 88, 10},
                 {Bottom, 175, 150, 10},
                 {Left, 144, 129, 20},
                 {Right, 224, 129, 0}};
    auto look = makeLook({.icon = {30, 20}, .origin = {0.2f, 1.0f}});
    // A line's factor spaces it from the next one, so the last factor has no effect: 20 * 1.2 + 18
    // = 42, whatever the 3.0 says.
    look.textLines = {{solidImage(50, 20, kBlue), 1.2f}, {solidImage(30, 18, kGreen), 3.0f}};
    look.layouts = {Bottom};
    const auto label = add("p", {.at = {200, 150}}, look);
    EXPECT_EQ(label->getText()->getSize(), base::toolkit::SizeU(50, 42));

    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        label->getText()->setLayout(c.layout);
        EXPECT_THAT(boxOfColor(snapshot(), kBlue), IsBox(c.left, c.top, c.left + 50, c.top + 20));
        EXPECT_THAT(boxOfColor(gl().picture(), kGreen),
                    IsBox(c.left + c.indent, c.top + 24, c.left + c.indent + 30, c.top + 42));
    }

    // A look without layouts leaves the text no place to stand, so rebinding it must take the text
    // off the screen.
    look.layouts.clear();
    label->bindStyleResult(look, {});
    EXPECT_EQ(snapshot().count(kBlue), 0);
}

// The first line is 40 high but advances by 40 * 0.25 = 10, so the second starts at 4 + 10 = 14.
// Unclipped, the blue would run on to 44, below the block's end at 24.
TEST_F(PointLabels, TightLinesStayInsideTheirBlock) {
    auto look = makeLook({.text = {10, 10}});
    look.textLines = {{solidImage(10, 40, kBlue), 0.25f}, {solidImage(10, 10, kGreen)}};
    const auto atlas = solidImage(64, 64, kBlack);
    add("p", {}, look)->getText()->draw(atlas.get(), {4, 4});
    EXPECT_THAT(boxOfColor(test::Picture(atlas), kBlue), IsBox(4, 4, 14, 14));
    EXPECT_THAT(boxOfColor(test::Picture(atlas), kGreen), IsBox(4, 14, 14, 24));
}

TEST_F(PointLabels, BadgesSitOnTheIconInTheirOrder) {
    auto look = makeLook({.icon = {32, 32}});
    // A badge's middle sits at a fraction of the icon, here the top right corner (116, 84). The
    // blue badge has the lower order and is 4 pixels larger, so it shows as a rim around the
    // green. The white one repeats the name "top"; had it been kept, its order and size would have
    // hidden the green.
    look.badges = {{solidImage(10, 10, kGreen), {1, 0}, 2, "top"},
                   {solidImage(14, 14, kBlue), {1, 0}, 1, "below"},
                   {solidImage(30, 30, kWhite), {1, 0}, 3, "top"},
                   {nullptr, {0, 0}, 0, "blank"}};
    const auto label = add("p", {.at = {100, 100}}, look);
    IIcon& icon = *label->getIcon();
    EXPECT_EQ(icon.getCount(), 3u);
    EXPECT_THAT(boxOfColor(snapshot(), kGreen), IsBox(111, 79, 121, 89));
    EXPECT_THAT(boxOfColor(gl().picture(), kBlue), IsBox(109, 77, 123, 91));

    icon.removeBadge("top");
    // Removing an unknown name and adding a badge without an image must both pass without
    // disturbing the others.
    icon.removeBadge("unknown");
    icon.addBadge(LabelFactory::CreateBadge({nullptr, {}, 0, "blank"}));
    // Here the place is given in pixels from the anchor to the badge's corner. Under the scale of
    // 2 set below, 16 to 26 becomes 32 to 52, hence 132 to 152.
    icon.addBadge(LabelFactory::CreateBadge({solidImage(10, 10, kWhite), {16, 16}, 0, "corner"}));
    icon.getTransform()->setData(
        {.info = {TransformType::S}, .translation = {}, .scale = {2, 2}, .rotation = {}});
    EXPECT_THAT(boxOfColor(snapshot(), kWhite), IsBox(132, 132, 152, 152));
    EXPECT_EQ(gl().picture().count(kGreen), 0);

    // The position is set again after reset(). The green badge then returns at its unscaled place,
    // so the scale set above must not outlive the reset, while the icon reference taken earlier
    // must.
    label->reset();
    label->setPosition(ground({100, 100}));
    label->bindStyleResult(look, {});
    EXPECT_THAT(boxOfColor(snapshot(), kGreen), IsBox(111, 79, 121, 89));
    EXPECT_EQ(icon.getChunk()->getLabel(), label.get());
}

TEST_F(PointLabels, TransformsRotateThenScaleThenTranslate) {
    using enum TransformType;
    using enum OrientationMethod;
    // The corner starts at (1, 0) from the anchor. For SR at 90 degrees it turns to (0, 1) and is
    // then scaled by (2, 3) to (0, 3); scaling first would give (0, 2). Parts that the type leaves
    // out are ignored, as the rotation is in ST. With the camera turned by 60, FollowCamera makes
    // 120 into 180 and points the corner left, while Upright turns such a result round again.
    const struct {
        TransformInfo info;
        double rotation;
        math::Vector2f expected;
    } cases[] = {
        {{None, FollowCamera}, 90, {11, 10}}, {{S, FollowCamera}, 90, {12, 10}},
        {{SR, Plain}, 90, {10, 13}},          {{SRT, Plain}, 90, {110, 13}},
        {{ST, Upright}, 90, {112, 10}},       {{R, Plain}, 90, {10, 11}},
        {{RT, Plain}, 90, {110, 11}},         {{T, Plain}, 90, {111, 10}},
        {{R, FollowCamera}, 120, {9, 10}},    {{R, Upright}, 120, {11, 10}},
        {{R, Upright}, -60, {11, 10}},
    };
    lookAt(kCity, kCameraHeight, 0, 60);
    PointTransform transform(view());
    for (const auto& c : cases) {
        transform.setData({c.info, {100, 0}, {2, 3}, turnBy(c.rotation)});
        LabelQuad quad;
        quad[2].position = {11, 10};
        transform.apply(&quad, {10, 10});
        EXPECT_THAT(quad[2].position, IsNear(c.expected, 1e-4)) << &c - cases;
    }
}

TEST_F(PointLabels, ADecalTurnsLikeASpriteButLiesOnTheMap) {
    using enum OrientationMethod;
    const struct {
        TransformInfo info;
        double cameraTurn;
        base::toolkit::PointI green;
    } cases[] = {{{TransformType::None, Plain}, 90, {210, 150}},
                 {{TransformType::R, FollowCamera}, 0, {200, 160}},
                 {{TransformType::R, FollowCamera}, 90, {190, 150}},
                 {{TransformType::R, Upright}, 90, {210, 150}}};
    // At 90 degrees the green half lies below the middle; a camera turn of 90 makes that 180, so
    // green moves to the left, unless Upright turns it back.
    const auto label = addTwoTone({200, 150});
    for (const auto& c : cases) {
        lookAt(kCity, kCameraHeight, 0, c.cameraTurn);
        label->getIcon()->getTransform()->setData({c.info, {}, {1, 1}, turnBy(90)});
        for (const bool decal : {false, true}) {
            label->getIcon()->setDecal(decal);
            EXPECT_THAT(snapshot().at(c.green.x, c.green.y), IsColor(kGreen))
                << &c - cases << decal;
            // Allows a few pixels of difference at the edges; the sprite and the decal must both
            // cover about 40 * 20 = 800.
            EXPECT_NEAR(gl().picture().count(kBlack), 400 * 300 - 800, 10);
        }
    }

    // The decal flag is still set from the loop's last pass. A tilt of 60 degrees shortens what
    // lies on the ground by cos 60 = 0.5, so the square green half appears half as high as it is
    // wide.
    label->getIcon()->getTransform()->setData({});
    lookAt(kCity, kCameraHeight, 60);
    const math::Box2f half = boxOfColor(snapshot(), kGreen);
    EXPECT_NEAR(half.max.y - half.min.y, (half.max.x - half.min.x) / 2, 1.5);
}

TEST_F(PointLabels, OnlyDimmedLabelsTakeTheDimColour) {
    LabelData data;
    data.dimmed = true;
    add("p", {.at = {100, 100}, .text = {40, 10}})->setData(data);
    add("p", {.at = {200, 100}});
    // The alpha of 0.5 is the share of the dim colour: red becomes half red and half green, and
    // the blue text half blue and half green.
    view().setEffectParameter(graphics::effect::ViewEffectParameterType::DimmedColor,
                              {0, 1, 0, 0.5f});
    EXPECT_THAT(snapshot().at(100, 100), IsColor(0x808000FF));
    EXPECT_THAT(gl().picture().at(100, 115), IsColor(0x008080FF));
    EXPECT_THAT(gl().picture().at(200, 100), IsColor(kRed));
}

TEST(PointLabelSharpness, StripesOfOnePixelSurviveAnyPosition) {
    for (const int texelsPerPixel : {1, 2}) {
        test::LabelStage stage({.width = 200, .height = 100, .screenScale = 2.0f / texelsPerPixel});
        stage.addPolicy({.name = "p"});
        auto look =
            stage.makeLook({.icon = {31 * texelsPerPixel, 9 * texelsPerPixel}, .text = {1, 1}});
        // Even columns turn green, which leaves 16 green and 15 red stripes, each one screen pixel
        // wide at either density.
        for (int x = 0; x < 31; x += 2) {
            look.iconImage->fillColor(image::Color(kGreen),
                                      {x * texelsPerPixel, 0, texelsPerPixel, 100});
        }
        look.textLines = {{look.iconImage}};
        const auto label = stage.add("p", {}, look);
        // The icon and the text show the same image, hence the factor 2. The counts are exact, so
        // at fractional positions too the quads must land on whole pixels; a blended stripe would
        // match neither colour.
        for (const double fraction : {0.0, 0.3, 0.5, 0.8}) {
            label->setPosition(stage.ground({100 + fraction, 50 - fraction}));
            const test::Picture picture = stage.snapshot();
            EXPECT_EQ(picture.count(kGreen), 2 * 16 * 9) << texelsPerPixel << ", " << fraction;
            EXPECT_EQ(picture.count(kRed), 2 * 15 * 9);
        }
    }
}

TEST(PointLabelSharpness, TransparentPixelsLeaveNoFringe) {
    test::LabelStage stage({.width = 64, .height = 64, .screenScale = 1.0f});
    stage.addPolicy({.name = "p"});
    // The clear texels are white beneath their zero alpha. If filtering mixed that white into the
    // edge of the opaque black square, grey pixels would show on the black background.
    auto look = stage.makeLook({.iconColor = 0xFFFFFF00});
    look.iconImage->fillColor(image::Color(kBlack), {5, 5, 10, 10});
    stage.add("p", {.at = {32, 32}}, look);
    EXPECT_EQ(stage.snapshot().count(kBlack), 64 * 64);
}

TEST_F(PointLabels, ATextsPainterPaintsTheLinesAndLayoutThatItHadWhenItWasMade) {
    // The atlas paints a text's lines on a thread of its own, later: by then the text may have
    // other lines, or stand elsewhere.
    PointText text(view(), {});
    text.addImage(solidImage(30, 10, 0xFF0000FFu), 1.0f);
    text.addImage(solidImage(10, 10, 0x00FF00FFu), 1.0f);
    text.setLayout(LayoutType::Left);
    const auto paintedBy = [&](const auto& paint) {
        const auto atlas = solidImage(40, 30, 0u);
        paint(atlas.get(), base::toolkit::PointI(2, 3));
        return test::Picture(atlas);
    };
    const test::Picture drawn =
        paintedBy([&](auto* atlas, const auto& at) { text.draw(atlas, at); });
    // The painter is made before the changes below, so it must keep its own record of the two
    // lines and of the Left layout.
    const auto painter = text.makePainter();

    text.setLayout(LayoutType::Right);
    text.addImage(solidImage(20, 5, 0x0000FFFFu), 1.0f);
    // Makes sure that the changes do alter what the text draws; otherwise the comparison after it
    // would pass for a painter that follows the text.
    ASSERT_GT(drawn.countDifferences(
                  paintedBy([&](auto* atlas, const auto& at) { text.draw(atlas, at); })),
              0);
    EXPECT_EQ(paintedBy(painter).countDifferences(drawn), 0);
    EXPECT_EQ(drawn.count(0x00FF00FFu), 100) << "the short line stands flush right";
}

}  // namespace
}  // namespace orvex::geometry::label
