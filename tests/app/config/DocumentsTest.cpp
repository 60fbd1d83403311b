/*
 * Feeds view and style documents to the JSON readers and checks what they make of them: defaults,
 * the bounds on layers, fonts, palettes, categories and length, and what happens on cancelling or
 * when memory runs out. Fonts and palettes are counted over all the styles of a view that are
 * still alive, so those tests hold on to results to fill the room and drop them to give it back.
 * Most bounds are checked twice, by the result and by the line in the log. The last test compares
 * the bundle's layer documents with the names the code knows.
 */
#include <gmock/gmock.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "app/config/builder/Documents.h"
#include "app/config/builder/SceneInfoMaker.h"
#include "app/config/reader/JsonTypeReaderToStyleResult.h"
#include "app/config/reader/JsonTypeReaderToViewResult.h"
#include "base/DocumentNames.h"
#include "base/command/Command.h"
#include "base/container/ByteArray.h"
#include "base/io/net/DownloaderInfo.h"
#include "content/LoadingOption.h"
#include "geometry/IGeometryManager.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/IconSheetMemory.h"
#include "geometry/style/PaletteBudget.h"
#include "graphics/effect/IEffectTechnique.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/TerrainOption.h"
#include "service/style/Icons.h"
#include "service/style/Styles.h"
#include "support/Paths.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/engine/TestEngine.h"
#include "support/platform/SparedDriver.h"

namespace orvex::app::config::builder {
namespace {

using testing::ElementsAre;

// Turns a reader's callback into a return value. Null means that the reader gave its null data, an
// object of another type, or no answer at all. The callback writes to a local variable, so the
// reader has to answer before read() returns.
template <class Result>
std::shared_ptr<Result> read(content::reader::ITypeReader& reader, const std::string& text) {
    std::shared_ptr<Result> result;
    reader.read(base::container::ByteArray::CopyOf(text), nullptr,
                [&](const auto& object) { result = std::dynamic_pointer_cast<Result>(object); });
    // The null data is an object and not a null pointer, so it has to be told apart by comparing
    // with it.
    return result != reader.getNullData() ? result : nullptr;
}

TEST(ViewDocument, GivesLayersTheirKeysAndTheTerrainItsResolution) {
    test::TestEngine engine({.screenScale = 3});
    const auto view = engine.addBareView();
    const auto result = read<ViewResult>(
        *content::factory::MapReaderFactory::CreateJsonTypeReaderToViewResult(view.get(), "view"),
        R"({
        "terrain": {"system": "world", "tile_resolution": 256, "max_level": 18},
        "technique": "map", "languages": [], "clickable": false,
        "maps": {"basemap": {"layers": [
            {"type": "raster", "terrain": true, "emptyColor": "ff000080", "styles": [
                {"key": "day", "url": "https://first/"}, {"key": "day", "url": "http://second/"}]},
            {"type": "zone"}]}}})");
    ASSERT_TRUE(result);

    const scene::TerrainOption& terrain = result->terrain->getOption();
    // With a screen scale of 3, the 256 of the document becomes 384, which is 1.5 times as much.
    // Tiles out of view get four times that, 1536.
    EXPECT_EQ(terrain.visible_tile_resolution, 384);
    EXPECT_EQ(terrain.unvisible_tile_resolution, 1536);
    EXPECT_EQ(terrain.max_level, 18);
    // An empty list of languages is filled with "ko".
    EXPECT_THAT(result->languages, ElementsAre("ko"));
    EXPECT_FALSE(result->clickable);

