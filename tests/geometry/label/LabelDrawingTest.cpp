#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <latch>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <ranges>
#include <set>
#include <stdexcept>
#include <thread>

#include "LabelTest.h"
#include "geometry/label/shape/AtlasPainter.h"
#include "geometry/label/shape/LabelAtlas.h"
#include "graphics/texture/MadeTextureMemory.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"

namespace orvex::geometry::label {
namespace {

using test::IsColor;

constexpr char kLimitMessage[] = "[E][ZelCore] limit label renderable count";

std::uint32_t colorOf(int index) {
    return 0x010000FF + (static_cast<std::uint32_t>(index) << 8);
}

class LabelDrawing : public LabelTest {
protected:
    LabelDrawing() { addPolicy({.name = "p"}); }

    /// A square of `pixels` on the screen, which takes `texels` of an atlas.
    PointLabel addShrunk(const math::Vector2d& at, int texels, int pixels, std::uint32_t color,
                         const std::string& policy = "p") {
        auto look = makeLook({.icon = {texels, texels}, .iconColor = color});
        look.scale = static_cast<float>(pixels) / texels;
        return add(policy, {.at = at}, look);
    }

    /// Labels that take a page each, in a row at `y`.
    void addPageFillers(int count, int firstColor, const std::string& policy = "p", int y = 280) {
        for (int i = 0; i < count; ++i) {
            addShrunk({10.0 + 12 * i, static_cast<double>(y)}, 600, 10, colorOf(firstColor + i),
                      policy);
        }
    }

