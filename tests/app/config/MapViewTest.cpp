/*
 * Drives whole maps against a test service and checks what comes out: the picture, the requests
 * that reach the server, the outcomes the host hears, and the log. A TownView owns a server, an
 * engine and a view; a test opens it, changes something through a manager, lets it settle and then
 * compares pictures. Many tests first draw an undisturbed town as the baseline, then repeat the
 * steps in a second town with a fault set on its server. Timing matters there: faults go in before
 * open, and simulated time has to be run past the retry waits before a picture is taken. The later
 * tests cover label taps, layer picking, view changes, the release order of managers, external
 * images and performance options.
 */
#include <gmock/gmock.h>

#include "app/IViewManager.h"
#include "app/api/ExternalResourceManager.h"
#include "app/api/ObjectSelectionManager.h"
#include "app/api/dev/MapTileGridManager.h"
#include "app/api/map/MapGlobalAttributeManager.h"
#include "app/api/map/MapSystemLayerManager.h"
#include "app/event/IAppEventManager.h"
#include "app/event/MapAppEvents.h"
#include "content/IContentManager.h"
#include "content/asset/AssetManager.h"
#include "content/reader/TypeReaderBase.h"
#include "graphics/buffer/MeshMemory.h"
#include "image/ImageData.h"
#include "physics/pick/IPicker.h"
#include "scene/layer/ILayer.h"
#include "service/style/Styles.h"
#include "support/base/LogCapture.h"
#include "support/config/TownView.h"

