/*
 * Drives the label API from the host's side: tests add layers, styles, labels and badges through
 * the manager, let the engine run the builds and draw frames, and then read what reached
 * placement. Builds are asynchronous, so a test calls engine.finishProcessing() before it reads a
 * built label, and engine.frame() or atLevel() before it asks whether the label is offered. Other
 * tests skip the engine and call toGeometryData() directly to check how host values are converted.
 * The later tests hold, fail, remove or release builds midway, to show which results and callbacks
 * survive.
 */
#include <gmock/gmock.h>

#include "app/api/label/Badge.h"
#include "app/api/label/PointLabel.h"
#include "app/api/label/component/IPointLabelComponents.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/ITransform.h"
#include "geometry/label/badge/IBadge.h"
#include "geometry/style/ILabelStyleManager.h"
#include "image/ImageData.h"
#include "support/engine_api/LabelRig.h"

namespace orvex::app::api::label {
namespace {

using test::LabelRig;
using ::testing::ElementsAre;

using HostLabels = LabelRig;

TEST_F(HostLabels, LayersShareOneSpaceOfIdsAndAnUnknownIdFindsALayerThatIsNeverPlaced) {
    // The layer "pois" exists before the test starts, so this call returns it, logs once and
    // ignores the new zOrder of 3.
    EXPECT_EQ(labels->addGroup({.id = "pois", .zOrder = 3}), group);
    EXPECT_EQ(log.count("A group with the same ID( pois ) already exists."), 1u);
    EXPECT_EQ(group->getZOrder(), 10001) << "the first layer keeps its settings";

    const auto stray = labels->getGroup("nowhere");
    ASSERT_NE(stray, nullptr);
    const auto label = stray->addLabel(poi("lost", addStyle("s", {entry(0, 8)})), {});
    label->show();
    // Finishing the build and drawing a frame rules out the plain reason for not being offered,
    // that the label is not built yet.
    engine.finishProcessing();
    engine.frame();
    EXPECT_FALSE(offered(label));

    labels->removeGroup("pois");
    const auto again = labels->addGroup({.id = "pois"});
    EXPECT_NE(again, group);
    // The count is still 1 from the first call: removing a layer frees its id at once, so adding
    // it again is no duplicate and makes a new layer.
    EXPECT_EQ(log.count("already exists"), 1u);
}

TEST_F(HostLabels, ALayerWithRulesThatPlacementLacksShowsNothingAndBreaksNothing) {
    // The competition type 99 makes the layer's initialization fail. The caller still gets a
    // usable layer back, and the log is the sign that something went wrong.
    const auto odd = labels->addGroup({.id = "odd", .competitionType = 99});
    EXPECT_EQ(log.count("fail to initialize odd"), 1u);
    // Not kept: the id finds the layer that an unknown one finds, and asking again tries again.
    EXPECT_EQ(odd, labels->getGroup("odd"));
    EXPECT_EQ(odd, labels->getGroup("unknown"));
    labels->addGroup({.id = "odd", .competitionType = 99});
    EXPECT_EQ(log.count("fail to initialize odd"), 2u);
    const auto label = odd->addLabel(poi("p", addStyle("s", {entry(0, 8)})), {});
    label->show();
    engine.finishProcessing();
    engine.frame();
    EXPECT_FALSE(offered(label));
    label->hide();
    odd->setZOrder(2);
    labels->removeGroup("odd");
    engine.frame();
}

TEST_F(HostLabels, ANewZOrderRedrawsAStillMap) {
    const auto label = group->addLabel(poi("p", addStyle("s", {entry(0, 8)})), {});
    label->show();
    engine.finishProcessing();
    int frames = 0;
    // frame() returns true while the map still draws. The limit of 100 keeps a map that never
    // settles from hanging the test, and the assertion after the loop draws one more frame to tell
    // the two endings apart.
    while (engine.frame() && ++frames < 100) {
    }
    ASSERT_FALSE(engine.frame()) << "the map never came to rest";
    // The map has to be at rest before this line, or the true from the next frame could come from
    // drawing that was still going on.
    group->setZOrder(7);
    EXPECT_TRUE(engine.frame());
}

TEST_F(HostLabels, AStyleFollowsItsLevelsInTheirOrderAndAnEmptyOneMakesNoLook) {
    const auto plain = addStyle("plain", {entry(0, 8)});
    // The levels are given as 12 then 5, yet the first stored one is 5: the style sorts its
    // entries, and the lookup by level relies on that order.
    const auto levels = addStyle("levels", {entry(12, 30), entry(5, 20)});
    const auto empty = addStyle("empty", {});
    ASSERT_NE(plain->getStyle(), nullptr);
    EXPECT_EQ(plain->getStyle()->getIndices().size(), 1u);
    EXPECT_EQ(addStyle("plain", {entry(3, 40)}), plain) << "an id keeps its first style";

    // The lookup takes the last entry whose level is not above the one asked for. Level 11 still
    // gets the entry of 5 (width 20) and 12 gets its own (width 30), while 3 lies below both and
    // falls back to the first.
    const auto side = [&](int level) {
        return levels->getData(level).icon.symbol->getSize().width;
    };
    EXPECT_EQ(levels->getDatas().styles.front().level, 5);
    EXPECT_EQ(side(3), 20u);
    EXPECT_EQ(side(11), 20u);
    EXPECT_EQ(side(12), 30u);
    EXPECT_EQ(side(40), 30u);
    // A style without entries has no look, so getStyle() has to be checked for null. getData()
    // still answers, with default values.
    EXPECT_EQ(empty->getStyle(), nullptr);
    EXPECT_EQ(empty->getData(7).padding, 0.0f);
}

TEST_F(HostLabels, StylesConvertTheHostsValuesSafely) {
    style::PointLabelUnitStyleData unit;
    // Transition numbers come from the host unchecked: 7 matches no transition and becomes None,
    // while 2 becomes Scale.
    unit.icon.transition = {7, 2};
    // A negative character space ends as 0, since the target is unsigned and would otherwise wrap
    // to a huge value. The line space is multiplied by the scale passed below: 0.5 * 2 = 1.
    unit.text.textLineStyles.push_back({.charSpace = -1.0f, .lineSpace = 0.5f});
    // With display scaling off, the look carries the inverse of the display scale, 1 / 2 = 0.5,
    // which cancels the enlargement.
    unit.displayScaled = false;
    const auto look = unit.toGeometryData(2.0f);
    EXPECT_EQ(look.icon.transition.entrance, geometry::style::TransitionType::None);
    EXPECT_EQ(look.icon.transition.exit, geometry::style::TransitionType::Scale);
    EXPECT_EQ(look.text.formats.at(0).characterSpace, 0u);
    EXPECT_EQ(look.text.formats.at(0).lineSpace, 1.0f);
    EXPECT_THAT(look.text.layouts, ElementsAre(geometry::style::LayoutType::Bottom));
    EXPECT_EQ(look.scale, 0.5f);

    // Each row gives a host transform number and the placement type and orientation it must
    // become. The number 99 ends as the same pair as 0, so an unexpected value still gives a label
    // that can be placed.
    const struct {
        std::int32_t type;
        geometry::label::TransformType placed;
        geometry::label::OrientationMethod method;
    } transforms[] = {
        {0, geometry::label::TransformType::SR, geometry::label::OrientationMethod::FollowCamera},
        {2, geometry::label::TransformType::SR, geometry::label::OrientationMethod::Upright},
        {3, geometry::label::TransformType::SR, geometry::label::OrientationMethod::FollowCamera},
        {4, geometry::label::TransformType::None, geometry::label::OrientationMethod::Plain},
        {99, geometry::label::TransformType::SR, geometry::label::OrientationMethod::FollowCamera},
    };
    for (const auto& t : transforms) {
        const auto info = TransformData{t.type}.toGeometryData().info;
        EXPECT_EQ(info.type, t.placed) << t.type;
        EXPECT_EQ(info.orientation, t.method) << t.type;
    }

    // The label's name is its text lines joined by single spaces. One empty line gives an empty
    // name, with no stray space.
    InternalPointLabelData record(poi("p", nullptr, {"a", "b"}), "layer");
    EXPECT_EQ(record.toGeometryData().data.name, "a b");
    EXPECT_EQ(record.toGeometryData().data.layerName, "layer");
    record.texts.lines = {{""}};
    EXPECT_EQ(record.toGeometryData().data.name, "");
}

TEST_F(HostLabels, AHostsTextIsCutToWhatALabelCanDrawBeforeItIsCopied) {
    constexpr std::size_t kDrawn = geometry::label::kMaxDrawnCharacters;
    // Latin letters of a byte and Hangul of three: the cut falls between characters.
    for (const std::string& letter : {std::string("a"), std::string("\xea\xb0\x80")}) {
        std::string longText;
        // Three times the limit, so that a cut made by bytes shows as well: for the letter of
        // three bytes it would keep only about a third of the characters.
        for (std::size_t i = 0; i < 3 * kDrawn; ++i) {
            longText += letter;
        }
        // The limit counts characters, so the expected text has kDrawn bytes for the Latin letter
        // and 3 * kDrawn for the Hangul one.
        const std::string drawn = longText.substr(0, kDrawn * letter.size());
        // Compared whole, and not printed: the texts run to kilobytes.
        const auto isDrawn = [&](const std::string& text, const std::string& tail = "") {
            return text == drawn + tail;
        };

        const auto point =
            InternalPointLabelData(poi("p", nullptr, {longText, "b"}), "layer").toGeometryData();
        // Lines are cut one by one and joined afterwards. The second line therefore survives, and
        // the name is the cut first line plus " b", slightly longer than the limit.
        ASSERT_EQ(point.text.lines.size(), 2u);
        EXPECT_TRUE(isDrawn(point.text.lines[0].text)) << point.text.lines[0].text.size();
        EXPECT_TRUE(isDrawn(point.data.name, " b")) << point.data.name.size();

        BadgeDynamicTextData badge{{{longText}}};
        EXPECT_TRUE(isDrawn(badge.texts.front().toGeometryData().text));

        // A polyline label has one text where a point label has lines, so its text and its name
        // must both equal the cut string.
        PolylineLabelData wave;
        wave.text = {longText};
        const auto line = InternalPolylineLabelData(wave, "layer").toGeometryData();
        EXPECT_TRUE(isDrawn(line.text)) << line.text.size();
        EXPECT_TRUE(isDrawn(line.data.name)) << line.data.name.size();
    }
}

TEST_F(HostLabels, ABatchBuildsEachNewIdOnceAndCompletesOnce) {
    const auto style = addStyle("s", {entry(0, 8)});
    int completions = 0;
    // The result has one entry per input in the same order. The third item repeats the id "a", so
    // it yields the first label again and no second build.
    const auto added = group->addLabels({poi("a", style), poi("b", style), poi("a", style)},
                                        [&] { ++completions; });
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0], added[2]);
    EXPECT_EQ(log.count("A point label with the same ID( a ) already exists."), 1u);
    EXPECT_EQ(completions, 0) << "a build completes in a later frame";
    engine.finishProcessing();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(added[0]->isEnable());
    EXPECT_TRUE(added[1]->isEnable());

