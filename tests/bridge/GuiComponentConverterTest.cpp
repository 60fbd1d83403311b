/*
 * Builds host GUI components, converts them for the view "map" and compares the engine records
 * that result, field by field. The kind of record follows from the component's content: stretch
 * insets, the number of texts or the arrangement of a layout. Images pass through the module to
 * the view's resource manager, so the fixture sets up both. Children are converted along with
 * their parent, and a component that describes nothing becomes a null record.
 */
#include "bridge/GuiComponentConverter.h"

#include <orvex/maps/GuiComponents.h>

#include "app/api/ExternalResourceManager.h"
#include "bridge/MapAppModule.h"
#include "image/ImageData.h"
#include "support/engine/TestEngine.h"

#include <deque>

namespace orvex::test {
namespace {

namespace builder = app::api::gui::builder;
using bridge::GuiComponentConverter;
using namespace maps;

// Gives a picture of one colour, opaque with full green and blue. `red` changes only the first
// byte of each pixel, which lets a test tell two pictures apart by their content.
platform::ImagePtr picture(std::uint32_t width, std::uint32_t height, std::uint8_t red = 255) {
    std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4, 255);
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = red;
    return platform::Image::FromPixels(width, height, std::move(rgba));
}

class GuiComponentConverterTest : public testing::Test {
protected:
    // Images are converted through the ExternalResourceManager of the named view, so "map" needs
    // one before any test converts a picture.
    GuiComponentConverterTest() {
        engine.addManager<app::api::ExternalResourceManager>(*engine.addBareView("map"));
    }

    // Kept for the whole test, so that a test may hold on to what it reads from a record.
    const builder::Data& convert(const GuiComponentBase& component) {
        // A deque leaves references to its elements valid when it grows at the end; a vector could
        // move them and break the references that tests hold.
        return converted.emplace_back(
            GuiComponentConverter::convertGuiComponent(component, "map", module));
    }

    // Views a record as the given type and throws if it is null or of another kind, which ends the
    // test instead of reading through a bad pointer. Derived records are accepted too, so tests
    // that need the exact kind compare typeid.
    template <typename Record>
    static const Record& as(const builder::Data& data) {
        const auto* record = dynamic_cast<const Record*>(data.get());
        if (!record)
            throw std::runtime_error("a record of another kind");
        return *record;
    }