namespace orvex::app::config {
namespace {

using namespace std::chrono_literals;
using api::MapSystemLayerManager;
using service::Kind;
using service::Theme;
using test::IsColor;
using test::Picture;
using test::TownView;
using testing::ElementsAre;

constexpr auto kChanged = view::RenderViewEventType::ViewInfoChanged;
constexpr auto kFailed = view::RenderViewEventType::ViewInfoFailed;
// Marks the transit overlay in pictures: the village shows no pixel of it until the overlay is
// switched on.
constexpr std::uint32_t kTransitBlue = 0x2F6FDEFF;
// Stands for the hospital's label, and is mostly counted with a tolerance of 4 to take in pixels
// that are slightly off.
constexpr std::uint32_t kHospitalRed = 0xD9596AFF;

std::uint32_t day(Kind kind) {
    return service::colourOf(kind, Theme::Day);
}

// Taken by value, so the caller's path stays as it was and the shifted copy is returned. An offset
// of {0, 0} becomes the town centre itself.
service::Path nearCentre(service::Path offsets) {
    for (service::Point& point : offsets) {
        point = {point.x + test::townCentre().x, point.y + test::townCentre().y};
    }
    return offsets;
}

/// A lake in the west, a hospital in the middle, and a railway to the south.
test::TownViewOptions village() {
    // Tests rely on these offsets. The lake spans x from -900 to -200 and y from -90 to 900, so
    // {-300, 0} is water, while {-300, -150} lies on bare ground between the shore and the railway
    // at y = -200. The lake's first point is repeated to close the ring.
    return {.features = {
                {Kind::Water,
                 {nearCentre({{-900, -90}, {-200, -90}, {-200, 900}, {-900, 900}, {-900, -90}})}},
                {Kind::Rail, {nearCentre({{-2000, -200}, {2000, -200}})}},
                {.kind = Kind::Poi,
                 .paths = {nearCentre({{0, 0}})},
                 .name = "병원",
                 .englishName = "Infirmary",
                 .poiClass = 2}}};
}

// The offset counts from the town centre, not from the camera. It is projected when this is
// called, so the picture has to come from the camera position the town still has. The fractions of
// the pixel position are cut off.
image::Color colourAt(const TownView& town, const Picture& picture, const math::Vector2d& offset) {
    const math::Vector2d point = town.project(offset);
    return picture.at(int(point.x), int(point.y));
}

TEST(MapView, DrawsTheTownAndRaisesItsBuildingsWhenTilted) {
    // Made before the town, so it hears the town's start and is destroyed after it.
    const test::LogCapture log;
    TownView town({.width = 800, .height = 600});
    town.open();
    const Picture flat = town.settle();

    // ElementsAre wants exactly this list, so a second outcome or an extra failure breaks the test
    // too.
    EXPECT_THAT(town.outcomes, ElementsAre(kChanged));
    for (Kind kind : {Kind::Water, Kind::Park, Kind::Building, Kind::Street, Kind::MajorRoad}) {
        EXPECT_GT(flat.count(day(kind)), 1000) << int(kind);
    }
    EXPECT_GT(flat.count(0x5A5853FF, 24), 100) << "road names";
    EXPECT_GT(flat.count(0xD07C30FF, 4), 100) << "the icons of cafes";
    // Without tilt there is nothing to raise, so no building tile may have been asked for by now.
    EXPECT_EQ(town.countRequests("/tiles/buildings/"), 0);

    // Tilting swaps the flat footprints for raised buildings: roof colour has to appear and the
    // footprints layer has to be switched off.
    town.lookAt(17, 45);
    EXPECT_GT(town.settle().count(0xF7F4EEFF), 5000) << "roofs";
    EXPECT_FALSE(town.scene().getLayer("footprints")->getEnable());
    EXPECT_EQ(test::HeadlessSurface::takeGLErrors(), "");
    EXPECT_THAT(log.lines(), testing::Each(testing::Not(testing::StartsWith("[E]"))));
}

TEST(MapView, DrawsEveryLayerBehindAServerThatRetiresItsConnections) {
    const test::LogCapture log;
    // The baseline comes from a server that keeps its connections, under the same default options
    // as the towns below.
    TownView plain;
    plain.open();
    const Picture expected = plain.settle();

    const struct {
        const char* name;
        service::Retirement retirement;
    } cases[] = {
        {"one graceful GOAWAY after the view document", {.afterAnswer = 1}},
        {"a graceful GOAWAY after every answer", {.afterAnswer = 1, .everyAnswer = true}},
        {"a GOAWAY and a closed socket after every answer",
         {.afterAnswer = 1, .everyAnswer = true, .closesSocket = true}},
    };
    for (const auto& retiring : cases) {
        SCOPED_TRACE(retiring.name);
        // A fresh town for each case, so that no tiles or connections carry over from the case
        // before.
        TownView town;
        town.server().setRetirement(retiring.retirement);
        town.open();
        const Picture picture = town.settle();
        // Fills must match to the pixel, as a missing tile would change their counts; the looser
        // bound further down is for the picture as a whole.
        for (Kind kind : {Kind::Water, Kind::Park, Kind::Building, Kind::Street, Kind::MajorRoad}) {
            EXPECT_EQ(picture.count(day(kind)), expected.count(day(kind))) << int(kind);
        }
        // Labels that arrive in another order may be placed a pixel or two apart.
        EXPECT_LT(picture.countDifferences(expected), 100);
        // Proves that the server did retire connections. With a single connection the case would
        // pass without having tested anything.
        EXPECT_GT(town.server().connectionCount(), 1u);
    }
    // That is part of the line logged when a layer's style fails to load, so its absence means
    // that no style was lost with a connection.
    EXPECT_FALSE(log.contains("stays hidden"));
}

/// What the town shows when its service is honest, and the path of its base layer's style.
struct PlainTown {
    Picture picture;
    std::string stylePath;
};

// Finds the style path by looking through the requests the server has recorded, so tests needn't
// know how it is built. The path comes back empty if the base style was not asked for, and callers
// assert on that before they set a fault on it.
PlainTown plainTown() {
    TownView plain;
    plain.open();
    Picture picture = plain.settle();
    // A named copy, because the iterator found below is still read in the return statement.
    const auto requests = plain.server().requests();
    const auto style = std::ranges::find_if(requests, [](const service::Request& request) {
        return request.path.find("/styles/base/") != std::string::npos;
    });
    return {std::move(picture), style == requests.end() ? std::string() : style->path};
}

TEST(MapView, ALayerWhoseStyleFailsToLoadIsAskedForAgainAndShown) {
    const PlainTown plain = plainTown();
    ASSERT_FALSE(plain.stylePath.empty());
    const Picture& expected = plain.picture;
    const std::string& stylePath = plain.stylePath;

    const test::LogCapture log;
    TownView town;
    // A server too busy to answer it, for once: asked for again a second later.
    town.server().setFault(stylePath, {.status = 503, .times = 1});
    town.open();
    // The first settle leaves the base layer hidden, with its retry pending. The second run past
    // the wait sends the retry, and the settle after it draws the answer.
    town.settle();
    town.engine.runFor(1s);
    const Picture picture = town.settle();
    for (Kind kind : {Kind::Water, Kind::Park, Kind::Building, Kind::Street, Kind::MajorRoad}) {
        EXPECT_EQ(picture.count(day(kind)), expected.count(day(kind))) << int(kind);
    }
    // One request that met the 503 and one that was answered; a third would mean that a loaded
    // style is asked for again.
    EXPECT_EQ(town.countRequests(stylePath), 2);
    EXPECT_TRUE(log.contains("the layer base stays hidden until its style loads"));
}

TEST(MapView, AStyleThatTheServerAsksToWaitForIsAskedForAgainNoSoonerThanItSays) {
    // Its Retry-After, as far as a minute: the first ask again waits for it, the next for no
    // less than it either; where it names none, the waits of a tile, from a second.
    const PlainTown plain = plainTown();
    ASSERT_FALSE(plain.stylePath.empty());
    const Picture& expected = plain.picture;
    const std::string& stylePath = plain.stylePath;

    using std::chrono::milliseconds;
    using std::chrono::seconds;
    const struct {
        const char* retryAfter;  // Null for none.
        // How long each new ask must wait after the failure before it. A named 120 s is cut to 60,
        // and without a header the wait doubles from 1 s to 2 s.
        std::vector<milliseconds> waits;
    } cases[] = {{"5", {seconds(5), seconds(5)}},
                 {"120", {seconds(60), seconds(60)}},
                 {nullptr, {seconds(1), seconds(2)}}};
    for (const auto& c : cases) {
        TownView town;
        service::Headers headers;
        if (c.retryAfter) {
            headers = {{"retry-after", c.retryAfter}};
        }
        // The server fails as many times as there are waits, so with two waits the third request
        // succeeds and the map can be compared at the end.
        town.server().setFault(stylePath,
                               {.status = 429, .headers = headers, .times = c.waits.size()});
        town.open();
        town.settle();
        const std::string label = c.retryAfter ? c.retryAfter : "none";
        int asked = 1;
        EXPECT_EQ(town.countRequests(stylePath), asked) << label;
        // A second apart, for the frames that settling the map takes.
        for (const milliseconds wait : c.waits) {
            // Stops one second short of the wait to show that nothing is sent early. For "5" the
            // count is still 1 after 4 s and 2 after the fifth, then still 2 after 4 s more and 3
            // after the next. A wait of 1 s makes this a run of zero.
            town.engine.runFor(wait - seconds(1));
            EXPECT_EQ(town.countRequests(stylePath), asked) << label;
            town.engine.runFor(seconds(1));
            town.settle();
            // EXPECT_EQ evaluates its arguments once, so the increment inside it takes place once
            // per wait.
            EXPECT_EQ(town.countRequests(stylePath), ++asked) << label;
        }
        const Picture picture = town.settle();
        for (Kind kind : {Kind::Water, Kind::Park, Kind::Building, Kind::Street}) {
            EXPECT_EQ(picture.count(day(kind)), expected.count(day(kind)))
                << label << " " << int(kind);
        }
    }
}

/// Where the town's view document is asked for.
constexpr const char* kViewDocument = "/v1/view/ZELv2/orvexmap/map";

/// Lets a minute and a half go by, ten seconds at a time, with frames in between.
void rideOut(TownView& town) {
    // Settling after each step lets an answer be taken in and drawn before more time passes.
    // Ninety seconds outlast even the longest wait, which is a minute.
    for (int round = 0; round < 9; ++round) {
        town.engine.runFor(std::chrono::seconds(10));
        town.settle();
    }
}

TEST(MapView, AViewDocumentThatFailsForAWhileIsAskedForAgainAndTheMapIsBuiltOnceItComes) {
    // The host hears of the first failure, and then of the map; the document is asked for with
    // the waits of the tiles, no sooner than the server asks.
    TownView plain;
    plain.open();
    const Picture expected = plain.settle();

    using std::chrono::seconds;
    const struct {
        const char* name;
        service::Fault fault;
        int atFirst;       ///< requests of the first load, the connector's own resends with it
        seconds firstAsk;  ///< when it is first asked for again
        // Counts the first load, the failed asks and the one that succeeds. For "503 twice" that
        // is 1 at first, a second that fails after 1 s, and a third that is answered. For the
        // reset, four attempts use up the fault within the first load and the fifth gets through.
        int asked;
    } cases[] = {
        {"503 twice", {.status = 503, .times = 2}, 1, seconds(1), 3},
        {"429, wait 20 s",
         {.status = 429, .headers = {{"retry-after", "20"}}, .times = 1},
         1,
         seconds(20),
         2},
        {"a page of text, twice", {.status = 200, .times = 2}, 1, seconds(1), 3},
        {"reset, past the resends", {.cutAfter = 0, .times = 4}, 4, seconds(1), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TownView town;
        town.server().setFault(kViewDocument, c.fault);
        town.open();
        town.settle();
        // Later failures of the same document are not reported again: the list further down still
        // holds a single kFailed.
        EXPECT_THAT(town.outcomes, ElementsAre(kFailed));
        // One second short of the first new ask: nothing for the cases that wait 1 s, and 19 s for
        // the one told to wait 20.
        town.engine.runFor(c.firstAsk - seconds(1));
        town.settle();
        EXPECT_EQ(town.countRequests(kViewDocument), c.atFirst) << "sooner than it waits";
        rideOut(town);
        EXPECT_THAT(town.outcomes, ElementsAre(kFailed, kChanged));
        EXPECT_EQ(town.countRequests(kViewDocument), c.asked);
        // Puts the camera where the baseline had it, as the town failed to open and its map was
        // built later.
        town.lookAt(16);
        EXPECT_LT(town.settle().countDifferences(expected), 100);
    }
}

TEST(MapView, AViewDocumentThatFailsForGoodOrIsNoLongerWantedIsNotAskedForAgain) {
    {
        // A 404 is lasting, and a page that stays is given up after a few asks.
        const struct {
            service::Fault fault;
            // Requests over the whole ninety seconds. The 404 is asked for once, and the page that
            // is no view document five times: the first load and four more.
            int asked;
        } cases[] = {{{.status = 404}, 1}, {{.status = 200}, 5}};
        for (const auto& c : cases) {
            TownView town;
            town.server().setFault(kViewDocument, c.fault);
            town.open();
            rideOut(town);
            EXPECT_THAT(town.outcomes, ElementsAre(kFailed)) << c.asked;
            EXPECT_EQ(town.countRequests(kViewDocument), c.asked);
        }
    }
    {
        // The host asks for another view, which comes: the first is wanted no more.
        TownView town;
        // No number of times is given, so the fault stays, and a document asked for again would
        // show up as a second request.
        town.server().setFault(kViewDocument, {.status = 503});
        town.open();
        town.settle();
        // The raster view has its own document, which this fault doesn't touch, so it loads while
        // the first one is still waiting to be retried.
        town.manager()->changeViewInfo({.viewType = "raster"});
        town.settle();
        rideOut(town);
        EXPECT_THAT(town.outcomes, ElementsAre(kFailed, kChanged));
        EXPECT_EQ(town.countRequests(kViewDocument), 1);
    }
    {
        // Nor once the view has gone.
        TownView town;
        town.server().setFault(kViewDocument, {.status = 503});
        town.open();
        town.engine->removeRenderView(town.view->getName());
        // The same ninety seconds as rideOut, but without settling, as there is no view left to
        // draw.
        for (int round = 0; round < 9; ++round) {
            town.engine.runFor(std::chrono::seconds(10));
        }
        EXPECT_EQ(town.countRequests(kViewDocument), 1);
    }
}

/// The view's document reader, whose first read runs short of memory.
class ShortOfMemoryOnce : public content::reader::TypeReaderBase {
public:
    // The base class is initialised before the members, so the content type is read from the
    // reader before the pointer is moved into _reader. Reading it after the move would dereference
    // null.
    explicit ShortOfMemoryOnce(std::shared_ptr<content::reader::ITypeReader> reader)
        : TypeReaderBase(reader->getContentType()), _reader(std::move(reader)) {}

    void read(const std::shared_ptr<content::ByteArray>& bytes,
              const std::shared_ptr<content::ICommand>& command,
              content::ContentCallback callback) override {
        // The flag is cleared before the throw, so the next read goes through to the real reader.
        // The callback is not called for the failed read; the exception is the only sign of it.
        if (std::exchange(_short, false)) {
            throw std::bad_alloc();
        }
        _reader->read(bytes, command, std::move(callback));
    }
    // This and the setters below pass straight through, so apart from the one failure the wrapper
    // behaves like the reader it replaces.
    std::shared_ptr<content::IObject> getNullData() const override {
        return _reader->getNullData();
    }
    void setOption(const std::shared_ptr<content::LoadingOption>& option) override {
        _reader->setOption(option);
    }
    void setContentManager(content::IContentManager* contentManager) override {
        _reader->setContentManager(contentManager);
    }

private:
    std::shared_ptr<content::reader::ITypeReader> _reader;
    bool _short = true;
};

TEST(MapView, AViewDocumentFromTheDiskCacheThatMemoryRanShortForIsReadAgainAndBuildsTheMap) {
    // Back from another view to the map, whose service fails for a while: the document's copy in
    // the disk cache stands in for it, and its reading runs short of memory once. The host hears
    // of the failure, and then of the map.
    TownView town;
    town.open();
    const Picture expected = town.settle();
    town.manager()->changeViewInfo({.viewType = "raster"});
    town.settle();
    // Drops the outcomes of the opening and of the raster view, so that the final check sees just
    // the way back.
    town.outcomes.clear();
    // This fault has no end, so the map can't be built from an answer of the service; it has to
    // come from the copy on disk.
    town.server().setFault(kViewDocument, {.status = 503});
    const auto& contents = town.view->getContentManager();
    // The reader is registered under a type that carries the view's name, so the swap affects this
    // view alone.
    const content::ContentType type("ViewManager_" + town.view->getName());
    const auto reader = contents->getTypeReader(type);
    ASSERT_TRUE(reader);
    // The old reader has to leave its type before the wrapper takes it. The shared pointer held
    // above keeps it alive for the wrapper to use.
    contents->removeTypeReader(type);
    contents->addTypeReader(std::make_shared<ShortOfMemoryOnce>(reader));
    const test::LogCapture log;
    // Empty view info stands for the default map, the one whose document is failing.
    town.manager()->changeViewInfo({});
    rideOut(town);
    EXPECT_TRUE(log.contains("cannot read content of type ViewManager_"));
    EXPECT_THAT(town.outcomes, ElementsAre(kFailed, kChanged));
    town.lookAt(16);
    EXPECT_LT(town.settle().countDifferences(expected), 100);
}

TEST(MapView, TilesThatTheServerFailsForAWhileAreAskedForAgainAndDrawn) {
    TownView plain;
    plain.open();
    const Picture expected = plain.settle();
    const auto requests = plain.server().requests();
    const auto tile = std::ranges::find_if(requests, [](const service::Request& request) {
        return request.path.find("/tiles/") != std::string::npos;
    });
    ASSERT_NE(tile, requests.end());
    // Keeps the path up to and including "/tiles/", which is 7 characters long. A fault matches
    // paths by how they begin, so this one covers the tiles of the layers under that root.
    const std::string tiles = tile->path.substr(0, tile->path.find("/tiles/") + 7);

    const struct {
        const char* name;
        service::Fault fault;
    } cases[] = {
        {"every tile 503 for a while", {.status = 503, .headers = {{"retry-after", "1"}}}},
        {"each tile's first request 429", {.status = 429, .times = 1}},
    };
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.name);
        TownView town;
        town.server().setFault(tiles, failing.fault);
        town.open();
        town.settle();
        // The server turns honest, and the camera stays where it is.
        town.server().clearFaults();
        // Long enough for the retries to fall due: the first case names a wait of 1 s, and the
        // second starts from a second by itself.
        town.engine.runFor(1000ms);
        const Picture picture = town.settle();
        for (Kind kind : {Kind::Water, Kind::Park, Kind::Building, Kind::Street, Kind::MajorRoad}) {
            EXPECT_EQ(picture.count(day(kind)), expected.count(day(kind))) << int(kind);
        }
        EXPECT_LT(picture.countDifferences(expected), 100);
    }
}

TEST(MapView, TilesThatFindNoRoomForTheirMeshesAreDrawnWholeOnceRoomComesBack) {
    TownView plain;
    plain.open();
    const Picture expected = plain.settle();

    // Whatever the view holds, its tiles find no room for any of their meshes: the other tiles of
    // the view hold its share, and those of other views the pool, from the moment that it shows
    // its places, before it reads a tile.
    auto& memory = graphics::buffer::MeshMemory::process();
    // Held for no view in particular, this takes whatever is free in the pool before the town
    // exists. It is optional so that it can be given back halfway through the test.
    auto others = std::optional(memory.hold(memory.freeFor(nullptr)));
    test::LogCapture log;
    TownView town;
    town.open();
    // A view's share is looked up by address, and a pointer to a base class may differ from one to
    // the derived class. The cast to IRenderView has to come before the one to void, or the share
    // asked about could be another.
    const void* const room = static_cast<const view::IRenderView*>(town.view.get());
    std::optional<base::concurrency::MemoryBudget::Share> own;
    // Waits for the first update at which the view has a share, then takes up all of it. Before
    // that moment there is no share to fill, and the check on own keeps it from being taken twice.
    auto shown = town.view->subscribe(view::RenderViewEventType::SceneUpdated, [&] {
        if (!own && memory.shareOf(room) > 0) {
            own = memory.hold(memory.freeFor(room), room);
        }
    });
    const Picture crowded = town.settle();
    // Without this the test could pass with the view's own share never filled.
    ASSERT_TRUE(own);
    // The subscription must end before own is given back. Otherwise the next update would find own
    // empty and take the room again.
    shown.reset();
    EXPECT_TRUE(log.contains("are left out: the meshes of the process hold"));
    EXPECT_GT(crowded.countDifferences(expected), 1000);

    // Room comes back, and the camera stays where it is.
    others.reset();
    own.reset();
    const Picture picture = town.settle();
    for (Kind kind : {Kind::Water, Kind::Park, Kind::Building, Kind::Street, Kind::MajorRoad}) {
        EXPECT_EQ(picture.count(day(kind)), expected.count(day(kind))) << int(kind);
    }
    EXPECT_LT(picture.countDifferences(expected), 100);
}

TEST(MapView, ALakeHasNoSeamsWhereTilesMeet) {
    const auto lake =
        nearCentre({{-9e3, -9e3}, {9e3, -9e3}, {9e3, 9e3}, {-9e3, 9e3}, {-9e3, -9e3}});
    TownView town({.features = {{Kind::Water, {lake}}}});
    town.open();
    // The lake reaches far beyond the picture, so each pixel of the default 480 by 360 should be
    // water, 172800 in all. A seam of a single pixel lowers the count. The tilted levels also look
    // at tiles further from the camera.
    for (const auto& [level, tilt] : {std::pair(14, 0), {16, 40}, {18, 50}, {20, 0}}) {
        town.lookAt(level, tilt);
        EXPECT_EQ(town.settle().count(day(Kind::Water)), 480 * 360) << level;
    }
}

TEST(MapView, ReplacingTheStyleRecoloursIt) {
    TownView town(village());
    town.open();
    EXPECT_THAT(colourAt(town, town.settle(), {-300, 0}), IsColor(day(Kind::Water)));

    // The unknown style must neither fail the map nor hold up the known one, which is asked for
    // before a frame has passed.
    town.manager()->changeMapStyle("no such style");
    town.manager()->changeMapStyle("night");
    const Picture night = town.settle();
    // The function colourOf needs no service prefix here: it is found through the namespace of its
    // arguments.
    EXPECT_THAT(colourAt(town, night, {-300, 0}), IsColor(colourOf(Kind::Water, Theme::Night)));
    // This point lies east of the lake, so it shows that the ground changes colour along with the
    // water.
    EXPECT_THAT(colourAt(town, night, {200, 200}), IsColor(colourOf(Kind::Ground, Theme::Night)));
    EXPECT_THAT(town.engine->getViewManager(*town.view)->getAvailableStyleIds(),
                ElementsAre("default", "night"));

    town.manager()->changeMapStyle("no such style");
    EXPECT_EQ(town.settle().countDifferences(night), 0) << "a style that no layer offers";
}

TEST(MapView, AnOverlayShowsAndHidesAndOutlastsAChangeOfViewInfo) {
    TownView town(village());
    town.open();
    EXPECT_EQ(town.settle().count(kTransitBlue), 0);
    town.manager()->showOverlayMap("transit");
    const Picture shown = town.settle();
    EXPECT_GT(shown.count(kTransitBlue), 1000);

    town.manager()->hideOverlayMap("transit");
    EXPECT_EQ(town.settle().count(kTransitBlue), 0);
    town.manager()->showOverlayMap("transit");
    // Compares the whole picture with the first showing, so tiles that went missing or labels that
    // moved would show up as well.
    EXPECT_EQ(town.settle().countDifferences(shown), 0) << "tiles kept from its first showing";

    town.manager()->changeViewInfo({.viewType = "raster"});
    const Picture raster = town.settle();
    // The overlay was switched on under the map view and is not asked for again here, so it must
    // have been carried over to the raster view.
    EXPECT_GT(raster.count(kTransitBlue), 1000);
    // Raster tiles are images, so their colours are compared with a tolerance of 17 rather than
    // matched exactly.
    EXPECT_THAT(colourAt(town, raster, {-300, 100}), IsColor(day(Kind::Water), 17));
    EXPECT_THAT(colourAt(town, raster, {-300, -150}), IsColor(day(Kind::Ground), 17));

    // Hiding has to reach the overlay in the new view too, not just the one built for the view
    // before.
    town.manager()->hideOverlayMap("transit");
    town.lookAt(16, 30);
    EXPECT_EQ(town.settle().count(kTransitBlue), 0);
}

TEST(MapView, TheHostChoosesTheLanguageScaleAndVisibilityOfLabels) {
    TownView town(village());
    town.open();
    const auto labels = town.manager<MapSystemLayerManager>();
    const Picture korean = town.settle();
    // The later checks compare against this count, so they would mean little if the label were not
    // there to begin with.
    ASSERT_GT(korean.count(kHospitalRed, 4), 50);

    labels->setLabelLanguage("en");
    const Picture english = town.settle();
    EXPECT_GT(english.countDifferences(korean), 50);
    EXPECT_GT(town.countRequests("?&h=false&language=en&app_info="), 0);

    // Neither number is a named scale. Such a value must leave the picture as it was and load no
    // styles for another scale.
    for (int unnamed : {-1, 4}) {
        labels->setLabelScale(static_cast<MapSystemLayerManager::LabelScale>(unnamed));
        EXPECT_EQ(town.settle().countDifferences(english), 0) << unnamed;
    }
    EXPECT_EQ(town.countRequests("default@1.5x.json") + town.countRequests("default@3x.json"), 0);
    labels->setLabelScale(MapSystemLayerManager::LabelScale::Large);
    // The larger scale has to give more than 1.3 times the red of the first picture, so a label
    // that is merely redrawn doesn't pass.
    EXPECT_GT(town.settle().count(kHospitalRed, 4), korean.count(kHospitalRed, 4) * 1.3);
    EXPECT_EQ(town.countRequests("default@2.5x.json"), 1);

    town.manager()->changeViewInfo({.viewType = "raster"});
    town.settle();
    const auto& addressOf = *town.scene().getLayer("landcover_label")->getContentUriFunc();
    EXPECT_THAT(addressOf({16, 0, 0}, "").text, testing::HasSubstr("&language=en&"))
        << "the labels of the next configuration";

    labels->setVisibleLabelLayers(false);
    // A new style must not bring hidden labels back, which is why it is changed after they are
    // hidden.
    town.manager()->changeMapStyle("night");
    EXPECT_EQ(town.settle().count(kHospitalRed, 4), 0);
    const int labelTiles = town.countRequests("/tiles/landcover_label/");
    // Far enough east to need tiles that were not loaded before; for visible labels the request
    // count would go up.
    town.lookAt(16, 0, {5000, 0});
    town.settle();
    EXPECT_EQ(town.countRequests("/tiles/landcover_label/"), labelTiles) << "hidden ones load none";
}

TEST(MapView, ATapReportsTheLabelUnderItOrElseTheTerrain) {
    TownView town(village());
    town.open();
    town.settle();
    std::vector<std::string> heard;
    // The returned subscription has to be kept for as long as the taps are to be heard. The name
    // is captured by value, because this parameter is gone when a tap arrives.
    const auto listen = [&](event::AppEventCategory category, const char* name) {
        return event::FindEventDispatcher(*town.engine.get(), *town.view, category)
            ->subscribe(event::MapPickEventType::Clicked,
                        [&heard, name] { heard.push_back(name); });
    };
    const auto labels = listen(event::AppEventCategory::MapLabel, "label");
    const auto terrain = listen(event::AppEventCategory::MapTerrain, "terrain");
    const auto tap = [&](float x, float y) {
        town.engine.tap({x, y});
        // Gives the engine time to recognise the gesture, so that two taps in a row are not mixed
        // up.
        town.engine.runFor(600ms);
    };

    // The middle of the 480 by 360 picture, where the hospital stands. The next tap is up and to
    // the right of it, where there is no label.
    tap(240, 180);
    tap(340, 100);
    // With labels not clickable, a tap on the hospital goes through to the terrain: that is the
    // third entry in the list below. Switching them on again gives the fourth.
    town.manager<MapSystemLayerManager>()->setClickableLabelLayers(false);
    tap(240, 180);
    town.manager<MapSystemLayerManager>()->setClickableLabelLayers(true);
    tap(240, 180);
    EXPECT_THAT(heard, ElementsAre("label", "terrain", "terrain", "label"));

    // The same map, from a document that says that it can't be tapped.
    const std::vector<service::Request> requests = town.server().requests();
    const auto styles = std::ranges::find_if(requests, [](const service::Request& request) {
        return request.path.ends_with("/styles/base/default.json");
    });
    ASSERT_NE(styles, requests.end());
    // Cuts the path before "/styles/" to get the root that the document's own tile and style
    // addresses are built on, so it draws from the same server.
    const std::string root = town.url(styles->path.substr(0, styles->path.find("/styles/")));
    // The layer's object is left open: the text closes the style and the list of styles, but not
    // the layer. That lets the caller add members, such as "terrain" for the base layer, and it
    // must then write the closing brace itself.
    const auto layer = [&root](const std::string& id, const std::string& type,
                               const std::string& style) {
        return R"({"id": ")" + id + R"(", "type": ")" + type + R"(", "maxLevel": 18, "tile": ")" +
               root + "/tiles/" + id + R"(/[z]/[y]/[x]", "styles": [{"key": "default", "url": ")" +
               root + "/styles/" + id + "/" + style + R"("}])";
    };
    town.serveView("unclickable",
                   R"({"terrain": {"system": "world"}, "technique": "map", "clickable": false,
                       "maps": {"basemap": {"name": "base", "layers": [)" +
                       layer("base", "vector", "default.json") + R"(, "terrain": true}, )" +
                       layer("landcover_label", "label", "default.json") + "}]}}}");
    // Looked up afresh each time, because the dispatcher goes away with a map that can't be tapped
    // and comes back with one that can.
    const auto terrainEvents = [&] {
        return event::FindEventDispatcher(*town.engine.get(), *town.view,
                                          event::AppEventCategory::MapTerrain);
    };
    heard.clear();
    town.manager()->changeViewInfo({.viewType = "unclickable"});
    town.settle();
    EXPECT_EQ(terrainEvents(), nullptr);
    tap(240, 180);
    EXPECT_THAT(heard, ElementsAre());

    town.manager()->changeViewInfo({});
    town.settle();
    ASSERT_NE(terrainEvents(), nullptr);
    // The terrain's dispatcher is a new one, so the first subscription no longer hears it. The
    // label's subscription from the start still does, which is why it isn't made again.
    const auto again = listen(event::AppEventCategory::MapTerrain, "terrain");
    tap(240, 180);
    tap(340, 100);
    EXPECT_THAT(heard, ElementsAre("label", "terrain"));
}

/// Writes down the picks on some layers, as "layer/gesture".
struct PickLog {
    // The callbacks keep the address of this object, so it must stay where it was made. The layers
    // named have to exist already, as they are used without a check.
    PickLog(const TownView& town, std::initializer_list<std::string> layerIds) {
        for (const std::string& id : layerIds) {
            subscriptions.push_back(town.scene().getLayer(id)->subscribe(
                physics::pick::PickEventType::Pick,
                [this, id](const base::event::Event& pick, const auto&) {
                    picks.push_back(id + "/" + std::to_string(pick.detail));
                }));
        }
    }

    // Hands over the picks so far and starts an empty list, so each check sees just the gestures
    // since the last one.
    std::vector<std::string> take() { return std::exchange(picks, {}); }

    std::vector<std::string> picks;
    // Declared after the picks, so it is destroyed first and no callback can write to a list that
    // is gone.
    std::vector<base::event::Subscription> subscriptions;
};

/// Rests a finger on the hospital, and waits until that has been recognized.
void press(TownView& town, std::chrono::milliseconds time) {
    town.engine.touchDown(1, {240, 180});
    town.engine.runFor(time);
    town.engine.touchUp(1, {240, 180});
    town.engine.runFor(600ms);
}

TEST(Selection, AMapTriesItsTargetsByPriorityAndOnlyForTheGesturesInItsOrder) {
    using Target = api::MapObjectSelectionManager::SelectionTarget;
    TownView town(village());
    town.open();
    town.settle();
    const auto selection = town.manager<api::MapObjectSelectionManager>();
    PickLog log(town, {"label_manager", "base"});

    press(town, 50ms);
    press(town, 600ms);
    // The targets a map starts with: a tap picks the label, a long tap the base layer beneath it.
    EXPECT_THAT(log.take(), ElementsAre("label_manager/0", "base/4"));

    // Of these three, the terrain target gives a pick on the base layer. The other two name a
    // missing layer and a kind outside the named ones, and must be passed over without stopping
    // the search.
    for (const Target& target :
         {Target{Target::Kind::Terrain, "", 9001}, Target{Target::Kind::Layer, "missing", 9002},
          Target{Target::Kind(3), "label_manager", 9003}}) {
        selection->addSelectionTarget(GestureType::OneFingerSingleTap, target);
    }
    selection->setGestureOrders({GestureType::OneFingerSingleTap});
    press(town, 50ms);
    press(town, 600ms);
    // The tap now lands on the base layer, so the terrain target at 9001 came before the label.
    // The long press gives nothing, since its gesture is no longer in the order.
    EXPECT_THAT(log.take(), ElementsAre("base/0"));

    selection->clear();
    press(town, 50ms);
    EXPECT_THAT(log.take(), ElementsAre());
}

TEST(Selection, APanoramasPicksItsListOfLayersWhileItIsEnabled) {
    TownView town(village());
    town.open();
    town.settle();
    // The map's own selection manager has to go first, or its picks would be logged together with
    // those of the manager under test.
    town.manager()->removeApiManager(api::MapObjectSelectionManager::GetName());
    const auto selection = town.engine.addManager<api::ObjectSelectionManager>(*town.view);
    PickLog log(town, {"label_manager", "base"});

    selection->setGestureAndLayers(GestureType::OneFingerSingleTap, {"label_manager"});
    // A second list for the same gesture replaces the first, so the label is not picked. The
    // missing layer is passed over and the next one in the list is tried.
    selection->setGestureAndLayers(GestureType::OneFingerSingleTap, {"missing", "base"});
    selection->setGestureAndLayers(GestureType::LongTap, {"base"});
    // The long tap has a list of its own but is left out of the order, so the second press below
    // logs nothing.
    selection->setGestureOrder({GestureType::OneFingerSingleTap});
    press(town, 50ms);
    press(town, 600ms);
    EXPECT_THAT(log.take(), ElementsAre("base/0"));

    selection->disable();
    press(town, 50ms);
    EXPECT_THAT(log.take(), ElementsAre());
}

TEST(MapView, TheHostMayRemoveItOrStopTheEngineOnHearingAnOutcome) {
    const std::function<void(IAppEngine&)> deeds[] = {
        [](IAppEngine& engine) { engine.removeRenderView("town"); },
        [](IAppEngine& engine) { engine.stop(); }};
    for (const auto& deed : deeds) {
        // Both outcomes are tried with both deeds, as a view that builds and one that fails report
        // from different states.
        for (const auto& [viewType, outcome] : {std::pair("raster", kChanged), {"none", kFailed}}) {
            TownView town(village());
            const auto arm = [&] {
                town.onOutcome = [&] {
                    // The test gives up its own hold on the view first, so that nothing here keeps
                    // it alive while the engine removes it from inside the callback.
                    town.view.reset();
                    deed(*town.engine.get());
                };
            };
            const auto restart = [&] {
                // Runs a frame after the deed, to show that the engine carries on and that the
                // view is really gone.
                town.engine.frame();
                EXPECT_TRUE(town.engine->getRenderViews().empty());
                // Disarmed before the town is opened again; otherwise the new view would be
                // removed on its own outcome.
                town.onOutcome = nullptr;
                town.engine->start();
                town.open();
                EXPECT_THAT(colourAt(town, town.settle(), {-300, 0}), IsColor(day(Kind::Water)));
            };

            arm();
            town.open(viewType);
            restart();

            arm();
            town.manager()->changeViewInfo({.viewType = viewType});
            // Asked for right after the change of view, so a pending style change also has to cope
            // with the view going away.
            town.manager()->changeMapStyle("night");
            restart();
            // Two rounds of an armed outcome and a plain reopening. For "none" that reads failed,
            // changed, failed, changed.
            EXPECT_THAT(town.outcomes, ElementsAre(outcome, kChanged, outcome, kChanged));
        }
    }
}

TEST(MapView, OnlyTheLastChangeOfViewInfoInAFrameIsMadeAndNoneToWhatIsShown) {
    TownView town(village());
    town.open();
    // This is the view already shown, so it must bring no outcome. The two entries expected below
    // come from the opening and from the raster view.
    town.manager()->changeViewInfo({.viewType = "map", .viewInfoName = "night"});
    town.engine.frame();
    // Replaced by the next call before a frame runs, so its document must not even be requested.
    town.manager()->changeViewInfo({.viewType = "none"});
    town.manager()->changeViewInfo({.viewType = "raster"});
    town.settle();
    EXPECT_THAT(town.outcomes, ElementsAre(kChanged, kChanged));
    EXPECT_EQ(town.countRequests("/orvexmap/none"), 0);
}

TEST(MapView, MovingAPassRedrawsInTheNewOrder) {
    TownView town(village());
    town.open();
    const Picture before = town.settle();
    // Moved to the front of the order, the labels are drawn before the map, which then covers
    // them.
    town.manager()->setEffectZOrder("label", 0);
    EXPECT_GT(before.count(kHospitalRed, 4), 50);
    EXPECT_EQ(town.settle().count(kHospitalRed, 4), 0);
}

TEST(MapView, AnUnusableViewDocumentLeavesTheMapAsItWas) {
    // The default arguments make a document that works, so each case below can spoil one part and
    // leave the others as they are.
    const auto document = [](const std::string& terrain, const std::string& technique = "map",
                             const std::string& layer = R"({"id": "a", "type": "vector"})") {
        return R"({"terrain": {)" + terrain + R"(}, "technique": ")" + technique +
               R"(", "maps": {"basemap": {"layers": [)" + layer + "]}}}";
    };
    const std::string world = R"("system": "world")";
    // They run from text that is no view document to documents with one bad value: an unknown
    // terrain system, a path in place of a name, a max_level of 25 or -1, a tile_resolution of 0,
    // no layers, and a level given as a word.
    const std::string cases[] = {
        "",
        "<html>This is an error page, and not a view document.</html>",
        "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]",
        document(R"("system": "moon")"),
        document(R"("system": "../terrains/world")"),
        document(world + R"(, "max_level": 25)"),
        document(world + R"(, "max_level": -1)"),
        document(world + R"(, "tile_resolution": 0)"),
        document(world, "../techniques/map"),
        document(world, "map", ""),
        document(world, "map", R"({"id": "a", "maxLevel": "deep"})"),
    };
    TownView town(village());
    town.open();
    const Picture before = town.settle();
    for (const std::string& text : cases) {
        town.outcomes.clear();
        town.serveView("broken", text);
        town.manager()->changeViewInfo({.viewType = "broken"});
        // Asks for a fresh frame, so the comparison is made with a picture drawn after the failure
        // and not with one left from before.
        town.engine->needDrawing();
        EXPECT_EQ(town.settle().countDifferences(before), 0) << text;
        EXPECT_THAT(town.outcomes, ElementsAre(kFailed)) << text;
    }

    // The same builder without a spoiled part is accepted, which shows that the cases above failed
    // for their bad values and not for how the text is put together.
    town.serveView("broken", document(world));
    town.manager()->changeViewInfo({.viewType = "broken"});
    town.settle();
    EXPECT_EQ(town.outcomes.back(), kChanged);
}