    int duplicates = 0;
    // Adding an id that exists returns the label already there and drops the new callback, so a
    // caller must not wait for it.
    EXPECT_EQ(group->addLabel(poi("b", style), [&] { ++duplicates; }), added[1]);
    group->addLabels({}, [&] { ++completions; });
    engine.finishProcessing();
    EXPECT_EQ(duplicates, 0);
    EXPECT_EQ(completions, 2) << "an empty batch completes too";
}

TEST_F(HostLabels, ALabelStartsHiddenAndIsPlacedFromItsStylesFirstLevel) {
    const auto label = group->addLabel(poi("p", addStyle("s", {entry(5, 20), entry(12, 30)})), {});
    engine.finishProcessing();
    // The label is built and level 8 lies above its first level, 5, so being hidden is the one
    // reason left for it not to be offered.
    atLevel(8);
    EXPECT_FALSE(offered(label)) << "hidden";
    label->show();
    atLevel(4);
    EXPECT_FALSE(offered(label)) << "below its first level";
    atLevel(8);
    ASSERT_TRUE(offered(label));
    // The icon follows the style's levels: 8 and 11 use the entry of level 5, 20 wide, and the
    // change to 30 comes exactly at level 12.
    EXPECT_EQ(placed(label)->getIcon()->getImage()->getSize().width, 20u);
    atLevel(11);
    EXPECT_EQ(placed(label)->getIcon()->getImage()->getSize().width, 20u);
    atLevel(12);
    EXPECT_EQ(placed(label)->getIcon()->getImage()->getSize().width, 30u);
}