    int countPageFillers(int count, int firstColor, int y = 280) {
        const test::Picture picture = gl().picture();
        int found = 0;
        for (int i = 0; i < count; ++i) {
            found += picture.at(10 + 12 * i, y).getRGBAColor() == colorOf(firstColor + i);
        }
        return found;
    }
};

TEST_F(LabelDrawing, MoreQuadsThanABufferAndThreeAtlasesAreDrawnWhole) {
    addPageFillers(3, 0);
    const auto dot = makeLook({.icon = {2, 2}});
    for (const int total : {8192, 8193}) {
        for (int i = static_cast<int>(labels("p").size()); i < total; ++i) {
            add("p", {.at = math::Vector2d(2 + 3 * (i % 128), 2 + 3 * (i / 128))}, dot);
        }
        EXPECT_EQ(snapshot().count(kRed), 4 * (total - 3));
        EXPECT_EQ(countPageFillers(3, 0), 3);
    }
}

// A frame's labels that pass one buffer's quads fill more than one, and all of them draw from the
// view's one atlas: an image is kept once whichever buffer draws it, and the view's pages are those
// of one atlas of its screen, however many buffers its labels fill.
TEST_F(LabelDrawing, TheLabelsOfMoreQuadsThanABufferKeepToOneAtlasOfTheScreen) {
    const test::LogCapture log;
    const auto& made = graphics::texture::MadeTextureMemory::process();
    const std::uint64_t before = made.held();
    constexpr std::uint64_t kPage = std::uint64_t{kAtlasSize} * kAtlasSize * 4;
    // Three images of a page each, drawn both before and after the quads of a buffer.
    std::vector<PointLabelStyleResult> fillers;
    for (int i = 0; i < 3; ++i) {
        auto& look = fillers.emplace_back(makeLook({.icon = {600, 600}, .iconColor = colorOf(i)}));
        look.scale = 10.0f / 600;
        add("p", {.at = {10.0 + 12 * i, 280}}, look);
    }
    const auto dot = makeLook({.icon = {2, 2}});
    for (int i = 0; i < 8192; ++i) {
        add("p", {.at = math::Vector2d(2 + 3 * (i % 128), 2 + 3 * (i / 128))}, dot);
    }
    for (int i = 0; i < 3; ++i) {
        add("p", {.at = {10.0 + 12 * i, 200}}, fillers[i]);
    }
    settle();
    EXPECT_EQ(countPageFillers(3, 0, 280), 3);
    EXPECT_EQ(countPageFillers(3, 0, 200), 3);
    EXPECT_EQ(made.held() - before, 3 * kPage)
        << "the three images, once each, the dots beside them";

    // Images of 22 pages more, past the quads of the first buffer: the screen's 23 pages hold the
    // first 20 of them, and the rest are left out.
    addPageFillers(22, 100, "p", 240);
    settle();
    EXPECT_EQ(made.held() - before, LabelAtlas::kMaxPageCount * kPage);
    EXPECT_EQ(countPageFillers(22, 100, 240), 20);
    EXPECT_TRUE(log.contains(kLimitMessage));
}

TEST_F(LabelDrawing, EqualIconsArePackedOnce) {
    auto look = makeLook({.icon = {600, 600}});
    look.scale = 0.01f;
    for (int i = 0; i < 100; ++i) {
        add("p", {.at = math::Vector2d(10 + 10 * (i % 10), 10 + 10 * (i / 10))}, look);
    }
    EXPECT_EQ(snapshot().count(kRed), 100 * 36);
    EXPECT_EQ(countBatches(), 1u);
}

TEST_F(LabelDrawing, AnOversizeImageCostsOnlyItself) {
    const test::LogCapture log;
    const auto oversize = add("p", {.at = {200, 100}, .icon = {1025, 10}, .iconColor = kGreen});
    add("p", {.at = {200, 200}, .icon = {1024, 10}});
    EXPECT_EQ(snapshot().count(kGreen), 0);
    EXPECT_FALSE(test::isShown(oversize)) << "it claims no room";
    EXPECT_EQ(gl().picture().count(kRed), 4000);
    EXPECT_EQ(countBatches(), 1u);
    EXPECT_FALSE(log.contains(kLimitMessage));
}

TEST_F(LabelDrawing, FullAtlasesDropTheRestAndRecover) {
    const test::LogCapture log;
    addPageFillers(25, 0);
    EXPECT_EQ(settle(), 1);
    EXPECT_EQ(countPageFillers(25, 0), 23);
    EXPECT_EQ(log.count(kLimitMessage), 2u);

    // A small label beside each large one keeps its page in use after the large one has gone.
    for (int i = 0; i < 23; ++i) {
        addShrunk({10.0 + 12 * i, 100}, 400, 10, kRed);
    }
    draw();
    labels("p").erase(labels("p").begin(), labels("p").begin() + 25);
    Labels small = std::exchange(labels("p"), {});
    addPageFillers(20, 100);
    labels("p").insert(labels("p").end(), small.begin(), small.end());
    EXPECT_LE(settle(), 2);
    EXPECT_EQ(countPageFillers(20, 100), 20);
    EXPECT_EQ(gl().picture().count(kRed), 2300);
}

// Where the pages fill, the labels left out are those placed last, of the policy of the lower
// z-order, though that policy is drawn first, under the other.
TEST_F(LabelDrawing, FullAtlasesDropTheLabelsOfThePolicyPlacedLast) {
    addPolicy({.name = "first", .zOrder = 10});
    addPolicy({.name = "last", .zOrder = 1});
    addPageFillers(15, 0, "first", 280);
    addPageFillers(15, 100, "last", 200);
    settle();
    EXPECT_EQ(countPageFillers(15, 0, 280), 15);
    EXPECT_EQ(countPageFillers(15, 100, 200), 8);
}

TEST_F(LabelDrawing, ThePolicyPlacedFirstIsDrawnOverThoseAfterIt) {
    addPolicy({.name = "first", .competitionType = policy::CompetitionType::None, .zOrder = 10});
    addPolicy({.name = "last", .competitionType = policy::CompetitionType::None, .zOrder = 1});
    addShrunk({300, 100}, 20, 20, kBlue, "last");
    addShrunk({300, 100}, 20, 20, kGreen, "first");
    addShrunk({300, 150}, 20, 20, kGreen, "first");
    addShrunk({300, 150}, 20, 20, kBlue, "last");
    settle();
    EXPECT_EQ(gl().picture().at(300, 100).getRGBAColor(), kGreen);
    EXPECT_EQ(gl().picture().at(300, 150).getRGBAColor(), kGreen);
}

TEST_F(LabelDrawing, ANewImageAtAnOldAddressIsNotMistakenForTheOldOne) {
    std::optional<image::ImageData> storage;
    for (const std::uint32_t color : {kRed, kGreen}) {
        labels("p").clear();
        storage.emplace(20, 20, image::PixelFormat::RGBA).fillColor(image::Color(color));
        auto look = makeLook({});
        look.iconImage = {&*storage, [](image::ImageData*) {}};
        add("p", {.at = {100, 100}}, look);
        EXPECT_EQ(snapshot().count(color), 400);
    }
}

/// Labels come and go over several pages, and lie on top of each other.
TEST_F(LabelDrawing, ChurnKeepsThePictureRightInFewDrawCalls) {
    std::mt19937 random(3);
    std::deque<std::pair<base::toolkit::PointI, std::uint32_t>> squares;
    for (int step = 0; step < 40; ++step) {
        while (squares.size() < 60) {
            const base::toolkit::PointI at(20 + random() % 360, 20 + random() % 260);
            const std::uint32_t color = colorOf(random() % 0xFFFF);
            const auto index = static_cast<int>(random() % (squares.size() + 1));
            const auto label = addShrunk(ToVector2(at), 150 + random() % 50, 30, color);
            labels("p").pop_back();
            labels("p").insert(labels("p").begin() + index, label);
            squares.insert(squares.begin() + index, {at, color});
        }

        const test::Picture picture = snapshot();
        for (const auto& [at, color] : squares) {
            const auto top = std::ranges::find_if(squares, [&](const auto& square) {
                const auto [x, y] = at - square.first;
                return x >= -15 && x < 15 && y >= -15 && y < 15;
            });
            ASSERT_THAT(picture.at(at.x, at.y), IsColor(top->second, 0)) << step;
        }
        EXPECT_LT(countBatches(), 24u);

        for (int i = 0; i < 10; ++i) {
            const auto index = static_cast<int>(random() % squares.size());
            squares.erase(squares.begin() + index);
            labels("p").erase(labels("p").begin() + index);
        }
    }
}

TEST(LabelAtlas, UploadsOnceAndReusesItsPagesAsLabelsPass) {
    test::HeadlessDevice gl;
    LabelAtlas atlas(gl.device());
    std::deque<std::shared_ptr<int>> onScreen;
    int uploads = 0;
    std::uint32_t lastPage = 0;
    constexpr int kFrames = 1000;
    for (int frame = 0; frame < kFrames; ++frame) {
        onScreen.push_back(std::make_shared<int>());
        if (onScreen.size() > 100) {
            onScreen.pop_front();
        }
        atlas.beginFrame();
        for (const auto& content : onScreen) {
            const LabelAtlas::Slot* slot = atlas.find({content.get()});
            if (!slot) {
                slot = atlas.add({content.get()}, content, {200, 40}, [&](auto...) { ++uploads; });
            }
            ASSERT_NE(slot, nullptr);
            lastPage = std::max(lastPage, slot->page);
        }
    }
    EXPECT_LT(uploads, 2 * kFrames);
    EXPECT_LE(lastPage, 2u);
}

TEST(LabelAtlas, WhatIsPaintedAsideIsAllThereForTheNextUpload) {
    test::HeadlessDevice gl;
    LabelAtlas atlas(gl.device());
    std::vector<std::shared_ptr<int>> contents;
    std::atomic<int> painted = 0;
    for (int frame = 0; frame < 3; ++frame) {
        atlas.beginFrame();
        for (int i = 0; i < 10; ++i) {
            const auto& content = contents.emplace_back(std::make_shared<int>());
            AtlasPlace place;
            const auto slot = atlas.addPaintedAside(
                {content.get()}, content, {40, 40},
                [&painted](image::ImageData* image, const base::toolkit::PointI& at) {
                    // Slower than the loop, so that a thread that nobody waits for lags behind.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    image->fillColor(image::Color(kRed), {at.x, at.y, 40, 40});
                    ++painted;
                },
                place);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(atlas.find({content.get()}, place), slot);
        }
        atlas.upload();
        EXPECT_EQ(painted, 10 * (frame + 1));
    }
}

TEST(LabelAtlas, AtlasesThatShareAPainterCanHaveTheirImagesPaintedByAnyThread) {
    test::HeadlessDevice gl;
    const auto painter = std::make_shared<AtlasPainter>();
    LabelAtlas first(gl.device(), painter);
    LabelAtlas second(gl.device(), painter);
    EXPECT_FALSE(painter->paintOne());

    // The painter's own thread is kept busy, so the images wait for whoever comes.
    std::latch busy(1);
    std::latch release(1);
    painter->post([&] {
        busy.count_down();
        release.wait();
    });
    busy.wait();
    std::vector<std::shared_ptr<int>> contents;
    std::vector<std::thread::id> painters;
    for (LabelAtlas* atlas : {&first, &second}) {
        atlas->beginFrame();
        const auto& content = contents.emplace_back(std::make_shared<int>());
        AtlasPlace place;
        ASSERT_NE(atlas->addPaintedAside(
                      {content.get()}, content, {40, 40},
                      [&painters](image::ImageData* image, const base::toolkit::PointI& at) {
                          image->fillColor(image::Color(kRed), {at.x, at.y, 40, 40});
                          painters.push_back(std::this_thread::get_id());
                      },
                      place),
                  nullptr);
    }
    EXPECT_TRUE(painter->paintOne());
    EXPECT_TRUE(painter->paintOne());
    EXPECT_FALSE(painter->paintOne());
    EXPECT_EQ(painters, std::vector(2, std::this_thread::get_id()));
    release.count_down();
    first.upload();
    second.upload();

    // What a job painted on the caller throws comes out of the next upload.
    painter->post([] { throw std::runtime_error("no pixels"); });
    while (painter->paintOne()) {
    }
    EXPECT_THROW(first.upload(), std::runtime_error);
    EXPECT_NO_THROW(second.upload());
}

TEST(LabelAtlas, ALargerScreenHasThePagesOfElevenTimesItsPixels) {
    test::HeadlessDevice gl;
    const struct {
        const char* screen;
        std::uint64_t pixels;
        std::size_t pages;
    } cases[] = {
        {"1280 x 800", 1280 * 800, LabelAtlas::kMaxPageCount},
        {"3840 x 2160", 3840 * 2160, 88},
        {"7680 x 4320", 7680 * 4320, 349},
    };
    for (const auto& c : cases) {
        LabelAtlas atlas(gl.device());
        atlas.fitScreen(c.pixels);
        atlas.beginFrame();
        std::vector<std::shared_ptr<int>> contents;
        std::set<std::uint32_t> pages;
        for (std::size_t i = 0; i < c.pages + 5; ++i) {
            const auto& content = contents.emplace_back(std::make_shared<int>());
            // Each takes a page of its own: two, framed, are wider than a page.
            if (const LabelAtlas::Slot* slot =
                    atlas.add({content.get()}, content, {513, 513}, [](auto...) {})) {
                pages.insert(slot->page);
            }
        }
        EXPECT_EQ(pages.size(), c.pages) << c.screen;
    }
}

TEST(LabelAtlas, APageThatIsLittleUsedIsEmptiedBeforeAnotherIsOpened) {
    test::HeadlessDevice gl;
    LabelAtlas atlas(gl.device());
    std::vector<std::shared_ptr<int>> contents;
    int uploads = 0;
    const auto show = [&](const std::shared_ptr<int>& content) {
        const LabelAtlas::Slot* slot = atlas.find({content.get()});
        if (!slot) {
            slot = atlas.add({content.get()}, content, {200, 40}, [&](auto...) { ++uploads; });
        }
        return slot ? slot->page : ~0u;
    };

    // Most of a page, of which the next frame shows a tenth.
    atlas.beginFrame();
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(show(contents.emplace_back(std::make_shared<int>())), 0u);
    }
    atlas.beginFrame();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(show(contents[i]), 0u);
    }