TEST(MapView, WithoutAServiceItFailsAndCanStillBeUsedAndAskedAgain) {
    const test::LogCapture log;
    TownView town(village());
    const auto assets = town.engine->getAssetManager();
    // A copy, so that the settings can be put back after they are replaced below.
    const content::ServiceSettings settings = assets->getServiceSettings();
    assets->setServiceSettings({.trustFile = settings.trustFile});
    town.open();
    EXPECT_TRUE(log.contains("no viewPrefix"));

    // There is no map yet for these calls to act on. They must not fail, and what they ask for has
    // to be kept for the map that comes later.
    town.manager()->changeMapStyle("night");
    town.manager()->showOverlayMap("transit");
    town.manager<MapSystemLayerManager>()->setLabelScale(MapSystemLayerManager::LabelScale::Small);
    town.manager<MapSystemLayerManager>()->setLabelLanguage("en");
    town.engine.tap({10, 10});
    town.settle();

    assets->setServiceSettings(settings);
    town.manager()->changeViewInfo({});
    EXPECT_GT(town.settle().count(kTransitBlue), 1000) << "the overlay asked for before";
    // Stopped after the map has come, so the next change fails for want of a server and adds the
    // last kFailed.
    town.server().stop();
    town.manager()->changeViewInfo({.viewType = "raster"});
    town.settle();
    EXPECT_THAT(town.outcomes, ElementsAre(kFailed, kChanged, kFailed));
    // The style of the small scale, chosen while there was no map, was asked for once that map was
    // built, and just once.
    EXPECT_EQ(town.countRequests("default@1.5x.json"), 1);
}