    TestEngine engine;
    bridge::MapAppModule module{engine.shared()};
    std::deque<builder::Data> converted;
};

TEST_F(GuiComponentConverterTest, ImagesArePlainUntilStretchedAndThenFallBackToTheirOwnSize) {
    GuiImage image("image");
    image.image = picture(30, 20);
    image.imageSize = {0, 40};
    auto plain = convert(image);
    const auto& plainRecord = *plain;
    // The exact type matters here, as the cast in as() would also let a derived record through.
    EXPECT_EQ(typeid(plainRecord), typeid(builder::BitmapData));
    // A plain image passes each side on as given, so the unset width stays 0 beside a height of
    // 40.
    EXPECT_EQ(as<builder::BitmapData>(plain).fixedWidth, 0u);
    EXPECT_EQ(as<builder::BitmapData>(plain).fixedHeight, 40u);
    EXPECT_EQ(as<builder::BitmapData>(plain).image->getWidth(), 30u);

    image.setImageStretch({.top = 1, .left = 2, .bottom = 3, .right = 4});
    const auto& stretched = as<builder::NinePatchBitmapData>(convert(image));
    // imageSize is still {0, 40}. With stretching, one side of 0 makes both fall back to the
    // picture's 30 x 20, so the 40 is dropped as well.
    EXPECT_EQ(stretched.fixedWidth, 30u);
    EXPECT_EQ(stretched.fixedHeight, 20u);
    EXPECT_EQ(stretched.staticArea.left, 2);
    EXPECT_EQ(stretched.staticArea.right, 4);
    EXPECT_EQ(stretched.staticArea.top, 1);
    EXPECT_EQ(stretched.staticArea.bottom, 3);

    // With both sides set, the given size replaces the picture's own.
    image.imageSize = {50, 60};
    const auto& sized = as<builder::NinePatchBitmapData>(convert(image));
    EXPECT_EQ(sized.fixedWidth, 50u);
    EXPECT_EQ(sized.fixedHeight, 60u);
}

TEST_F(GuiComponentConverterTest, ButtonsKeepTheirInsetsAndPressedImage) {
    GuiButton button("ok");
    button.image = picture(8, 8);
    button.setImageStretch({.top = 4, .left = 8, .bottom = 4, .right = 8});
    const auto& bare = as<builder::ButtonData>(convert(button));
    // Without a pressed image the record has none, rather than repeating the normal one.
    EXPECT_EQ(bare.clickImage.image, nullptr);
    EXPECT_EQ(bare.onImage.image, nullptr);
    EXPECT_EQ(bare.fixedWidth, 8u);

    // Red 10 against the normal picture's 255 shows below which of the two reached clickImage.
    button.pressedImage = picture(8, 8, 10);
    button.pressedImageSize = {0, 5};
    const auto& pressed = as<builder::ButtonData>(convert(button));
    EXPECT_EQ(pressed.staticArea.left, 8);
    EXPECT_EQ(pressed.staticArea.right, 8);
    EXPECT_EQ(pressed.staticArea.top, 4);
    EXPECT_EQ(pressed.staticArea.bottom, 4);
    ASSERT_NE(pressed.clickImage.image, nullptr);
    EXPECT_EQ(pressed.clickImage.image->getBuffer()[0], 10);
    // The pressed image keeps its size as given, 0 included, unlike the button's own image, which
    // fell back to a width of 8.
    EXPECT_EQ(pressed.clickImage.fixedWidth, 0u);
    EXPECT_EQ(pressed.clickImage.fixedHeight, 5u);
    EXPECT_EQ(pressed.id, "ok");
}

TEST_F(GuiComponentConverterTest, DividingLinesFollowEveryChildButTheLastByPosition) {
    // The same object stands first and last in the layout. If the last child were recognized by
    // comparing pointers, the first would lose its line as well.
    auto shared = std::make_shared<GuiText>("shared");
    for (const auto arrangement : {LayoutArrangement::Vertical, LayoutArrangement::Horizontal}) {
        GuiLayout layout("main", arrangement);
        layout.showSplitLine = true;
        layout.splitLineColor = {0, 0, 1, 1};
        layout.addChild(shared);
        layout.addChild(std::make_shared<GuiText>("middle"));
        layout.addChild(std::make_shared<GuiComponentGroup>());  // describes nothing
        layout.addChild(shared);
        const auto& record = as<builder::VerticalLayoutData>(convert(layout));
        // The empty group adds neither a child nor a line, so three children and two lines remain:
        // shared, line, middle, line, shared.
        ASSERT_EQ(record.children.size(), 5u);
        const auto& lineType = arrangement == LayoutArrangement::Vertical
                                   ? typeid(builder::VerticalDividingLineData)
                                   : typeid(builder::HorizontalDividingLineData);
        // The cast to VerticalLayoutData succeeds for both arrangements, because the horizontal
        // record derives from the vertical one. Only typeid tells which was made; the same holds
        // for the lines.
        EXPECT_EQ(typeid(record), arrangement == LayoutArrangement::Vertical
                                      ? typeid(builder::VerticalLayoutData)
                                      : typeid(builder::HorizontalLayoutData));
        for (const std::size_t i : {1u, 3u}) {
            const auto& child = *record.children[i];
            EXPECT_EQ(typeid(child), lineType);
            EXPECT_EQ(record.children[i]->id, "");
            EXPECT_EQ(as<builder::VerticalDividingLineData>(record.children[i]).lineColor,
                      image::Color(0, 0, 255, 255));
        }
        EXPECT_EQ(record.children[0]->id, "shared");
        EXPECT_EQ(record.children[2]->id, "middle");
        EXPECT_EQ(record.children[4]->id, "shared");
        // A component placed twice gets a record for each place.
        EXPECT_NE(record.children[0], record.children[4]);

        layout.showSplitLine = false;
        EXPECT_EQ(as<builder::VerticalLayoutData>(convert(layout)).children.size(), 3u);
    }
    EXPECT_EQ(convert(GuiComponentGroup()), nullptr);
}

TEST_F(GuiComponentConverterTest, TextsCarryOnlySizeColourAndOutline) {
    GuiText text("t");
    const auto& empty = as<builder::TextLabelData>(convert(text));
    // A text without any parts still becomes a label, with an empty string.
    EXPECT_EQ(empty.text.text, "");

    const TextStyle fancy{.fontSize = 18,
                          .fontColor = {1, 0.5, 0, 1},
                          .strokeThickness = 3,
                          .strokeColor = {0, 0, 0, 1},
                          .font = "Serif",
                          .charSpace = 4,
                          .lineSpace = 1.5f};
    text.addText("one", fancy);
    const auto& label = as<builder::TextLabelData>(convert(text));
    EXPECT_EQ(label.text.text, "one");
    EXPECT_EQ(label.text.format.size, 18u);
    // Components are scaled by 255 and cut, so 0.5 becomes 127.
    EXPECT_EQ(label.text.format.color, image::Color(255, 127, 0, 255));
    EXPECT_EQ(label.text.format.stroke, 3u);
    EXPECT_EQ(label.text.format.strokeColor, image::Color(0, 0, 0, 255));
    // Font, character space and line space keep the record's defaults although the style sets
    // "Serif", 4 and 1.5.
    EXPECT_EQ(label.text.format.font, "");
    EXPECT_EQ(label.text.format.characterSpace, 0u);
    EXPECT_EQ(label.text.format.lineSpace, 1.0f);

    text.addText("two", TextStyle{});
    text.addText("three", fancy);
    // More than one part turns the label into a text box, where each part keeps its own format;
    // the default style has size 20.
    const auto& box = as<builder::TextBoxData>(convert(text));
    ASSERT_EQ(box.texts.size(), 3u);
    EXPECT_EQ(box.texts[2].text, "three");
    EXPECT_EQ(box.texts[1].format.size, 20u);
    EXPECT_EQ(box.texts[2].format.stroke, 3u);
}

TEST_F(GuiComponentConverterTest, AnimationsAndNestedRecordsKeepEveryField) {
    auto caption = std::make_shared<GuiText>("caption");
    // Four different values, so that two sides swapped on the way would show.
    caption->setPadding({.left = 1, .right = 2, .top = 3, .bottom = 4});
    caption->setAlign({.vAlign = 2, .hAlign = 1});
    caption->setOrigin({.vAlign = 1, .hAlign = 2});
    GuiAnimatedImage animation("spinner");
    animation.addImages({picture(2, 2), nullptr, picture(2, 2)});
    animation.imageSize = {120, 40};
    animation.duration = 90;
    animation.playCount = 3;
    animation.setChild(caption);

    const auto& record = as<builder::AnimationBitmapData>(convert(animation));
    EXPECT_EQ(record.id, "spinner");
    // The null picture keeps its place among the frames, so the count and order stay as the host
    // gave them.
    ASSERT_EQ(record.frames.size(), 3u);
    EXPECT_EQ(record.frames[0], record.frames[2]);  // one engine image for equal pictures
    EXPECT_EQ(record.fixedWidth, 120u);
    EXPECT_EQ(record.fixedHeight, 40u);
    // The duration is passed on as the interval of each frame and is not divided among the three.
    EXPECT_EQ(record.frameInterval, 90u);
    EXPECT_EQ(record.repeatCount, 3);
    ASSERT_NE(record.child, nullptr);
    EXPECT_EQ(record.child->id, "caption");
    EXPECT_EQ(record.child->padding.left, 1);
    EXPECT_EQ(record.child->padding.right, 2);
    EXPECT_EQ(record.child->padding.top, 3);
    EXPECT_EQ(record.child->padding.bottom, 4);
    // The host's numbers run from 0: 1 is the centre on both axes, and 2 is the bottom or the
    // right.
    EXPECT_EQ(record.child->alignment.vertical, app::api::gui::Vertical::Bottom);
    EXPECT_EQ(record.child->alignment.horizontal, app::api::gui::Horizontal::Center);
    EXPECT_EQ(record.child->origin.vertical, app::api::gui::Vertical::Center);
    EXPECT_EQ(record.child->origin.horizontal, app::api::gui::Horizontal::Right);

    GuiImage image("image");
    image.setChild(std::make_shared<GuiComponentGroup>());
    // A child that describes nothing leaves the parent without a child, not with an empty record.
    EXPECT_EQ(as<builder::BitmapData>(convert(image)).child, nullptr);
}

}  // namespace
}  // namespace orvex::test