    // That page is emptied: what was left out is gone, what is shown is uploaded again, and new
    // pixels find room there.
    atlas.beginFrame();
    EXPECT_EQ(atlas.find({contents[50].get()}), nullptr);
    uploads = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(show(contents[i]), 0u);
    }
    EXPECT_EQ(uploads, 10);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(show(contents.emplace_back(std::make_shared<int>())), 0u) << i;
    }
}

TEST(LabelAtlas, FindsWhatItHoldsUntilItsPageIsEmptied) {
    test::HeadlessDevice gl;
    LabelAtlas atlas(gl.device());
    std::vector<std::shared_ptr<int>> contents;
    std::map<const void*, LabelAtlas::Slot> placed;
    const auto addNew = [&] {
        const auto& content = contents.emplace_back(std::make_shared<int>());
        const LabelAtlas::Slot* slot =
            atlas.add({content.get()}, content, {200, 40}, [](auto...) {});
        EXPECT_NE(slot, nullptr);
        placed[content.get()] = slot ? *slot : LabelAtlas::Slot{};
        return slot;
    };
    const auto isWhereItWasPut = [&](const std::shared_ptr<int>& content) {
        const LabelAtlas::Slot* slot = atlas.find({content.get()});
        const LabelAtlas::Slot& put = placed[content.get()];
        return slot && slot->page == put.page && slot->at == put.at;
    };

    // Three pages' worth, which the atlas's own bookkeeping outgrows several times.
    atlas.beginFrame();
    const LabelAtlas::Slot* first = addNew();
    const LabelAtlas::Slot firstAsAdded = *first;
    for (int i = 1; i < 300; ++i) {
        addNew();
    }
    EXPECT_EQ(first->page, firstAsAdded.page);
    EXPECT_EQ(first->at, firstAsAdded.at);
    for (const auto& content : contents) {
        EXPECT_TRUE(isWhereItWasPut(content));
        EXPECT_EQ(atlas.find({content.get(), 1}), nullptr);
    }

    // A frame that shows nothing of the first page, and opens another.
    atlas.beginFrame();
    const std::size_t older = contents.size();
    for (std::size_t i = 0; i < older; ++i) {
        if (placed[contents[i].get()].page != 0) {
            EXPECT_TRUE(isWhereItWasPut(contents[i]));
        }
    }
    for (int i = 0; i < 150; ++i) {
        addNew();
    }

    // The next empties that page: what was there is gone, the rest stays put.
    atlas.beginFrame();
    int forgotten = 0;
    for (const auto& content : contents) {
        if (placed[content.get()].page == 0) {
            forgotten += atlas.find({content.get()}) == nullptr;
        } else {
            EXPECT_TRUE(isWhereItWasPut(content));
        }
    }
    EXPECT_EQ(forgotten,
              std::ranges::count(placed | std::views::values, 0u, &LabelAtlas::Slot::page));
    EXPECT_GT(forgotten, 0);
}