TEST(MapView, ChangesOfViewInfoWhileTilesLoadLeaveNothingBehind) {
    TownView town(village());
    town.open();
    town.manager()->showOverlayMap("transit");
    const Picture before = town.settle();
    const std::size_t layers = town.scene().getLayers().size();

    for (int change = 1; change <= 30; ++change) {
        // Each round has its own camera: the first looks at level 15 with a tilt of 20, and the
        // last at level 14 with none, 12000 to the east. The last change is even, so it ends on
        // "map", as the town began.
        town.lookAt(14 + change % 5, change % 3 * 20, {change * 400.0, 0});
        town.manager()->changeViewInfo({.viewType = change % 2 ? "raster" : "map"});
        const int requested = town.countRequests("/tiles/");
        town.engine.frame();
        // In two rounds out of three it waits until a new tile has been asked for, so the next
        // change comes in the middle of loading. In every third round the next change follows
        // after a single frame.
        if (change % 3 != 0) {
            EXPECT_TRUE(town.engine.runUntil(
                [&] { return town.countRequests("/tiles/") > requested; }, 0ms));
        }
    }
    town.lookAt(16);
    EXPECT_EQ(town.settle().countDifferences(before), 0);
    // A layer that one of the thirty views failed to take away would raise this number.
    EXPECT_EQ(town.scene().getLayers().size(), layers);
    // One outcome for the opening and one for each of the 30 changes.
    EXPECT_THAT(town.outcomes, testing::AllOf(testing::SizeIs(31), testing::Each(kChanged)));
}

