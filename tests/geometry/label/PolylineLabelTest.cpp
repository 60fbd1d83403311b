/*
 * Lays a three-glyph name along lines given in screen pixels and checks where the glyphs land,
 * which way up they read, and when the name hides. addName() builds the name's images and glyph
 * data and puts the label on the ground under the current camera, so a test that then moves the
 * camera sees the same ground line from elsewhere. Point labels of lower or higher score act as
 * rivals: whether they show tells which room the name claims. Colours tell the glyphs apart, and
 * their white corners reveal a turn or a mirroring.
 */
#include "LabelTest.h"
#include "geometry/label/polyline/PolylineLabel.h"
#include "support/image/Texels.h"
#include "support/math/Matchers.h"

namespace orvex::geometry::label {
namespace {

using style::TransitionType;
using test::boxOfColor;
using test::drawnBox;
using test::IsColor;
using test::IsNear;
using test::isShown;
using Line = std::vector<math::Vector2d>;

class RoadNames : public LabelTest {
protected:
    // The tests that tap on a name need the policy to be clickable.
    RoadNames() {
        addPolicy(
            {.name = "p", .competitionType = policy::CompetitionType::Same, .clickable = true});
    }

    /// Three glyphs of 20 x 20, red, green and blue, each with a white top left corner.
    std::shared_ptr<PolylineLabel> addName(const Line& onScreen, float bearing = 0) {
        PolylineLabelStyleResult look;
        // The same glyphs are laid out twice, as a row for names that read across and as a column
        // for names that read down.
        look.image = test::solidImage(60, 20, 0);
        look.vImage = test::solidImage(20, 60, 0);
        int start = 0;
        for (const std::uint32_t color : {kRed, kGreen, kBlue}) {
            look.image->fillColor(image::Color(color), {start, 0, 20, 20});
            look.image->fillColor(image::Color(kWhite), {start, 0, 8, 8});
            look.vImage->fillColor(image::Color(color), {0, start, 20, 20});
            look.vImage->fillColor(image::Color(kWhite), {0, start, 8, 8});
            // Each glyph has a half size of 10 and its middle at start + 10, so the middles are at
            // 10, 30 and 50 along the strip. A bearing lies along the direction of reading: x in
            // the row, y in the column.
            look.hChunks.push_back({{10, 10}, {start + 10.0f, 10}, 10, {bearing, 0}});
            look.vChunks.push_back({{10, 10}, {10, start + 10.0f}, 10, {0, bearing}});
            start += 20;
        }
        look.bearings = {3 * bearing, 3 * bearing};
        look.iconTransition =
            manager().getIconTransition({TransitionType::Fade, TransitionType::Fade});

        std::vector<math::Vector4d> points;
        for (const math::Vector2d& point : onScreen) {
            // Converts with the camera of this moment, so the camera must be set before the name
            // is added for the pixel positions to hold.
            points.emplace_back(ground(point).x, ground(point).y, 0, 0);
        }
        LabelData data;
        data.id = "road";
        const auto label = std::make_shared<PolylineLabel>(view());
        label->makeLine(points);
        label->setData(data);
        label->bindStyleResult(look);
        // Replaces whatever the policy held, rivals included. Tests therefore add their rivals
        // after the name.
        labels("p") = {label};
        return label;
    }

