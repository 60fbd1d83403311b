/*
 * Checks the GUI component tree as a host uses it: default types, lookup by id, the link from
 * components to their root, animation commands and runs of text. Components are built and linked
 * by the tests, and a root handed to the top layout travels down to what hangs below it. An
 * animated image later reads the name, type, view and manager from that root to address its
 * commands. FakeRoot stands at the top and lets a test change these conditions between calls.
 */
#include <orvex/maps/GuiComponents.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/api_values/MockGuiManager.h"

namespace orvex::maps {
namespace {

// The view name and the manager start empty and are public, so a test can supply them one at a
// time and see which of them a component needs before it sends anything.
class FakeRoot : public GuiRoot {
public:
    FakeRoot(std::string name, std::int64_t type) : _name(std::move(name)), _type(type) {}
    const std::string& name() const override { return _name; }
    std::int64_t guiType() const override { return _type; }
    std::optional<std::string> viewName() const override { return view; }
    std::shared_ptr<bridge::MapGuiManagerProtocol> guiManager() const override { return manager; }

    std::optional<std::string> view;
    std::shared_ptr<bridge::MapGuiManagerProtocol> manager;

private:
    std::string _name;
    std::int64_t _type;
};

TEST(GuiComponentsTest, KindsStartWithTheirTypesAndDefaults) {
    GuiLayout layout("main");
    EXPECT_EQ(layout.type(), GuiComponentType::VerticalLayout);
    EXPECT_FALSE(layout.showSplitLine);
    EXPECT_EQ(layout.bgColor.alpha, 0);
    EXPECT_EQ(layout.splitLineColor.red, 1);
    EXPECT_EQ(layout.splitLineColor.green, 0);
    EXPECT_EQ(layout.splitLineWidth, 2);
    EXPECT_FALSE(layout.hasChildren());

    EXPECT_EQ(GuiComponentGroup().type(), GuiComponentType::HorizontalLayout);
    EXPECT_EQ(GuiImage("i").type(), GuiComponentType::Image);
    EXPECT_EQ(GuiButton("b").type(), GuiComponentType::Button);
    EXPECT_EQ(GuiAnimatedImage("a").type(), GuiComponentType::AnimatedImage);
    EXPECT_EQ(GuiText("t").type(), GuiComponentType::Text);
}

TEST(GuiComponentsTest, ArrangementIsReadFromAndWrittenToTheType) {
    GuiLayout row("row", LayoutArrangement::Horizontal);
    EXPECT_EQ(row.type(), GuiComponentType::HorizontalLayout);
    EXPECT_EQ(row.arrangement(), LayoutArrangement::Horizontal);
    row.setArrangement(LayoutArrangement::Vertical);
    EXPECT_EQ(row.type(), GuiComponentType::VerticalLayout);
    // A value outside the enum is taken as horizontal: 5 gives HorizontalLayout, and reading it
    // back gives Horizontal rather than 5. The constructor treats 7 the same way.
    row.setArrangement(static_cast<LayoutArrangement>(5));
    EXPECT_EQ(row.type(), GuiComponentType::HorizontalLayout);
    EXPECT_EQ(row.arrangement(), LayoutArrangement::Horizontal);
    GuiLayout odd("odd", static_cast<LayoutArrangement>(7));
    EXPECT_EQ(odd.type(), GuiComponentType::HorizontalLayout);
}

TEST(GuiComponentsTest, StretchInsetsMakeAPlainImageStretchedForGood) {
    GuiImage image("i");
    // One inset that is not zero is enough to turn Image into StretchedImage.
    image.setImageStretch({.top = 0, .left = 4, .bottom = 0, .right = 0});
    EXPECT_EQ(image.type(), GuiComponentType::StretchedImage);
    // Zero insets are stored but do not turn the type back, so the type alone does not tell
    // whether insets are set now.
    image.setImageStretch({});
    EXPECT_EQ(image.type(), GuiComponentType::StretchedImage);
    EXPECT_TRUE(image.imageStretch().isZero());

    GuiButton button("b");
    // A button stores its insets too but keeps its own type; the switch to StretchedImage is for
    // plain images.
    button.setImageStretch({.top = 3, .left = 3, .bottom = 3, .right = 3});
    EXPECT_EQ(button.type(), GuiComponentType::Button);
    EXPECT_EQ(button.imageStretch().top, 3u);
}

TEST(GuiComponentsTest, ALaterChildOfTheSameIdHidesTheEarlierButBothStay) {
    GuiLayout layout("main");
    auto first = std::make_shared<GuiImage>("x");
    auto second = std::make_shared<GuiText>("x");
    auto other = std::make_shared<GuiImage>("y");
    layout.addChild(first);
    layout.addChild(other);
    layout.addChild(second);
    layout.addChild(nullptr);
    // The list keeps the order of adding and both children named "x", while the null is dropped.
    // Lookup by id knows one child per id, the latest.
    EXPECT_EQ(layout.children(), (std::vector<GuiComponentPtr>{first, other, second}));
    EXPECT_EQ(layout.getChild("x"), second);

    // Removal takes out the child that lookup finds, here the second. The first stays in the list
    // but can no longer be reached by its id, so removing "x" again changes nothing.
    layout.removeChild("x");
    EXPECT_EQ(layout.children(), (std::vector<GuiComponentPtr>{first, other}));
    EXPECT_EQ(layout.getChild("x"), nullptr);
    layout.removeChild("x");
    layout.removeChild("nobody");
    EXPECT_EQ(layout.children().size(), 2u);
    // Ids are compared with case: "y" is still a child, but "Y" finds nothing.
    EXPECT_EQ(layout.getChild("Y"), nullptr);
}

TEST(GuiComponentsTest, SearchesGoDownThroughGroupsAndImages) {
    GuiLayout layout("main");
    auto image = std::make_shared<GuiImage>("same");
    auto inner = std::make_shared<GuiLayout>("inner");
    auto deep = std::make_shared<GuiText>("same");
    auto animation = std::make_shared<GuiAnimatedImage>("anim");
    auto caption = std::make_shared<GuiText>("caption");
    inner->addChild(deep);
    image->setChild(inner);
    animation->setChild(caption);
    layout.addChild(image);
    layout.addChild(animation);

    // An image answers its child's match before the child, and never itself.
    EXPECT_EQ(image->getChild("same"), deep);
    // The search inside the child found nothing called "inner", so the child itself is the answer.
    EXPECT_EQ(image->getChild("inner"), inner);
    EXPECT_EQ(animation->getChild("anim"), nullptr);
    EXPECT_EQ(layout.getChild("caption"), caption);
    // A layout answers its own direct child before looking deeper, so the same id gives the image
    // here and the text when the image is asked.
    EXPECT_EQ(layout.getChild("same"), image);
    EXPECT_EQ(GuiImage("lonely").getChild("lonely"), nullptr);
    EXPECT_EQ(deep->getChild("same"), nullptr);
}

TEST(GuiComponentsTest, TheRootReachesTheWholeTreeAndLeavesWhatIsRemoved) {
    auto root = std::make_shared<FakeRoot>("sprite", 0);
    auto main = std::make_shared<GuiLayout>("main");
    auto image = std::make_shared<GuiImage>("image");
    auto early = std::make_shared<GuiText>("early");
    image->setChild(early);
    main->addChild(image);
    // The branch was built before any root was known, so setting it must walk from the layout
    // through the image to the image's child.
    main->setRootGui(root);
    EXPECT_EQ(early->rootGui(), root);

    // Added or assigned later: takes the root that is known at that moment.
    auto late = std::make_shared<GuiText>("late");
    main->addChild(late);
    EXPECT_EQ(late->rootGui(), root);
    auto replacement = std::make_shared<GuiText>("replacement");
    image->setChild(replacement);
    EXPECT_EQ(replacement->rootGui(), root);
    // Being replaced does not clear the old child's root; leaving a layout through removeChild
    // does.
    EXPECT_EQ(early->rootGui(), root);

    main->removeChild("image");
    // Removal clears the root down the whole removed branch, while the sibling that stayed keeps
    // its own.
    EXPECT_EQ(image->rootGui(), nullptr);
    EXPECT_EQ(replacement->rootGui(), nullptr);
    EXPECT_EQ(late->rootGui(), root);

    // Held weakly: the tree does not keep its GUI alive.
    root.reset();
    EXPECT_EQ(late->rootGui(), nullptr);
}

TEST(GuiComponentsTest, AnAnimatedImageAddressesItsCounterpartOnlyWhileItsGuiIsInALayer) {
    // A strict mock fails on a call that was not expected, so a command sent when the GUI has gone
    // would show up.
    const auto manager = std::make_shared<testing::StrictMock<test::MockGuiManager>>();
    auto animation = std::make_shared<GuiAnimatedImage>("spinner");
    animation->start();  // no GUI at all

    auto sprite = std::make_shared<FakeRoot>("sprite", 0);
    auto main = std::make_shared<GuiLayout>("main");
    main->addChild(animation);
    main->setRootGui(sprite);
    animation->start();  // not in a layer
    sprite->view = "map";
    animation->start();  // no manager

    {
        testing::InSequence order;
        // The arguments are the component's id, then the root's name, type and view name, read
        // when the command is sent.
        EXPECT_CALL(*manager, startAnimationBitmap("spinner", "sprite", 0, "map"));
        EXPECT_CALL(*manager, pauseAnimationBitmap("spinner", "sprite", 0, "map"));
        EXPECT_CALL(*manager, resumeAnimationBitmap("spinner", "sprite", 0, "map"));
        EXPECT_CALL(*manager, stopAnimationBitmap("spinner", "sprite", 0, "map"));
        EXPECT_CALL(*manager, startAnimationBitmap("spinner", "window", 1, "map"));
    }
    sprite->manager = manager;
    animation->start();
    animation->pause();
    animation->resume();
    animation->stop();

    auto window = std::make_shared<FakeRoot>("window", 1);
    window->view = "map";
    window->manager = manager;
    // The new root replaces the layout's one for this component, so the next start goes to
    // "window" with type 1 although the sprite is still alive.
    animation->setRootGui(window);
    animation->start();

    window.reset();
    // The root is held weakly and has gone, so nothing is sent, and the command does not fall back
    // to the sprite.
    animation->stop();
}

TEST(GuiComponentsTest, AnimatedImageFramesAppendInOrder) {
    GuiAnimatedImage animation("a");
    auto one = platform::Image::FromPixels(1, 1, {0, 0, 0, 255});
    auto two = platform::Image::FromPixels(1, 1, {255, 255, 255, 255});
    animation.addImages({one});
    // A second call appends instead of replacing, and a frame may appear twice.
    animation.addImages({two, one});
    EXPECT_EQ(animation.images(), (std::vector<platform::ImagePtr>{one, two, one}));
}

TEST(GuiComponentsTest, TextRunsAreReadAndReplacedOnlyWithinRange) {
    GuiText text("t");
    EXPECT_EQ(text.textCount(), 0);
    EXPECT_THROW(text.text(0), std::out_of_range);
    EXPECT_THROW(text.textStyle(0), std::out_of_range);
    // Writing out of range is ignored and adds no run, whereas reading out of range throws.
    text.updateText(0, "ignored");
    EXPECT_EQ(text.textCount(), 0);

    TextStyle big{.fontSize = 30};
    TextStyle red{.fontSize = 12, .fontColor = Color{1, 0, 0, 1}};
    text.addText("one", big);
    EXPECT_EQ(text.type(), GuiComponentType::Text);
    // The second run is what turns the type from Text to MultiLineText.
    text.addText("two", red);
    EXPECT_EQ(text.type(), GuiComponentType::MultiLineText);
    EXPECT_EQ(text.textCount(), 2);

    text.updateText(2, "beyond");
    text.updateText(-1, "before");
    // Without a style the run keeps its old one, so its font size stays 12; the update of run 0
    // below passes a style and replaces both.
    text.updateText(1, "deux");
    EXPECT_EQ(text.text(1), "deux");
    EXPECT_EQ(text.textStyle(1).fontSize, 12u);
    text.updateText(0, "un", red);
    EXPECT_EQ(text.text(0), "un");
    EXPECT_EQ(text.textStyle(0).fontSize, 12u);
    EXPECT_THROW(text.text(2), std::out_of_range);
    EXPECT_THROW(text.textStyle(-1), std::out_of_range);
    EXPECT_EQ(text.type(), GuiComponentType::MultiLineText);
}

}  // namespace
}  // namespace orvex::maps