TEST(LabelAtlas, PixelsWhosePaintingFailedAreNotFoundButAddedAgain) {
    test::HeadlessDevice gl;
    const auto failing = [](auto...) { throw std::bad_alloc(); };
    const struct {
        const char* painting;
        void (*add)(LabelAtlas&, const std::shared_ptr<int>&, AtlasPlace&,
                    const LabelAtlas::Painter&);
    } cases[] = {
        {"on the caller",
         [](LabelAtlas& atlas, const std::shared_ptr<int>& content, AtlasPlace& place,
            const LabelAtlas::Painter& paint) {
             atlas.add({content.get()}, content, {40, 40}, paint, place);
         }},
        {"aside",
         [](LabelAtlas& atlas, const std::shared_ptr<int>& content, AtlasPlace& place,
            const LabelAtlas::Painter& paint) {
             atlas.addPaintedAside({content.get()}, content, {40, 40}, paint, place);
             atlas.upload();
         }},
    };
    for (const auto& c : cases) {
        LabelAtlas atlas(gl.device());
        const auto content = std::make_shared<int>();
        AtlasPlace place;
        atlas.beginFrame();
        EXPECT_THROW(c.add(atlas, content, place, failing), std::bad_alloc) << c.painting;
        atlas.beginFrame();
        EXPECT_EQ(atlas.find({content.get()}, place), nullptr) << c.painting;
        EXPECT_EQ(atlas.find({content.get()}), nullptr) << c.painting;
        int painted = 0;
        c.add(atlas, content, place, [&painted](auto...) { ++painted; });
        EXPECT_EQ(painted, 1) << c.painting;
        EXPECT_NE(atlas.find({content.get()}, place), nullptr) << c.painting;
    }
}