    const LayerData& ground = result->baseConfig.layers.at(0);
    // A raster layer marked as terrain gets a content key of its own instead of its plain type.
    EXPECT_EQ(ground.contentKey, "terrain_raster");
    EXPECT_EQ(ground.emptyColor, image::Color(0xFF000080u));
    // Both entries have the key "day": the later one wins, and its http is made https.
    EXPECT_EQ(ground.styles.at("day"), "https://second/");
    // A type such as "zone" lives on as the content key, while the layer itself becomes a vector
    // layer.
    EXPECT_EQ(result->baseConfig.layers.at(1).contentKey, "zone");
    EXPECT_EQ(result->baseConfig.layers.at(1).type, "vector");
}

TEST(ViewDocument, KeepsTheLayersAndTheTileResolutionOfAViewWithinTheirBounds) {
    using Reader = content::reader::JsonTypeReaderToViewResultBase;
    test::TestEngine engine;
    const auto view = engine.addBareView();
    const auto reader =
        content::factory::MapReaderFactory::CreateJsonTypeReaderToViewResult(view.get(), "view");
    // The ids run from layer0 upwards, so the test can tell which layers were kept.
    const auto layers = [](std::size_t count) {
        Json::Value list(Json::arrayValue);
        for (std::size_t i = 0; i < count; ++i) {
            list.append(Json::Value(Json::objectValue))["id"] = "layer" + std::to_string(i);
        }
        return list;
    };
    // The base map fills all but two places, the first overlay takes those and drops one, and the
    // second overlay has no place left.
    Json::Value document;
    document["terrain"]["system"] = "world";
    document["terrain"]["tile_resolution"] = 32;
    document["technique"] = "map";
    document["maps"]["basemap"]["layers"] = layers(Reader::kMaxLayers - 2);
    document["maps"]["overlays"].append(Json::Value(Json::objectValue))["layers"] = layers(3);
    document["maps"]["overlays"].append(Json::Value(Json::objectValue))["layers"] = layers(5);

    test::LogCapture log;
    const auto result = read<ViewResult>(*reader, document.toStyledString());
    ASSERT_TRUE(result);
    // The bound is 32 for the base map and overlays together: 30 here, then 2 of the first
    // overlay's 3. One layer is dropped there and all 5 of the second overlay, which makes the 6
    // in the log.
    EXPECT_EQ(result->baseConfig.layers.size(), Reader::kMaxLayers - 2);
    ASSERT_EQ(result->overlayConfigs.size(), 1u);
    EXPECT_EQ(result->overlayConfigs[0].layers.size(), 2u);
    // Layers are kept from the front of the list, so layer0 and layer1 stay and layer2 goes.
    EXPECT_EQ(result->overlayConfigs[0].layers[1].id, "layer1");
    EXPECT_EQ(log.count("6 layers past the 32"), 1u);

    // 2048 points across a window, 8 tiles of 256.
    EXPECT_EQ(result->terrain->getOption().visible_tile_resolution, 256);
    EXPECT_EQ(result->terrain->getOption().unvisible_tile_resolution, 1024);
    EXPECT_EQ(log.count("tile resolution 32 is raised to 256"), 1u);

    // An overlay without layers takes a place too.
    document["maps"]["overlays"] = Json::Value(Json::arrayValue);
    // The base map still holds 30 places, so of these 32 empty overlays just 2 are kept. If they
    // took no place, a document could list them without end.
    for (std::size_t i = 0; i < Reader::kMaxLayers; ++i) {
        document["maps"]["overlays"].append(Json::Value(Json::objectValue));
    }
    EXPECT_EQ(read<ViewResult>(*reader, document.toStyledString())->overlayConfigs.size(), 2u);
}

TEST(StyleDocument, ListsItsFontsByKeyAndSumsUpItsTiltRules) {
    test::TestEngine engine;
    const auto view = engine.addBareView();
    // Makes a new reader for each text, as the device type is fixed when the reader is made.
    const auto style = [&](const std::string& text, DeviceType device = DeviceType::Default) {
        content::reader::JsonTypeReaderToStyleResult reader(view.get(), "style", device);
        return read<StyleResult>(reader, text);
    };

    const std::string fonts = R"({"font_set": {"2": "B", "1": "A"}})";
    // The fonts come in the order of their keys and not as written: "1" gives A and "2" gives B. A
    // watch keeps the first alone.
    EXPECT_THAT(style(fonts)->fonts, ElementsAre("A", "B"));
    EXPECT_THAT(style(fonts, DeviceType::Watch)->fonts, ElementsAre("A"));

    const std::string tilted = R"({"visible_on_tilt": "tilt-only"})";
    const std::string flat = R"({"visible_on_tilt": "top-view-only"})";
    // The summary is one value for the whole style. Categories that differ give Always, as
    // something shows either way, and a style without categories counts as TopViewOnly.
    for (const auto& [categories, summary] : {std::pair(tilted, VisibleOnTilt::TiltOnly),
                                              {tilted + "," + flat, VisibleOnTilt::Always},
                                              {"", VisibleOnTilt::TopViewOnly}}) {
        EXPECT_EQ(style(R"({"category_list": [)" + categories + "]}")->visibleOnTilt, summary);
    }

    // An empty object, an error page and a list where an object belongs are all refused, so none
    // of them passes for a style with nothing in it.
    for (const char* unusable : {"{}", "<html>Not found</html>", R"({"font_set": ["A"]})"}) {
        EXPECT_FALSE(style(unusable)) << unusable;
    }
}

TEST(StyleDocument, AStyleWhoseRequestIsCancelledWhileItsSheetWaitsIsNotAnsweredWithoutItsIcons) {
    test::TestEngine engine;
    const auto view = engine.addBareView();
    content::reader::JsonTypeReaderToStyleResult reader(view.get(), "style", DeviceType::Default);
    Json::Value document;
    document["icon_set"] = service::makeIconSet(1.0);
    const auto bytes = base::container::ByteArray::CopyOf(document.toStyledString());

    // Every sheet of the process waits while this is held.
    auto& sheets = geometry::style::IconSheetMemory::process();
    // Takes the whole budget, so the sheet of the style read below finds no room and has to wait.
    auto held = sheets.reserve(sheets.budget());
    ASSERT_TRUE(held);
    const auto command = base::command::MakeCommand([] {});
    std::shared_ptr<base::object::IObject> answer;
    // The read blocks while its sheet waits, so it needs a thread of its own; on this one the test
    // could never reach cancel().
    std::thread reading(
        [&] { reader.read(bytes, command, [&](const auto& result) { answer = result; }); });
    // Cancels only once the sheet is seen waiting, or the cancel could come before the wait that
    // is tested. The outcome is kept and checked after join(), because leaving the test with the
    // thread still joinable would end the process.
    const bool waits = test::waitUntil([&] { return sheets.waiting() == 1; });
    command->cancel();
    reading.join();
    EXPECT_TRUE(waits);
    // The cancelled read must give the null data, not a style that lacks its icons. The join
    // before it makes the answer ready to be read here.
    EXPECT_EQ(answer, reader.getNullData());

    // With the budget given back, the same document reads whole, so the refusal came from the
    // cancel and not from the document.
    held.reset();
    EXPECT_TRUE(read<StyleResult>(reader, document.toStyledString()));
}

TEST(StyleDocument, TheStylesOfAViewNameFewFontsTogether) {
    using Reader = content::reader::JsonTypeReaderToStyleResult;
    test::TestEngine engine;
    const auto view = engine.addBareView();
    Reader reader(view.get(), "style", DeviceType::Default);
    test::LogCapture log;
    // A is named under two keys but takes one place, so A and B leave six of the eight.
    const auto first = read<StyleResult>(reader, R"({"font_set": {"1": "A", "2": "B", "3": "A"}})");
    auto second = read<StyleResult>(
        reader,
        R"({"font_set": {"1": "C", "2": "B", "3": "D", "4": "E", "5": "F", "6": "G", "7": "H",
                         "8": "I"}})");
    auto third = read<StyleResult>(reader, R"({"font_set": {"1": "J", "2": "A"}})");
    EXPECT_THAT(first->fonts, ElementsAre("A", "B"));
    EXPECT_THAT(second->fonts, ElementsAre("C", "B", "D", "E", "F", "G", "H"));
    // The view is full, so J is dropped, but A is already among its fonts and may be named again.
    EXPECT_THAT(third->fonts, ElementsAre("A"));
    static_assert(Reader::kMaxFonts == 8);
    EXPECT_EQ(log.count("a style names 1 fonts past the 8"), 2u);

    // The styles that the view lets go give their fonts' room back; the first keeps A and B.
    second.reset();
    // A and B are held by the first style, so six places are free. F, G, H, I, J and K take them,
    // L is dropped, and A costs nothing.
    third.reset();
    const auto fourth = read<StyleResult>(
        reader,
        R"({"font_set": {"1": "F", "2": "G", "3": "H", "4": "I", "5": "J", "6": "K", "7": "L",
                         "8": "A"}})");
    EXPECT_THAT(fourth->fonts, ElementsAre("F", "G", "H", "I", "J", "K", "A"));
    EXPECT_EQ(log.count("a style names 1 fonts past the 8"), 3u);

    // An overlay's styles, read by a reader of its own, name them with the base map's.
    Reader overlay(view.get(), "overlay_style", DeviceType::Default);
    const auto fifth = read<StyleResult>(overlay, R"({"font_set": {"1": "M", "2": "A"}})");
    // The overlay's reader finds the same eight fonts taken: M is dropped and A is shared.
    EXPECT_THAT(fifth->fonts, ElementsAre("A"));
    EXPECT_EQ(log.count("a style names 1 fonts past the 8"), 4u);
}

