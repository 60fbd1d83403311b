#include "app/api/gui/component/Button.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/api/TouchInteractionManager.h"
#include "support/base/FailingAllocation.h"
#include "support/engine_api/GuiStage.h"

namespace orvex::test {
namespace {

using app::api::gui::Horizontal;
using app::api::gui::Vertical;
using app::api::gui::component::Button;
using app::api::gui::component::ButtonState;

constexpr std::uint32_t kRed = 0xFF0000FFu;
constexpr std::uint32_t kGreen = 0x00FF00FFu;

/// A 20 x 20 point button, red, green while pressed, at (20, 20) to (60, 60) pixels. A pressed
/// picture of another side than 20 has a press draw the panel again, inside the touch's pick.
struct TappableButton {
    explicit TappableButton(int pressedSide = 20) {
        stage.engine.addManager<app::api::TouchInteractionManager>(*stage.view)
            ->addInteractionLayer("gui", {.cancelOnLeave = true, .singleTouchOnly = true});
        panel = stage.showPanel([this, pressedSide](TestPanel& panel) {
            button = std::make_shared<Button>(&panel, "ok");
            button->setImage(GuiStage::solid(20, 20, kRed));
            button->setClickImage(GuiStage::solid(pressedSide, pressedSide, kGreen));
            button->setClickImageDuration(100);
            button->setStartPoint({10, 10});
            panel.addRootComponent(button);
        });
        for (std::uint32_t type = 0; type <= 2; ++type) {
            _subscriptions.push_back(button->subscribe(
                type, [this](const base::event::Event& event) { events.push_back(event.type); }));
        }
        stage.engine.frame();
    }

    /// A touch down and up on the button, a frame each.
    void tap() {
        stage.engine.touchDown(1, {40, 40});
        stage.engine.frame();
        stage.engine.touchUp(1, {40, 40});
        stage.engine.frame();
    }

    /// With memory back: a full tap is pressed and clicked, and the button is normal after its
    /// clicked look.
    void expectTheNextTapTaken() {
        events.clear();
        tap();
        EXPECT_EQ(events, (std::vector<std::uint32_t>{2, 0}));
        stage.engine.runFor(std::chrono::milliseconds(200));
        EXPECT_EQ(button->getButtonState(), ButtonState::Normal);
    }