TEST_F(HostLabels, AChangeOfTextAndOneOfStyleInOneFrameBothHoldAndKeepWhatWasSet) {
    auto look = entry(0, 8);
    // Both styles carry the badge "star" and differ in the icon: the second gets a symbol 16 wide,
    // which later tells which style was built.
    look.unit.icon.badges.push_back({.id = "star", .image = square(4, 4)});
    const auto first = addStyle("first", {look});
    look.unit.icon.symbol = square(16, 16);
    const auto label = group->addLabel(poi("p", first, {"old"}), {});
    label->setScale({2.0f, 2.0f});
    label->setAlpha(0.5f);
    engine.finishProcessing();
    label->showStyleBadge("star");

    // Two changes with no frame between them. The second names only a style, so it must start from
    // the text of the first, not from the text last built: the result is "new" in the style
    // "second".
    label->changeTextAndStyle({{{"new"}}}, first, false);
    label->changeStyle(addStyle("second", {look}), false);
    engine.finishProcessing();

    EXPECT_EQ(label->getLabelData().texts.lines.at(0).text, "new");
    EXPECT_EQ(label->getLabelData().style->getId(), "second");
    const auto placement = placed(label);
    EXPECT_EQ(placement->getIcon()->getImage()->getSize().width, 16u);
    EXPECT_EQ(placement->getIcon()->getTransformData().scale, math::Vector2f(2.0f, 2.0f));
    EXPECT_EQ(placement->getIcon()->getAlpha(), 0.5f);
    // The badges are made anew from the second style, so "star" is visible only if its shown state
    // was carried over from the earlier components.
    const auto& badges =
        std::static_pointer_cast<PointLabel>(label)->getComponents()->getBadgeTable();
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_TRUE(badges.begin()->second->isShow()) << "shown before the changes";
}