TEST(StyleDocument, ThePalettesOfAllTheStylesOfAViewShareItsBudgetWhicheverMapReadsThem) {
    using Reader = content::reader::JsonTypeReaderToStyleResult;
    using geometry::style::PaletteBudget;
    test::TestEngine engine;
    const auto view = engine.addBareView();
    // The base map's and an overlay's.
    Reader base(view.get(), "style", DeviceType::Default);
    Reader overlay(view.get(), "overlay_style", DeviceType::Default);
    // The budget belongs to the view's style manager, which is how two separate readers come to
    // share it.
    const auto& budget = view->getGeometryManager()->getStyleManager()->getPaletteBudget();

    // The service's styles are read whole, and take little: at this view's 22 levels, 32 KiB for
    // the base map's five palettes and 2 KiB for each of the others.
    test::LogCapture log;
    std::vector<std::shared_ptr<StyleResult>> kept;
    // Reads four styles whose results are kept alive together, as a palette counts for as long as
    // its style lives.
    for (const Json::Value& style :
         {service::makeBaseStyle(service::Theme::Day), service::makeFootprintStyle({}),
          service::makeBuildingStyle({}), service::makeTransitStyle({})}) {
        kept.push_back(read<StyleResult>(base, style.toStyledString()));
    }
    EXPECT_THAT(log.lines(), testing::IsEmpty());
    // That is 32 KiB and three times 2 KiB.
    EXPECT_EQ(budget->taken(), 38u << 10);
    // Dropping the results is all it takes to give the room back.
    kept.clear();
    EXPECT_EQ(budget->taken(), 0u);

    // Each style has a palette of 2,048 by 512, all that one style may take: eight fill the
    // view's room, and the ninth has none, whichever reader reads it.
    Json::Value wide;
    wide["category_id"] = "wide";
    wide["type"] = "LOD_set";
    wide["dash_set"]["scale"] = 1;
    for (int i = 0; i < 409; ++i) {
        wide["dash_set"]["pattern"][i]["dash_array"] = Json::Value(Json::arrayValue);
        for (int j = 0; j < 8; ++j) {
            wide["dash_set"]["pattern"][i]["dash_array"].append(255);
        }
    }
    Json::Value document;
    document["style_set"].append(wide);
    const std::string text = document.toStyledString();
    // Tells whether the palette found room: a style that was refused one is looked up as "default"
    // instead of "wide".
    const auto wideIn = [](const StyleResult& style) {
        return style.stylesSet->getStyles("wide")->getName();
    };
    // The two readers take turns, four palettes each, so a budget kept by each reader would not be
    // full after the loop.
    for (int i = 0; i < 8; ++i) {
        kept.push_back(read<StyleResult>(i % 2 == 0 ? base : overlay, text));
        EXPECT_EQ(wideIn(*kept.back()), "wide") << i;
    }
    static_assert(PaletteBudget::kMaxViewBytes == 8 * PaletteBudget::kMaxStyleBytes);
    // At 4 bytes a point, 2,048 by 512 is 4194304 bytes, and eight of those are the 33554432 of
    // the view. The ninth style is still read, but its lines fall back to the default.
    EXPECT_EQ(wideIn(*read<StyleResult>(overlay, text)), "default");
    // The log has been caught since before the first style, so this being its one line also shows
    // that the eight before it were taken without complaint.
    EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] palette wide takes 4194304 bytes, past the "
                                         "0 left of the 33554432 that the view's styles' palettes "
                                         "may take together; its lines draw in the default style"));
    // Frees one palette, exactly the room that the next one needs.
    kept.pop_back();
    EXPECT_EQ(wideIn(*read<StyleResult>(overlay, text)), "wide");
}