    GuiStage stage;
    std::shared_ptr<TestPanel> panel;
    std::shared_ptr<Button> button;
    std::vector<std::uint32_t> events;

private:
    std::vector<base::event::Subscription> _subscriptions;
};

class ButtonTest : public ::testing::Test, protected TappableButton {};

TEST_F(ButtonTest, TapShowsThePressedPictureAndClicksOnce) {
    stage.engine.touchDown(1, {40, 40});
    stage.engine.frame();
    EXPECT_EQ(events, (std::vector<std::uint32_t>{2}));
    EXPECT_THAT(stage.draw().at(40, 40), IsColor(kGreen, 8));

    stage.engine.touchUp(1, {40, 40});
    stage.engine.frame();
    EXPECT_EQ(events, (std::vector<std::uint32_t>{2, 0}));
    EXPECT_THAT(stage.draw().at(40, 40), IsColor(kGreen, 8));

    // The clicked look lasts its duration, then the button is normal again.
    stage.engine.runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(button->getButtonState(), ButtonState::Normal);
    EXPECT_THAT(stage.draw().at(40, 40), IsColor(kRed, 8));
    EXPECT_EQ(events, (std::vector<std::uint32_t>{2, 0}));
}

TEST_F(ButtonTest, SlidingOffCancelsWithoutAClick) {
    stage.engine.touchDown(1, {40, 40});
    stage.engine.frame();
    stage.engine.touchMove({{1, {200, 150}}});
    stage.engine.frame();
    stage.engine.touchUp(1, {200, 150});
    stage.engine.frame();
    EXPECT_EQ(events, (std::vector<std::uint32_t>{2, 1}));
    EXPECT_THAT(stage.draw().at(40, 40), IsColor(kRed, 8));
}

TEST_F(ButtonTest, DisabledButtonShowsItsDisabledPictureAndTakesNoTouch) {
    button->setDisableImage(GuiStage::solid(20, 20, 0x0000FFFFu));
    button->setEnable(false);
    EXPECT_EQ(button->getButtonState(), ButtonState::Disabled);
    EXPECT_THAT(stage.draw().at(40, 40), IsColor(0x0000FFFFu, 8));
    stage.engine.touchDown(1, {40, 40});
    stage.engine.frame();
    stage.engine.touchUp(1, {40, 40});
    stage.engine.frame();
    EXPECT_TRUE(events.empty());

    button->setEnable(true);
    EXPECT_EQ(button->getButtonState(), ButtonState::Normal);
    EXPECT_THAT(stage.draw().at(40, 40), IsColor(kRed, 8));
}

TEST_F(ButtonTest, HiddenInItsClickHandlerItIsNormalWhenShownAgain) {
    const auto hide = button->subscribe(0, [this] { panel->hide(); });
    stage.engine.touchDown(1, {40, 40});
    stage.engine.frame();
    stage.engine.touchUp(1, {40, 40});
    stage.engine.frame();
    stage.engine.runFor(std::chrono::milliseconds(200));
    panel->show();
    stage.engine.runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(button->getButtonState(), ButtonState::Normal);
    EXPECT_THAT(stage.draw().at(40, 40), IsColor(kRed, 8));

    // And it still takes a tap.
    events.clear();
    stage.engine.touchDown(1, {40, 40});
    stage.engine.frame();
    EXPECT_EQ(events, (std::vector<std::uint32_t>{2}));
}

// The frame of a tap's touch up, and then the frame of a tap on a panel hidden by the click, with
// every allocation failing from the N-th on for each N: where the button could not take the tap, it
// is as it was, and with memory back the next tap presses and clicks it, and the panel shown again
// gives it back. It stayed "click showing" with no tick to end it, deaf to every tap, where the
// tick could not be started; and waited for its panel with no tick where that one could not.
TEST(ButtonShortMemory, ATapThatMemoryRanShortForLeavesTheButtonToTakeTheNext) {
    for (const bool hidden : {false, true}) {
        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE(testing::Message() << (hidden ? "hidden" : "shown") << " " << allowed);
            TappableButton at;
            base::event::Subscription hide;
            if (hidden) {
                hide = at.button->subscribe(0, [&] { at.panel->hide(); });
                at.tap();
                at.stage.engine.runFor(std::chrono::milliseconds(200));
            }
            bool failed = false;
            at.stage.engine.touchDown(1, {40, 40});
            at.stage.engine.frame();
            at.stage.engine.touchUp(1, {40, 40});
            {
                const test::FailingAllocation failing(allowed, 1L << 40);
                at.stage.engine.frame();
                failed = test::FailingAllocation::hasFailed();
            }
            at.stage.engine.runFor(std::chrono::milliseconds(200));
            at.panel->show();
            at.stage.engine.runFor(std::chrono::milliseconds(200));
            hide.reset();
            at.events.clear();
            at.tap();
            EXPECT_EQ(at.events, (std::vector<std::uint32_t>{2, 0}));
            at.stage.engine.runFor(std::chrono::milliseconds(200));
            EXPECT_EQ(at.button->getButtonState(), ButtonState::Normal);
            if (!failed) {
                break;
            }
        }
    }
}

// A press whose new picture draws the panel again, so that every button of it listens to the picks
// anew inside the pick: the touch down's frame with every allocation failing from the N-th on, for
// each N. With memory back the button takes the next tap. It stopped listening before it listened
// again, and where that failed it heard no tap until its panel was drawn again.
TEST(ButtonShortMemory,
     APressThatMemoryRanShortForWhileThePanelWasDrawnAgainLeavesTheButtonListening) {
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        TappableButton at(30);
        bool failed = false;
        at.stage.engine.touchDown(1, {40, 40});
        {
            const test::FailingAllocation failing(allowed, 1L << 40);
            at.stage.engine.frame();
            failed = test::FailingAllocation::hasFailed();
        }
        at.stage.engine.touchUp(1, {40, 40});
        at.stage.engine.frame();
        at.stage.engine.runFor(std::chrono::milliseconds(200));
        at.expectTheNextTapTaken();
        if (!failed) {
            break;
        }
    }
}