TEST_F(HostLabels, WhatIsSetWhileALabelIsBuiltHoldsOnceItIsBuilt) {
    const auto style = addStyle("s", {entry(0, 8)});
    // An ASSERT leaves only this lambda, so after one failed label the loop below still checks the
    // others.
    const auto check = [](const Label& label, std::int64_t rank) {
        const auto placement = placed(label);
        ASSERT_NE(placement, nullptr);
        EXPECT_EQ(placement->getData().score, rank);
        EXPECT_FALSE(placement->getClickable());
        EXPECT_EQ(placement->getPosition(), math::Vector2d(30.0, -40.0));
        EXPECT_EQ(placement->getPixelOffset(), math::Vector2f(3.0f, 4.0f));
        EXPECT_EQ(placement->getIcon()->getTransformData().scale, math::Vector2f(1.5f, 1.5f));
        EXPECT_EQ(placement->getIcon()->getAlpha(), 0.25f);
    };
    const auto set = [](const Label& label, std::int64_t rank) {
        label->setScore(rank);
        label->setClickable(false);
        // The position is given in three coordinates, and placement keeps the first two.
        label->setPosition({30.0, -40.0, 0.0});
        label->setPixelOffset({3.0f, 4.0f});
        label->setScale({1.5f, 1.5f});
        label->setAlpha(0.25f);
    };
    std::vector<PointLabelData> batch;
    for (int i = 0; i < 100; ++i) {
        auto data = poi(std::to_string(i), style, {"text"});
        // Starts as clickable so that setClickable(false) is a real change. A build that wrote its
        // own data over later settings would bring true back.
        data.clickable = true;
        batch.push_back(std::move(data));
    }

    // Before the build has begun.
    const auto letGo = engine.holdProcessing();
    // Processing is held, so the setters run before the build can start. Their values have to be
    // stored and applied once there is something to apply them to.
    const auto waiting = group->addLabel(poi("waiting", style), {});
    set(waiting, 5);
    letGo();
    engine.finishProcessing();
    check(waiting, 5);

    // While the builds run, which read only what they were given when they were asked for.
    const auto built = group->addLabels(batch, {});
    // Each label gets its own rank, its index, so a value that ended on the wrong label would show
    // as a wrong score.
    for (std::size_t i = 0; i < built.size(); ++i) {
        set(built[i], static_cast<std::int64_t>(i));
    }
    engine.finishProcessing();
    for (std::size_t i = 0; i < built.size(); ++i) {
        check(built[i], static_cast<std::int64_t>(i));
    }
}

