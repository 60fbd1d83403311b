/*
 * Drives a panorama view with touches, camera moves and requests, then reads back the camera's
 * angles, the field of view, the arrows, markers and road names, and the events sent. The fixture
 * opens the view on a test town's service; most tests first call show(), which requests a panorama
 * and runs frames until loading has come to rest, so that what follows starts from a still
 * picture. Two conventions meet here: a look-at takes its pan clockwise from north and its tilt
 * downwards, while direction() gives the yaw anticlockwise and the pitch upwards. A derived
 * fixture adds a map view in the same engine, for the link between the two cameras.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "app/IAppEngine.h"
#include "app/api/controller/CameraOrientation.h"
#include "app/api/controller/INodeController.h"
#include "app/api/gui/Logo.h"
#include "app/api/gui/WayscapeGuis.h"
#include "app/api/gui/component/GuiComponentBase.h"
#include "app/api/map/MapViewInfoManager.h"
#include "app/event/ApplicationEvents.h"
#include "app/event/IAppEventManager.h"
#include "content/AsyncContentManager.h"
#include "math/coords/GeoCoords2.h"
#include "panorama/app/api/PanoramaCameraManager.h"
#include "panorama/app/api/PanoramaMultitouchNavigationManager.h"
#include "panorama/app/api/PanoramaViewInfoManager.h"
#include "panorama/app/api/WayscapeMarkerManager.h"
#include "panorama/app/api/WayscapeMinimapCameraSyncManager.h"
#include "panorama/app/api/WayscapeRoadNameGuiManager.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "panorama/app/api/WayscapeSystemGuiManager.h"
#include "panorama/app/api/WayscapeTransitionGuiManager.h"
#include "panorama/scene/shape/WayscapeArrowShape.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/node/shape/IShape.h"
#include "service/Json.h"
#include "support/base/WaitUntil.h"
#include "support/config/TownView.h"

namespace orvex::app::config {
namespace {

using namespace std::chrono_literals;
using api::WayscapeLookAt;
using api::WayscapeSceneManager;
using input::touch::GestureType;
using Point = test::TestEngine::Point;
namespace Sphere = api::controller::CommonSphereNodeControlFunc;

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;
constexpr int kWidth = 160;
constexpr int kHeight = 120;
// The point (80, 60), where the camera's own direction meets the view: a touch here lands on what
// the last look-at aimed at.
const Point kMiddle(kWidth / 2.0f, kHeight / 2.0f);

/// A panorama view of the town's service with every manager that its view manager makes, as a
/// host gets it.
class WayscapeInteraction : public testing::Test {
protected:
    WayscapeInteraction() {
        api::ViewCreateData data;
        data.name = "wayscape";
        data.viewport = {0, 0, kWidth, kHeight};
        view = api::PanoramaViewInfoManager::CreatePanoramaView(town.engine.get(), data);
    }

    // Looks the manager up anew at each call, by the engine and the view. After `view.reset()` the
    // view's pointer is null, so a test that releases the view fetches its managers before that.
    template <class Manager>
    std::shared_ptr<Manager> get() const {
        return Manager::Get(town.engine.get(), view.get());
    }

    // Where panorama `id` stands, turned from the service's EPSG:5181 coordinates into the
    // EPSG:3857 ones of the scene, at height 0. The result of find() is dereferenced as it is, so
    // `id` has to be one that the service knows.
    math::Vector3d placeOf(const std::string& id) const {
        const service::Panorama& panorama = *town.service().panoramas().find(id);
        math::coords::GeoCoords2 place;
        place.from5181({panorama.place.x, panorama.place.y});
        return {place.to3857(), 0};
    }

    /// Runs frames until nothing loads and nothing moves.
    void settle() {
        // A cast to a reference: a content manager of another type throws std::bad_cast here,
        // rather than giving a null to be read in the loop.
        const auto& contents =
            dynamic_cast<const content::AsyncContentManager&>(*view->getContentManager());
        int quiet = 0;
        EXPECT_TRUE(test::waitUntil([&] {
            // While content loads, a frame is given no time, so that waiting for the service
            // doesn't use up the time of animations. Idleness is read again after the frame, as
            // the frame may itself have asked for more; any loading puts the count back to 0, and
            // three idle frames in a row end the wait.
            town.engine.frame(contents.isIdle() ? test::kFrameTime : 0ms);
            quiet = contents.isIdle() ? quiet + 1 : 0;
            return quiet >= 3;
        }));
    }

    /// Requests a panorama by id, looking along a pan and a tilt (the host's convention), and
    /// waits until it is shown.
    void show(const std::string& id, double pan, double tilt,
              const std::vector<api::PanoramaMarkerData>& markers = {}) {
        // The angles are narrowed to float on their way in, one reason why the tests compare
        // directions with a tolerance and not exactly.
        get<WayscapeSceneManager>()->requestWayscape(
            id, placeOf(id), markers,
            {.lookAtType = WayscapeLookAt::PanTilt, .pan = float(pan), .tilt = float(tilt)});
        settle();
    }

    // Needs a panorama's terrain to be in place, so it is called after show() or settle(). A
    // terrain of another type throws.
    const std::string& shownId() const {
        return dynamic_cast<const scene::terrain::PanoramaSphereTerrain&>(
                   *view->getSceneManager()->getTerrain())
            .getPanoramaId();
    }

    /// (pan anticlockwise from north, tilt above the horizon) of the middle of the view.
    math::EulerAngled direction() const { return Sphere::GetCameraPanTiltAngle(view.get()); }

    double fov() const { return view->getSceneManager()->getCamera()->getLense()->getFov(); }

    /// Where a world position is in the view's pixels.
    Point pixelOf(const math::Vector3d& position) const {
        // project() gives coordinates from -1 to 1 with y upwards, whereas pixels count downwards
        // from the top, so y is turned over. For example (0, 0) becomes (80, 60), the middle, and
        // (1, 1) becomes (160, 0), the top right corner.
        const math::Vector3d ndc = view->getSceneManager()->getCamera()->project(position);
        return {float((ndc.x + 1) / 2 * kWidth), float((1 - ndc.y) / 2 * kHeight)};
    }

    /// Lifts at rest, so that nothing coasts.
    void slowDrag(Point from, Point to) {
        // Moves in 30 even steps with a frame after each: from x 40 to x 100 that is 2 pixels a
        // frame, 42 first and exactly 100 last. The finger then stays down for 200 ms without
        // moving before it lifts, and 500 ms more pass before the caller reads the camera.
        town.engine.touchDown(0, from);
        town.engine.frame();
        constexpr int kSteps = 30;
        for (int step = 1; step <= kSteps; ++step) {
            town.engine.touchMove({{0, from + (to - from) * (float(step) / kSteps)}});
            town.engine.frame();
        }
        town.engine.runFor(200ms);
        town.engine.touchUp(0, to);
        town.engine.frame();
        town.engine.runFor(500ms);
    }

    // Declared before `view`, so it is built first, for the constructor to use its engine, and
    // destroyed last, after the fixture's hold on the view is gone.
    test::TownView town{{.width = kWidth, .height = kHeight, .panoramaTileSide = 64}};
    std::shared_ptr<view::IRenderView> view;
};

TEST_F(WayscapeInteraction, ALookAtSetsTheFirstViewAndADragTurnsItLevel) {
    show("101", kPi / 2, kPi / 12);
    // East is a quarter turn clockwise, which is three quarters anticlockwise.
    EXPECT_NEAR(direction().yaw, 3 * kPi / 2, 0.01);
    EXPECT_NEAR(direction().pitch, -kPi / 12, 0.01) << "a positive tilt looks down";

    // The picture follows the finger: a drag to the right turns the view to the left.
    slowDrag({40, 60}, {100, 60});
    // The yaw grows anticlockwise, so a turn to the left gives a positive difference. It starts at
    // 270 degrees, and a turn of less than 90 stays below the full circle, so the plain difference
    // needs no wrapping.
    const double turned = direction().yaw - 3 * kPi / 2;
    EXPECT_GT(turned, 20 * kDegree);
    EXPECT_LT(turned, 90 * kDegree);
    EXPECT_NEAR(direction().pitch, -kPi / 12, 0.02) << "a level drag keeps the tilt";
}

TEST_F(WayscapeInteraction, ADragStopsSixtyDegreesFromTheHorizonAndComesBackFromBeyond) {
    show("101", 0, 0);
    // Each drag is 90 pixels long. Together the four ask for more than the limit allows, so the
    // bounds below show where the view was stopped, not how far one drag turns it; the upper one
    // leaves half a degree of slack.
    for (int drag = 0; drag < 4; ++drag) {
        slowDrag({80, 20}, {80, 110});  // down: the view looks up
    }
    EXPECT_GT(direction().pitch, 50 * kDegree);
    EXPECT_LT(direction().pitch, 60.5 * kDegree);

    // A look-at may put the camera beyond the limit; a drag towards the horizon still works.
    show("102", 0, 80 * kDegree);
    // A tilt of 80 degrees down is 20 beyond the limit of 60. The assertion makes sure that the
    // look-at was not itself held back, without which the two drags below would prove nothing.
    ASSERT_NEAR(direction().pitch, -80 * kDegree, 0.01);
    slowDrag({80, 110}, {80, 20});  // up: the view looks down, further away
    EXPECT_NEAR(direction().pitch, -80 * kDegree, 0.5 * kDegree);
    slowDrag({80, 20}, {80, 110});
    // The drag back has to bring the view at least 10 degrees nearer to the horizon, and not leave
    // it stuck at 80.
    EXPECT_GT(direction().pitch, -70 * kDegree);
}

TEST_F(WayscapeInteraction, ASecondSlowDragTurnsAsMuchAsTheFirst) {
    show("101", 0, 0);
    const double start = direction().yaw;
    slowDrag({60, 60}, {70, 60});
    const double first = direction().yaw - start;
    slowDrag({60, 60}, {70, 60});
    // What the second drag added alone. Had it begun with the offset that the first one left, the
    // same 10 pixels would turn the view about twice as far, well outside the 20 percent allowed.
    const double second = direction().yaw - start - first;
    ASSERT_GT(first, 1 * kDegree);
    EXPECT_NEAR(second, first, first * 0.2) << "no jump by the first drag's offset";
}

TEST_F(WayscapeInteraction, AFlingCoastsAndEndsOnceEvenWhenCutShort) {
    show("101", 0, 0);
    // Type and detail of each end event. Declared before the subscription, whose callback writes
    // to it, so that it is destroyed after it.
    std::vector<std::pair<std::uint32_t, std::int32_t>> events;
    const auto subscription =
        event::FindEventDispatcher(*town.engine.get(), *view, event::AppEventCategory::Camera)
            ->subscribe(
                event::CameraApplicationEventType::MoveEnded,
                [&](const base::event::Event& e) { events.emplace_back(e.type, e.detail); });
    const auto pans =
        get<api::PanoramaMultitouchNavigationManager>()->getGestureController(GestureType::Pan);

    // Cut short by a new touch: one end event, and no step after it.
    town.engine.drag({20, 60}, {140, 60}, 4);
    // Unlike slowDrag(), the drag above asks for no rest before the lift, so the controller is
    // still at work after it. Without a coast under way there would be nothing to cut short.
    ASSERT_TRUE(pans->isBusy());
    town.engine.touchDown(0, kMiddle);
    town.engine.frame();
    EXPECT_FALSE(pans->isBusy());
    const double stopped = direction().yaw;
    town.engine.runFor(500ms);
    // Exact equality on purpose: after the new touch not even the smallest step of the coast may
    // still be applied.
    EXPECT_EQ(direction().yaw, stopped);
    EXPECT_EQ(events.size(), 1u);
    // The lift gets time of its own before the events are cleared below, so that whatever it sends
    // isn't counted with the second fling.
    town.engine.touchUp(0, kMiddle);
    town.engine.runFor(500ms);

    // Run out: one more, and no more however long the view stands.
    events.clear();
    town.engine.drag({20, 60}, {140, 60}, 4);
    town.engine.runFor(1s);
    EXPECT_FALSE(pans->isBusy());
    EXPECT_EQ(events.size(), 1u);
    // The detail of an end event carries the gesture that moved the camera.
    EXPECT_EQ(events[0].second, static_cast<std::int32_t>(GestureType::Pan));
}

TEST_F(WayscapeInteraction, ReleasingTheViewReleasesItsControllers) {
    const auto navigation = get<api::PanoramaMultitouchNavigationManager>();
    // Holding the controllers here keeps them alive beyond their view, so that their state can
    // still be read once the view is gone.
    std::vector<std::shared_ptr<api::controller::INodeController>> controllers;
    for (const GestureType type :
         {GestureType::Pan, GestureType::Zoom, GestureType::OneFingerDoubleTap}) {
        controllers.push_back(navigation->getGestureController(type));
        ASSERT_TRUE(controllers.back());
        EXPECT_TRUE(controllers.back()->isInitialize());
    }
    EXPECT_EQ(controllers[1]->getName(), "SphereZoomCameraControler");
    EXPECT_EQ(controllers[2]->getName(), "WayscapeDoubleTapCameraControler");
    // The engine's hold on the view and the fixture's both have to go: with `view` still set, the
    // view would live on after its removal.
    town.engine->removeRenderView("wayscape");
    view.reset();
    for (const auto& controller : controllers) {
        EXPECT_FALSE(controller->isInitialize()) << controller->getName();
    }
}

TEST_F(WayscapeInteraction, APinchNarrowsTheFieldOfViewWithinItsLimits) {
    show("101", 0, 0);
    ASSERT_NEAR(fov(), 70 * kDegree, 1e-5);
    // Puts both fingers on a level line, evenly about the middle: a distance of 20 places them at
    // x 70 and 90. The middle of the pinch therefore stays still, and the distance alone changes.
    const auto spread = [&](float distance) {
        town.engine.touchMove(
            {{0, kMiddle - Point(distance / 2, 0)}, {1, kMiddle + Point(distance / 2, 0)}});
        town.engine.frame();
    };
    town.engine.touchDown(0, kMiddle - Point(10, 0));
    town.engine.touchDown(1, kMiddle + Point(10, 0));
    town.engine.frame();
    // The distance grows by 4 up to 56, or until the angle first leaves 70 degrees. The comparison
    // is exact, so 70 degrees is rounded to float, as it would be in a lens that keeps floats.
    for (float distance = 20; fov() == float(70 * kDegree) && distance < 60; distance += 4) {
        spread(distance);  // until the pinch is recognized, and has been read once
    }
    const double before = fov();
    float distance = 60;
    spread(distance);
    // Taken after a spread to 60, so that the pixels spent on recognizing the pinch don't count.
    // Ten steps of 10 then lead to 160, which at a tenth of a degree per pixel takes 10 degrees
    // off.
    const double start = fov();
    for (int step = 0; step < 10; ++step) {
        spread(distance += 10);
    }
    EXPECT_NEAR(start - fov(), 10 * kDegree, 0.01 * kDegree) << "+100 px is 10 degrees";
    EXPECT_LT(fov(), before);

    // Spread far beyond 30 degrees, and back: the angle stays within its limits, and the way
    // back starts at once.
    for (int step = 0; step < 40; ++step) {
        // Another 400 pixels ask for 40 degrees, more than is left above 30, so the limit is met
        // on the way. At the end the fingers are 560 apart, at x -200 and 360, far outside the
        // view of 160 pixels; the pinch goes by their distance all the same.
        spread(distance += 10);
        EXPECT_GE(fov(), 30 * kDegree - 1e-6);
    }
    // Beyond the limit nothing counts, until the fingers are back where it was reached.
    const double narrowest = fov();
    bool widened = false;
    // Closing from 560 to 20 takes 54 steps, so the distance ends the loop before the count of 80
    // does. The angle only has to widen at some step; which one is left open.
    for (int step = 0; step < 80 && distance > 20; ++step) {
        spread(distance -= 10);
        EXPECT_LE(fov(), 90 * kDegree + 1e-6);
        widened |= fov() > narrowest;
    }
    EXPECT_TRUE(widened);
    town.engine.touchUp(0, kMiddle);
    town.engine.touchUp(1, kMiddle);
    town.engine.frame();
}

TEST_F(WayscapeInteraction, OneArrowPerSpotAndAPressedOneMovesToItsPanorama) {
    show("102", kPi / 2, kPi / 12);
    const auto transitions = get<api::WayscapeTransitionGuiManager>();
    // Kept as a reference, as the same container is read again at the end, after the move, for the
    // arrows of the new panorama.
    const auto& arrows = transitions->getArrows();
    ASSERT_EQ(arrows.size(), 2u) << "102 lies between 101 and 103";

    // The result of the search is used unchecked, so an arrow to 103 has to exist. `east` refers
    // into the container, whose entries are replaced with the panorama, so it is not read after
    // the settle() below.
    const auto& east = std::ranges::find_if(arrows, [](const auto& arrow) {
                           return arrow.second.second->getSpotPanoId() == "103";
                       })->second.second;
    // The middle of its quad, which lies 9 to 19 units out at half the screen scale, 32 down.
    const double s = 0.5;
    // The middle of 9 to 19 is 14, and half the scale makes it 7 units to the east of the arrow's
    // position. The pixel is worked out from the camera at rest, before any touch.
    const Point at = pixelOf(east->getAbsolutePosition() + math::Vector3d(14 * s, 0, -32));
    town.engine.touchDown(0, at);
    // A touch takes effect with a frame, so one runs after the press and one after the lift,
    // before the arrow's state is read.
    town.engine.frame();
    EXPECT_TRUE(east->isPressed());
    town.engine.touchUp(0, at);
    town.engine.frame();
    EXPECT_FALSE(east->isPressed());
    settle();
    EXPECT_EQ(shownId(), "103");
    EXPECT_EQ(arrows.size(), 1u) << "the arrows are those of the new panorama";
}

TEST_F(WayscapeInteraction, ADoubleTapOnTheRoadAheadSendsOneSearchAndMovesToTheNeighbour) {
    // The ground 15 degrees down lies 9.7 metres away, near the panorama to the east.
    show("101", kPi / 2, 15 * kDegree);
    // Counted before the taps, so that searches made while the panorama opened don't matter. One
    // more afterwards means that the two taps together sent a single search, not one each.
    const int searches = town.countRequests("/search");
    town.engine.tap(kMiddle);
    town.engine.tap(kMiddle);
    settle();
    EXPECT_EQ(town.countRequests("/search"), searches + 1);
    EXPECT_EQ(shownId(), "102");
}

TEST_F(WayscapeInteraction, RoadNamesAndMarkersShowTogetherOnceThePanoramaIsInPlace) {
    const math::Vector3d place = placeOf("101");
    // Three markers: one by direction, due east on the horizon, and two by position, 60 units east
    // and 100 units north of the panorama. The second of the positioned ones is there to be too
    // far away to show.
    show("101", kPi / 2, 0,
         {{.markerType = api::PanoramaMarkerData::PanTilt, .pan = kPi / 2, .tilt = 0},
          {.markerType = api::PanoramaMarkerData::Position,
           .position = place + math::Vector3d(60, 0, 0)},
          {.markerType = api::PanoramaMarkerData::Position,
           .position = place + math::Vector3d(0, 100, 0)}});
    const auto markers = get<api::WayscapeMarkerManager>();
    const auto roadNames = get<api::WayscapeRoadNameGuiManager>();
    const auto system = get<api::WayscapeSystemGuiManager>();

    // Each kind has a layer of its own.
    const std::string ids[] = {markers->getLayer()->getId(), roadNames->getLayer()->getId(),
                               system->getLogoGui()->getLayer()->getId()};
    EXPECT_THAT(ids, testing::ElementsAre("wayscape_marker_layer", "wayscape_roadname_layer",
                                          "wayscape_logo_layer"));

    ASSERT_EQ(roadNames->getRoadNames().size(), 1u);
    EXPECT_TRUE(roadNames->getRoadNames()[0]->isShow());
    EXPECT_EQ(roadNames->getRoadNames()[0]->getName(), "wayscape_roadname_0");
    const auto& positioned = markers->getPositionedMarkers();
    // The positioned markers keep the order of the request, so front() is the one at 60 units and
    // back() the one at 100.
    ASSERT_EQ(positioned.size(), 2u);
    EXPECT_TRUE(positioned.front().second->isShow());
    EXPECT_FALSE(positioned.back().second->isShow()) << "100 units away";
    ASSERT_EQ(markers->getDirectionMarkers().at("101").size(), 1u);
    const auto& ahead = markers->getDirectionMarkers().at("101")[0];
    EXPECT_TRUE(ahead->isShow());
    EXPECT_EQ(ahead->getName(), "wayscape_marker_0");
    EXPECT_EQ(ahead->getZOrder(), 20000);
    EXPECT_EQ(positioned.front().second->getZOrder(), 19999);

    // Both kinds of marker are drawn: hiding either changes the picture.
    const test::Picture both = town.engine.picture();
    ahead->hide();
    settle();
    const test::Picture one = town.engine.picture();
    positioned.front().second->hide();
    settle();
    const test::Picture none = town.engine.picture();
    EXPECT_GT(both.countDifferences(one), 20);
    EXPECT_GT(one.countDifferences(none), 20);
}

TEST_F(WayscapeInteraction, ARoadNameWiderThanAPlateEndsWhereThePlateDoes) {
    // The service names every road of 101's arrows with 200 letters, some 5,000 pixels of text.
    service::Http2Server& server = town.server();
    // Taking the base address off the front of the service's address leaves the path that the
    // server routes by. What follows "/info/" in a request is the panorama's id.
    const std::string info =
        town.service().panoramaAddress().substr(server.baseAddress().size()) + "/info/";
    const service::Panoramas& panoramas = town.service().panoramas();
    server.route(info, [&](const service::Request& request) {
        // The service's real answer with nothing but the names changed, so that the arrows and
        // their places stay those of 101. The route has to be set before show(), which asks for
        // this answer.
        Json::Value answer = panoramas.info(request.path.substr(info.size()));
        for (Json::Value& spot : answer["street_view"]["street"]["spot"]) {
            spot["st_name"] = std::string(200, 'm');
        }
        return service::Response{.body = service::toText(answer)};
    });
    show("101", kPi / 2, 0);
    const auto roadNames = get<api::WayscapeRoadNameGuiManager>();
    ASSERT_EQ(roadNames->getRoadNames().size(), 1u);
    const auto& plate = *roadNames->getRoadNames()[0]->getRootComponents().at(0);
    ASSERT_TRUE(plate.getBitmap());
    const int width = static_cast<int>(plate.getBitmap()->getWidth());
    // The two bounds belong together: the first says that the long name was cut, with 8 pixels
    // allowed beyond the limit for names, the second that it was cut and not dropped.
    EXPECT_LE(width, api::gui::WayscapeRoadNameGui::kMaxNameWidth + 8);
    EXPECT_GT(width, api::gui::WayscapeRoadNameGui::kMaxNameWidth / 2) << "the name is drawn";
}

TEST_F(WayscapeInteraction, AnotherRequestReplacesTheMarkersAtOnce) {
    show("101", 0, 0, {{.pan = 0}, {.pan = 1}});
    const auto markers = get<api::WayscapeMarkerManager>();
    ASSERT_EQ(markers->getDirectionMarkers().at("101").size(), 2u);
    // Calls the manager directly, as show() would run frames before returning. The old markers
    // have to be gone already when the request returns, not once 102 has loaded.
    get<WayscapeSceneManager>()->requestWayscape("102", placeOf("102"), {{.pan = 2}}, {});
    EXPECT_TRUE(markers->getDirectionMarkers().empty());
    settle();
    ASSERT_EQ(markers->getDirectionMarkers().at("102").size(), 1u);
    EXPECT_TRUE(markers->getDirectionMarkers().at("102")[0]->isShow());
}

TEST_F(WayscapeInteraction, CameraMovesQueueAndAGestureStopsThem) {
    show("101", 0, 0);
    std::vector<std::string> events;
    const auto dispatcher =
        event::FindEventDispatcher(*town.engine.get(), *view, event::AppEventCategory::Camera);
    const auto began = dispatcher->subscribe(
        event::CameraApplicationEventType::MoveStarted, [&](const base::event::Event& e) {
            events.push_back("begin " + std::to_string(e.detail));
        });
    const auto ended = dispatcher->subscribe(
        event::CameraApplicationEventType::MoveEnded,
        [&](const base::event::Event& e) { events.push_back("end " + std::to_string(e.detail)); });
    const auto camera = get<api::PanoramaCameraManager>();
    const math::Vector3d& eye = view->getSceneManager()->getCamera()->getAbsolutePosition();
    // A copy from before the moves, to compare with the camera's place after them: a turn must not
    // carry the camera away.
    const math::Vector3d start = eye;

    // Two turns in a row: one begin, one end.
    camera->rotateAt({0, kPi / 2, kPi / 2}, 0, 200, false);  // level, to the west
    camera->rotateAt({0, kPi / 2, kPi}, 0, 200, true);       // then to the south
    EXPECT_TRUE(camera->isEnable());
    // Longer than the two turns of 200 together, so that the end event and the disabling after it
    // have come as well.
    town.engine.runFor(600ms);
    // std::remainder brings the difference to between minus and plus half a turn, so that a yaw a
    // full circle off still counts as the same direction.
    EXPECT_NEAR(std::remainder(direction().yaw - kPi, 2 * kPi), 0, 0.01);
    EXPECT_THAT(events, testing::ElementsAre("begin 17", "end 17"));
    EXPECT_FALSE(camera->isEnable()) << "a manager that stands still is disabled";
    EXPECT_NEAR(eye.distance(start), 0, 1e-9);

    // A drag during a turn ends it.
    events.clear();
    camera->rotateAt({0, kPi / 2, 0}, 0, 2000, false);
    // A small part of the 2000 asked for, so the turn is still under way when the drag begins.
    town.engine.runFor(100ms);
    town.engine.drag({40, 60}, {100, 60}, 6);
    EXPECT_FALSE(camera->isEnable());
    // Guards the three reads below. More events may follow, such as the drag's own end; what
    // matters is that the drag begins before the interrupted turn reports its end.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "begin 17");
    EXPECT_EQ(events[1], "begin 5");
    EXPECT_EQ(events[2], "end 17");
    camera->rotateAt({0, kPi / 2, 1}, 0, 0, false);
    // Read before another frame runs, so the call itself has to enable the manager.
    EXPECT_TRUE(camera->isEnable()) << "the next move enables it again";
    town.engine.runFor(100ms);
}

TEST_F(WayscapeInteraction, BackToNorthTakesTheTiltOutFirst) {
    show("101", kPi / 2, 30 * kDegree);  // east, and down
    const auto camera = get<api::PanoramaCameraManager>();
    const auto angles = [&] {
        return Sphere::GetEulerAngle(
            view->getSceneManager()->getCamera()->getAbsoluteOrientation());
    };
    // These angles measure the pitch from straight down, so 30 degrees below the horizon reads as
    // 90 - 30 = 60, where direction() would give -30.
    ASSERT_NEAR(angles().pitch, 60 * kDegree, 0.01);
    camera->getBackNorth();
    town.engine.frame();
    // No tilt in these angles is a look straight down, still turned to the east.
    EXPECT_NEAR(angles().pitch, 0, 0.01);
    // East is still 270 degrees anticlockwise: the first step changes the tilt and leaves the
    // heading for the next one.
    EXPECT_NEAR(std::remainder(angles().roll - 3 * kPi / 2, 2 * kPi), 0, 0.01);
    town.engine.runFor(100ms);
    EXPECT_NEAR(angles().pitch, 0, 0.01);
    EXPECT_NEAR(std::remainder(angles().roll, 2 * kPi), 0, 0.01) << "then north up";
    EXPECT_NEAR(
        view->getSceneManager()->getCamera()->getAbsolutePosition().distance(placeOf("101")), 0,
        1e-6);
}

/// A map view beside the panorama view, in the same engine.
class WayscapeMinimap : public WayscapeInteraction {
protected:
    // The base fixture is complete by now, so its town and placeOf() can be used. The camera
    // starts 400 above panorama 101, and the map covers a quarter of the panorama view's size.
    WayscapeMinimap() {
        api::ViewData data;
        data.name = "minimap";
        data.viewport = {0, 0, 80, 60};
        data.cameraPosition = {placeOf("101").xy(), 400};
        map = api::MapViewInfoManager::CreateMapView(town.engine.get(), data);
    }

    // The map's heading is the roll of its camera, which the tests compare with the yaw of the
    // panorama.
    double mapHeading() const {
        return api::WayscapeMinimapCameraSyncManager::getEulerAngleRollPitch(
                   map->getSceneManager()->getCamera())
            .roll;
    }

    math::Vector3d mapCentre() const { return api::controller::GetCenterPosition(map.get()); }

    std::shared_ptr<view::IRenderView> map;
};

TEST_F(WayscapeMinimap, FollowsThePanoramaAndTurnsIt) {
    const auto sync = get<api::WayscapeMinimapCameraSyncManager>();
    sync->bindMinimap(map.get());
    show("101", kPi / 2, 0);
    // Read once the panorama is shown, so that the check below is about the drag alone: following
    // may move the map sideways and turn it, but not zoom it.
    const double height = map->getSceneManager()->getCamera()->getAbsolutePosition().z;

    // Turning the panorama turns the map and centres it on the panorama.
    slowDrag({40, 60}, {100, 60});
    EXPECT_NEAR(std::remainder(mapHeading() - direction().yaw, 2 * kPi), 0, 0.01);
    EXPECT_NEAR(mapCentre().x, placeOf("101").x, 0.5);
    EXPECT_NEAR(mapCentre().y, placeOf("101").y, 0.5);
    EXPECT_NEAR(map->getSceneManager()->getCamera()->getAbsolutePosition().z, height, 0.5);

    // Turning the map turns the panorama, and its tilt stays.
    const double tilt = direction().pitch;
    scene::ICamera& camera = *map->getSceneManager()->getCamera();
    // Turns the map half a radian with a pitch of 0, which must not reach the panorama's tilt. No
    // frame runs before the checks, so the link has to act within these two calls.
    camera.setOrientation(Sphere::GetQuaternion({0, 0, 0.5}));
    camera.updateTransform();
    EXPECT_NEAR(direction().yaw, 0.5, 0.01);
    EXPECT_NEAR(direction().pitch, tilt, 0.01);

    sync->unbindMinimap();
    slowDrag({40, 60}, {100, 60});
    EXPECT_NEAR(mapHeading(), 0.5, 0.01) << "unbound, the map keeps its heading";
}

TEST_F(WayscapeMinimap, RemovingEitherViewWhileLinkedIsClean) {
    const auto sync = get<api::WayscapeMinimapCameraSyncManager>();
    sync->bindMinimap(map.get());
    sync->bindMinimap(map.get());  // binding again leaves one listener
    show("101", 0, 0);
    town.engine->removeRenderView("minimap");
    map.reset();
    // Turns the panorama while the map that it was linked to is gone; the link has to have let go
    // of it by then.
    slowDrag({40, 60}, {100, 60});
    EXPECT_EQ(sync->getMinimap(), nullptr);

    // And the other way round.
    api::ViewData data;
    data.name = "minimap";
    data.viewport = {0, 0, 80, 60};
    data.cameraPosition = {placeOf("101").xy(), 400};
    map = api::MapViewInfoManager::CreateMapView(town.engine.get(), data);
    sync->bindMinimap(map.get());
    town.engine->removeRenderView("wayscape");
    view.reset();
    // The link the other way: the map's camera changes after the panorama view has been released.
    // Nothing is left to compare, so the test asks only that this and the frames after it run
    // through.
    scene::ICamera& camera = *map->getSceneManager()->getCamera();
    camera.setOrientation(Sphere::GetQuaternion({0, 0, 0.5}));
    camera.updateTransform();
    town.engine.runFor(100ms);
}

TEST_F(WayscapeMinimap, ABindingWhileDisabledListensOnlyOnceEnabled) {
    const auto sync = get<api::WayscapeMinimapCameraSyncManager>();
    show("101", 0, 0);
    // Disabled first and bound second: the binding must not start listening by itself.
    sync->disable();
    sync->bindMinimap(map.get());
    scene::ICamera& camera = *map->getSceneManager()->getCamera();
    camera.setOrientation(Sphere::GetQuaternion({0, 0, 0.5}));
    camera.updateTransform();
    // Near north the yaw may read as just above 0 or just below a full circle, so it is compared
    // through the remainder.
    EXPECT_NEAR(std::remainder(direction().yaw, 2 * kPi), 0, 0.01);
    sync->enable();
    // Another heading than the 0.5 already set, so that the camera really changes after enabling.
    // Whether enabling alone would carry the 0.5 over is not asked here.
    camera.setOrientation(Sphere::GetQuaternion({0, 0, 0.7}));
    camera.updateTransform();
    EXPECT_NEAR(direction().yaw, 0.7, 0.01);
}

TEST_F(WayscapeMinimap, NothingFollowsBeforeThePanoramaIsInPlace) {
    get<api::WayscapeMinimapCameraSyncManager>()->bindMinimap(map.get());
    // No show() comes before this, so the view has no panorama yet. Its camera is turned by 1
    // radian, level, and the map has to keep its heading of 0 although it is bound.
    scene::ICamera& camera = *view->getSceneManager()->getCamera();
    camera.setOrientation(Sphere::GetQuaternion({0, kPi / 2, 1.0}));
    camera.updateTransform();
    EXPECT_NEAR(mapHeading(), 0, 1e-9);
}

}  // namespace
}  // namespace orvex::app::config
