/*
 * Checks how GUI descriptions become records and how records become live components. The first two
 * tests need no panel: they look up type names, create records with their defaults and parse JSON.
 * The last one fills records by hand, builds them into a panel shown on a GuiStage, and compares
 * the result with text boxes made directly. Records are linked through their children, and the ids
 * given to them are what the built components are later found by.
 */
#include "app/api/gui/builder/GuiComponentData.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include "app/api/gui/component/AnimationBitmap.h"
#include "app/api/gui/component/Button.h"
#include "app/api/gui/component/GuiComponentLayoutBase.h"
#include "app/api/gui/component/TextBox.h"
#include "app/api/gui/component/TextLabel.h"
#include "support/engine_api/GuiStage.h"

namespace orvex::test {
namespace {

namespace builder = app::api::gui::builder;
namespace component = app::api::gui::component;
using builder::GuiComponentData;

TEST(GuiComponentData, TypeNamesAndEmptyRecords) {
    EXPECT_EQ(builder::GetType("image"), GuiComponentData::Image);
    EXPECT_EQ(builder::GetType("animatedImage"), GuiComponentData::AnimatedImage);
    // The lookup is case-sensitive: "image" is a type, "Image" is not.
    EXPECT_EQ(builder::GetType("Image"), GuiComponentData::Unknown);
    EXPECT_EQ(static_cast<std::uint32_t>(GuiComponentData::Unknown), 0xFFFFFFFFu);

    // The factory returns a pointer to the base record, so the cast proves that the record made is
    // of the nine-patch kind.
    const auto ninePatch = std::dynamic_pointer_cast<builder::NinePatchBitmapData>(
        builder::CreateComponentData(GuiComponentData::NinePatch));
    ASSERT_NE(ninePatch, nullptr);
    // Nothing has been read from JSON yet, so these margins of 10 are the defaults of a new
    // record.
    EXPECT_EQ(ninePatch->staticArea.left, 10);
    EXPECT_EQ(ninePatch->staticArea.bottom, 10);
    // A type number that has no record, and below it a JSON null, both give the null record
    // instead of an exception.
    EXPECT_EQ(builder::CreateComponentData(static_cast<GuiComponentData::Type>(12)),
              builder::GetNullData());
    EXPECT_EQ(builder::MakeGuiComponentDatasFromJson(Json::Value()), builder::GetNullData());
}

TEST(GuiComponentData, SubRecordsReadTheirKeys) {
    Json::Value text;
    std::istringstream(R"({"text": "hi", "font": "serif", "size": 18, "stroke": 2,
                           "strokeColor": "#112233FF"})") >>
        text;
    const builder::TextData data = builder::TextData::fromJson(text);
    EXPECT_EQ(data.text, "hi");
    EXPECT_EQ(data.format.font, "serif");
    EXPECT_EQ(data.format.size, 18u);
    // The JSON has no "color" key, so the default stays. A color string keeps its digit order:
    // "#112233FF" becomes 0x112233FF.
    EXPECT_EQ(data.format.color, image::Color(0xFFFFFF00u));
    EXPECT_EQ(data.format.strokeColor, image::Color(0x112233FFu));

    Json::Value padding;
    std::istringstream(R"({"marginLeft": 1, "marginRight": 2, "marginTop": 3})") >> padding;
    const builder::PaddingData margins = builder::PaddingData::fromJson(padding);
    EXPECT_EQ(margins.left, 1);
    EXPECT_EQ(margins.top, 3);
    // "marginBottom" is missing from the JSON, and a missing margin reads as 0.
    EXPECT_EQ(margins.bottom, 0);
}

TEST(GuiComponentData, BuildsATreeAndCollectsItsButtons) {
    GuiStage stage;
    auto layout = std::make_shared<builder::HorizontalLayoutData>();
    layout->id = "row";
    auto button = std::make_shared<builder::ButtonData>();
    button->id = "ok";
    button->image = GuiStage::solid(12, 12, 0xFF0000FFu);
    auto text = std::make_shared<builder::TextBoxData>();
    text->id = "text";
    // Two syllables of six bytes, a text that adds nothing, then one more syllable.
    text->texts = {{"\xea\xb0\x80\xeb\x82\x98", {.size = 20}},
                   {"\n", {.size = 50}},
                   {"\xeb\x8b\xa4", {.size = 30}}};
    auto animation = builder::CreateComponentData(GuiComponentData::AnimatedImage);
    animation->id = "spinner";
    layout->children = {button, text, animation};

    // These are raw pointers that own nothing. They stay valid because root, and the panel it is
    // added to, keep the tree alive to the end of the test.
    std::vector<component::GuiComponentBase*> buttons;
    std::shared_ptr<component::GuiComponentBase> root;
    auto panel = stage.showPanel([&](TestPanel& panel) {
        root = layout->build(&panel, buttons);
        panel.addRootComponent(root);
    });
    ASSERT_EQ(buttons.size(), 1u);
    auto* ok = dynamic_cast<component::Button*>(buttons[0]);
    ASSERT_NE(ok, nullptr);
    // The record was given a single picture, so the clicked and "on" pictures fall back to that
    // same object.
    EXPECT_EQ(ok->getClickImage(), ok->getImage());
    EXPECT_EQ(ok->getOnImage(), ok->getImage());
    EXPECT_EQ(root->getId(), "row");

    auto box = std::dynamic_pointer_cast<component::TextBox>(root->findComponent("text"));
    ASSERT_NE(box, nullptr);
    // The three texts are joined and then split at the line break, which leaves two tokens and
    // none for the break itself.
    EXPECT_EQ(box->getTokens(), (std::vector<std::wstring>{L"\uac00\ub098", L"\ub2e4"}));

    // The line break set no format, so the third text starts at character 2 in size 30.
    std::shared_ptr<component::TextBox> first;
    std::shared_ptr<component::TextBox> second;
    auto reference = stage.showPanel([&](TestPanel& panel) {
        first = std::make_shared<component::TextBox>(&panel, "first");
        first->setTextFormat(0, {.size = 20});
        first->setText(std::string("\xea\xb0\x80\xeb\x82\x98"));
        second = std::make_shared<component::TextBox>(&panel, "second");
        second->setTextFormat(0, {.size = 30});
        second->setText(std::string("\xeb\x8b\xa4"));
        auto column = std::make_shared<component::VerticalLayout>(&panel, "column");
        column->addChild(first, app::api::gui::Vertical::Top, app::api::gui::Horizontal::Left);
        column->addChild(second, app::api::gui::Vertical::Top, app::api::gui::Horizontal::Left);
        panel.addRootComponent(column);
    });
    // Equal heights prove that formats are placed by character, not byte: the first text has 2
    // characters in 6 bytes. They also prove that the size 50 of the lone line break adds no
    // height.
    EXPECT_EQ(box->getSize().y, first->getSize().y + second->getSize().y);

    // The animation record was given no pictures, and still builds into a component that can be
    // found by its id.
    auto spinner =
        std::dynamic_pointer_cast<component::AnimationBitmap>(root->findComponent("spinner"));
    ASSERT_NE(spinner, nullptr);
}

}  // namespace
}  // namespace orvex::test