TEST_F(HostLabels, ALabelWhoseBuildFailedIsNotKeptAndIsMadeAgainWhenAddedAgain) {
    const auto style = addStyle("s", {entry(0, 8)});
    int completions = 0;
    // The bytes FF and FE never occur in valid UTF-8, and this text is what makes the build fail:
    // the same id and style build with the text "good" below.
    const auto label = group->addLabel(poi("bad", style, {"\xFF\xFE"}), [&] { ++completions; });
    label->show();
    engine.finishProcessing();
    engine.frame();
    // The callback reports that the build has ended, not that it succeeded. isEnable() tells the
    // two apart.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(label->isEnable());
    EXPECT_EQ(placed(label), nullptr);
    EXPECT_NE(group->getLabel("bad"), label);
    // What the host asks of it meanwhile runs on nothing that was half made.
    label->setScore(4);
    label->showAllStyleBadge();
    // A good text does not revive the failed label. The host has to add the id again, and what it
    // set on the old label does not pass to the new one.
    label->changeTextAndStyle({{{"good"}}}, style, false);
    engine.finishProcessing();
    engine.frame();
    EXPECT_EQ(placed(label), nullptr);

    const auto again = group->addLabel(poi("bad", style, {"good"}), {});
    again->show();
    again->setScore(4);
    engine.finishProcessing();
    engine.frame();
    ASSERT_NE(placed(again), nullptr);
    EXPECT_EQ(placed(again)->getData().score, 4);
    EXPECT_TRUE(offered(again));
}