TEST(StyleDocument, ListsNoMoreCategoriesThanItsBound) {
    using Reader = content::reader::JsonTypeReaderToStyleResult;
    test::TestEngine engine;
    const auto view = engine.addBareView();
    Reader reader(view.get(), "style", DeviceType::Default);
    Json::Value document;
    // Ten more than the bound of 64, with ids from c0 to c73. The first 64 are kept, so the last
    // id is c63, and the log names all 74.
    for (std::size_t i = 0; i < Reader::kMaxCategories + 10; ++i) {
        document["category_list"].append(Json::Value(Json::objectValue))["id"] =
            "c" + std::to_string(i);
    }
    test::LogCapture log;
    const auto style = read<StyleResult>(reader, document.toStyledString());
    ASSERT_EQ(style->categories.size(), Reader::kMaxCategories);
    EXPECT_EQ(style->categories.back().id, "c63");
    EXPECT_EQ(log.count("a style lists 74 categories, past the 64"), 1u);
}

TEST(StyleDocument, AnAnswerTooShortToBeOneIsOneErrorLineAndAFailedDownloadNone) {
    using base::io::net::DownloaderInfo;
    test::TestEngine engine;
    const auto view = engine.addBareView();
    content::reader::JsonTypeReaderToStyleResult reader(view.get(), "style", DeviceType::Default);
    const struct {
        const char* name;
        DownloaderInfo info;
        std::string body;
        // How many error lines are expected. An answer that came but is too short gives one,
        // whether it counts as a success or is marked as short. A download that failed for another
        // reason, the 503 and the 404, gives none from the reader.
        std::size_t lines;
    } cases[] = {
        {"200, empty", {.code = DownloaderInfo::Success}, "", 1},
        {"200, 5 bytes", {.code = DownloaderInfo::Success}, "{ }  ", 1},
        {"a short answer", {.code = DownloaderInfo::NotFound, .isShortAnswer = true}, "", 1},
        {"a 503", {.code = DownloaderInfo::NotFound, .isPassing = true}, "", 0},
        {"a 404", {.code = DownloaderInfo::NotFound}, "", 0},
    };
    for (const auto& c : cases) {
        // The reader is used for all the cases, so each one sets its own download result before it
        // reads.
        auto option = std::make_shared<content::LoadingOption>();
        option->downloaderInfo = std::make_shared<DownloaderInfo>(c.info);
        reader.setOption(option);
        test::LogCapture log;
        EXPECT_FALSE(read<StyleResult>(reader, c.body)) << c.name;
        // Counts all error lines and then those with this text: equal numbers mean that no other
        // error was logged beside it.
        EXPECT_EQ(log.count("[E]"), c.lines) << c.name;
        EXPECT_EQ(log.count("cannot use a style document"), c.lines) << c.name;
    }
}