TEST(LabelAtlas, PixelsWhoseFailureAnotherAtlasToldOfAreAddedAgainByAFrameOfTheirOwn) {
    test::HeadlessDevice gl;
    const auto painter = std::make_shared<AtlasPainter>();
    LabelAtlas first(gl.device(), painter);
    LabelAtlas second(gl.device(), painter);
    const auto content = std::make_shared<int>();
    AtlasPlace place;
    first.beginFrame();
    second.beginFrame();
    ASSERT_NE(
        first.addPaintedAside(
            {content.get()}, content, {40, 40}, [](auto...) { throw std::bad_alloc(); }, place),
        nullptr);
    // The frame that uploads the second first hears of the failure there, and is given up.
    EXPECT_THROW(second.upload(), std::bad_alloc);
    EXPECT_FALSE(second.canMakeRoom());
    // The next frame has drawn them unpainted, and asks for another, which adds them again.
    EXPECT_NO_THROW(first.upload());
    EXPECT_TRUE(first.canMakeRoom());
    first.beginFrame();
    EXPECT_EQ(first.find({content.get()}, place), nullptr);
    EXPECT_FALSE(first.canMakeRoom());
}

TEST(LabelAtlas, APageWhoseEmptyingRanShortOfMemoryIsEmptiedWholeOnceMemoryIsBack) {
    test::HeadlessDevice gl;
    constexpr int kCount = 100;
    for (long point = 0;; ++point) {
        LabelAtlas atlas(gl.device());
        std::vector<std::shared_ptr<int>> contents;
        std::vector<AtlasPlace> places(kCount);
        // Most of a page, of which the next frame shows a tenth: the frame after empties it.
        atlas.beginFrame();
        for (int i = 0; i < kCount; ++i) {
            const auto& content = contents.emplace_back(std::make_shared<int>());
            ASSERT_NE(atlas.add(
                          {content.get()}, content, {200, 40}, [](auto...) {}, places[i]),
                      nullptr);
        }
        atlas.beginFrame();
        for (int i = 0; i < kCount / 10; ++i) {
            ASSERT_NE(atlas.find({contents[i].get()}, places[i]), nullptr);
        }
        bool failed = false;
        {
            const test::FailingAllocation failing(point);
            try {
                atlas.beginFrame();
            } catch (const std::bad_alloc&) {
                // The frame's, which it gives up.
            }
            failed = test::FailingAllocation::hasFailed();
        }
        atlas.beginFrame();
        // Nothing of it is found, neither in the table nor at the places that the labels keep.
        for (int i = 0; i < kCount; ++i) {
            EXPECT_EQ(atlas.find({contents[i].get()}, places[i]), nullptr)
                << "point " << point << ", " << i;
        }
        if (!failed) {
            break;
        }
    }
}

