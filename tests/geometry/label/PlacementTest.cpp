/*
 * Draws small scenes of labels and checks which of them win their place, where their texts land,
 * how they fade and what a tap picks. A test adds policies and labels to the stage, draws a frame,
 * and then reads the labels' shown state, the picture or a tap's answer. Placement happens in the
 * frame, so a change to a policy or a label list shows up only after the next draw. Unless a test
 * says otherwise, a label has a red icon of 20 x 20 centred on its position and a blue text.
 */
#include <algorithm>
#include <iterator>
#include <random>

#include "LabelTest.h"
#include "geometry/label/LabelFactory.h"
#include "scene/LabelsContainerBase.h"

namespace orvex::geometry::label {
namespace {

using policy::CompetitionType;
using policy::CompetitionUnit;
using style::LayoutType;
using style::TransitionType;
using test::boxOfColor;
using test::drawnBox;
using test::isShown;

using Placement = LabelTest;

// The red icon spans 90 to 110 both ways and the green one 100 to 120 by 95 to 115, so they
// overlap and only the higher score can stay.
TEST_F(Placement, TheHigherScoreWinsAndEqualsKeepTheirOrder) {
    addPolicy({.name = "p", .competitionType = CompetitionType::Same});
    const auto low = add("p", {.at = {100, 100}, .score = 1});
    const auto high = add("p", {.at = {110, 105}, .score = 2, .iconColor = kGreen});
    Labels equals;
    for (int i = 0; i < 40; ++i) {
        // With one spot and one score for all forty, only the order of adding can decide: exactly
        // one is shown, and it must be the first.
        equals.push_back(add("p", {.at = {300, 200}, .iconColor = kBlue}));
    }

    const test::Picture picture = snapshot();
    EXPECT_THAT(boxOfColor(picture, kGreen), IsBox(100, 95, 120, 115));
    EXPECT_EQ(picture.count(kRed), 0);
    EXPECT_TRUE(isShown(equals.front()));
    EXPECT_EQ(std::ranges::count_if(equals, isShown), 1);
}

TEST_F(Placement, EachRuleCompetesWithWhomItSays) {
    using enum CompetitionType;
    // The flags say against whom a label of p loses: a policy placed earlier, its own policy, or,
    // for the label of the later policy, p itself.
    const struct {
        CompetitionType type;
        bool upper, same, lower;
    } cases[] = {
        {None, false, false, false},    {All, true, true, true},
        {Upper, true, false, false},    {UpperLower, true, false, true},
        {UpperSame, true, true, false}, {Same, false, true, false},
        {SameLower, false, true, true}, {Lower, false, false, true},
    };
    // The neighbours are willing to compete in every case, so the outcome turns on p's rule alone:
    // with None for p, all three watched labels stay.
    addPolicy({.name = "before", .competitionType = Lower, .zOrder = 3});
    addPolicy({.name = "after", .competitionType = Upper, .zOrder = 1});
    // Three spots 100 pixels apart keep the contests separate: x = 50 sets p against the earlier
    // policy, 150 against itself, where score 1 goes first, and 250 against the later one.
    add("before", {.at = {50, 50}});
    const auto underEarlier = add("p", {.at = {50, 50}});
    add("p", {.at = {150, 50}, .score = 1});
    const auto underOwn = add("p", {.at = {150, 50}});
    add("p", {.at = {250, 50}});
    const auto later = add("after", {.at = {250, 50}});

    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Each round gives p another rule while its labels stay as they were added.
        addPolicy({.name = "p", .competitionType = c.type, .zOrder = 2});
        draw();
        EXPECT_EQ(isShown(underEarlier), !c.upper);
        EXPECT_EQ(isShown(underOwn), !c.same);
        EXPECT_EQ(isShown(later), !c.lower);
    }
}

TEST_F(Placement, ZOrderDecidesWhoComesFirstAndEqualOnesMerge) {
    addPolicy({.name = "a", .competitionType = CompetitionType::SameLower, .zOrder = 2});
    Policy& b = addPolicy({.name = "b", .competitionType = CompetitionType::Upper, .zOrder = 1});
    const auto inA = add("a", {.at = {50, 50}, .score = 1});
    const auto inB = add("b", {.at = {50, 50}, .score = 2, .iconColor = kGreen});
    // Moves b to another z-order, has the policies sorted anew and tells who is shown after one
    // frame.
    const auto shownAt = [&](int zOrder) {
        b.setZOrder(zOrder);
        manager().needSortingPolicy();
        draw();
        return std::pair(isShown(inA), isShown(inB));
    };
    // a comes first at 2 against 1, and its label hides the one of b.
    EXPECT_EQ(shownAt(1), std::pair(true, false));
    // At equal z-orders the labels share one list sorted by score, so b's 2 goes before a's 1.
    EXPECT_EQ(shownAt(2), std::pair(false, true)) << "one list, by the rules of a";
    // Now b is placed first and competes only upward, where nobody is; a competes with its own and
    // those after it. Neither yields, and both are drawn.
    EXPECT_EQ(shownAt(3), std::pair(true, true));
    EXPECT_THAT(gl().picture().at(50, 50), test::IsColor(kGreen)) << "the first is on top";
}

TEST_F(Placement, ThePositionSorterGoesUpRowByRowFromTheLeft) {
    addPolicy({.name = "p",
               .competitionType = CompetitionType::Same,
               .sortType = policy::SortType::ShortestDistanceFromLeftBottom});
    // Positions 100.2 and 100.9 share row 100, so x = 50 goes before x = 55. In the other pair
    // 101.1 is row 101, further down, and goes first although it lies to the right. The scores of
    // 9 would turn both results round if they counted.
    add("p", {.at = {55, 100.9}, .score = 9});
    const auto left = add("p", {.at = {50, 100.2}});
    add("p", {.at = {200, 100.9}, .score = 9});
    const auto lower = add("p", {.at = {205, 101.1}});
    draw();
    EXPECT_TRUE(isShown(left) && isShown(lower));
    EXPECT_EQ(std::ranges::count_if(labels("p"), isShown), 2);
}

TEST_F(Placement, NoTwoPlacedCompetitorsOverlap) {
    using enum LayoutType;
    addPolicy({.name = "a", .competitionType = CompetitionType::All, .zOrder = 2});
    addPolicy({.name = "b",
               .competitionType = CompetitionType::All,
               .competitionUnit = CompetitionUnit::IconFirst,
               .zOrder = 1});
    std::mt19937 random(7);
    const auto upTo = [&random](unsigned limit) { return random() % limit; };
    for (int i = 0; i < 600; ++i) {
        // Every eighth label goes to a, 75 of the 600. Positions run from -50 to 449 and from -50
        // to 349, so some labels cross or miss the screen's edge.
        add(i % 8 ? "b" : "a", {.at = math::Vector2d(upTo(500), upTo(400)) - 50,
                                .score = static_cast<int>(upTo(20)),
                                .icon = {4 + upTo(16), 4 + upTo(16)},
                                .text = {upTo(50), 8},
                                .layouts = {Bottom, Right, Left, Top}});
    }

    for (const double tilt : {0, 20, 45}) {
        lookAt(kCity, kCameraHeight, tilt, tilt * 2);
        draw();
        std::vector<std::pair<const ILabel*, math::Box2f>> boxes;
        for (const char* name : {"a", "b"}) {
            for (const auto& label : labels(name)) {
                if (isShown(label) && label->isInViewBound({0, 0}, {400, 300})) {
                    boxes.emplace_back(label.get(), drawnBox(*label->getIcon()));
                    // Under IconFirst a label can keep its icon without its text, so a hidden text
                    // has no box to compare.
                    if (label->getText()->getShow()) {
                        boxes.emplace_back(label.get(), drawnBox(*label->getText()));
                    }
                }
            }
        }
        // Guards against a pass with hardly anything placed.
        EXPECT_GT(boxes.size(), 50u);
        for (const auto& [owner, box] : boxes) {
            for (const auto& [otherOwner, other] : boxes) {
                // A label's own icon and text do not compete, and each box also meets itself in
                // this loop, so pairs of one owner are skipped.
                ASSERT_TRUE(owner == otherOwner || !box.intersect(other)) << tilt;
            }
        }
    }
}

/// Places a crowd of overlapping labels on the screen, with `hidden` labels off the screen after
/// each of them in the policy's list, and gives which of the crowd are shown and the picture.
std::pair<std::vector<bool>, test::Picture> placeCrowd(int hidden) {
    test::LabelStage stage({.width = 400, .height = 300});
    stage.addPolicy({.name = "p", .competitionType = CompetitionType::Same});
    // Every call starts from the same seed and the hidden labels draw no random numbers, so the
    // crowd is the same whatever `hidden` is.
    std::mt19937 random(3);
    const auto upTo = [&random](unsigned limit) { return random() % limit; };
    test::LabelStage::Labels crowd;
    for (int i = 0; i < 300; ++i) {
        crowd.push_back(stage.add("p", {.at = {1.0 * upTo(400), 1.0 * upTo(300)},
                                        .score = static_cast<int>(upTo(3)),
                                        .icon = {6 + upTo(14), 6 + upTo(14)}}));
        for (int j = 0; j < hidden; ++j) {
            // Far to the left of the 400 x 300 view and far below it.
            stage.add("p", {.at = {-2000.0 - 40 * j, 3000.0 + i}});
        }
    }
    test::Picture picture = stage.snapshot();
    std::vector<bool> shown;
    // The shown flags are copied out here because the stage ends with this function.
    std::ranges::transform(crowd, std::back_inserter(shown), isShown);
    return {std::move(shown), std::move(picture)};
}

TEST(PlacementOfMany, LabelsOffTheScreenChangeNothingOnIt) {
    // 1,500 labels in one policy are culled in a pass of their own before their candidates are
    // made; 300 are not.
    const auto [alone, alonePicture] = placeCrowd(0);
    const auto [among, amongPicture] = placeCrowd(4);
    // The two bounds make sure that the crowd really competes: some of the 300 are shown and some
    // give way.
    EXPECT_GT(std::ranges::count(alone, true), 40);
    EXPECT_LT(std::ranges::count(alone, true), 250);
    EXPECT_EQ(among, alone);
    EXPECT_EQ(amongPicture.countDifferences(alonePicture), 0);
}

TEST_F(Placement, ABlockedTextMovesOnAndLeavesOnlyAPlaceThatItHad) {
    addPolicy({.name = "p", .competitionType = CompetitionType::Same});
    // The icon spans 90 to 110 both ways. The text fits below it at 80 to 120 by 110 to 120, or to
    // its right at 110 to 150 by 95 to 105.
    const test::PlainLabel named{.at = {100, 100},
                                 .text = {40, 10},
                                 .layouts = {LayoutType::Bottom, LayoutType::Right},
                                 .transition = TransitionType::Fade};
    const auto label = add("p", named);
    settle();
    EXPECT_THAT(boxOfColor(gl().picture(), kBlue), IsBox(80, 110, 120, 120));

    // This icon spans 81 to 89 by 118 to 126: it cuts into the lower text place but misses the
    // icon. Its higher score puts it first, so the text has to move right.
    add("p", {.at = {85, 122}, .score = 1, .icon = {8, 8}, .iconColor = kGreen});
    EXPECT_THAT(boxOfColor(snapshot(), kBlue), IsBox(110, 95, 150, 105));
    // (110, 115) lies in the old place and clear of the green icon. 0xF5 is 245 of 255, the fade's
    // first step down from full blue.
    EXPECT_THAT(gl().picture().at(110, 115), test::IsColor(0x0000F5FF)) << "fading where it was";
    settle();
    EXPECT_THAT(gl().picture().at(110, 115), test::IsColor(kBlack));

    // The same look in a new label: its text goes straight to the right, and nothing fades below,
    // as it was never shown there.
    std::erase(labels("p"), label);
    add("p", named);
    EXPECT_THAT(snapshot().at(110, 115), test::IsColor(kBlack)) << "a newcomer was never there";
    EXPECT_THAT(gl().picture().at(130, 100), testing::Not(test::IsColor(kBlack)));
}

TEST_F(Placement, WithoutRoomForItsTextALabelGoesOrKeepsItsIconByTheUnit) {
    // The green icon spans 96 to 104 by 114 to 122, inside the text's place at 80 to 120 by 110 to
    // 120. The white one overlaps the red icon by ten rows, so it shows whether that icon still
    // holds its place.
    add("p", {.at = {100, 118}, .score = 2, .icon = {8, 8}, .iconColor = kGreen});
    const auto label = add("p", {.at = {100, 100}, .score = 1, .text = {40, 10}});
    const auto runnerUp = add("p", {.at = {100, 90}, .iconColor = kWhite});

    addPolicy({.name = "p", .competitionType = CompetitionType::Same});
    EXPECT_EQ(snapshot().count(kRed), 0);
    EXPECT_TRUE(isShown(runnerUp)) << "the icon's place was given back";

    addPolicy({.name = "p",
               .competitionType = CompetitionType::Same,
               .competitionUnit = CompetitionUnit::IconFirst});
    // All 20 x 20 pixels of the icon stay while the text is dropped, and the white label now
    // loses.
    EXPECT_EQ(snapshot().count(kRed), 400);
    EXPECT_EQ(gl().picture().count(kBlue), 0);
    EXPECT_FALSE(isShown(runnerUp));
}

TEST_F(Placement, ATextThatLosesToAnIconFadesOutAndEntersAgain) {
    Policy& policy = addPolicy({.name = "p",
                                .competitionType = CompetitionType::Same,
                                .competitionUnit = CompetitionUnit::IconFirst});
    const auto label = add(
        "p", {.at = {100, 100}, .score = 1, .text = {40, 10}, .transition = TransitionType::Fade});
    settle();
    // This label has the lower score, yet its icon takes the place from the other's text: under
    // IconFirst a text also gives way to icons that rank below it.
    add("p", {.at = {85, 122}, .icon = {8, 8}, .iconColor = kGreen});
    EXPECT_THAT(snapshot().at(110, 115), test::IsColor(0x0000F5FF));
    settle();
    EXPECT_THAT(gl().picture().at(110, 115), test::IsColor(kBlack));

    labels("p").pop_back();
    // With the rival gone the text enters again, at 0x66, which is 102 of 255 or 0.4 of full blue.
    EXPECT_THAT(snapshot(0).at(110, 115), test::IsColor(0x000066FF));

    policy.setVisibleText(false);
    EXPECT_THAT(snapshot().at(110, 115), test::IsColor(kBlack));
    // The label leaves while its text is hidden: only the icon plays an exit, at 0xF5 of red, and
    // the text must not flash up again.
    policy.removeLabel(label);
    labels("p").clear();
    EXPECT_THAT(snapshot().at(110, 115), test::IsColor(kBlack)) << "a hidden text has no exit";
    EXPECT_THAT(gl().picture().at(100, 100), test::IsColor(0xF50000FF));
}

TEST_F(Placement, LabelsJustOffTheScreenArePlacedToo) {
    addPolicy({.name = "p", .collectionType = policy::CollectionType::Internal});
    // Placement reaches 60 pixels past the edge. At -59 the icon ends at -49, wholly off the
    // screen, and is placed all the same; at -61 it is not.
    const auto near = add("p", {.at = {-59, 100}});
    const auto far = add("p", {.at = {-61, 100}});
    const auto beyondTheNewEdge = add("p", {.at = {900, 150}});
    draw();
    EXPECT_TRUE(isShown(near));
    EXPECT_FALSE(isShown(far) || isShown(beyondTheNewEdge));

    gl().resize(1200, 300);
    view().setViewport({0, 0, 1200, 300});
    // The ground point under a pixel depends on the viewport, so it is asked for again after the
    // resize.
    beyondTheNewEdge->setPosition(ground({900, 150}));
    draw();
    EXPECT_TRUE(isShown(beyondTheNewEdge));
}

TEST_F(Placement, EverythingAfterABackgroundPolicyIsBackground) {
    addPolicy({.name = "a", .zOrder = 3});
    addPolicy({.name = "b", .zOrder = 2, .background = true});
    addPolicy({.name = "c", .zOrder = 1});
    add("a", {.at = {50, 50}});
    // c is not marked as background itself; it becomes so by coming after b.
    add("c", {.at = {150, 50}, .iconColor = kGreen});
    draw();
    EXPECT_EQ(countBatches(), 1u);
    EXPECT_EQ(view().getCollectedRenderables("label_manager_bg").size(), 1u);

    // Leaves the foreground empty: its batches have to go, while the background is still drawn.
    manager().removePolicy("a");
    EXPECT_EQ(snapshot().count(kRed), 0) << "the last foreground is not drawn again";
    EXPECT_EQ(gl().picture().count(kGreen), 400);
    EXPECT_EQ(countBatches(), 0u);
}

TEST_F(Placement, UnknownKindsAreRefused) {
    Policy& policy = addPolicy({.name = "p"});
    // The refused data also carries a new name, so a change applied by halves would show in
    // getName below.
    EXPECT_THROW(policy.setPolicyData({.name = "q", .competitionType = CompetitionType(8)}),
                 std::out_of_range);
    EXPECT_THROW(policy.setPolicyData({.name = "q", .collectionType = policy::CollectionType(2)}),
                 std::out_of_range);
    EXPECT_EQ(policy.getName(), "p");
    EXPECT_THROW(manager().getIconTransition({TransitionType(3), TransitionType::None}),
                 std::out_of_range);
    EXPECT_EQ(manager().getPolicy("q"), nullptr);
}

using Tapping = LabelTest;

TEST_F(Tapping, PicksClickableLabelsByIconOrText) {
    addPolicy({.name = "p", .zOrder = 1, .clickable = true});
    addPolicy({.name = "inert"});
    const auto label = add("p", {.at = {100, 100}, .id = "cafe", .text = {80, 10}});
    add("inert", {.at = {300, 100}, .id = "hill"});
    draw();
    EXPECT_EQ(tap({100, 100}), "cafe");
    // The text spans 60 to 140 by 110 to 120, so this point hits it and misses the icon.
    EXPECT_EQ(tap({135, 118}), "cafe");
    EXPECT_EQ(tap({200, 200}), "");
    EXPECT_EQ(tap({300, 100}), "");
    // A label can opt out by itself within a clickable policy.
    label->setClickable(false);
    EXPECT_EQ(tap({100, 100}), "");
}

TEST_F(Tapping, NothingOutlivesADroppedTileOrPolicy) {
    Policy& policy = addPolicy({.name = "p", .clickable = true});
    add("p",
        {.at = {100, 100}, .id = "gone", .text = {40, 10}, .transition = TransitionType::Fade});
    const auto kept = add("p", {.at = {200, 100}, .id = "kept"});
    settle();
    EXPECT_EQ(kept->getPolicy(), &policy);

    // Builds by hand the tile that is dropped, with the one label that goes; the stage's own list
    // keeps only the other.
    auto tile = factory::LabelFactory::CreateLabels();
    *tile = {{labels("p").front()}, {{"p", 0, 1}}};
    labels("p") = {kept};
    manager().exitShape(scene::LabelsContainerBase(std::move(tile)));
    // No frame is drawn between the drop and this tap, so the label must be out of reach at once.
    EXPECT_EQ(tap({100, 100}), "");
    // Hiding the policy does not cut short the exit of a label that has already left it.
    policy.setVisible(false);
    EXPECT_THAT(snapshot().at(100, 115), test::IsColor(0x0000F5FF)) << "its stand-in plays on";

    policy.setVisible(true);
    draw();
    EXPECT_EQ(tap({200, 100}), "kept");
    manager().removePolicy("p");
    draw();
    // The label outlives its policy here, so it must not go on pointing to it.
    EXPECT_EQ(kept->getPolicy(), nullptr);
    EXPECT_EQ(tap({200, 100}), "");
}

}  // namespace
}  // namespace orvex::geometry::label