TEST(DownloadedDocuments, AreRefusedPastTheLongestThatTheirKindMayBe) {
    test::TestEngine engine;
    const auto view = engine.addBareView();
    const auto viewReader =
        content::factory::MapReaderFactory::CreateJsonTypeReaderToViewResult(view.get(), "view");
    content::reader::JsonTypeReaderToStyleResult styleReader(view.get(), "style",
                                                             DeviceType::Default);
    const std::string viewDocument = R"({"terrain": {"system": "world"}, "technique": "map",
        "maps": {"basemap": {"layers": [{"type": "vector"}]}}})";
    const std::string styleDocument = R"({"font_set": {"1": "A"}})";
    // Spaces after the document, which the parser reads past: only the length tells.
    const auto padded = [](const std::string& document, std::uint32_t length) {
        // The length must be no less than the document's size, as the subtraction is unsigned and
        // would wrap around.
        return document + std::string(length - document.size(), ' ');
    };
    const struct {
        const char* kind;
        content::reader::ITypeReader& reader;
        const std::string& document;
        std::uint32_t longest;
    } cases[] = {
        {"view document", *viewReader, viewDocument, kMaxViewDocumentBytes},
        {"style document", styleReader, styleDocument, kMaxStyleDocumentBytes},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        // Tells the reader by its address, because the helper has to be asked for the type of
        // result that this reader gives; the other type would come back as null.
        const bool isView = &c.reader == viewReader.get();
        const auto readWhole = [&](std::uint32_t length) {
            const std::string text = padded(c.document, length);
            return isView ? read<ViewResult>(c.reader, text) != nullptr
                          : read<StyleResult>(c.reader, text) != nullptr;
        };
        // The longest length is still accepted, and without a line in the log. One byte more is
        // refused with one line that names both lengths.
        EXPECT_TRUE(readWhole(c.longest)) << c.kind;
        EXPECT_TRUE(log.lines().empty()) << c.kind;
        EXPECT_FALSE(readWhole(c.longest + 1)) << c.kind;
        EXPECT_EQ(log.lines().size(), 1u) << c.kind;
        EXPECT_EQ(log.count(std::to_string(c.longest + 1) + " bytes long, past the " +
                            std::to_string(c.longest)),
                  1u)
            << c.kind;
    }
}