TEST(MapView, KeepsWhatItHasAndKeepsMovingWhenTheServiceFails) {
    // Errors for every path, answers broken off partway, and no server at all.
    const std::function<void(service::Http2Server&)> failures[] = {
        [](auto& server) { server.setFault("/", {.status = 500}); },
        [](auto& server) { server.setFault("/", {.cutAfter = 35}); },
        [](auto& server) { server.stop(); },
    };
    for (const auto& fail : failures) {
        TownView town(village());
        town.open();
        const Picture before = town.settle();

        fail(town.server());
        town.lookAt(16, 0, {-1100, 0});
        const Picture away = town.settle();
        // The lake is still drawn at its western part although no new tile can load, so what was
        // there before is kept in use.
        EXPECT_THAT(colourAt(town, away, {-750, 0}), IsColor(day(Kind::Water)));
        EXPECT_GT(away.countDifferences(before), 1000);

        town.lookAt(16);
        EXPECT_EQ(town.settle().countDifferences(before), 0);
    }
}

TEST(MapView, ReleasesItsManagersLastFirst) {
    struct Witness final : api::ApiManagerBase<> {
        Witness(TownView& town, const char* name, std::string& order)
            : ApiManagerBase(town.engine.get(), town.view.get(), name), order(order) {}
        void _doRelease() override { order += getName(); }
        std::string& order;
    };
    // Declared before the town, because the witnesses hold a reference to it and write to it when
    // they are released.
    std::string order;
    TownView town(village());
    town.open();
    for (const char* name : {"a", "b", "c"}) {
        town.manager()->addApiManager(std::make_shared<Witness>(town, name, order));
    }
    town.engine->removeRenderView("town");
    EXPECT_EQ(order, "cba");
}

