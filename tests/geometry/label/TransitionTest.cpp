/*
 * Puts labels into one policy, steps time in milliseconds and judges entrances and exits by the
 * alpha, size and place of the pixels drawn. addLabel() starts an entrance and remove() an exit,
 * which has to go on without the label. snapshot() draws and returns the picture, and
 * gl().picture() reads that same picture again, so it has to come after the frame it is meant to
 * check.
 */
#include "LabelTest.h"

namespace orvex::geometry::label {
namespace {

using style::TransitionType;
using test::boxOfColor;
using test::IsColor;

class Transitions : public LabelTest {
protected:
    PointLabel addLabel(TransitionType transition) {
        return add(
            "p", {.at = {100, 100}, .icon = {40, 40}, .text = {40, 20}, .transition = transition});
    }

    void remove(const PointLabel& label) {
        policy.removeLabel(label);
        std::erase(labels("p"), label);
    }

    // The name has to be the "p" that addLabel() and remove() use above.
    Policy& policy = addPolicy({.name = "p"});
};

TEST_F(Transitions, AFadeInTakesFourTenthsOfASecondFromFourTenths) {
    addLabel(TransitionType::Fade);
    EXPECT_THAT(snapshot(0).at(100, 100), IsColor(0x660000FF));
    EXPECT_THAT(gl().picture().at(100, 130), IsColor(0x000066FF));
    EXPECT_TRUE(frame(199));
    // After 199 of 400 ms the alpha is 0.4 + 0.6 * 199 / 400 = 0.6985, and 0.6985 * 255 = 178 =
    // 0xB2. The next two steps reach 394 and 400 ms, where the icon has to be full red.
    EXPECT_THAT(gl().picture().at(100, 100), IsColor(0xB20000FF));
    EXPECT_TRUE(frame(195));
    EXPECT_TRUE(frame(6));
    EXPECT_THAT(gl().picture().at(100, 100), IsColor(kRed, 0));
    EXPECT_FALSE(frame()) << "the view rests";
}

TEST_F(Transitions, AFadeInEndsAtTheLabelsOwnAlphaAndCanBeSkipped) {
    const auto label = addLabel(TransitionType::Fade);
    LabelData data;
    data.alpha = 0.5f;
    label->setData(data);
    label->skipEntrance();
    EXPECT_EQ(settle(), 1);
    EXPECT_THAT(gl().picture().at(100, 100), IsColor(0x7F0000FF));
}

TEST_F(Transitions, AFadeOutFollowsTheMapAfterItsLabelHasGone) {
    auto label = addLabel(TransitionType::Fade);
    settle();
    // std::exchange leaves the test without a pointer to the label, so the fade cannot rely on one
    // held here.
    remove(std::exchange(label, nullptr));
    // The ground under pixel 150 moves to the middle of the view at 200, so what stood at x = 100
    // now stands at 150.
    lookAt(ground({150, 150}), kCameraHeight);
    EXPECT_THAT(snapshot(199).at(150, 100), IsColor(0x7F0000FF));
    EXPECT_THAT(gl().picture().at(150, 130), IsColor(0x00007FFF));
    EXPECT_EQ(settle(), 14);
    EXPECT_EQ(gl().picture().count(kBlack), 400 * 300);
}

TEST_F(Transitions, AFadingTextFollowsTheMapAfterItsIconHasGone) {
    auto label = addLabel(TransitionType::Fade);
    settle();
    label->getText()->getTransition().exit->setDruation(1000);
    remove(std::exchange(label, nullptr));
    EXPECT_THAT(snapshot(500).at(100, 100), IsColor(kBlack)) << "the icon has faded";
    EXPECT_THAT(gl().picture().at(100, 130), IsColor(0x00007FFF));
    lookAt(ground({150, 150}), kCameraHeight);
    EXPECT_THAT(snapshot(100).at(150, 130), IsColor(0x000065FF));
    EXPECT_THAT(gl().picture().at(100, 130), IsColor(kBlack));
}

TEST_F(Transitions, ALabelThatLeavesTwiceFadesOnce) {
    const auto label = addLabel(TransitionType::Fade);
    settle();
    policy.addExitLabel(label);
    label->skipEntrance();
    draw(0);
    remove(label);
    // One fading copy is at about half. Two copies drawn over each other would give about 0xBF.
    EXPECT_THAT(snapshot(199).at(100, 100), IsColor(0x7F0000FF));
}

TEST_F(Transitions, AScaleGrowsFromThreeTenthsAndHandsTheTransformBack) {
    const auto label = addLabel(TransitionType::Scale);
    label->getIcon()->getTransform()->setTranslation({50, 0});
    label->getIcon()->getTransform()->setInfo({TransformType::T});
    // At 0.3 the 40 x 40 icon is 12 x 12 around 100, and its alpha is 0.3 * 255 = 0x4C. The
    // translation by 50 shows only once the entrance has ended, when the box is centred on 150.
    EXPECT_THAT(boxOfColor(snapshot(0), 0x4C0000FF), IsBox(94, 94, 106, 106));
    EXPECT_THAT(boxOfColor(gl().picture(), 0x00004CFF), IsBox(94, 127, 106, 133));
    EXPECT_EQ(settle(), 13);
    EXPECT_THAT(boxOfColor(gl().picture(), kRed), IsBox(130, 80, 170, 120));

    remove(label);
    EXPECT_THAT(boxOfColor(snapshot(166), 0x7F0000FF), IsBox(90, 90, 110, 110));
    EXPECT_THAT(boxOfColor(snapshot(1000), 0x4C0000FF), IsBox(94, 94, 106, 106))
        << "an icon's last frame is drawn";
    EXPECT_THAT(gl().picture().at(100, 130), IsColor(kBlack)) << "a text's is not";
    EXPECT_EQ(settle(), 1);
}

TEST_F(Transitions, WithoutOneALabelComesAndGoesAtOnce) {
    const auto label = addLabel(TransitionType::None);
    EXPECT_EQ(settle(), 1);
    EXPECT_EQ(gl().picture().count(kRed), 1600);
    remove(label);
    EXPECT_EQ(settle(), 1);
    EXPECT_EQ(gl().picture().count(kRed), 0);
}

TEST_F(Transitions, HidingAPolicyPlaysTheExitsAndShowingItTheEntrances) {
    addLabel(TransitionType::Fade);
    const auto panned = add("p", {.at = {300, 100}, .transition = TransitionType::Fade});
    settle();
    // Pixel 900 lies outside the 400 wide view. The label is moved back while the policy is hidden
    // and still has to enter from 0.4, like the one that stayed.
    panned->setPosition(ground({900, 100}));
    draw();

    policy.setVisible(false);
    EXPECT_THAT(snapshot(199).at(100, 100), IsColor(0x7F0000FF));
    manager().clearAllTransitionLabels();
    EXPECT_EQ(snapshot().count(kBlack), 400 * 300);

    panned->setPosition(ground({300, 100}));
    policy.setVisible(true);
    EXPECT_THAT(snapshot(0).at(100, 100), IsColor(0x660000FF));
    EXPECT_THAT(gl().picture().at(300, 100), IsColor(0x660000FF));
}

TEST_F(Transitions, TheDurationSetsTheSpeed) {
    const auto label = addLabel(TransitionType::Fade);
    transition::ILabelTransition& fadeIn = *label->getIcon()->getTransition().entrance;
    fadeIn.setDruation(500);
    fadeIn.setDruation(0);
    fadeIn.update(label.get(), 0.1f);
    // A duration of 500 ms means a rate of 2 a second, so 0.1 s adds 0.2 to the initial 0.4. The
    // duration of 0 is ignored. Note that update() takes seconds while setDruation() takes
    // milliseconds.
    EXPECT_FLOAT_EQ(label->getIcon()->getAlpha(), 0.6f);
}

}  // namespace
}  // namespace orvex::geometry::label
