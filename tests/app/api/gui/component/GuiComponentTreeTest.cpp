/*
 * Lays out small trees of components and checks their sizes, positions, pictures and events.
 * Except for the test of automatic ids, each test makes its own GuiStage and builds its components
 * inside the showPanel callback, then reads the laid out components or the drawn picture. The
 * display scale is 2: getSize() and getContentSize() are in dp, while positions, corner points and
 * minimum sizes are in pixels. Where a test moves or hides something in a shown tree, it calls
 * panel->invalidate() before it reads the layout again. Time passes only as far as
 * stage.engine.runFor() takes it.
 */
#include "app/api/gui/component/GuiComponentBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "app/api/gui/component/AnimationBitmap.h"
#include "app/api/gui/component/Bitmap.h"
#include "app/api/gui/component/DividingLine.h"
#include "app/api/gui/component/GuiComponentLayoutBase.h"
#include "app/api/gui/component/TextBox.h"
#include "app/api/gui/component/TextLabel.h"
#include "app/event/ApplicationEvents.h"
#include "graphics/renderable/IRenderable.h"
#include "physics/chunk/IChunk.h"
#include "support/base/LogCapture.h"
#include "support/engine_api/GuiStage.h"

namespace orvex::test {
namespace {

using app::api::gui::Horizontal;
using app::api::gui::Vertical;
using namespace app::api::gui::component;
using Vector2 = math::Vector2f;
using GuiBase = app::api::gui::GuiBase;

// Colors are written as red, green, blue, alpha, one byte each, so the trailing FF makes them
// opaque.
constexpr std::uint32_t kRed = 0xFF0000FFu;
constexpr std::uint32_t kGreen = 0x00FF00FFu;
constexpr std::uint32_t kBlue = 0x0000FFFFu;
constexpr std::uint32_t kBlack = 0x000000FFu;

// Width and height are in dp when drawn: a 10 by 5 bitmap covers 20 by 10 pixels. The bitmap is
// tied to the panel but not part of its tree until the caller adds it to the panel or to a layout.
std::shared_ptr<Bitmap> solidBitmap(GuiBase* panel, const std::string& id, int width, int height,
                                    std::uint32_t rgba) {
    auto bitmap = std::make_shared<Bitmap>(panel, id);
    bitmap->setImage(GuiStage::solid(width, height, rgba));
    return bitmap;
}

TEST(GuiComponentTree, RootAnchorsAtItsStartPointByItsOrigin) {
    // Display scale 2: a start point of (10, 20) dp is (20, 40) pixels.
    GuiStage stage;
    std::shared_ptr<Bitmap> bitmap;
    auto panel = stage.showPanel([&bitmap](TestPanel& panel) {
        bitmap = solidBitmap(&panel, "red", 10, 5, kRed);
        bitmap->setStartPoint({10, 20});
        panel.addRootComponent(bitmap);
    });
    EXPECT_EQ(bitmap->getMinPoint(), Vector2(20.0f, 40.0f));
    // The 10 by 5 dp picture is 20 by 10 pixels, so from (20, 40) it reaches (40, 50).
    EXPECT_EQ(bitmap->getMaxPoint(), Vector2(40.0f, 50.0f));

    // The start point now names the bottom right corner: (20, 40) becomes the maximum, and the
    // minimum is 20 pixels to the left and 10 up, at (0, 30).
    bitmap->setOrigin({Vertical::Bottom, Horizontal::Right});
    panel->invalidate();
    EXPECT_EQ(bitmap->getMinPoint(), Vector2(0.0f, 30.0f));
    EXPECT_EQ(bitmap->getMaxPoint(), Vector2(20.0f, 40.0f));
}

TEST(GuiComponentTree, HorizontalLayoutLinesChildrenUpAndDividingLineSpansTheColumn) {
    GuiStage stage;
    std::shared_ptr<VerticalLayout> column;
    std::shared_ptr<HorizontalLayout> row;
    std::shared_ptr<VerticalDividingLine> line;
    std::shared_ptr<Bitmap> narrow;
    auto panel = stage.showPanel([&](TestPanel& panel) {
        row = std::make_shared<HorizontalLayout>(&panel, "row");
        row->addChild(solidBitmap(&panel, "a", 30, 10, kRed), Vertical::Top, Horizontal::Left);
        row->addChild(solidBitmap(&panel, "b", 50, 20, kGreen), Vertical::Top, Horizontal::Left);
        line = std::make_shared<VerticalDividingLine>(&panel, "line");
        line->setLineColor(image::Color(kBlue));
        narrow = solidBitmap(&panel, "narrow", 20, 10, kBlue);
        // The bitmap's own alignment decides where it stands in the column. The Left that addChild
        // is given further down does not replace it.
        narrow->setAlignment(Vertical::Top, Horizontal::Center);
        column = std::make_shared<VerticalLayout>(&panel, "column");
        column->addChild(row, Vertical::Top, Horizontal::Left);
        column->addChild(line, Vertical::Top, Horizontal::Left);
        column->addChild(narrow, Vertical::Top, Horizontal::Left);
        panel.addRootComponent(column);
    });
    // Widths add up and the tallest child sets the height: 30 + 50 = 80 and max(10, 20) = 20, in
    // dp.
    EXPECT_EQ(row->getContentSize(), Vector2(80.0f, 20.0f));
    EXPECT_EQ(row->getSize(), Vector2(80.0f, 20.0f));
    // Both children stand at the top of the row.
    EXPECT_EQ(row->findComponent("a")->getPosition().y, row->findComponent("b")->getPosition().y);
    // Positions are in pixels: "b" starts after the 30 dp of "a", which is 60 pixels.
    EXPECT_EQ(row->findComponent("b")->getPosition().x, 60.0f);
    // The line was given no length. It takes the width of the column, which the row sets at 80 dp.
    EXPECT_EQ(line->getSize(), Vector2(80.0f, 2.0f));
    EXPECT_EQ(line->getPosition().x, column->getChildrenStartPoint().x);
    // (80 - 20) / 2 dp to the right, at display scale 2.
    EXPECT_EQ(narrow->getPosition().x - column->getChildrenStartPoint().x, 60.0f);
    // The search covers what is below a component, not the component itself. It does go through
    // nested layouts, so the column finds "b" inside the row.
    EXPECT_EQ(column->findComponent("column"), nullptr);
    EXPECT_EQ(column->findComponent("b").get(), row->findComponent("b").get());
}

TEST(GuiComponentTree, NinePatchGrowsAroundItsChildWithCornersAsTheyAre) {
    GuiStage stage;
    std::shared_ptr<NinePatchBitmap> frame;
    auto panel = stage.showPanel([&frame](TestPanel& panel) {
        // A red border of 10 pixels around a green centre.
        auto image = GuiStage::solid(30, 30, kRed);
        // The rectangle is left, top, width, height, so the green square runs from 10 to 20 each
        // way and leaves 10 pixels of red on every side.
        image->fillColor(image::Color(kGreen), {10, 10, 10, 10});
        frame = std::make_shared<NinePatchBitmap>(&panel, "frame");
        frame->setImage(image);
        frame->setChild(solidBitmap(&panel, "child", 50, 10, kBlue));
        frame->setStartPoint({10, 10});
        panel.addRootComponent(frame);
    });
    // The smallest size is the picture's own, 30 dp each way, given in pixels.
    EXPECT_EQ(frame->getMinSize(), (base::toolkit::SizeU{60, 60}));
    // The child's 50 by 10 dp plus a margin of 10 on each side gives 70 by 30.
    EXPECT_EQ(frame->getSize(), Vector2(70.0f, 30.0f));

    // At display scale 2 the frame covers (20, 20) to (160, 80), its child (40, 40) to (140, 60).
    const Picture picture = stage.draw();
    EXPECT_THAT(picture.at(25, 25), IsColor(kRed, 8));
    EXPECT_THAT(picture.at(36, 36), IsColor(kRed, 8));  // the corner keeps 10 dp
    EXPECT_THAT(picture.at(155, 75), IsColor(kRed, 8));
    EXPECT_THAT(picture.at(90, 30), IsColor(kRed, 8));   // the top edge stretches
    EXPECT_THAT(picture.at(90, 50), IsColor(kBlue, 8));  // the child on top
    // This point and the next lie just outside the frame, on its left and right, and show the
    // black background.
    EXPECT_THAT(picture.at(10, 10), IsColor(kBlack, 8));
    EXPECT_THAT(picture.at(165, 50), IsColor(kBlack, 8));
}

TEST(GuiComponentTree, NinePatchStretchesTheRowJustBelowItsTopMarginDownItsSides) {
    GuiStage stage;
    auto panel = stage.showPanel([](TestPanel& panel) {
        // Margins of 10 pixels: green above the top one, a blue row just below it, red beneath.
        auto image = GuiStage::solid(30, 30, kRed);
        image->fillColor(image::Color(kGreen), {0, 0, 30, 10});
        image->fillColor(image::Color(kBlue), {0, 10, 30, 1});
        auto frame = std::make_shared<NinePatchBitmap>(&panel, "frame");
        frame->setImage(image);
        // The child is taller than the picture's middle part, so the sides have to stretch from 10
        // to 50 dp.
        frame->setChild(solidBitmap(&panel, "child", 10, 50, kBlack));
        frame->setStartPoint({10, 10});
        panel.addRootComponent(frame);
    });

    // 30 by 70 dp from (10, 10) dp: the sides' middles are 20 to 40 and 60 to 80 pixels across
    // and 40 to 140 down, and show that row alone, not blended with the green one above it.
    const Picture picture = stage.draw();
    EXPECT_THAT(picture.at(25, 25), IsColor(kGreen, 8));
    // 42 and 138 lie 2 pixels inside the ends of the stretched part, where sampling that blends
    // with neighbouring rows would show first. 90 is its middle.
    for (const int down : {42, 90, 138}) {
        EXPECT_THAT(picture.at(25, down), IsColor(kBlue, 8)) << down;
        EXPECT_THAT(picture.at(75, down), IsColor(kBlue, 8)) << down;
    }
    // The frame ends at 160 pixels and its bottom margin starts at 140, so 155 falls on the
    // unstretched red below the blue.
    EXPECT_THAT(picture.at(25, 155), IsColor(kRed, 8));
}

TEST(GuiComponentTree, HiddenChildKeepsItsRoomButDrawsAndTakesNothing) {
    GuiStage stage;
    std::shared_ptr<HorizontalLayout> row;
    std::shared_ptr<Bitmap> hidden;
    std::shared_ptr<Bitmap> last;
    auto panel = stage.showPanel([&](TestPanel& panel) {
        row = std::make_shared<HorizontalLayout>(&panel, "row");
        hidden = solidBitmap(&panel, "hidden", 10, 10, kRed);
        // Both bitmaps are collisionable, so the missing chunk checked below comes from hiding
        // alone.
        hidden->setCollisionable(true);
        last = solidBitmap(&panel, "last", 10, 10, kBlue);
        last->setCollisionable(true);
        row->addChild(hidden, Vertical::Top, Horizontal::Left);
        row->addChild(last, Vertical::Top, Horizontal::Left);
        panel.addRootComponent(row);
    });
    // Taken while both are visible, to show that hiding the first does not move the second in the
    // atlas.
    const auto roomOfLast = last->getAtlasRect();
    hidden->setVisible(false);
    panel->invalidate();

    // The layout itself, the hidden bitmap and the last one: the hidden one still counts.
    EXPECT_EQ(row->getAllRectCount(), 3u);
    EXPECT_EQ(last->getAtlasRect(), roomOfLast);
    EXPECT_EQ(hidden->getChunk(), nullptr);
    ASSERT_NE(last->getChunk(), nullptr);
    // A quad takes 6 indices. The hidden bitmap adds none, so the last one follows the layout
    // directly, and the whole panel has 2 * 6 = 12.
    EXPECT_EQ(last->getChunk()->getIndexOffset(), 6u);  // after the layout's own quad
    EXPECT_EQ(panel->getRenderable(0)->getIndexLength(), 12u);
    // The room that is kept is the one in the atlas. In the row the hidden bitmap takes no width:
    // 10 dp, not 20.
    EXPECT_EQ(row->getContentSize(), Vector2(10.0f, 10.0f));

    const Picture picture = stage.draw();
    EXPECT_EQ(picture.count(kRed, 8), 0);
    EXPECT_GT(picture.count(kBlue, 8), 0);
}

TEST(GuiComponentTree, BottomAlignedFirstChildsMoveTheirRowsDown) {
    GuiStage stage;
    std::shared_ptr<Bitmap> first;
    std::shared_ptr<Bitmap> second;
    std::shared_ptr<VerticalLayout> column;
    auto panel = stage.showPanel([&](TestPanel& panel) {
        column = std::make_shared<VerticalLayout>(&panel, "column");
        first = solidBitmap(&panel, "first", 10, 10, kRed);
        second = solidBitmap(&panel, "second", 10, 10, kBlue);
        for (const auto& child : {first, second}) {
            // As this is the child's own alignment, it holds even though addChild is given Top on
            // the next line.
            child->setAlignment(Vertical::Bottom, Horizontal::Left);
            column->addChild(child, Vertical::Top, Horizontal::Left);
        }
        // The two children fill 20 dp of height, so a minimum of 40 leaves the 20 dp that the
        // alignment can use.
        column->setMinSize({10, 40});
        panel.addRootComponent(column);
    });
    // 20 dp of free height, at display scale 2: the first row moves down by 40 pixels, and the
    // second by 80.
    const float top = column->getChildrenStartPoint().y;
    EXPECT_EQ(first->getPosition().y - top, 40.0f);
    // The shifts add up: 20 pixels for the height of the first bitmap, 40 for the first row's
    // shift and 40 more for its own.
    EXPECT_EQ(second->getPosition().y - top, 20.0f + 80.0f);
}

TEST(GuiComponentTree, SizesAreKeptInPixelsOfTheDisplayScale) {
    GuiStage stage;
    std::shared_ptr<Bitmap> bitmap;
    auto panel = stage.showPanel([&](TestPanel& panel) {
        bitmap = solidBitmap(&panel, "fixed", 4, 4, kRed);
        bitmap->setMinSize({10, 10});
        // Checked before the bitmap joins the panel: the size is already in pixels here, without
        // waiting for a layout pass.
        EXPECT_EQ(bitmap->getMinSize(), (base::toolkit::SizeU{20, 20}));
        bitmap->setFixedSize(base::toolkit::SizeU{30, 12});
        bitmap->setUsingFixedSize(true);
        panel.addRootComponent(bitmap);
    });
    // The fixed size wins over both the 4 by 4 picture and the minimum set before it. getSize()
    // gives it in dp, getViewSize() in pixels.
    EXPECT_EQ(bitmap->getSize(), Vector2(30.0f, 12.0f));
    EXPECT_EQ(bitmap->getViewSize(), Vector2(60.0f, 24.0f));
}

// A host's image size whose pixels at the display scale are past what 32 bits hold is the most that
// they hold, not what is left of its low bits.
TEST(GuiComponentTree, ASizePastWhatPixelsHoldIsTheMostTheyHold) {
    GuiStage stage;
    std::shared_ptr<Bitmap> bitmap;
    auto panel = stage.showPanel([&](TestPanel& panel) {
        bitmap = solidBitmap(&panel, "huge", 4, 4, kRed);
        panel.addRootComponent(bitmap);
    });
    constexpr unsigned int kMost = std::numeric_limits<unsigned int>::max();
    // A fixed size also shows up as the minimum size. Each side is limited separately: 3000000000
    // * 2 is past 4294967295 and stops there, while 2000000000 * 2 = 4000000000 still fits.
    bitmap->setFixedSize(base::toolkit::SizeU{3000000000u, 2000000000u});
    EXPECT_EQ(bitmap->getMinSize(), (base::toolkit::SizeU{kMost, 4000000000u}));
    // The maximum size follows the same rule, again for each side: the width stays at the limit
    // and the height is a plain 10 * 2.
    bitmap->setMaxSize({kMost, 10});
    EXPECT_EQ(bitmap->getMaxSize(), (base::toolkit::SizeU{kMost, 20}));
}

TEST(GuiComponentTree, PicturesOfOtherFormatsAreDrawnAsRgba) {
    GuiStage stage;
    auto panel = stage.showPanel([](TestPanel& panel) {
        // This picture has three bytes a pixel where the atlas wants four. Copied without
        // conversion, its bytes would shift and the color would not come out as plain green.
        auto rgb = std::make_shared<image::ImageData>(10, 10, image::PixelFormat::RGB);
        rgb->fillColor(image::Color(0x00FF00FFu));
        auto bitmap = std::make_shared<Bitmap>(&panel, "rgb");
        bitmap->setImage(rgb);
        panel.addRootComponent(bitmap);
    });
    EXPECT_THAT(stage.draw().at(10, 10), IsColor(kGreen, 8));
}

TEST(GuiComponentTree, AutoIdsCount) {
    const std::string first = GuiComponentBase::GenerateAutoId();
    const std::string second = GuiComponentBase::GenerateAutoId();
    ASSERT_EQ(first.rfind("guiComponent:", 0), 0u);
    // The prefix "guiComponent:" has 13 characters, and the number follows it. Only the difference
    // is checked, because components made earlier in the same process may already have moved the
    // counter on.
    EXPECT_EQ(std::stoi(second.substr(13)), std::stoi(first.substr(13)) + 1);
}

TEST(GuiComponentTree, AnimationPlaysItsRepeatsAndStopsOnce) {
    GuiStage stage;
    std::shared_ptr<AnimationBitmap> animation;
    auto panel = stage.showPanel([&](TestPanel& panel) {
        animation = std::make_shared<AnimationBitmap>(&panel, "spinner");
        animation->setAnimation({GuiStage::solid(8, 8, kRed), GuiStage::solid(8, 8, kGreen),
                                 GuiStage::solid(8, 8, kBlue)});
        animation->setFrameInterval(100);
        panel.addRootComponent(animation);
    });
    std::vector<std::uint32_t> events;
    // The subscriptions are held here so that the handlers stay connected. Declared after events,
    // they are destroyed before the vector that the handlers write to.
    std::vector<base::event::Subscription> subscriptions;
    for (std::uint32_t type = 4; type <= 7; ++type) {
        subscriptions.push_back(animation->subscribe(
            type, [&events](const base::event::Event& event) { events.push_back(event.type); }));
    }
    animation->start();
    animation->start();  // a second start resumes
    // The first start sends 4. The second finds the animation already running and sends 7 instead
    // of starting it over.
    EXPECT_EQ(events, (std::vector<std::uint32_t>{4, 7}));

    // Four passes of three frames of 100 ms.
    stage.engine.runFor(std::chrono::milliseconds(1150));
    // The four passes take 4 * 3 * 100 = 1200 ms, so at 1150 ms the last frame is still showing,
    // and at 1350 ms the animation has ended.
    EXPECT_TRUE(animation->isStarted());
    stage.engine.runFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(animation->isStarted());
    stage.engine.runFor(std::chrono::milliseconds(500));
    // The end is told by a single 5, and another 500 ms add nothing to it.
    EXPECT_EQ(events, (std::vector<std::uint32_t>{4, 7, 5}));
    // An animation that has played to its end is not brought back by resume(), which sends no
    // event either.
    animation->resume();
    EXPECT_EQ(events.size(), 3u);
}

TEST(GuiComponentTree, AnimationWaitsWhileItsPanelIsHidden) {
    GuiStage stage;
    std::shared_ptr<AnimationBitmap> animation;
    auto panel = stage.showPanel([&](TestPanel& panel) {
        animation = std::make_shared<AnimationBitmap>(&panel, "spinner");
        animation->setAnimation({GuiStage::solid(8, 8, kRed), GuiStage::solid(8, 8, kBlue)});
        animation->setFrameInterval(50);
        panel.addRootComponent(animation);
    });
    // The capture has to exist before the panel is hidden, since the message counted below is
    // logged during that time.
    const LogCapture log;
    animation->start();
    panel->hide();
    // Far longer than a few passes of two 50 ms frames would last. That the animation is still
    // started and still on red afterwards shows that hidden time does not count.
    stage.engine.runFor(std::chrono::milliseconds(1000));
    panel->show();
    EXPECT_TRUE(animation->isStarted());
    // Shown again, it plays on: red, then blue.
    EXPECT_THAT(stage.draw().at(8, 8), IsColor(kRed, 8));
    // 60 ms is past one frame interval of 50 ms and short of two, so exactly the second picture is
    // due.
    stage.engine.runFor(std::chrono::milliseconds(60));
    EXPECT_THAT(stage.draw().at(8, 8), IsColor(kBlue, 8));
    // An update while its panel is hidden is said once for each hiding, not at every frame.
    EXPECT_EQ(log.count("unreachable code."), 1u);
    panel->hide();
    stage.engine.runFor(std::chrono::milliseconds(500));
    // Showing the panel in between armed the message again, so the second hiding adds one more
    // however many frames it lasts.
    EXPECT_EQ(log.count("unreachable code."), 2u);
}

TEST(GuiComponentTree, TextBoxSplitsLinesAndFormatsRuns) {
    GuiStage stage;
    std::shared_ptr<TextBox> box;
    std::shared_ptr<TextBox> mixed;
    auto panel = stage.showPanel([&](TestPanel& panel) {
        box = std::make_shared<TextBox>(&panel, "box");
        // "\r\n" counts as one break, and the empty line between the two "\n" gives no token.
        box->setText(std::string("ab\r\ncd\n\nef"));
        mixed = std::make_shared<TextBox>(&panel, "mixed");
        mixed->setTextFormat(0, {.size = 20});
        mixed->setTextFormat(1, {.size = 40});
        // If this later format replaced the earlier one, the line would be only as tall as size
        // 20, and the height check below would fail.
        mixed->setTextFormat(1, {.size = 10});  // the first for a place stays
        mixed->setText(std::string("ab"));
        auto column = std::make_shared<VerticalLayout>(&panel, "column");
        column->addChild(box, Vertical::Top, Horizontal::Left);
        column->addChild(mixed, Vertical::Top, Horizontal::Left);
        panel.addRootComponent(column);
    });
    EXPECT_EQ(box->getTokens(), (std::vector<std::wstring>{L"ab", L"cd", L"ef"}));

    // One line as tall as its taller run, of size 40.
    std::shared_ptr<TextBox> single;
    auto singlePanel = stage.showPanel([&](TestPanel& panel) {
        single = std::make_shared<TextBox>(&panel, "single");
        single->setTextFormat(0, {.size = 40});
        single->setText(std::string("ab"));
        panel.addRootComponent(single);
    });
    EXPECT_EQ(mixed->getSize().y, single->getSize().y);
    // Both boxes hold "ab", but in the mixed one the "a" is of size 20, so it is narrower at the
    // same height.
    EXPECT_LT(mixed->getSize().x, single->getSize().x);
}

TEST(GuiComponentTree, TextLabelFillsItsBackgroundOnlyWhenItHasAlpha) {
    GuiStage stage;
    std::shared_ptr<TextLabel> plain;
    std::shared_ptr<TextLabel> filled;
    auto panel = stage.showPanel([&](TestPanel& panel) {
        plain = std::make_shared<TextLabel>(&panel, "plain");
        filled = std::make_shared<TextLabel>(&panel, "filled");
        filled->setTextFormat({.size = 14, .backgroundColor = image::Color(kGreen)});
        auto column = std::make_shared<VerticalLayout>(&panel, "column");
        column->addChild(plain, Vertical::Top, Horizontal::Left);
        column->addChild(filled, Vertical::Top, Horizontal::Left);
        panel.addRootComponent(column);
    });
    const image::ImageData& filledBitmap = *filled->getBitmap();
    // The color comes back as fractions of 1, with alpha in w. Neither label is given a text, so
    // the corner pixel shows the background alone: opaque where a background color was set,
    // transparent by default.
    EXPECT_EQ(filledBitmap.getNColor({0, 0}).w, 1.0f);
    const image::ImageData& plainBitmap = *plain->getBitmap();
    EXPECT_EQ(plainBitmap.getNColor({0, 0}).w, 0.0f);
}

TEST(GuiComponentTree, TextLabelCutsATextPastItsMaxWidthAndKeepsOneWithin) {
    GuiStage stage;
    const std::string longText(200, 'm');
    std::shared_ptr<TextLabel> whole;
    std::shared_ptr<TextLabel> cut;
    std::shared_ptr<TextLabel> shortWhole;
    std::shared_ptr<TextLabel> shortLimited;
    auto panel = stage.showPanel([&](TestPanel& panel) {
        // All four labels share one format and differ only in text and limit. A maximum width of
        // -1 means no limit.
        const auto label = [&](const std::string& id, const std::string& text, int maxWidth) {
            auto made = std::make_shared<TextLabel>(&panel, id);
            made->setTextFormat({.size = 30, .stroke = 2});
            made->setText(text);
            made->setMaxWidth(maxWidth);
            return made;
        };
        whole = label("whole", longText, -1);
        cut = label("cut", longText, 300);
        shortWhole = label("shortWhole", "Main St", -1);
        shortLimited = label("shortLimited", "Main St", 300);
        auto column = std::make_shared<VerticalLayout>(&panel, "column");
        for (const auto& each : {whole, cut, shortWhole, shortLimited}) {
            column->addChild(each, Vertical::Top, Horizontal::Left);
        }
        panel.addRootComponent(column);
    });
    // Shows that the text really is far wider than 300, without which the next checks would prove
    // nothing about cutting.
    EXPECT_GT(whole->getBitmap()->getWidth(), 2000u);
    // The limit applies to the picture's own pixels, with 8 more allowed around the text. The
    // lower bound of 150 catches a label that is cut down to almost nothing.
    EXPECT_LE(cut->getBitmap()->getWidth(), 300u + 8u);
    EXPECT_GT(cut->getBitmap()->getWidth(), 150u);
    // A text that fits must not be changed by having a limit: same size and, below, the same
    // picture byte for byte.
    EXPECT_EQ(shortLimited->getSize(), shortWhole->getSize());
    const image::ImageData& limited = *shortLimited->getBitmap();
    const image::ImageData& unlimited = *shortWhole->getBitmap();
    // Has to stop the test when the lengths differ, because memcmp reads that many bytes from both
    // buffers.
    ASSERT_EQ(limited.getLength(), unlimited.getLength());
    EXPECT_EQ(std::memcmp(limited.getBuffer(), unlimited.getBuffer(), limited.getLength()), 0);
}

// A shown label and a text box whose text changes, drawn again with every allocation failing from
// the N-th on, for each N, and once more with memory back: the widget's picture is that of the new
// text, as one made with it shows. It was marked drawn before its picture was made, and where that
// ran short it kept the old picture, or none, for good.
TEST(GuiComponentTree, AWidgetWhosePictureMemoryRanShortForIsMadeByTheNextPass) {
    // Copies width, height and bytes, so that the result can be compared after the widget is gone.
    // A widget without a picture gives zeros and no bytes, which fails the comparison instead of
    // dereferencing null.
    const auto pictureOf = [](const auto& widget) {
        if (!widget->getBitmap()) {
            return std::make_tuple(0u, 0u, std::vector<std::uint8_t>());
        }
        const image::ImageData& bitmap = *widget->getBitmap();
        const auto* bytes = static_cast<const std::uint8_t*>(bitmap.getBuffer());
        return std::make_tuple(bitmap.getWidth(), bitmap.getHeight(),
                               std::vector<std::uint8_t>(bytes, bytes + bitmap.getLength()));
    };
    // Runs the whole check for one kind of widget. make(panel, text) builds both the reference and
    // the widgets under test, so their formats are the same and only the text can make a
    // difference.
    const auto sweep = [&](auto make) {
        GuiStage reference;
        std::shared_ptr<GuiComponentBase> made;
        const auto kept = reference.showPanel([&](TestPanel& panel) {
            made = make(panel, "Main St");
            panel.addRootComponent(made);
        });
        const auto wanted = pictureOf(made);
        // There is no upper bound: the loop ends with the first round in which no allocation
        // fails, and that round is still compared before the break.
        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE(allowed);
            // A new stage for each round, so that nothing made or left over in one round helps the
            // next.
            GuiStage stage;
            // Names the pointer type that make returns, which is different for labels and boxes.
            // The call inside decltype is never run.
            decltype(make(std::declval<TestPanel&>(), "")) widget;
            auto panel = stage.showPanel([&](TestPanel& panel) {
                // The widget is first shown with another text, so it has an old picture that it
                // could wrongly keep.
                widget = make(panel, "a");
                panel.addRootComponent(widget);
            });
            widget->setText(std::string("Main St"));
            // The pass that may run out of memory. The one after it has memory again and is given
            // no new text, so it makes the right picture only if the widget still knows that its
            // picture is out of date.
            const bool failed = InvalidateWhereMemoryIsShort(*panel, allowed);
            panel->invalidate();
            EXPECT_EQ(pictureOf(widget), wanted);
            if (!failed) {
                break;
            }
        }
    };
    sweep([](TestPanel& panel, const std::string& text) {
        auto label = std::make_shared<TextLabel>(&panel, "label");
        label->setTextFormat({.size = 20});
        label->setText(text);
        return label;
    });
    sweep([](TestPanel& panel, const std::string& text) {
        auto box = std::make_shared<TextBox>(&panel, "box");
        box->setText(text);
        return box;
    });
}

}  // namespace
}  // namespace orvex::test