TEST(MapView, MarginsStayWhenTheViewportChanges) {
    TownView town(village());
    town.open();
    town.manager()->setVirtualViewport({10.7f, 0, 20.2f, 0});
    town.manager()->setViewport({5, 5, 300, 200});
    // The margins lose their fractions and are taken off the new size: 300 - 10 is 290 wide and
    // 200 - 20 is 180 high. The third margin is the one at the top, as the y of 20 shows.
    EXPECT_EQ(town.manager()->getVirtualViewport(), base::toolkit::RectangleI(10, 20, 290, 180));
    // The middle of what is left: 10 + 290 / 2 is 155, and 20 + 180 / 2 is 110.
    EXPECT_EQ(town.manager()->getVirtualViewportCenter(), math::Vector2d(155, 110));
}

TEST(MapView, TheHeightScaleFlattensBuildings) {
    TownView town(
        {.features = {{.kind = Kind::Building,
                       .paths = {nearCentre({{0, 0}, {60, 0}, {60, 60}, {0, 60}, {0, 0}})},
                       .height = 100}}});
    town.open();
    town.lookAt(17, 45);
    // Counts the pixels that are not bare ground, which takes in roof and walls alike. At a scale
    // of 0.01 a height of 100 shrinks to 1, so the walls all but vanish.
    const int tall = 480 * 360 - town.settle().count(day(Kind::Ground));
    town.manager<api::MapGlobalAttributeManager>()->setMapHeightScale(0.01f);
    EXPECT_LT(480 * 360 - town.settle().count(day(Kind::Ground)), tall / 2);
}