TEST(LabelAtlas, AKeptPlaceHoldsOnlyWhileItsEntryHasTheSamePixels) {
    test::HeadlessDevice gl;
    LabelAtlas atlas(gl.device());
    const auto noPaint = [](auto...) {};
    constexpr base::toolkit::SizeU kPage(1000, 1000);
    const auto first = std::make_shared<int>();
    const auto second = std::make_shared<int>();
    auto third = std::make_shared<int>();

    atlas.beginFrame();
    AtlasPlace place;
    const LabelAtlas::Slot* slot = atlas.add({first.get()}, first, kPage, noPaint, place);
    ASSERT_NE(slot, nullptr);
    const LabelAtlas::Slot added = *slot;
    EXPECT_EQ(place.key, AtlasKey{first.get()});

    atlas.beginFrame();
    slot = atlas.find({first.get()}, place);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->page, added.page);
    EXPECT_EQ(slot->at, added.at);
    AtlasPlace elsewhere = place;
    EXPECT_EQ(atlas.find({first.get(), 1}, elsewhere), nullptr) << "another way to draw it";
    LabelAtlas other(gl.device());
    elsewhere = place;
    EXPECT_EQ(other.find({first.get()}, elsewhere), nullptr) << "another atlas";

    // A frame without the first opens a page, the next empties the first's, and the same entry and
    // the same rectangle go to other pixels.
    atlas.beginFrame();
    AtlasPlace secondPlace;
    ASSERT_NE(atlas.add({second.get()}, second, kPage, noPaint, secondPlace), nullptr);
    atlas.beginFrame();
    const AtlasPlace kept = secondPlace;
    ASSERT_NE(atlas.find({second.get()}, secondPlace), nullptr);
    EXPECT_EQ(secondPlace.generation, kept.generation);
    AtlasPlace thirdPlace;
    slot = atlas.add({third.get()}, third, kPage, noPaint, thirdPlace);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->page, added.page);
    ASSERT_EQ(slot->at, added.at);
    ASSERT_EQ(thirdPlace.entry, place.entry);
    EXPECT_EQ(atlas.find({first.get()}, place), nullptr);

    // A place also lapses with what it shows.
    const AtlasKey key{third.get()};
    third.reset();
    EXPECT_EQ(atlas.find(key, thirdPlace), nullptr);
}

