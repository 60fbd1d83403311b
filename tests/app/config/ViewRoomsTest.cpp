// No view takes another's room among the meshes, pictures and labels of the process: each has a
// share of its own, sized from the places that it shows, whatever the other views' tiles hold. Nor
// among the engine's fonts: each keeps every font that its styles name, as the host keeps its own.

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/api/ExternalResourceManager.h"
#include "app/api/map/MapViewInfoManager.h"
#include "base/concurrency/MemoryBudget.h"
#include "content/AsyncContentManager.h"
#include "geometry/font/IFontManager.h"
#include "graphics/buffer/MeshMemory.h"
#include "image/LabelMemory.h"
#include "image/PictureMemory.h"
#include "scene/terrain/CoverTable.h"
#include "scene/terrain/ITerrain.h"
#include "support/Paths.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/config/BoundLines.h"
#include "support/config/TownView.h"

namespace orvex::app::config {
namespace {

using base::concurrency::MemoryBudget;
using graphics::buffer::MeshMemory;
using image::LabelMemory;
using scene::terrain::kMostFrameIndices;
using test::TownView;

/// The room of `view` among the budgets.
MemoryBudget::Room roomOf(const std::shared_ptr<view::IRenderView>& view) {
    return static_cast<const view::IRenderView*>(view.get());
}

/// A budget that follows the places, and its name.
struct MeshOrLabels {
    const char* name;
    base::concurrency::ShownMemoryBudget& memory;
};

/// A second map view of the town's engine, at `viewport`, of the view type `viewType`.
std::shared_ptr<view::IRenderView> openSecondMap(TownView& town,
                                                 const base::toolkit::RectangleI& viewport,
                                                 const std::string& viewType = "map") {
    app::api::ViewData second;
    second.name = "second";
    second.viewType = viewType;
    second.viewport = viewport;
    second.cameraPosition = {test::townCentre(), 1500};
    return app::api::MapViewInfoManager::CreateMapView(town.engine.get(), second);
}

/// Runs frames until neither view loads and neither draws.
void settleBoth(TownView& town, const std::shared_ptr<view::IRenderView>& other) {
    const auto isIdle = [](const std::shared_ptr<view::IRenderView>& view) {
        return dynamic_cast<const content::AsyncContentManager&>(*view->getContentManager())
            .isIdle();
    };
    int quiet = 0;
    EXPECT_TRUE(test::waitUntil([&] {
        const bool idle = isIdle(town.view) && isIdle(other);
        const bool drew = town.engine.frame(idle ? test::kFrameTime : std::chrono::milliseconds(0));
        quiet = idle && !drew ? quiet + 1 : 0;
        return quiet >= 3;
    })) << "the views never came to rest";
}

// Read against the places of two views: the first view's tiles, as those of a hostile service or
// of a map of very many layers would, take all the room that they may, its share and the pool; the
// second view, opened beside it, still reads and draws all that it shows, in its own share.
TEST(ViewRooms, AViewWhoseTilesFillTheRoomOfTheProcessLeavesAnotherViewItsShare) {
    const test::LogCapture log;
    TownView town({.width = 800, .height = 600});
    town.open();
    town.manager()->setViewport({0, 0, 400, 600});
    town.lookAt(16);
    town.settle();

    const MemoryBudget::Room first = roomOf(town.view);
    std::array<MemoryBudget*, 3> kinds = {&graphics::buffer::MeshMemory::process(),
                                          &image::PictureMemory::process(),
                                          &image::LabelMemory::process()};
    std::vector<MemoryBudget::Share> taken;
    for (MemoryBudget* memory : kinds) {
        ASSERT_GT(memory->shareOf(first), 0u);
        taken.push_back(memory->hold(memory->freeFor(first), first));
        ASSERT_FALSE(memory->reserve(1, first));
        ASSERT_FALSE(memory->reserve(1, nullptr)) << "the pool is full";
    }

    const auto other = openSecondMap(town, {400, 0, 400, 600});
    ASSERT_NE(other, nullptr);
    TownView::lookAt(*other, 16);
    settleBoth(town, other);

    for (const std::string& line : log.lines()) {
        for (const char* bound : test::kBoundLines) {
            EXPECT_EQ(line.find(bound), std::string::npos) << line;
        }
    }
    const MemoryBudget::Room room = roomOf(other);
    EXPECT_GT(graphics::buffer::MeshMemory::process().heldIn(room), 0u)
        << "its meshes are counted in its own room";
    EXPECT_GT(image::LabelMemory::process().heldIn(room), 0u);
    for (MemoryBudget* memory : kinds) {
        EXPECT_LE(memory->heldIn(room), memory->shareOf(room)) << "within its share";
    }
}

/// A view type whose one layer is styled by a document that names `fonts` and nothing else.
void serveViewNaming(TownView& town, const std::string& viewType,
                     const std::vector<std::string>& fonts) {
    std::string fontSet;
    for (const std::string& font : fonts) {
        fontSet += (fontSet.empty() ? "\"" : ", \"") + font + "\": \"" + font + "\"";
    }
    town.serve("/" + viewType + ".json", R"({"font_set": {)" + fontSet + "}}");
    town.serveView(viewType, R"({"terrain": {"system": "world"}, "technique": "map",
        "maps": {"basemap": {"layers": [{"id": "named", "type": "vector", "maxLevel": 20,
        "tile": ")" + town.url("/nothing/[z]/[y]/[x]") +
                                 R"(", "styles": [{"key": "default", "url": ")" +
                                 town.url("/" + viewType + ".json") + R"("}]}]}}})");
    // Any font is the same file.
    town.serve("/mapstyle/z/font/",
               test::readFile(test::bundlePath() + "/svc/fonts/TwemojiMozilla.ttf"));
}

std::vector<std::string> fontsNamed(const std::string& prefix, int count) {
    std::vector<std::string> fonts;
    for (int i = 1; i <= count; ++i) {
        fonts.push_back(prefix + std::to_string(i));
    }
    return fonts;
}

/// Those of `fonts` that the engine's font manager answers with the default font.
std::vector<std::string> missingOf(TownView& town, const std::vector<std::string>& fonts) {
    geometry::font::IFontManager& manager = *town.engine.get()->getFontManager();
    std::vector<std::string> missing;
    std::ranges::copy_if(fonts, std::back_inserter(missing), [&](const std::string& font) {
        return manager.getFont(font) == manager.getFont("");
    });
    return missing;
}

/// Runs frames of the engine's views until every one of `fonts` is there, as their labels would
/// ask for them.
[[nodiscard]] bool fontsCome(TownView& town, const std::vector<std::string>& fonts) {
    return test::waitUntil([&] {
        town.engine.frame(test::kFrameTime);
        return missingOf(town, fonts).empty();
    });
}

// Two views of different styles, each of which names as many fonts as a view's styles may: each
// keeps all of its own, each fetched once, where the engine's one table of fonts pushed out the
// first view's for the second's.
TEST(ViewRooms, TwoViewsKeepEveryFontThatTheirStylesNameEachFetchedOnce) {
    TownView town({.width = 800, .height = 600});
    const std::vector<std::string> first = fontsNamed("First ", 8);
    const std::vector<std::string> second = fontsNamed("Second ", 8);
    serveViewNaming(town, "first_fonts", first);
    serveViewNaming(town, "second_fonts", second);
    town.open("first_fonts");
    town.manager()->setViewport({0, 0, 400, 600});
    ASSERT_TRUE(fontsCome(town, first));

    const auto other = openSecondMap(town, {400, 0, 400, 600}, "second_fonts");
    ASSERT_NE(other, nullptr);
    std::vector<std::string> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_TRUE(fontsCome(town, both)) << "a font of the first view was pushed out";

    for (int frame = 0; frame < 10; ++frame) {
        town.engine.frame(test::kFrameTime);
        EXPECT_THAT(missingOf(town, both), testing::IsEmpty()) << frame;
    }
    EXPECT_EQ(town.countRequests("/mapstyle/z/font/"), 16);
}

// The host's own fonts, given from memory before and after a view's styles named theirs, stay: one
// pushed out could never come back, as only the host had its bytes.
TEST(ViewRooms, TheHostsFontsStayBesideEveryFontThatAViewsStylesName) {
    TownView town({.width = 800, .height = 600});
    const std::vector<std::string> styled = fontsNamed("Styled ", 8);
    serveViewNaming(town, "styled_fonts", styled);
    const auto file = base::container::ByteArray::CopyOf(
        test::readFile(test::bundlePath() + "/svc/fonts/TwemojiMozilla.ttf"));
    town.open("styled_fonts");
    const auto resources = api::ExternalResourceManager::Get(town.engine.get(), town.view.get());
    ASSERT_NE(resources, nullptr);
    resources->loadFontFromMemory("Host Before", file);
    ASSERT_TRUE(fontsCome(town, styled));
    resources->loadFontFromMemory("Host After", file);

    std::vector<std::string> all = styled;
    all.insert(all.end(), {"Host Before", "Host After"});
    EXPECT_TRUE(fontsCome(town, all));
    EXPECT_THAT(missingOf(town, all), testing::IsEmpty());
    EXPECT_EQ(town.countRequests("/mapstyle/z/font/"), 8);
}

/// The cover of `view`'s terrain.
const scene::terrain::CoverTable& coverOf(view::IRenderView& view) {
    return view.getSceneManager()->getTerrain()->getCover();
}

/// Whether the views show more places than the per-place figures of the meshes and the labels
/// would have the room of within their most.
bool showManyPlaces() {
    return MeshMemory::process().places() > MeshMemory::kMostBytes / MeshMemory::kBytesPerPlace &&
           LabelMemory::process().places() > LabelMemory::kMostBytes / LabelMemory::kBytesPerPlace;
}

// The largest screen, tilted, shows a thousand places, most of them far and light: the meshes and
// the labels of the process keep to their most, and the frame to the most of the frames; two views
// of half its pixels each share them as the one view has them. Their first frames are enough: the
// places are chosen as the camera is.
TEST(ViewRooms, TheLargestScreenTiltedKeepsToTheMostOfTheMeshesTheLabelsAndTheFrames) {
    {
        TownView town({.width = 7680, .height = 4320});
        town.open();
        town.lookAt(16, 54);
        ASSERT_TRUE(test::waitUntil([&] {
            town.engine.frame(std::chrono::milliseconds(0));
            return town.view->getSceneManager()->getTerrain() && showManyPlaces();
        }));
        EXPECT_EQ(MeshMemory::process().budget(), MeshMemory::kMostBytes);
        EXPECT_EQ(LabelMemory::process().budget(), LabelMemory::kMostBytes);
        EXPECT_EQ(coverOf(*town.view).frameIndices(), kMostFrameIndices);
    }

    TownView town({.width = 7680, .height = 4320});
    town.open();
    town.manager()->setViewport({0, 0, 3840, 4320});
    town.lookAt(16, 54);
    const auto other = openSecondMap(town, {3840, 0, 3840, 4320});
    ASSERT_NE(other, nullptr);
    TownView::lookAt(*other, 16, 54);
    const auto both = [&] {
        return town.view->getSceneManager()->getTerrain() &&
               other->getSceneManager()->getTerrain() &&
               coverOf(*town.view).frameIndices() > scene::terrain::kMaxFrameIndices &&
               coverOf(*other).frameIndices() > scene::terrain::kMaxFrameIndices;
    };
    ASSERT_TRUE(test::waitUntil([&] {
        town.engine.frame(std::chrono::milliseconds(0));
        return both() && showManyPlaces();
    }));
    EXPECT_LE(coverOf(*town.view).frameIndices() + coverOf(*other).frameIndices(),
              kMostFrameIndices);
    for (MeshOrLabels kind : {MeshOrLabels{"meshes", MeshMemory::process()},
                              MeshOrLabels{"labels", LabelMemory::process()}}) {
        EXPECT_EQ(kind.memory.budget(), kind.memory.most()) << kind.name;
        EXPECT_LE(kind.memory.shareOf(roomOf(town.view)) + kind.memory.shareOf(roomOf(other)),
                  kind.memory.most() / 2)
            << kind.name << ": the views' shares keep within half of it";
    }
}

}  // namespace
}  // namespace orvex::app::config