TEST(MapView, TheTileGridShowsOnRequest) {
    constexpr std::uint32_t red = 0xFF0000FF;
    test::TownViewOptions options = village();
    options.screenScale = 2;
    options.width = options.height = 1100;
    TownView town(options);
    town.open();
    const auto grid = town.engine.addManager<api::dev::MapTileGridManager>(*town.view);
    EXPECT_EQ(town.settle().count(red, 8), 0);
    grid->showGrid();
    EXPECT_GT(town.settle().count(red, 8), 1500);

    town.manager()->changeViewInfo({.viewType = "raster"});
    // The grid was switched on under the first view and must still be there once another has been
    // built.
    EXPECT_GT(town.settle().count(red, 8), 1500);
    grid->hideGrid();
    EXPECT_EQ(town.settle().count(red, 8), 0);
}

TEST(ExternalResources, KeepTheFirstImageOfANameAndNoDamagedOne) {
    test::TestEngine engine;
    const auto resources = engine.addManager<api::ExternalResourceManager>(*engine.addBareView());
    const std::string png = test::makePng(40, 30, image::PixelFormat::RGBA, 0x112233FF);
    const auto bytesOf = [](std::string_view text) {
        return base::container::ByteArray::CopyOf(text);
    };

    // The last 30 bytes are missing, so the image is refused. It must not take up the name either:
    // the whole image can be added as "a" afterwards.
    EXPECT_FALSE(resources->addImage("a", bytesOf(png.substr(0, png.size() - 30))));
    // An unknown name gives a transparent placeholder rather than null.
    EXPECT_EQ(Picture(resources->getImage("a")).at(0, 0).getAlpha(), 0);
    EXPECT_TRUE(resources->addImage("a", bytesOf(png)));
    EXPECT_FALSE(resources->addImage("a", resources->getImage("missing")));
    EXPECT_EQ(resources->getImage("a")->getWidth(), 40u);
    EXPECT_EQ(resources->getImage("missing"), resources->getImage("other")) << "one placeholder";

    // After the release even the placeholder is gone, so from here on null is what an unknown name
    // returns.
    resources->release();
    EXPECT_FALSE(resources->hasImage("a"));
    EXPECT_EQ(resources->getImage("a"), nullptr);
}