// A panel hidden by its button's click: every allocation failing from the N-th on, for each N,
// over the touch up and the frames in which the button finds its panel hidden and waits for it,
// and, a second case, over the panel shown again and the frames in which the button finds it
// shown. With memory back and the panel shown, the button is normal and takes the next tap. It gave
// up its listeners before it started the tick that waits for the panel, and stopped waiting before
// it listened again: where either failed it stayed disabled and deaf.
TEST(ButtonShortMemory, AButtonThatWaitsForItsHiddenPanelIsGivenBackWhereMemoryRanShort) {
    for (const bool whileShown : {false, true}) {
        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE(testing::Message() << (whileShown ? "shown" : "hidden") << " " << allowed);
            TappableButton at;
            base::event::Subscription hide = at.button->subscribe(0, [&] { at.panel->hide(); });
            at.stage.engine.touchDown(1, {40, 40});
            at.stage.engine.frame();
            at.stage.engine.touchUp(1, {40, 40});
            bool failed = false;
            const auto failingIf = [&](bool here, const std::function<void()>& run) {
                std::optional<test::FailingAllocation> failing;
                if (here) {
                    failing.emplace(allowed, 1L << 40);
                }
                run();
                failed = failed || (here && test::FailingAllocation::hasFailed());
            };
            failingIf(!whileShown, [&] {
                at.stage.engine.frame();
                at.stage.engine.runFor(std::chrono::milliseconds(200));
            });
            failingIf(whileShown, [&] {
                at.panel->show();
                at.stage.engine.runFor(std::chrono::milliseconds(200));
            });
            hide.reset();
            at.panel->show();
            at.stage.engine.runFor(std::chrono::milliseconds(200));
            at.expectTheNextTapTaken();
            if (!failed) {
                break;
            }
        }
    }
}

TEST_F(ButtonTest, APressThatEndsOffTheButtonIsClearedByThePanelsNextTouch) {
    // A second button beside the first, at (80, 20) to (120, 60) pixels.
    const auto other = std::make_shared<Button>(panel.get(), "other");
    other->setImage(GuiStage::solid(20, 20, kRed));
    other->setStartPoint({40, 10});
    panel->addRootComponent(other);
    panel->invalidate();
    stage.engine.frame();

    // Lifted elsewhere with no move in between: nothing ends the press.
    stage.engine.touchDown(1, {40, 40});
    stage.engine.frame();
    stage.engine.touchUp(1, {200, 150});
    stage.engine.frame();
    ASSERT_EQ(button->getButtonState(), ButtonState::Pressed);

    // A touch on the other button tells the first that its press is over.
    stage.engine.touchDown(2, {100, 40});
    stage.engine.frame();
    EXPECT_EQ(button->getButtonState(), ButtonState::Normal);
    EXPECT_THAT(stage.draw().at(40, 40), IsColor(kRed, 8));
    EXPECT_EQ(events, (std::vector<std::uint32_t>{2}));
    stage.engine.touchUp(2, {100, 40});
    stage.engine.frame();
}

}  // namespace
}  // namespace orvex::test

namespace orvex::test {
namespace {

TEST(ButtonPictures, ALargerStatePictureStaysInItsOwnRoom) {
    GuiStage stage;
    stage.engine.addManager<app::api::TouchInteractionManager>(*stage.view)
        ->addInteractionLayer("gui", {.cancelOnLeave = true});
    std::shared_ptr<Button> button;
    auto panel = stage.showPanel([&button](TestPanel& panel) {
        button = std::make_shared<Button>(&panel, "ok");
        button->setImage(GuiStage::solid(10, 10, kRed));
        button->setClickImage(GuiStage::solid(40, 40, kGreen));
        panel.addRootComponent(button);
        auto neighbour = std::make_shared<app::api::gui::component::Bitmap>(&panel, "blue");
        neighbour->setImage(GuiStage::solid(10, 10, 0x0000FFFFu));
        neighbour->setStartPoint({30, 0});
        panel.addRootComponent(neighbour);
    });
    stage.engine.frame();
    stage.engine.touchDown(1, {10, 10});
    stage.engine.frame();
    ASSERT_EQ(button->getButtonState(), ButtonState::Pressed);
    const Picture picture = stage.draw();
    EXPECT_THAT(picture.at(10, 10), IsColor(kGreen, 8));
    EXPECT_THAT(picture.at(70, 10), IsColor(0x0000FFFFu, 8));
    EXPECT_EQ(picture.count(kGreen, 8), picture.count(0x0000FFFFu, 8));
}

}  // namespace
}  // namespace orvex::test