TEST_F(HostLabels, ABadgeAskedForBeforeTheFirstBuildHoldsThroughAChangeBegunMeanwhile) {
    auto starred = entry(0, 8);
    starred.unit.icon.badges.push_back({.id = "star", .image = square(4, 4)});
    const auto first = addStyle("first", {starred});
    starred.unit.icon.symbol = square(16, 16);
    const auto second = addStyle("second", {starred});
    const auto label = group->addLabel(poi("p", first), {});
    // No build has finished, so the badge does not exist yet. The request has to be remembered by
    // id and applied to the badge that the later style brings.
    label->showStyleBadge("star");
    label->changeStyle(second, false);
    // Processing is finished twice, so that work queued while the first round completes is done
    // too.
    engine.finishProcessing();
    engine.finishProcessing();

    const auto& components = std::static_pointer_cast<PointLabel>(label)->getComponents();
    EXPECT_EQ(components->getLabel()->getIcon()->getImage()->getSize().width, 16u);
    ASSERT_EQ(components->getBadgeTable().size(), 1u);
    EXPECT_TRUE(components->getBadgeTable().at("star")->isShow());

    // Between two changes begun before the first build: only the later one is built.
    starred.unit.icon.symbol = square(24, 24);
    const auto third = addStyle("third", {starred});
    const auto between = group->addLabel(poi("q", first), {});
    between->changeStyle(second, false);
    // The request falls between two changes, and the change it followed is dropped for the later
    // one. The icon widths 8, 16 and 24 tell the styles apart, and 24 shows that the third was
    // built.
    between->showStyleBadge("star");
    between->changeStyle(third, false);
    engine.finishProcessing();
    engine.finishProcessing();
    const auto& rebuilt = std::static_pointer_cast<PointLabel>(between)->getComponents();
    EXPECT_EQ(rebuilt->getLabel()->getIcon()->getImage()->getSize().width, 24u);
    ASSERT_EQ(rebuilt->getBadgeTable().size(), 1u);
    EXPECT_TRUE(rebuilt->getBadgeTable().at("star")->isShow());
}

TEST_F(HostLabels, ABadgeSitsOnItsOffsetOfTheIconByItsCentre) {
    auto style = entry(0, 0);
    style.unit.icon.symbol = square(40, 30);
    style.unit.icon.anchorPoint = {0.5f, 1.0f};
    const auto label = group->addLabel(poi("p", addStyle("s", {style})), {});
    // The offset is a fraction of the icon measured from its top left: (1, 0) is the point 40, 0
    // of the 40 by 30 icon, and the anchor (0.5, 1) is the point 20, 30. Up is negative, so the
    // corner lies at 20, -30 from the anchor.
    const auto badge =
        label->addBadge({.id = "b", .image = square(10, 10), .offset = {1.0f, 0.0f}});
    EXPECT_EQ(label->addBadge({.id = "b"}), badge) << "an id keeps its badge";
    badge->show();
    engine.finishProcessing();

    const auto& icon = *placed(label)->getIcon();
    ASSERT_EQ(icon.getDecorations().size(), 1u);
    auto& attached = *icon.getDecorations().front();
    ASSERT_TRUE(attached.makeBound({0.0f, 0.0f}, 1.0f));
    // From the anchor, the middle of the bottom edge, the top right corner is 20 across, 30 up;
    // the placement badge is placed by its top-left corner, so half the badge comes off.
    EXPECT_EQ(attached.getOffset(), math::Vector2f(15.0f, -35.0f));

    // Hiding a badge takes it off the icon's decorations, and does not merely mark it invisible.
    badge->hide();
    EXPECT_TRUE(icon.getDecorations().empty());
    label->removeBadge("b");
    EXPECT_EQ(label->getBadge("b"), Badge::GetNullBadge());
    // Unknown ids find the shared null badge. Its setters must store nothing, or one caller's
    // values would appear in every other failed lookup.
    const auto& null = label->getBadge("x");
    null->show();
    null->setOffset({3.0f, 3.0f});
    EXPECT_FALSE(null->isShow()) << "the null badge keeps nothing";
    // A badge without an image has nothing to draw. Showing and moving it need only run through.
    const auto bare = label->addBadge({.id = "bare"});
    bare->show();
    bare->setOffset({1.0f, 1.0f});
}

TEST_F(HostLabels, AnUnknownIdFindsALabelThatTakesNothing) {
    const auto none = group->getLabel("nobody");
    none->show();
    none->setScore(7);
    none->setClickable(true);
    EXPECT_FALSE(none->isShow());
    EXPECT_EQ(none->getScore(), 0);
    EXPECT_FALSE(none->getClickable());
    EXPECT_TRUE(none->isPlaceholder());
    // Different unknown ids find the same object, which is why it must ignore its setters.
    // isPlaceholder() tells it from a real label.
    EXPECT_EQ(group->getLabel("other"), none);
}