TEST(PerformanceOption, FollowsThePlatformAndTheLevel) {
    const struct {
        OsType os;
        DeviceType device;
        int level;
        // In the order in which the check below lists them: active downloads, network threads,
        // reader workers, memory cache capacity and disk cache.
        std::array<int, 5> expected;
    } cases[] = {
        {OsType::Ios, DeviceType::Default, 2, {8, 2, 2, 60, 2}},
        {OsType::Ios, DeviceType::Watch, 5, {6, 1, 2, 30, 0}},
        {OsType::Android, DeviceType::Default, 1, {8, 1, 2, 60, 1}},
        {OsType::Android, DeviceType::Watch, 2, {4, 1, 1, 30, 1}},
        {OsType::Windows, DeviceType::Default, 2, {4, 1, 1, 64, 1}},
    };
    for (const auto& c : cases) {
        const auto o = api::MapViewInfoManager::GetPerformanceOption(
            {.performanceLevel = PerformanceLevel(c.level),
             .systemInfo = {.osType = c.os, .deviceType = c.device}});
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the macro.
        EXPECT_EQ((std::array{o.maxActiveDownloads, o.networkThreadCount, o.readerWorkerCount,
                              o.memoryCacheCapacity, o.diskCacheSpec}),
                  c.expected);
    }
}

}  // namespace
}  // namespace orvex::app::config