TEST(LabelAtlas, PixelsFoundForTheirOwnerAreThoseFoundWithoutIt) {
    test::HeadlessDevice gl;
    LabelAtlas atlas(gl.device());
    const auto noPaint = [](auto...) {};
    const auto image = [] {
        return std::make_shared<image::ImageData>(4, 4, image::PixelFormat::RGBA);
    };
    const auto content = image();
    const AtlasKey key{content.get()};

    // Added for another owner of the same address, which then goes: the pixels are gone for any
    // owner, whether the place or the table is asked.
    std::shared_ptr<image::ImageData> aliased(std::make_shared<int>(), content.get());
    atlas.beginFrame();
    AtlasPlace place;
    ASSERT_NE(atlas.add(key, aliased, {4, 4}, noPaint, place), nullptr);
    atlas.beginFrame();
    AtlasPlace fresh;
    EXPECT_NE(atlas.find(key, fresh, content), nullptr) << "that owner is still there";
    aliased.reset();
    const std::shared_ptr<image::ImageData> none;
    const std::shared_ptr<image::ImageData> unowned(none, content.get());
    for (const auto* owner : {&content, &none, &unowned}) {
        AtlasPlace kept = place;
        EXPECT_EQ(atlas.find(key, kept, *owner), nullptr);
        AtlasPlace unknown;
        EXPECT_EQ(atlas.find(key, unknown, *owner), nullptr);
    }

    // Added for this owner: found for it as without it, by the place and by the table.
    const auto second = image();
    const AtlasKey secondKey{second.get()};
    atlas.beginFrame();
    AtlasPlace secondPlace;
    const LabelAtlas::Slot* slot = atlas.add(secondKey, second, {4, 4}, noPaint, secondPlace);
    ASSERT_NE(slot, nullptr);
    atlas.beginFrame();
    AtlasPlace kept = secondPlace;
    EXPECT_EQ(atlas.find(secondKey, kept, second), slot);
    AtlasPlace unknown;
    EXPECT_EQ(atlas.find(secondKey, unknown, second), slot);
    EXPECT_EQ(unknown.generation, secondPlace.generation);
    AtlasPlace withNone = secondPlace;
    EXPECT_EQ(atlas.find(secondKey, withNone, none), slot) << "an empty owner asks its count";
}

}  // namespace
}  // namespace orvex::geometry::label