TEST_F(HostLabels, RemovalsAndClearsDuringABuildLeaveNoCompletionOrLabelBehind) {
    const auto style = addStyle("s", {entry(0, 8)});
    int completions = 0;
    const auto removed = group->addLabel(poi("a", style), [&] { ++completions; });
    int removals = 0;
    // The build of "a" may still be under way. The removal's own callback does not wait for it and
    // runs inside the call, even for an id that was never added.
    group->removeLabel("a", [&] { ++removals; });
    group->removeLabel("never", [&] { ++removals; });
    EXPECT_EQ(removals, 2) << "at once, found or not";
    const auto again = group->addLabel(poi("a", style), [&] { ++completions; });
    engine.finishProcessing();
    // Both builds of "a" report, the removed label's too, although that label never becomes
    // enabled.
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(removed->isEnable());
    EXPECT_TRUE(again->isEnable());

    group->addLabel(poi("c", style), [&] { ++completions; });
    // Clearing differs from removing one label: the callback of a pending build is dropped, so the
    // count stays at 2.
    group->clearAllLabels();
    engine.finishProcessing();
    EXPECT_EQ(completions, 2) << "a cleared build never completes";
    EXPECT_TRUE(group->getLabel("a")->isPlaceholder());
}

TEST_F(HostLabels, ALabelRemovedAndItsLayerHiddenInOneFrameLeaveNothingDangling) {
    const auto style = addStyle("s", {entry(0, 8)});
    const auto label = group->addLabel(poi("a", style, {"name"}), {});
    group->addLabel(poi("b", style), {})->show();
    label->show();
    engine.finishProcessing();
    engine.frame();
    engine.frame();
    // The label has been drawn, so placement knows it. Removing it and hiding its layer before the
    // next frame makes both clean-ups meet in that frame.
    group->removeLabel("a", {});
    group->setVisible(false);
    engine.frame();
    group->setVisible(true);
    // The caller still holds the removed label, and calls on it must stay harmless even though its
    // layer is gone.
    label->changeStyle(style, true);
    label->show();
    EXPECT_EQ(label->getGroupId(), "") << "a released label forgets its layer";
    engine.frame();
    engine.frame();
}

TEST_F(HostLabels, AManagerReleasedWithBuildsUnderWayLeavesNoneRunning) {
    const auto style = addStyle("s", {entry(0, 8)});
    std::vector<PointLabelData> many;
    for (int i = 0; i < 200; ++i) {
        many.push_back(poi(std::to_string(i), style, {"text"}));
    }
    int completions = 0;
    group->addLabels(many, [&] { ++completions; });
    labels->getGroup("unknown")->addLabel(poi("z", style), [&] { ++completions; });
    labels->release();
    EXPECT_EQ(labels->getGroup("pois"), nullptr);
    engine.finishProcessing();
    EXPECT_EQ(completions, 0);
}

TEST_F(HostLabels, AReleaseCancelsTheBuildsOfEveryLayerTheUnknownOneToo) {
    const auto style = addStyle("s", {entry(0, 8)});
    const auto stray = labels->getGroup("unknown");  // Held, as a caller may hold a layer.
    // Holding the processing guarantees that neither build has begun at the release, so
    // isInitialize() must be false however fast the workers are. letGo() therefore has to come
    // after release().
    const auto letGo = engine.holdProcessing();
    int completions = 0;
    const auto named = group->addLabel(poi("a", style), [&] { ++completions; });
    const auto lost = stray->addLabel(poi("z", style), [&] { ++completions; });
    labels->release();
    letGo();
    engine.finishProcessing();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(named->isInitialize()) << "its build never ran";
    EXPECT_FALSE(lost->isInitialize()) << "its build never ran";
}

}  // namespace
}  // namespace orvex::app::api::label