TEST(CameraLens, FitsTheViewportEvenAnEmptyOne) {
    test::TestEngine engine;
    const auto view = engine.addBareView();
    for (const auto& [width, height, ratio] :
         {std::tuple(1080, 1920, 0.5625), {1920, 1080, 0.5625}, {0, 0, 1.0}}) {
        // The ratio is the shorter side over the longer, 1080 / 1920 = 0.5625 whichever way the
        // screen is turned. An empty viewport gives 1 where a plain division would be zero by
        // zero.
        view->setViewport({0, 0, width, height});
        SceneInfoMaker::FillCameraOption(*view, {.fov = 0.5f});
        EXPECT_EQ(view->getSceneManager()->getCamera()->getLense()->getAspectRatio(), ratio);
    }
}

// A word that the readers don't know falls back quietly, so a misspelt reader draws nothing.
// Memory that runs short as a document is parsed says nothing of the document: a document of the
// bundle that memory ran short for is never taken for a missing one, which would leave what is
// built of it (a view's layers, its technique's passes) without it for good, and a view document
// is read again rather than taken for a bad one. Only documents whose numbers are whole: the JSON
// library reads a number with a fraction that it had no memory for as no number.
TEST(ViewDocument, OneThatMemoryRunsShortForAsItIsReadIsReadAgainNeverTakenForABadOneOrCutShort) {
    namespace names = base::names;
    test::TestEngine engine;
    const auto view = engine.addBareView();
    content::asset::AssetManager& assets = *view->getAssetManager();
    const test::SparedDriver driver;  // The GL driver builds the technique's programs.
    const std::string viewDocument =
        R"({"terrain": {"system": "world"}, "technique": "map", "languages": ["ko"],)"
        R"( "maps": {"basemap": {"layers": [{"type": "raster", "terrain": true}]}}})";
    const auto reader =
        content::factory::MapReaderFactory::CreateJsonTypeReaderToViewResult(view.get(), "view");
    // The operations of every render pass of the view's technique.
    const auto passesOf = [](const ViewResult& result) {
        // A view without a technique counts as 0, so a technique that was lost shows up as a wrong
        // number instead of a crash.
        std::size_t count = 0;
        for (std::uint32_t index = 0;
             result.technique && index < result.technique->getRenderPassCount(); ++index) {
            count += result.technique->getOperations(index).size();
        }
        return count;
    };
    // Read once with memory to spare, as the measure for the reads below.
    const auto honest = read<ViewResult>(*reader, viewDocument);
    ASSERT_TRUE(honest);
    const std::size_t passes = passesOf(*honest);
    // With a count of 0 the comparisons below would hold for a technique without passes too.
    ASSERT_GT(passes, 0u);

    // A burst of 1 fails a single allocation, which a retry can get over. The huge one fails those
    // that follow as well, so a retry straight after it gets no memory either.
    for (const long burst : {1L, 1L << 40}) {
        for (const std::string& path : {names::kEffectsFolder + std::string("raster/effect"),
                                        names::kTechniquesFolder + std::string("map"),
                                        names::kLayersFolder + std::string("raster")}) {
            const auto whole = ReadDocument(assets, path);
            ASSERT_TRUE(whole) << path;
            // Each round lets the failure come one allocation later, and the loop ends with the
            // first round in which none failed. By then the failure has been tried at each
            // allocation that the read makes.
            for (long point = 0;; ++point) {
                const std::string at =
                    path + " at " + std::to_string(point) + (burst > 1 ? " for a while" : " once");
                std::optional<Json::Value> document;
                bool threw = false;
                bool failed = false;
                {
                    // Lives in a scope of its own, so the checks and their messages have memory
                    // again. hasFailed() is asked before the scope ends, while the failure is
                    // still set up.
                    const test::FailingAllocation failing(point, burst);
                    try {
                        document = ReadDocument(assets, path);
                    } catch (const std::bad_alloc&) {
                        threw = true;
                    }
                    failed = test::FailingAllocation::hasFailed();
                }
                // Two outcomes are right: the exception gets out, or the document is complete. An
                // empty optional without an exception would mean that the document was taken for a
                // missing one.
                EXPECT_TRUE(threw || (document && *document == *whole)) << at;
                if (!failed) {
                    break;
                }
            }
        }
        for (long point = 0;; ++point) {
            const std::string at = "the view document at " + std::to_string(point) +
                                   (burst > 1 ? " for a while" : " once");
            // Kept as the plain object instead of going through the read() helper, which gives
            // null both for a refused document and for no answer; the two need telling apart here.
            std::shared_ptr<content::IObject> answer;
            bool threw = false;
            bool failed = false;
            {
                const test::FailingAllocation failing(point, burst);
                try {
                    reader->read(base::container::ByteArray::CopyOf(viewDocument), nullptr,
                                 [&](const auto& object) { answer = object; });
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                failed = test::FailingAllocation::hasFailed();
            }
            // After an exception there is no answer to judge. Without one, the reader must have
            // come to a full result in spite of the failure.
            if (!threw) {
                const auto result = std::dynamic_pointer_cast<ViewResult>(answer);
                EXPECT_NE(answer, reader->getNullData()) << at << ": taken for a bad document";
                ASSERT_TRUE(result) << at;
                // A technique that lost the document of a pass would still be there but have fewer
                // operations, so the count is compared and not just the pointer.
                EXPECT_EQ(passesOf(*result), passes) << at << ": a technique cut short";
            }
            if (!failed) {
                break;
            }
        }
    }
}

TEST(LayerDocuments, OfTheBundleUseOnlyTheReadersAndPoliciesThatExist) {
    namespace names = base::names;
    const std::set<std::string> readers{names::kPoiReader,
                                        names::kQsbReader,
                                        names::kQsmReader,
                                        names::kQstReader,
                                        names::kVyrReader,
                                        names::kImageTerrainReader,
                                        names::kNormalMapTerrainReader,
                                        names::kPanoramaPreviewReader,
                                        names::kPanoramaTileReader};
    // The names of three panorama layer types are accepted as policies too, so a layer document
    // may give one of them as its policy type.
    const std::set<std::string> policies{names::kVisiblePolicy,
                                         names::kKeepingZoomInPolicy,
                                         names::kKeepingZoomInOutPolicy,
                                         names::kLeafPolicy,
                                         names::kVisibleAndAdjacentPolicy,
                                         names::kAutoRemovePolicy,
                                         names::kPanoramaPreviewLayerType,
                                         names::kPanoramaTileLayerType,
                                         names::kPanoramaMaskingLayerType};
    const std::filesystem::path folder = test::bundlePath() + "/" + names::kLayersFolder;
    // Counts the layers whose reader was checked. Without it, an empty folder or documents without
    // content would let the test pass with nothing looked at.
    int read = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        std::stringstream text;
        text << std::ifstream(file.path()).rdbuf();
        const Json::Value document = ParseDocument(*content::ByteArray::CopyOf(text.str()));
        // Each document must be a list of layers. Anything else ends the test here with the file's
        // name, before the loop takes it apart.
        ASSERT_TRUE(document.isArray()) << file.path();
        for (const Json::Value& layer : document) {
            // Content and policy are both optional, so a layer without them is passed over and not
            // counted as an error.
            if (layer.isMember("content")) {
                EXPECT_TRUE(readers.contains(layer["content"]["reader"].asString())) << file.path();
                ++read;
            }
            if (layer.isMember("policy")) {
                EXPECT_TRUE(policies.contains(layer["policy"]["type"].asString())) << file.path();
            }
        }
    }
    EXPECT_GT(read, 0);
    // These constants have to match file names in the folder exactly, with nothing added to them.
    for (const char* name :
         {names::kVectorLayer, names::kBuildingLayer, names::kRasterLayer, names::kLabelLayer}) {
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    }
}

}  // namespace
}  // namespace orvex::app::config::builder