    /// The name reads from `first` to `last`, and its glyphs are neither mirrored nor turned.
    void expectUpright(base::toolkit::PointI first, base::toolkit::PointI last) {
        const test::Picture picture = snapshot();
        // A glyph reaches 10 pixels from its middle and its white corner covers -10 to -2 both
        // ways. So +4 meets the glyph's own colour and -6 the middle of the corner, which a turned
        // or mirrored glyph would have elsewhere.
        EXPECT_THAT(picture.at(first.x + 4, first.y + 4), IsColor(kRed));
        EXPECT_THAT(picture.at(last.x + 4, last.y + 4), IsColor(kBlue));
        EXPECT_THAT(picture.at(first.x - 6, first.y - 6), IsColor(kWhite));
    }
};

TEST_F(RoadNames, ReadFromTheLeftOrTheTopWhicheverWayTheLineRuns) {
    // Each line's middle is (200, 150), and the outer glyphs stand 20 pixels to either side of it.
    // Turning the camera by 180 degrees reverses the line on the screen, yet the same places must
    // hold the same glyphs.
    const struct {
        Line line;
        base::toolkit::PointI first, last;
    } cases[] = {{{{100, 150}, {300, 150}}, {180, 150}, {220, 150}},
                 {{{300, 150}, {100, 150}}, {180, 150}, {220, 150}},
                 {{{200, 50}, {200, 250}}, {200, 130}, {200, 170}},
                 {{{200, 250}, {200, 50}}, {200, 130}, {200, 170}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        lookAt(kCity, kCameraHeight);
        addName(c.line);
        expectUpright(c.first, c.last);
        lookAt(kCity, kCameraHeight, 0, 180);
        expectUpright(c.first, c.last);
    }
    EXPECT_FALSE(frame()) << "names appear without a fade";
}

TEST_F(RoadNames, HalfClearGlyphsAreBlendedOnceByTheirAlpha) {
    const auto label = addName({{100, 150}, {300, 150}});
    const auto strip = test::solidImage(60, 20, 0xFF000080u);
    strip->fillColor(image::Color(0x00FF0040u), {20, 0, 20, 20});
    label->getIcon()->setImage(strip);
    const test::Picture picture = snapshot();
    // Over black, red with alpha 0x80 gives 0x80. Applying the alpha twice would give about 0x40,
    // and for the green 0x10 instead of 0x40.
    EXPECT_THAT(picture.at(180, 150), IsColor(0x800000FF));
    EXPECT_THAT(picture.at(200, 150), IsColor(0x004000FF));
    EXPECT_THAT(picture.at(165, 150), IsColor(kBlack));
}

TEST_F(RoadNames, BearingsCloseTheGlyphsUpEitherWay) {
    for (const Line& line : {Line{{100, 150}, {300, 150}}, Line{{300, 150}, {100, 150}}}) {
        const auto label = addName(line, 4);
        draw();
        // Each glyph advances by 20 - 4 = 16, so the name is 48 long and runs from 176 to 224
        // about the middle. The first glyph's image begins its bearing of 4 earlier, at 172.
        EXPECT_THAT(drawnBox(*label->getIcon()), IsBox(172, 140, 224, 160));
    }
}

TEST_F(RoadNames, KeepTheirSizeOnTheScreenAsTheCameraZoomsAndTurns) {
    const auto label = addName({{50, 150}, {350, 150}});
    for (const double height : {1.0, 1.5, 0.8, 1.0}) {
        SCOPED_TRACE(height);
        lookAt(kCity, kCameraHeight * height);
        draw();
        EXPECT_THAT(drawnBox(*label->getIcon()), IsBox(170, 140, 230, 160));
    }
    lookAt(kCity, kCameraHeight, 0, 180);
    expectUpright({180, 150}, {220, 150});
    lookAt(kCity, kCameraHeight);
    expectUpright({180, 150}, {220, 150});
}

TEST_F(RoadNames, FollowABendAndLeaveItsInsideFree) {
    // The line is 100 + 90 = 190 long, so its middle is 95 along, at (195, 100). The last glyph is
    // 115 along, 15 past the bend, at (200, 115).
    const auto label = addName({{100, 100}, {200, 100}, {200, 190}});
    // This icon lies inside the box around the whole name but touches none of the glyphs' boxes.
    // With its lower score it shows only if the name claims room glyph by glyph.
    const auto inTheBend = add("p", {.at = {178, 122}, .score = -1, .icon = {8, 8}});
    const test::Picture picture = snapshot();
    EXPECT_THAT(boxOfColor(picture, kGreen), IsBox(185, 90, 205, 110));
    EXPECT_THAT(boxOfColor(picture, kBlue), IsBox(190, 105, 210, 125));
    EXPECT_THAT(picture.at(207, 108), IsColor(kWhite)) << "turned with its segment";
    EXPECT_TRUE(isShown(inTheBend));
    EXPECT_EQ(tap({200, 120}), "road");
    EXPECT_THAT(label->getPosition(), IsNear(ground({195, 100}), 1e-3));
}

TEST_F(RoadNames, ABendAtTheirStartDoesNotTurnThemUpsideDown) {
    // The first segment runs slightly to the left and holds only the red glyph. Judged by that
    // glyph, the name would be turned round; the other two, on the level segment, read to the
    // right and stay upright.
    addName({{104, 60}, {100, 150}, {220, 150}});
    const test::Picture picture = snapshot();
    EXPECT_THAT(picture.at(139, 154), IsColor(kBlue));
    EXPECT_THAT(picture.at(129, 144), IsColor(kWhite));
}

TEST_F(RoadNames, HideOnAShortLineAndClaimNoRoomThere) {
    // The line is 61 pixels long and the name 60. Raising the camera by 4 percent shortens the
    // line to about 58.7, and the name no longer fits.
    const auto label = addName({{169.5, 150}, {230.5, 150}});
    const auto rival = add("p", {.at = {200, 150}, .score = -1, .icon = {4, 4}});
    draw();
    EXPECT_TRUE(isShown(label));
    EXPECT_FALSE(isShown(rival));

    lookAt(kCity, kCameraHeight * 1.04);
    // The 16 pixels are the 4 by 4 rival, which shows once the hidden name gives up its claim.
    EXPECT_EQ(snapshot().count(kBlack), 400 * 300 - 16);
    EXPECT_TRUE(isShown(rival));
    EXPECT_EQ(tap({220, 150}), "");

    // Lines with no point, one point, or two equal points have no length to lay glyphs on. They
    // must draw nothing, even when the label is given a position in view.
    for (const Line& line : {Line{}, Line{{200, 150}}, Line{{200, 150}, {200, 150}}}) {
        addName(line)->setPosition(kCity);
        EXPECT_EQ(snapshot().count(kBlack), 400 * 300);
    }
}

TEST_F(RoadNames, KeepTheirPlaceOnStraightLinesGentleCurvesAndRightAngles) {
    using Middles = std::vector<math::Vector2f>;
    const struct {
        Line line;
        Middles middles;
    } cases[] = {{{{100, 150}, {300, 150}}, {{180, 150}, {200, 150}, {220, 150}}},
                 // Bent by 37 degrees: the last glyph is 20 pixels along (0.8, 0.6).
                 {{{100, 150}, {200, 150}, {280, 210}}, {{180, 150}, {200, 150}, {216, 162}}},
                 {{{100, 100}, {200, 100}, {200, 190}}, {{175, 100}, {195, 100}, {200, 115}}},
                 // A column down a line that bends by less than 5 degrees at its middle glyph.
                 {{{200, 50}, {204, 150}, {200, 250}},
                  {{203.2006f, 130.016f}, {204, 150}, {203.2006f, 169.984f}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const auto label = addName(c.line);
        draw();
        // Must hold before the bound is read, since a hidden name claims no room. The cast below
        // is unchecked and relies on the icon's bound being a PolylineBound with one part for each
        // glyph.
        ASSERT_TRUE(isShown(label));
        const auto& glyphs = static_cast<const physics::bound::PolylineBound&>(
                                 label->getIcon()->getChunk()->getLabelBound().getBound())
                                 .parts;
        ASSERT_EQ(glyphs.size(), c.middles.size());
        for (std::size_t glyph = 0; glyph < glyphs.size(); ++glyph) {
            // Compares middles, so the test does not depend on how large the claimed boxes are.
            const math::Vector2f middle = (glyphs[glyph].min + glyphs[glyph].max) * 0.5f;
            EXPECT_THAT(middle, IsNear(c.middles[glyph], 0.01)) << glyph;
        }
    }
}

TEST_F(RoadNames, HideWhereTheLineTurnsAGlyphUpsideDownAndClaimNoRoomThere) {
    // Round three sides of a square: the last glyph would face the first.
    for (const double heading : {0.0, 180.0}) {
        SCOPED_TRACE(heading);
        lookAt(kCity, kCameraHeight);
        // The line is 140 long, so the glyphs stand at 50, 70 and 90: at (200, 170) heading right,
        // on the short side, and at (200, 150) heading left. Whichever way the name is read, one
        // end is upside down, so it hides at both headings.
        const auto label = addName({{150, 170}, {210, 170}, {210, 150}, {150, 150}});
        const auto inside = add("p", {.at = {200, 160}, .score = -1, .icon = {4, 4}});
        lookAt(kCity, kCameraHeight, 0, heading);
        EXPECT_EQ(snapshot().count(kBlack), 400 * 300 - 16);
        EXPECT_FALSE(isShown(label));
        EXPECT_TRUE(isShown(inside));
        EXPECT_EQ(tap({210, 160}), "");
    }
}

TEST_F(RoadNames, HideWhereTheLineTurnsBackUnderTheirFirstOrLastGlyphAlone) {
    // Each line doubles back by almost a half turn: after the first glyph, or before the last.
    const Line lines[] = {{{150, 150}, {180, 150}, {130, 152}},
                          {{150, 150}, {200, 150}, {170, 152}}};
    for (const double heading : {0.0, 180.0}) {
        for (const Line& line : lines) {
            SCOPED_TRACE(testing::Message() << heading << " " << &line - lines);
            lookAt(kCity, kCameraHeight);
            const auto label = addName(line);
            lookAt(kCity, kCameraHeight, 0, heading);
            draw();
            EXPECT_FALSE(isShown(label));
        }
    }
}

TEST_F(RoadNames, AreJudgedUpsideDownAsTheTiltedScreenShowsThem) {
    // Up to the right at 20 degrees, then back up to the left at 160; the last glyph lies past the
    // bend, and on the screen faces some 115 degrees from the way the name is read. On the ground,
    // which the tilt foreshortens, it is less than a right angle.
    lookAt(kCity, kCameraHeight, 70);
    // On the screen the line turns by 140 degrees at the bend. Undoing the tilt divides the rise
    // by cos 70, about 0.34, which makes the slope some 47 degrees and the turn about 86.
    const math::Vector2d bend(200, 200);
    const math::Vector2d right(std::cos(math::PI / 9), -std::sin(math::PI / 9));
    const math::Vector2d left(-right.x, right.y);
    const auto label = addName({bend - right * 60, bend, bend + left * 30});
    draw();
    EXPECT_FALSE(isShown(label));

    // The longer first segment moves the name's middle back, so that the glyphs fit before the
    // bend and the name shows.
    const auto beforeTheBend = addName({bend - right * 80, bend, bend + left * 30});
    draw();
    EXPECT_TRUE(isShown(beforeTheBend));
}

TEST_F(RoadNames, StandUpInATiltedViewOnlyWhereTheyRunLevel) {
    addName({{300, 150}, {100, 150}});
    lookAt(kCity, kCameraHeight, 60);
    // On a level line the glyphs face the viewer and stay square, though at this tilt they are
    // drawn closer together than 20 pixels.
    math::Box2f glyph = boxOfColor(snapshot(), kGreen);
    EXPECT_NEAR(glyph.max.y - glyph.min.y, glyph.max.x - glyph.min.x, 1);
    expectUpright({183, 150}, {217, 150});

    // With the camera turned by 15 degrees the line no longer runs level, so the glyphs lie on the
    // ground and the tilt flattens them.
    lookAt(kCity, kCameraHeight, 60, 15);
    glyph = boxOfColor(snapshot(), kGreen);
    EXPECT_LT(glyph.max.y - glyph.min.y, 0.7 * (glyph.max.x - glyph.min.x));
}

TEST_F(RoadNames, FadeOutWhenPushedAside) {
    addName({{100, 150}, {300, 150}});
    draw();
    // The rival covers the red glyph, yet the blue one is sampled: losing room under one glyph
    // must fade the whole name. After 199 of the clock's units, about half of the blue is left.
    add("p", {.at = {180, 150}, .score = 1});
    EXPECT_THAT(snapshot(199).at(224, 154), IsColor(0x00007FFF));
    settle();
    // The rival was added last, so this removes it, and the name comes back in full.
    labels("p").pop_back();
    EXPECT_THAT(snapshot().at(224, 154), IsColor(kBlue));
}

}  // namespace
}  // namespace orvex::geometry::label
